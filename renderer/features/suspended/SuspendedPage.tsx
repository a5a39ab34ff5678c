// The suspended products page: the feature switch, which products customers
// may donate (an unsaved-changes source), the fund, hand-overs and the
// history. The panel's features keep the selected branch's overlay.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useSWRConfig } from 'swr';
import { ActionButton } from '@/components/kit/Button';
import { LoadError } from '@/components/kit/PageFrame';
import { StatCard } from '@/components/kit/Rows';
import { useDirtyForm } from '@/components/kit/useDirtyForm';
import { apiClient, apiErrorMessage, fetchJson, loadErrorText, retryFailedReads, useApiUnchecked } from '@/lib/api';
import { writeListChange } from '@/lib/listWrite';
import { businessBranches, idText, overlayBranch } from '@/lib/business';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { useStore, type BusinessEntry } from '@/lib/store';
import {
  availableTotal,
  fundOf,
  markableProducts,
  marksDiffer,
  marksOf,
  productFieldOf,
  rawProducts,
  changedMarks,
  withMarks,
  type Fund,
  type Marks,
} from '@/features/suspended/suspended';
import FundHistory, { historyKey, isHistoryKey } from './FundHistory';
import HandoverForm, { SAVED_MS } from './HandoverForm';
import { suspendedTexts } from './texts';

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);

function firstBusiness(answer: unknown): BusinessEntry | null {
  const list = isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses.filter(isObject) : [];
  return (list[0] as BusinessEntry | undefined) ?? null;
}

/** "Kaydedildi." for two seconds. */
function useSavedFlag(): [boolean, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  return [
    shown,
    () => {
      setShown(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setShown(false), SAVED_MS);
    },
  ];
}

