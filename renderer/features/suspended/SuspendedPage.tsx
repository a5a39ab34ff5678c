// The suspended products page: the feature switch, which products customers
// may donate (an unsaved-changes source), the fund, hand-overs and the
// history. Every write reads the business as stored and changes only what
// the user changed; the panel's features keep the selected branch's overlay.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { ReadGate } from '@/components/kit/ReadGate';
import { StatCard } from '@/components/kit/Rows';
import { useDirtyForm } from '@/components/kit/useDirtyForm';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { apiErrorMessage, useApi } from '@/lib/api';
import { revalidateReads } from '@/lib/cache';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import {
  availableTotal,
  changedMarks,
  featureOn as switchOn,
  featureWrite,
  firstBusiness,
  fundOf,
  markableProducts,
  marksDiffer,
  marksOf,
  productFieldOf,
  rawProducts,
  withMarks,
  type Marks,
} from '@/features/suspended/suspended';
import FundHistory, { historyKey, isHistoryKey } from './FundHistory';
import HandoverForm, { SAVED_MS } from './HandoverForm';
import { suspendedTexts } from './texts';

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

const NO_MARKS: Marks = {};

export default function SuspendedPage() {
  const { p, language } = usePageTexts(suspendedTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);

  const businessKey = businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null;
  const businessRead = useApi<unknown>(businessKey);
  const business = businessRead.status === 'ok' ? firstBusiness(businessRead.data) : null;
  const slug = typeof business?.slug === 'string' && business.slug !== '' ? business.slug : null;
  const fundPath = slug ? `/api/businesses/${encodeURIComponent(slug)}/suspended-fund` : null;
  const fundRead = useApi<unknown>(fundPath);
  const fund = fundRead.status === 'ok' ? fundOf(fundRead.data) : null;
  useIdlePrefetch(fundPath ? [historyKey(fundPath, 1)] : null);
  // The switch and the marks are written over the business as read. Both are
  // the business's: a branch change keeps their answers.
  const write = useWrite({ needs: [businessRead], level: 'business' });

  const [switchError, setSwitchError] = useState<string | null>(null);
  const [switchSaved, showSwitchSaved] = useSavedFlag();
  const [marksSaved, showMarksSaved] = useSavedFlag();
  const [marksError, setMarksError] = useState<string | null>(null);

  const products = markableProducts(business);
  const loadedMarks = business ? marksOf(products) : NO_MARKS;
  const updatePath = businessId ? `/api/vendor/businesses/update?businessId=${encodeURIComponent(businessId)}` : null;

  /** The business as stored after a write, shown at once; read again when that read fails. */
  const showStored = (answer: unknown) => void (answer === undefined ? businessRead.mutate() : businessRead.mutate(answer, { revalidate: false }));

  const saveMarks = async (marks: Marks, from: Marks): Promise<SaveAnswer> => {
    if (!businessKey || !updatePath) return false;
    setMarksError(null);
    // Only the marks the user changed since the edit started, written over the list as
    // the service has it now: stock used, entries and marks changed elsewhere meanwhile stay.
    const changed = changedMarks(marks, from);
    return write.run({
      row: 'marks',
      work: async (kit) => {
        const fresh = firstBusiness(await kit.fresh(businessKey));
        await kit.send('put', updatePath, { [productFieldOf(fresh)]: withMarks(rawProducts(fresh), changed) });
        return kit.fresh(businessKey).catch(() => undefined);
      },
      done: (stored) => {
        showStored(stored);
        showMarksSaved();
      },
      failed: (error) => setMarksError(apiErrorMessage(error, p.saveFailed, { allowRawMessage: true })),
    });
  };
  const form = useDirtyForm<Marks>(loadedMarks, saveMarks, 'askida-urun');
  const dirty = marksDiffer(form.value, form.base) && form.dirty;

  const featureOn = business ? switchOn(business, branchId) : false;

  const switchFeature = (on: boolean) => {
    if (!businessId || !businessKey) return;
    setSwitchError(null);
    void write.run({
      row: 'feature',
      work: async (kit) => {
        const stored = firstBusiness(await kit.fresh(businessKey));
        if (!stored) throw new Error(p.saveFailed);
        const change = featureWrite(businessId, stored, branchId, on);
        await kit.send(change.method, change.path, change.body);
        return { entry: change.entry, stored: await kit.fresh(businessKey).catch(() => undefined) };
      },
      done: ({ entry, stored }, store) => {
        // The switch is stored in the business: whichever of its branches is selected now takes it.
        store.setStoredFeatures(entry);
        showStored(stored);
        showSwitchSaved();
      },
      failed: (error) => setSwitchError(apiErrorMessage(error, p.saveFailed, { allowRawMessage: true })),
    });
  };

  const refetchFund = () => {
    if (!fundPath) return;
    void fundRead.mutate();
    void revalidateReads(isHistoryKey(fundPath));
  };

  // ---- view ---------------------------------------------------------------------

  const heading = <h1 className="text-xl font-semibold">{p.title}</h1>;
  const only = (body: ReactNode) => (
    <div data-testid="suspended-page" data-onboarding-id="page-tour-body" className="flex flex-col gap-4 p-4 md:p-6">
      {heading}
      {body}
    </div>
  );
  const busySwitch = write.isBusy('feature');
  const content = business && (
    <>
      <section className="rounded-lg border border-border bg-card p-4" data-testid="feature-switch">
        <h2 className="text-sm font-semibold">{p.featureTitle}</h2>
        <p className="mb-2 text-xs text-muted-foreground">{p.featureHint}</p>
        <div className="flex flex-wrap items-center gap-3">
          <label className="flex items-center gap-2 text-sm font-medium">
            <input type="checkbox" checked={featureOn} disabled={busySwitch || !write.ready} onChange={(e) => switchFeature(e.target.checked)} />
            {featureOn ? p.on : p.off}
          </label>
          {switchSaved && <span className="text-sm text-green-700 dark:text-green-400" role="status">{p.saved}</span>}
          {branchId && <span className="text-xs text-muted-foreground">{p.branch({ id: branchId })}</span>}
        </div>
        {switchError && (
          <p role="alert" className="mt-2 text-sm text-destructive" data-testid="page-error">
            {switchError}
          </p>
        )}
      </section>

      <section className="rounded-lg border border-border bg-card p-4" data-testid="donatable">
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <h2 className="text-sm font-semibold">{p.productsTitle}</h2>
            <p className="text-xs text-muted-foreground">{p.productsHint}</p>
          </div>
          <div className="flex items-center gap-3">
            {marksSaved && <span className="text-sm text-green-700 dark:text-green-400" role="status">{p.saved}</span>}
            <ActionButton variant="primary" disabled={!dirty || write.isBusy('marks') || !write.ready} onClick={() => void form.save()}>
              {write.isBusy('marks') ? p.saving : p.save}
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
                <span className="min-w-0 flex-1 break-words">{localName(product.name, language)}</span>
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

      {fundPath && (
        // The fund and the hand-over drawn from it wait for the fund read alone: the switch and the marks stay usable.
        <ReadGate reads={[fundRead]} loadingText={p.loading} compact={false}>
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
                          <td className="py-1.5 pr-3 break-words">{localName(i.productName, language)}</td>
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
          <HandoverForm fund={fund} fundPath={fundPath} featureOn={featureOn} needs={[businessRead, fundRead]} onSaved={refetchFund} />
        </ReadGate>
      )}
      {fundPath && <FundHistory fundPath={fundPath} />}
    </>
  );

  if (!businessId) return only(<p className="text-sm text-muted-foreground">{p.noBusiness}</p>);

  return only(
    <ReadGate reads={[businessRead]} loadingText={p.loading} compact={false}>
      {content || <p className="text-sm text-muted-foreground">{p.noBusiness}</p>}
    </ReadGate>,
  );
}
