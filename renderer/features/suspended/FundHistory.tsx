// Donations and hand-overs of the fund, a page at a time; the previous page
// stays shown while the next loads, and a page that failed offers a retry.
import { useState } from 'react';
import { FilterTabs } from '@/components/kit/Filters';
import { ReadState } from '@/components/kit/ReadGate';
import { resolveMediaUrl, useApi } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { historyDate, historyOf } from '@/features/suspended/suspended';
import { suspendedTexts } from './texts';

export const historyKey = (fundPath: string, page: number) => `${fundPath}/history?page=${page}&type=all`;

/** Whether a read key is one of the fund's history pages. */
export const isHistoryKey = (fundPath: string) => (key: string) => key.startsWith(`${fundPath}/history?`);

export default function FundHistory({ fundPath }: { fundPath: string }) {
  const { p, language } = usePageTexts(suspendedTexts);
  const [tab, setTab] = useState<'donations' | 'dispenses'>('donations');
  const [page, setPage] = useState(1);
  const history = useApi<unknown>(historyKey(fundPath, page), { keepPreviousData: true });
  // Counts and paging only from a page that was read: nothing while it loads or after it failed.
  const shown = history.status === 'ok' ? historyOf(history.data) : null;
  const settled = history.status === 'ok' && !history.stale;
  const counted = (label: string, n: number | undefined) => (n === undefined ? label : `${label} (${n})`);

  return (
    <section className="rounded-lg border border-border bg-card p-4" data-testid="fund-history">
      <h2 className="mb-2 text-sm font-semibold">{p.historyTitle}</h2>
      <FilterTabs
        idPrefix="suspended-history"
        value={tab}
        onChange={(v) => setTab(v as typeof tab)}
        items={[
          { value: 'donations', label: counted(p.donationsTab, shown?.donations.length) },
          { value: 'dispenses', label: counted(p.dispensesTab, shown?.dispenses.length) },
        ]}
      />
      <div className="mt-3">
        <ReadState
          read={history}
          loadingText={p.loading}
          emptyText={tab === 'donations' ? p.noDonations : p.noDispenses}
          isEmpty={(data) => historyOf(data)[tab].length === 0}
        >
          {(data) => {
            const { donations, dispenses } = historyOf(data);
            return tab === 'donations' ? (
              <div className="overflow-x-auto">
                <table className="w-full text-sm" data-testid="donations">
                  <thead className="text-left text-xs text-muted-foreground">
                    <tr>
                      <th className="py-1.5 pr-3 font-medium">{p.donor}</th>
                      <th className="py-1.5 pr-3 font-medium">{p.product}</th>
                      <th className="py-1.5 pr-3 font-medium">{p.quantity}</th>
                      <th className="py-1.5 font-medium">{p.date}</th>
                    </tr>
                  </thead>
                  <tbody>
                    {donations.map((d) => (
                      <tr key={d.id} className="border-t border-border">
                        <td className="py-1.5 pr-3 break-words">{d.donorName ?? p.anonymous}</td>
                        <td className="py-1.5 pr-3 break-words">{localName(d.productName, language)}</td>
                        <td className="py-1.5 pr-3 tabular-nums">{d.quantity}</td>
                        <td className="py-1.5 whitespace-nowrap tabular-nums">{historyDate(d.createdAt)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            ) : (
              <ul className="flex flex-col gap-2" data-testid="dispenses">
                {dispenses.map((d) => (
                  <li key={d.id} className="rounded-md border border-border p-3 text-sm">
                    <p className="font-medium">{d.items.map((i) => `${localName(i.productName, language)} × ${i.quantity}`).join(', ')}</p>
                    {d.note && <p className="mt-1 whitespace-pre-wrap break-words text-muted-foreground">{d.note}</p>}
                    {d.photoUrl && <img src={resolveMediaUrl(d.photoUrl)} alt={p.photoAlt} className="mt-2 max-h-40 rounded-md border border-border object-cover" />}
                    <p className="mt-1 text-xs text-muted-foreground tabular-nums">{historyDate(d.createdAt)}</p>
                  </li>
                ))}
              </ul>
            );
          }}
        </ReadState>
      </div>
      <div className="mt-3 flex items-center justify-center gap-3 text-sm">
        <button type="button" className="btn-secondary !h-8" disabled={page <= 1 || history.status === 'loading' || (history.status === 'ok' && history.stale)} onClick={() => setPage((n) => Math.max(1, n - 1))}>
          {p.previous}
        </button>
        <span data-testid="history-page">{`${p.page}${page}`}</span>
        <button type="button" className="btn-secondary !h-8" disabled={!settled || !shown?.hasMore} onClick={() => setPage((n) => n + 1)}>
          {p.next}
        </button>
      </div>
    </section>
  );
}