export default function SuspendedPage() {
  const { p, t, language } = usePageTexts(suspendedTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const storeFeatures = useStore((s) => s.businessFeatures);
  const { mutate: mutateCache } = useSWRConfig();

  const businessKey = businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null;
  const businessRead = useApiUnchecked<unknown>(businessKey);
  const business = firstBusiness(businessRead.data);
  const slug = typeof business?.slug === 'string' && business.slug !== '' ? business.slug : null;
  const fundPath = slug ? `/api/businesses/${encodeURIComponent(slug)}/suspended-fund` : null;
  const fundRead = useApiUnchecked<unknown>(fundPath);
  const fund = fundOf(fundRead.data);
  useIdlePrefetch(fundPath ? [historyKey(fundPath, 1)] : null);

  const [switching, setSwitching] = useState(false);
  const [switchError, setSwitchError] = useState<string | null>(null);
  const [switchSaved, showSwitchSaved] = useSavedFlag();
  const [marksSaved, showMarksSaved] = useSavedFlag();
  const [marksError, setMarksError] = useState<string | null>(null);

  const branchOf = (entry: BusinessEntry) => businessBranches(entry).find((b) => idText(b.id) === branchId) ?? null;

  // The panel's features follow the loaded business, with the branch's own laid over them.
  useEffect(() => {
    if (!business || !isObject(business.features)) return;
    useStore.getState().setBusinessFeatures({ businessId, branchId }, overlayBranch(business, branchOf(business)));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the business is rebuilt from this read every render; its answer decides.
  }, [businessRead.data, branchId]);

  const products = markableProducts(business);
  const loadedMarks = marksOf(products);

  const saveMarks = async (marks: Marks): Promise<boolean> => {
    if (!businessKey || !businessId) return false;
    setMarksError(null);
    try {
      // Only the marks the user changed, written over the list as the service has it now:
      // stock used, entries and marks changed elsewhere meanwhile stay.
      const changed = changedMarks(marks, loadedMarks);
      await writeListChange({
        read: async () => {
          const fresh = firstBusiness(await fetchJson<unknown>(businessKey));
          return { field: productFieldOf(fresh), list: rawProducts(fresh) };
        },
        change: (fresh) => ({ ...fresh, list: withMarks(fresh.list, changed) }),
        write: ({ field, list }) => apiClient.put(`/api/vendor/businesses/update?businessId=${encodeURIComponent(businessId)}`, { [field]: list }),
      });
      await businessRead.mutate();
      showMarksSaved();
      return true;
    } catch (error) {
      setMarksError(apiErrorMessage(error, p.saveFailed, { allowRawMessage: true }));
      return false;
    }
  };
  const form = useDirtyForm<Marks>(loadedMarks, saveMarks, 'askida-urun');
  const dirty = marksDiffer(form.value, loadedMarks) && form.dirty;

  const featureOn =
    (isObject(storeFeatures) && 'suspendedProduct' in storeFeatures ? storeFeatures.suspendedProduct : business?.features?.suspendedProduct) === true;

  const switchFeature = async (on: boolean) => {
    if (!business || !businessId) return;
    const branch = branchOf(business);
    // The switch shows the branch's own value when it has one; that is the one written.
    const ownsSwitch = branch !== null && isObject(branch.features) && 'suspendedProduct' in branch.features;
    const features = { ...(isObject(business.features) ? business.features : {}), suspendedProduct: on };
    setSwitching(true);
    try {
      if (ownsSwitch) {
        const branchFeatures = { ...(branch.features as Record<string, unknown>), suspendedProduct: on };
        await apiClient.patch(`/api/vendor/businesses/branches?businessId=${encodeURIComponent(businessId)}`, { id: branchId, features: branchFeatures });
        useStore.getState().setBusinessFeatures({ businessId, branchId }, overlayBranch(business, { ...branch, features: branchFeatures }));
        await businessRead.mutate();
      } else {
        await apiClient.put(`/api/vendor/businesses/update?businessId=${encodeURIComponent(businessId)}`, { features });
        useStore.getState().setBusinessFeatures({ businessId, branchId }, overlayBranch({ ...business, features }, branch));
        void businessRead.mutate(
          (cached: unknown) =>
            isObject(cached) && Array.isArray(cached.businesses)
              ? { ...cached, businesses: cached.businesses.map((b, i) => (i === 0 && isObject(b) ? { ...b, features } : b)) }
              : cached,
          { revalidate: false },
        );
      }
      showSwitchSaved();
    } catch (error) {
      setSwitchError(apiErrorMessage(error, p.saveFailed, { allowRawMessage: true }));
    } finally {
      setSwitching(false);
    }
  };

  const refetchFund = async (): Promise<Fund | null> => {
    if (!fundPath) return null;
    const [fresh] = await Promise.all([fundRead.mutate(), mutateCache(isHistoryKey(fundPath))]);
    return fundOf(fresh);
  };

  // ---- view ---------------------------------------------------------------------

  const heading = <h1 className="text-xl font-semibold">{p.title}</h1>;
  const only = (content: ReactNode) => (
    <div data-testid="suspended-page" data-onboarding-id="page-tour-body" className="flex flex-col gap-4 p-4 md:p-6">
      {heading}
      {content}
    </div>
  );
  if (!businessId) return only(<p className="text-sm text-muted-foreground">{p.noBusiness}</p>);
  if (businessRead.data === undefined && !businessRead.error) return only(<p className="text-sm text-muted-foreground">{p.loading}</p>);
  if (switchError) return only(<p role="alert" className="text-sm text-destructive" data-testid="page-error">{switchError}</p>);
  const readError = businessRead.error ?? fundRead.error;
  if (readError) {
    const retry = () => retryFailedReads(businessRead, fundRead);
    return only(<LoadError text={loadErrorText(readError, t.common.connectionLost, t.common.loadFailed)} onRetry={retry} />);
  }
  if (!business) return only(<p className="text-sm text-muted-foreground">{p.noBusiness}</p>);

  return only(
    <>
      <section className="rounded-lg border border-border bg-card p-4" data-testid="feature-switch">
        <h2 className="text-sm font-semibold">{p.featureTitle}</h2>
        <p className="mb-2 text-xs text-muted-foreground">{p.featureHint}</p>
        <div className="flex flex-wrap items-center gap-3">
          <label className="flex items-center gap-2 text-sm font-medium">
            <input type="checkbox" checked={featureOn} disabled={switching} onChange={(e) => void switchFeature(e.target.checked)} />
            {featureOn ? p.on : p.off}
          </label>
          {switchSaved && <span className="text-sm text-green-700 dark:text-green-400" role="status">{p.saved}</span>}
          {branchId && <span className="text-xs text-muted-foreground">{p.branch({ id: branchId })}</span>}
        </div>
      </section>

      <section className="rounded-lg border border-border bg-card p-4" data-testid="donatable">
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <h2 className="text-sm font-semibold">{p.productsTitle}</h2>
            <p className="text-xs text-muted-foreground">{p.productsHint}</p>
          </div>
          <div className="flex items-center gap-3">
            {marksSaved && <span className="text-sm text-green-700 dark:text-green-400" role="status">{p.saved}</span>}
            <ActionButton variant="primary" disabled={!dirty || form.saving} onClick={() => void form.save()}>
              {form.saving ? p.saving : p.save}
            </ActionButton>
          </div>
        </div>
        {marksError && (
          <p role="alert" className="mt-2 text-sm text-destructive" data-testid="marks-error">
            {marksError}
          </p>
        )}
        {products.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">{p.noProducts}</p>
        ) : (
          <ul className="mt-3 divide-y divide-border">
            {products.map((product) => (
              <li key={product.id} className="flex items-center justify-between gap-3 py-2 text-sm" data-product-id={product.id}>
                <span className="min-w-0 flex-1 break-words">{product.name}</span>
                <span className="shrink-0 tabular-nums text-muted-foreground">
                  {typeof product.price === 'number' && Number.isFinite(product.price) ? formatMoney(product.price, language) : '—'}
                </span>
                <label className="flex shrink-0 items-center gap-1.5">
                  <input
                    type="checkbox"
                    checked={form.value[product.id] ?? false}
                    onChange={(e) => {
                      const on = e.target.checked;
                      form.setValue((marks) => ({ ...marks, [product.id]: on }));
                    }}
                  />
                  {p.suspendable}
                </label>
              </li>
            ))}
          </ul>
        )}
      </section>

      <section className="rounded-lg border border-border bg-card p-4" data-testid="fund">
        <h2 className="mb-2 text-sm font-semibold">{p.fundTitle}</h2>
        {!fund ? (
          <p className="text-sm text-muted-foreground">{p.noFund}</p>
        ) : (
          <div className="flex flex-col gap-3">
            {fund.frozenByAdmin && (
              <p className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300">{p.frozen}</p>
            )}
            <div className="grid grid-cols-3 gap-3">
              <StatCard label={p.totalDonations} value={fund.totalDonations} />
              <StatCard label={p.totalDispensed} value={fund.totalDispensed} />
              <StatCard label={p.available} value={availableTotal(fund)} testId="fund-available" />
            </div>
            <div className="overflow-x-auto">
              <table className="w-full text-sm" data-testid="fund-items">
                <thead className="text-left text-xs text-muted-foreground">
                  <tr>
                    <th className="py-1.5 pr-3 font-medium">{p.product}</th>
                    <th className="py-1.5 pr-3 font-medium">{p.donated}</th>
                    <th className="py-1.5 pr-3 font-medium">{p.dispensed}</th>
                    <th className="py-1.5 font-medium">{p.available}</th>
                  </tr>
                </thead>
                <tbody>
                  {fund.items.map((i) => (
                    <tr key={i.productId} className="border-t border-border">
                      <td className="py-1.5 pr-3 break-words">{i.productName}</td>
                      <td className="py-1.5 pr-3 tabular-nums">{i.donated}</td>
                      <td className="py-1.5 pr-3 tabular-nums">{i.dispensed}</td>
                      <td className={`py-1.5 tabular-nums ${i.available > 0 ? 'font-semibold text-green-700 dark:text-green-400' : ''}`}>{i.available}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </div>
        )}
      </section>

      {fundPath && businessId && <HandoverForm businessId={businessId} fund={fund} fundPath={fundPath} featureOn={featureOn} onSaved={refetchFund} />}
      {fundPath && <FundHistory fundPath={fundPath} />}
    </>,
  );
}
