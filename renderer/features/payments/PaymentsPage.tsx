// The payments page: which payment methods the selected business or branch
// accepts and its payment-related features. Edits are a draft of that one
// scope; saving sends only the parts that changed. Unsaved edits are guarded.
import { RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { mutate as mutateCache } from 'swr';
import { ActionButton } from '@/components/kit/Button';
import { LoadError, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { useUnsavedSource } from '@/components/kit/useDirtyForm';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import {
  businessOfAnswer,
  changedParts,
  draftValues,
  featuresAfterSave,
  paymentSettingsOf,
  providerStatusOf,
  saveRequests,
  scopeFeatures,
  scopeKey,
  type PaymentDraft,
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
  const q = businessId ? encodeURIComponent(businessId) : null;
  const payment = useApiUnchecked<unknown>(q ? `/api/vendor/payment-settings?businessId=${q}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}` : null);
  const business = useApiUnchecked<unknown>(q ? `/api/vendor/businesses?businessId=${q}` : null);

  const [draft, setDraft] = useState<PaymentDraft | null>(null);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const scope = scopeKey(businessId ?? '', branchId);
  const entry = useMemo(() => businessOfAnswer(business.data), [business.data]);
  const loaded = useMemo<PaymentValues>(
    () => ({ paymentSettings: paymentSettingsOf(payment.data), features: scopeFeatures(entry, branchId) }),
    [payment.data, entry, branchId],
  );
  const value = draftValues(draft, scope) ?? loaded;
  const changed = changedParts(loaded, value);
  const dirty = changed.paymentSettings || changed.features;
  const ready = payment.data !== undefined && business.data !== undefined;
  const readOnly = !ready;

  // Another scope's draft is dropped, not carried over.
  useEffect(() => {
    setDraft((d) => (d && d.scope !== scope ? null : d));
    setError(null);
  }, [scope]);

  const edit = (next: Partial<PaymentValues>) => {
    if (readOnly) return;
    setDraft({ ...value, ...next, scope });
  };

  const save = async (): Promise<boolean> => {
    if (!businessId || !ready) return false;
    const requests = saveRequests(businessId, branchId, loaded, value);
    if (requests.length === 0) return true;
    setSaving(true);
    setError(null);
    try {
      for (const r of requests) {
        await apiClient.request({ method: r.method, url: r.path, data: r.body });
        if ('features' in r.body) {
          useStore.getState().setBusinessFeatures({ businessId, branchId }, featuresAfterSave(entry, branchId, value.features));
        }
      }
      await Promise.all([payment.mutate(), business.mutate(), mutateCache('/api/vendor/businesses')]);
      setDraft(null);
      setSaved(true);
      if (savedTimer.current) clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
      return true;
    } catch (e) {
      setError(apiErrorMessage(e, p.saveFailed, { allowRawMessage: true }));
      return false;
    } finally {
      setSaving(false);
    }
  };
  const revert = () => setDraft(null);
  useUnsavedSource(dirty, save, revert, 'odeme');

  if (!businessId) {
    return (
      <PageBody testId="payments-page">
        <NoBusiness text={p.selectBusiness} />
      </PageBody>
    );
  }

  const refresh = () => {
    void payment.mutate();
    void business.mutate();
  };
  const loadError = payment.error ?? business.error;
  const failed = loadError !== undefined && loadError !== null && !ready;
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
      {failed && <LoadError text={loadErrorText(loadError, p.offline, p.loadFailed)} onRetry={refresh} retryLabel={p.refresh} />}
      {/* Unread settings are not shown as switches that are all off. */}
      {!failed && (
        <>
          <PaymentForm
            paymentSettings={payment.data !== undefined ? value.paymentSettings : null}
            features={value.features}
            onPaymentSettingsChange={(paymentSettings) => edit({ paymentSettings })}
            onFeaturesChange={(features) => edit({ features })}
            providerStatus={providerStatusOf(payment.data)}
            loading={payment.data === undefined && !payment.error}
            readOnly={readOnly || saving}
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
              <ActionButton variant="primary" busy={saving} disabled={!dirty || saving} onClick={() => void save()}>
                {p.save}
              </ActionButton>
            </div>
          </div>
        </>
      )}
    </PageBody>
  );
}
