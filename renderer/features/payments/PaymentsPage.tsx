// The payments page: which payment methods the selected business or branch
// accepts and its payment-related features. The form is the kit's, one per
// scope; saving writes only the user's change (measured from the copy the
// edit started from) over the values as stored now. Unsaved edits are guarded.
import { RefreshCw } from '@/lib/frameIcons';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadGate } from '@/components/kit/ReadGate';
import { useDirtyForm } from '@/components/kit/useDirtyForm';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { apiErrorMessage, useApi } from '@/lib/api';
import { revalidateReads } from '@/lib/cache';
import { usePageTexts } from '@/lib/pageTexts';
import {
  businessOfAnswer,
  businessPath,
  featuresAfterSave,
  paymentSettingsOf,
  paymentSettingsPath,
  providerStatusOf,
  saveSteps,
  scopeFeatures,
  scopeKey,
  type PaymentValues,
} from '@/lib/payments';
import { useStore } from '@/lib/store';
import PaymentForm from '@/components/kit/payment/PaymentForm';
import { paymentTexts } from '@/components/kit/payment/texts';

export const SAVED_MS = 2_000;

export default function PaymentsPage() {
  const { p } = usePageTexts(paymentTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  if (!businessId) {
    return (
      <PageBody testId="payments-page">
        <NoBusiness text={p.selectBusiness} />
      </PageBody>
    );
  }
  // One form per scope: another scope's edits are dropped, not carried over.
  return <PaymentsOfScope key={scopeKey(businessId, branchId)} businessId={businessId} branchId={branchId} />;
}

function PaymentsOfScope({ businessId, branchId }: { businessId: string; branchId: string | null }) {
  const { p } = usePageTexts(paymentTexts);
  const payment = useApi<unknown>(paymentSettingsPath(businessId, branchId));
  const business = useApi<unknown>(businessPath(businessId));
  const write = useWrite({ needs: [payment, business] });

  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const paymentAnswer = payment.status === 'ok' ? payment.data : undefined;
  const businessAnswer = business.status === 'ok' ? business.data : undefined;
  // Only from both reads of this scope: nothing is shown or saved from a read that failed.
  const loaded = useMemo<PaymentValues | null>(
    () =>
      paymentAnswer === undefined || businessAnswer === undefined
        ? null
        : { paymentSettings: paymentSettingsOf(paymentAnswer), features: scopeFeatures(businessOfAnswer(businessAnswer), branchId) },
    [paymentAnswer, businessAnswer, branchId],
  );

  // `from`: the copy the edit started from, whatever the page read since.
  // Every step runs in the scope the save started in, even after the user
  // left it; each one stored counts as saved, whatever the next one answers.
  const send = async (value: PaymentValues | null, from: PaymentValues | null, stepStored: (stored: PaymentValues | null) => void): Promise<SaveAnswer> => {
    if (!value || !from) return false;
    const steps = saveSteps(businessId, branchId, from, value);
    if (steps.length === 0) return true;
    setError(null);
    let storedSoFar = from;
    // The payment settings' answer as stored by its step: drawn at once if a later step fails.
    let storedSettings: unknown;
    return write.run({
      work: async (kit) => {
        let features: Record<string, unknown> | null = null;
        for (const step of steps) {
          const fresh = await kit.fresh(step.freshPath);
          const request = step.request(fresh);
          await kit.send(request.method, request.path, request.body);
          storedSoFar = { ...storedSoFar, [step.part]: value[step.part] };
          stepStored(storedSoFar);
          if (step.part === 'paymentSettings') storedSettings = { ...(fresh as object), paymentSettings: request.body.paymentSettings };
          if (step.part === 'features') {
            features = featuresAfterSave(businessOfAnswer(fresh), branchId, request.body.features as Record<string, unknown>);
          }
        }
        return features;
      },
      done: (features, store) => {
        if (features) store.setBusinessFeatures(features);
        setSaved(true);
        if (savedTimer.current) clearTimeout(savedTimer.current);
        savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
        void payment.mutate();
        void business.mutate();
        // The sidebar's branch switch lays the branch's features from the list.
        void revalidateReads('/api/vendor/businesses');
      },
      failed: (e) => {
        setError(apiErrorMessage(e, p.saveFailed, { allowRawMessage: true }));
        // A step was stored before the failure: what it stored is drawn, then read again.
        if (storedSettings !== undefined) void payment.mutate(storedSettings);
      },
    });
  };
  const form = useDirtyForm<PaymentValues | null>(loaded, send, 'odeme');
  const value = form.value;
  const dirty = form.dirty;
  const saving = write.isBusy() || form.saving;

  const edit = (next: Partial<PaymentValues>) => {
    if (saving) return;
    form.setValue((v) => (v ? { ...v, ...next } : v));
  };
  const save = () => void form.save();
  const revert = form.revert;

  const refresh = () => {
    payment.retry();
    business.retry();
  };
  const footer = saved ? p.saved : saving ? p.saving : dirty ? p.unsaved : p.noChanges;

  return (
    <PageBody testId="payments-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <button type="button" className="btn-secondary inline-flex items-center gap-1.5" onClick={refresh}>
          <RefreshCw className="h-4 w-4" aria-hidden />
          {p.refresh}
        </button>
      </div>
      {/* Unread settings are not shown as switches that are all off. */}
      <ReadGate reads={[payment, business]} loadingText={p.loading} failedText={p.loadFailed} compact={false}>
        {value && (
          <>
            <PaymentForm
              paymentSettings={value.paymentSettings}
              features={value.features}
              onPaymentSettingsChange={(paymentSettings) => edit({ paymentSettings })}
              onFeaturesChange={(features) => edit({ features })}
              providerStatus={providerStatusOf(paymentAnswer)}
              readOnly={saving || !write.ready}
            />
            <div className="card flex flex-wrap items-center justify-between gap-3 p-4">
              <div className="min-w-0">
                <span
                  role="status"
                  data-testid="payment-footer"
                  className={`text-sm ${saved ? 'font-medium text-emerald-700 dark:text-emerald-400' : dirty ? 'text-amber-700 dark:text-amber-400' : 'text-muted-foreground'}`}
                >
                  {footer}
                </span>
                {error && (
                  <p role="alert" className="mt-1 text-sm text-red-600 dark:text-red-400">
                    {error}
                  </p>
                )}
              </div>
              <div className="flex gap-2">
                <button type="button" className="btn-secondary" disabled={!dirty || saving} onClick={revert}>
                  {p.revert}
                </button>
                <ActionButton variant="primary" busy={saving} disabled={!dirty || saving || !write.ready} onClick={save}>
                  {p.save}
                </ActionButton>
              </div>
            </div>
          </>
        )}
      </ReadGate>
    </PageBody>
  );
}
