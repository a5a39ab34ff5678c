// The customers page: who bought from or booked with the business, their
// totals, and blocking or unblocking one after a question.
import { Crown } from 'lucide-react';
import { Loader2, RefreshCw } from '@/lib/frameIcons';
import { memo, useCallback, useMemo, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { EmptyState, FrameState, PageBody } from '@/components/kit/PageFrame';
import { SpriteIcon, useIconSprite } from '@/components/kit/IconSprite';
import { FormReads, ReadState } from '@/components/kit/ReadGate';
import { DataTable, StatCard, type Column } from '@/components/kit/Rows';
import { useKeptWhileOpen } from '@/components/kit/useKeptWhileOpen';
import { useWrite } from '@/components/kit/useWrite';
import WindowedGrid, { useMatchesMedia } from '@/components/kit/WindowedGrid';
import { toastApiError, useApi } from '@/lib/api';
import {
  blockRequest,
  canBlock,
  CUSTOMER_SORTS,
  customersOf,
  shownCustomers,
  tabCounts,
  withBlocked,
  type Customer,
  type CustomerSort,
  type CustomerTab,
} from '@/features/customers/customers';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { useStore } from '@/lib/store';
import CustomerAvatar from './CustomerAvatar';
import CustomerDetailDialog from './CustomerDetailDialog';
import { customerTexts } from './texts';
import type { Language } from '@/lib/i18n';
import { countText } from '@/lib/plural';

const customerKey = (c: Customer) => c.id;
const SORT_KEYS = { lastVisit: 'sortLastVisit', spent: 'sortSpent', orders: 'sortOrders' } as const;
// The VIP mark's crown, drawn once per list and referred to from each VIP row.
const ICONS = { vip: Crown };
type Texts = (typeof customerTexts)['tr'];

export default function CustomersPage() {
  const { p, t, language } = usePageTexts(customerTexts);
  const businessId = useStore((s) => s.businessId);
  const [tab, setTab] = useState<CustomerTab>('active');
  const [search, setSearch] = useState('');
  const wide = useMatchesMedia('(min-width: 48rem)');
  const [sort, setSort] = useState<CustomerSort>('lastVisit');
  // The customer whose detail is open, by id: the dialog shows what the current read says of them.
  const [detailId, setDetailId] = useState<string | null>(null);

  const key = businessId ? `/api/vendor/customers?businessId=${encodeURIComponent(businessId)}` : null;
  const read = useApi<unknown>(key);
  // Customers are the business's, whichever branch is chosen.
  const write = useWrite({ needs: [read], level: 'business' });
  const data = read.status === 'ok' ? read.data : undefined;
  // The same customers while the read stays, so that their search texts and sorts are worked out once.
  const loaded = useMemo(() => (data === undefined ? null : customersOf(data)), [data]);
  const counts = useMemo(() => loaded && tabCounts(loaded.customers), [loaded]);
  const found = (detailId !== null && loaded?.customers.find((c) => c.id === detailId)) || null;
  // An open detail keeps what it drew while the list reads again or fails; a fresh list replaces it.
  const kept = useKeptWhileOpen(found, detailId !== null);
  const detail = loaded ? found : kept;
  // Filtered in the keystroke's own render, not deferred: with the folded texts kept and only the
  // rows near the screen drawn it is cheap, and a deferred list took a second render and frame.
  const shown = useMemo(() => (loaded ? shownCustomers(loaded.customers, tab, search, sort) : []), [loaded, tab, search, sort]);

  const { sprite, href } = useIconSprite(ICONS);
  const vipIcon = href('vip');
  const isBusy = write.isBusy;
  // The same columns and card while the texts and busy rows stay, so a row drawn before is kept at a keystroke.
  const columns = useMemo(() => customerColumns(p, language, vipIcon, isBusy, setDetailId), [p, language, vipIcon, isBusy]);
  const renderCard = useCallback(
    (c: Customer) => <CustomerCard c={c} p={p} language={language} vipIcon={vipIcon} busy={isBusy(c.id)} onDetail={setDetailId} />,
    [p, language, vipIcon, isBusy],
  );

  const toggleBlock = async (c: Customer) => {
    if (!canBlock(c) || write.isBusy(c.id)) return;
    const block = c.isBlocked !== true;
    const yes = await confirmDialog(
      block
        ? { title: p.blockTitle, description: p.blockQuestion, confirmText: p.block, destructive: true }
        : { title: p.unblockTitle, description: p.unblockQuestion, confirmText: p.unblock },
    );
    if (!yes) return;
    await write.run({
      row: c.id,
      work: (kit) => {
        const req = blockRequest(c.userId, kit.scope.businessId ?? '', block);
        return kit.send(req.method, req.url, req.body);
      },
      // The mark shows at once; the list is read again behind it.
      done: () => void read.mutate((answer: unknown) => withBlocked(answer, c.id, block), { revalidate: true }),
      failed: (error) => toastApiError(error, p.failed),
    });
  };

  if (!businessId) {
    return (
      <PageBody testId="customers-page">
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  const searching = search.trim() !== '';
  const empty = searching ? (
    <EmptyState text={p.noResults}>
      <p className="text-xs">{p.noResultsHint}</p>
    </EmptyState>
  ) : (
    <EmptyState text={tab === 'blocked' ? p.noBlocked : p.noCustomers}>
      <p className="text-xs">{p.noData}</p>
    </EmptyState>
  );

  return (
    <PageBody testId="customers-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <ActionButton icon={RefreshCw} busy={read.isValidating && read.status === 'ok'} onClick={read.retry}>
          {p.refresh}
        </ActionButton>
      </div>
      {/* Until the list answers, and for a list that carries none, the figures hold their place with a dash, so that the search below does not move under a click. */}
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4" data-testid={loaded?.stats ? 'customer-stats' : undefined}>
        <StatCard label={p.statTotal} value={loaded?.stats ? (loaded.stats.total ?? 0) : '–'} />
        <StatCard label={p.statVip} value={loaded?.stats ? (loaded.stats.vip ?? 0) : '–'} />
        <StatCard label={p.statRevenue} value={loaded?.stats ? formatMoney(loaded.stats.totalRevenue ?? 0, language) : '–'} />
        <StatCard label={p.statAvgOrder} value={loaded?.stats ? formatMoney(loaded.stats.avgOrder ?? 0, language) : '–'} />
      </div>
      <SearchBox value={search} onChange={setSearch} placeholder={p.search} testId="customer-search" className="max-w-md" />
      <div className="flex flex-wrap items-center gap-2" data-onboarding-id="customers-filters">
        <FilterTabs
          className="min-w-0 flex-1"
          idPrefix="customers"
          value={tab}
          onChange={(v) => setTab(v as CustomerTab)}
          items={[
            // No counts before the list is read ("0" would claim there are none): a dash holds their place.
            { value: 'active', label: p.tabActive, count: counts ? counts.active : null },
            { value: 'blocked', label: p.tabBlocked, count: counts ? counts.blocked : null },
          ]}
        />
        <select className="input !w-auto" aria-label={p.sortLabel} value={sort} onChange={(e) => setSort(e.target.value as CustomerSort)} data-testid="customer-sort">
          {CUSTOMER_SORTS.map((s) => (
            <option key={s} value={s}>
              {p[SORT_KEYS[s]]}
            </option>
          ))}
        </select>
      </div>
      <ReadState read={read} loadingText={p.loading} failedText={p.loadFailed} compact={false}>
        {() =>
          shown.length === 0 ? (
            empty
          ) : (
            <>
              {/* Table from md: on, cards below: a list of thousands is drawn only where it shows. */}
              {sprite}
              {wide && (
                <div className="hidden md:block">
                  <DataTable columns={columns} rows={shown} rowKey={customerKey} testId="customer-table" />
                </div>
              )}
              {!wide && (
                <div className="md:hidden" data-testid="customer-cards">
                  <WindowedGrid
                    items={shown}
                    itemKey={customerKey}
                    estimateRowHeight={64}
                    rowGap={8}
                    rowClassName=""
                    renderItem={renderCard}
                  />
                </div>
              )}
              <p className="text-center text-xs text-muted-foreground" data-testid="count-line">{countText(language, shown.length, { one: p.countSuffixOne, other: p.countSuffix })}</p>
            </>
          )
        }
      </ReadState>
      <FormReads reads={[read]} failedText={p.loadFailed}>
        <CustomerDetailDialog
          customer={detail}
          busy={detail !== null && write.isBusy(detail.id)}
          onClose={() => setDetailId(null)}
          onToggleBlock={(c) => void toggleBlock(c)}
        />
      </FormReads>
    </PageBody>
  );
}

const dateText = (v: string | null | undefined, language: Language) => (v ? formatDateTime(v, 'dd MMM yyyy', language) || '-' : '-');
const moneyText = (v: number | null | undefined, language: Language) => (typeof v === 'number' ? formatMoney(v, language) : '-');

/** The table's columns; the page keeps them while its texts and busy rows stay. */
function customerColumns(
  p: Texts,
  language: Language,
  vipIcon: string,
  isBusy: (id: string) => boolean,
  onDetail: (id: string) => void,
): Column<Customer>[] {
  return [
    {
      key: 'customer',
      header: p.colCustomer,
      render: (c) => (
        <div className="flex min-w-0 items-center gap-3">
          <CustomerAvatar name={c.name} avatar={c.avatar} />
          <div className="min-w-0">
            <div className="flex items-center gap-1.5">
              <span className="max-w-[9rem] truncate font-medium xl:max-w-[12rem]" title={c.name ?? ''}>{c.name ?? '-'}</span>
              {c.isVip && <VipBadge text={p.vip} icon={vipIcon} />}
            </div>
            {c.joinedAt && <div className="text-xs text-muted-foreground">{`${p.member} ${dateText(c.joinedAt, language)}`}</div>}
          </div>
        </div>
      ),
    },
    {
      key: 'contact',
      header: p.colContact,
      render: (c) => (
        <div className="min-w-0 text-xs">
          <div className="max-w-[9rem] truncate xl:max-w-[11rem]" title={c.email ?? ''}>{c.email || '-'}</div>
          <div className="text-muted-foreground">{c.phone || '-'}</div>
        </div>
      ),
    },
    { key: 'orders', header: p.colOrders, className: 'tabular-nums', render: (c) => c.totalOrders ?? 0 },
    { key: 'spent', header: p.colSpent, className: 'tabular-nums whitespace-nowrap', render: (c) => moneyText(c.totalSpent, language) },
    // Rating and last visit (also in the detail dialog) give way below 1280 px, so the row fits with its button.
    { key: 'rating', header: p.colRating, className: 'hidden xl:table-cell', render: (c) => (typeof c.rating === 'number' ? c.rating.toFixed(1) : '-') },
    { key: 'visit', header: p.colLastVisit, className: 'hidden whitespace-nowrap xl:table-cell', render: (c) => dateText(c.lastVisit, language) },
    {
      key: 'actions',
      header: p.colActions,
      render: (c) => (
        <span className="inline-flex items-center gap-1.5">
          <button type="button" className="whitespace-nowrap text-sm font-medium text-primary hover:underline" onClick={() => onDetail(c.id)}>
            {p.detail}
          </button>
          <RowBusy busy={isBusy(c.id)} />
        </span>
      ),
    },
  ];
}

// Memoised: a keystroke redraws the list, and a card drawn before is kept unless its record,
// busy state or texts changed.
const CustomerCard = memo(function CustomerCard({
  c,
  p,
  language,
  vipIcon,
  busy,
  onDetail,
}: {
  c: Customer;
  p: Texts;
  language: Language;
  vipIcon: string;
  busy: boolean;
  onDetail: (id: string) => void;
}) {
  return (
    <div className="card flex items-center gap-3 p-3" data-row-id={c.id}>
      <CustomerAvatar name={c.name} avatar={c.avatar} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span className="truncate font-medium">{c.name ?? '-'}</span>
          {c.isVip && <VipBadge text={p.vip} icon={vipIcon} />}
        </div>
        <div className="truncate text-xs text-muted-foreground">{`${c.totalOrders ?? 0} · ${moneyText(c.totalSpent, language)} · ${dateText(c.lastVisit, language)}`}</div>
      </div>
      <RowBusy busy={busy} />
      <button type="button" className="text-sm font-medium text-primary" onClick={() => onDetail(c.id)}>
        {p.detail}
      </button>
    </div>
  );
});

/** A row whose block or unblock is on its way. */
function RowBusy({ busy }: { busy: boolean }) {
  if (!busy) return null;
  return <Loader2 className="h-3.5 w-3.5 animate-spin text-muted-foreground" aria-hidden data-row-busy />;
}

function VipBadge({ text, icon }: { text: string; icon: string }) {
  return (
    <span className="inline-flex shrink-0 items-center gap-0.5 rounded-full bg-amber-100 px-1.5 text-[10px] font-semibold text-amber-800 dark:bg-amber-950 dark:text-amber-300">
      <SpriteIcon href={icon} className="h-2.5 w-2.5" />
      {text}
    </span>
  );
}
