// Donations and hand-overs of the fund, a page at a time; the previous page
// stays shown while the next loads.
import { useState } from 'react';
import { FilterTabs } from '@/components/kit/Filters';
import { loadErrorText, resolveMediaUrl, useApiUnchecked } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { historyDate, historyOf } from '@/features/suspended/suspended';
import { suspendedTexts } from './texts';

export const historyKey = (fundPath: string, page: number) => `${fundPath}/history?page=${page}&type=all`;

/** Whether a read key is one of the fund's history pages. */
export const isHistoryKey = (fundPath: string) => (key: unknown) => typeof key === 'string' && key.startsWith(`${fundPath}/history?`);

export default function FundHistory({ fundPath }: { fundPath: string }) {
  const { p, t } = usePageTexts(suspendedTexts);
  const [tab, setTab] = useState<'donations' | 'dispenses'>('donations');
  const [page, setPage] = useState(1);
  const history = useApiUnchecked<unknown>(historyKey(fundPath, page), { keepPreviousData: true });
  const data = historyOf(history.data);
  const loading = history.isLoading;

  return (
    <section className="rounded-lg border border-border bg-card p-4" data-testid="fund-history">
      <h2 className="mb-2 text-sm font-semibold">{p.historyTitle}</h2>
      <FilterTabs
        idPrefix="suspended-history"
        value={tab}
        onChange={(v) => setTab(v as typeof tab)}
        items={[
          { value: 'donations', label: `${p.donationsTab} (${data.donations.length})` },
          { value: 'dispenses', label: `${p.dispensesTab} (${data.dispenses.length})` },
        ]}
      />
      <div className="mt-3">
        {history.data === undefined && loading ? (
          <p className="py-6 text-center text-sm text-muted-foreground">{p.loading}</p>
        ) : history.error && history.data === undefined ? (
          <p role="alert" className="text-sm text-destructive">{loadErrorText(history.error, t.common.connectionLost, t.common.loadFailed)}</p>
        ) : tab === 'donations' ? (
          data.donations.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{p.noDonations}</p>
          ) : (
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
                  {data.donations.map((d) => (
                    <tr key={d.id} className="border-t border-border">
                      <td className="py-1.5 pr-3 break-words">{d.donorName ?? p.anonymous}</td>
                      <td className="py-1.5 pr-3 break-words">{d.productName}</td>
                      <td className="py-1.5 pr-3 tabular-nums">{d.quantity}</td>
                      <td className="py-1.5 whitespace-nowrap tabular-nums">{historyDate(d.createdAt)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )
        ) : data.dispenses.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">{p.noDispenses}</p>
        ) : (
          <ul className="flex flex-col gap-2" data-testid="dispenses">
            {data.dispenses.map((d) => (
              <li key={d.id} className="rounded-md border border-border p-3 text-sm">
                <p className="font-medium">{d.items.map((i) => `${i.productName} × ${i.quantity}`).join(', ')}</p>
                {d.note && <p className="mt-1 whitespace-pre-wrap break-words text-muted-foreground">{d.note}</p>}
                {d.photoUrl && <img src={resolveMediaUrl(d.photoUrl)} alt={p.photoAlt} className="mt-2 max-h-40 rounded-md border border-border object-cover" />}
                <p className="mt-1 text-xs text-muted-foreground tabular-nums">{historyDate(d.createdAt)}</p>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="mt-3 flex items-center justify-center gap-3 text-sm">
        <button type="button" className="btn-secondary !h-8" disabled={page <= 1 || loading} onClick={() => setPage((n) => Math.max(1, n - 1))}>
          {p.previous}
        </button>
        <span data-testid="history-page">{`${p.page}${page}`}</span>
        <button type="button" className="btn-secondary !h-8" disabled={!data.hasMore || loading} onClick={() => setPage((n) => n + 1)}>
          {p.next}
        </button>
      </div>
    </section>
  );
}
