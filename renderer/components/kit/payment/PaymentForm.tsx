// The payment methods and payment-related feature switches. The payments page
// and the settings page's payment tab both mount it over their own values and
// do their own reading and saving.
import Toggle from '@/components/kit/Toggle';
import { usePageTexts } from '@/lib/pageTexts';
import { noMethodOn, PAYMENT_FEATURE_KEYS, providerTone, type PaymentSettings } from '@/lib/payments';
import { paymentTexts } from './texts';

export interface PaymentFormProps {
  /** The payment settings; null until they have been read, and the method switches then change nothing. */
  paymentSettings: PaymentSettings | null;
  /** The whole feature record; only `order` and `takeAway` are switched here, the rest passes through. */
  features: Record<string, unknown>;
  onPaymentSettingsChange: (next: PaymentSettings) => void;
  onFeaturesChange: (next: Record<string, unknown>) => void;
  /** `iyzicoSubMerchantStatus` of the payment read; no pill without one. */
  providerStatus?: string | null;
  /** The payment read has not answered yet. */
  loading?: boolean;
  /** Every switch disabled. */
  readOnly?: boolean;
}

const PILL = {
  active: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300',
  pending: 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300',
  other: 'bg-muted text-muted-foreground',
} as const;

function SwitchRow({ label, hint, on, disabled, onChange, testId }: { label: string; hint?: string; on: boolean; disabled: boolean; onChange: (v: boolean) => void; testId: string }) {
  return (
    <div className="flex items-center justify-between gap-4 py-2.5">
      <div className="min-w-0">
        <div className="text-sm font-medium">{label}</div>
        {hint && <div className="text-xs text-muted-foreground">{hint}</div>}
      </div>
      <Toggle on={on} onChange={onChange} label={label} showLabel={false} disabled={disabled} testId={testId} />
    </div>
  );
}

export default function PaymentForm({
  paymentSettings,
  features,
  onPaymentSettingsChange,
  onFeaturesChange,
  providerStatus = null,
  loading = false,
  readOnly = false,
}: PaymentFormProps) {
  const { p } = usePageTexts(paymentTexts);
  const tone = providerStatus ? providerTone(providerStatus) : null;
  const setMethod = (key: 'cash' | 'online', enabled: boolean) => {
    if (!paymentSettings) return;
    onPaymentSettingsChange({ ...paymentSettings, [key]: { ...paymentSettings[key], enabled } });
  };
  const methodsOff = readOnly || !paymentSettings;

  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="payment-form">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">{p.methodsTitle}</h2>
          <p className="text-sm text-muted-foreground">{p.methodsHint}</p>
        </div>
        {tone && (
          <span data-testid="provider-status" className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${PILL[tone]}`}>
            {tone === 'active' ? p.providerActive : tone === 'pending' ? p.providerPending : p.provider}
          </span>
        )}
      </div>
      {loading && (
        <p className="text-sm text-muted-foreground" role="status">
          {p.loading}
        </p>
      )}
      <div className="divide-y divide-border">
        <SwitchRow label={p.cash} hint={p.cashHint} on={paymentSettings?.cash.enabled ?? false} disabled={methodsOff} onChange={(v) => setMethod('cash', v)} testId="method-cash" />
        <SwitchRow label={p.online} hint={p.onlineHint} on={paymentSettings?.online.enabled ?? false} disabled={methodsOff} onChange={(v) => setMethod('online', v)} testId="method-online" />
      </div>
      {paymentSettings && noMethodOn(paymentSettings) && (
        <p role="alert" className="rounded-md bg-amber-50 px-3 py-2 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300">
          {p.noMethod}
        </p>
      )}
      <div className="mt-2">
        <h3 className="text-sm font-semibold">{p.featuresTitle}</h3>
        <div className="divide-y divide-border">
          {PAYMENT_FEATURE_KEYS.map((key) => (
            <SwitchRow
              key={key}
              label={p[`feature_${key}`]}
              on={features[key] === true}
              disabled={readOnly}
              onChange={(v) => onFeaturesChange({ ...features, [key]: v })}
              testId={`feature-${key}`}
            />
          ))}
        </div>
      </div>
    </section>
  );
}
