// The orders page: orders by stage, each moved through its statuses, with
// payment, payment links for table orders, products added to an open table
// order, added items removed, and cargo tracking.
import { RefreshCw } from '@/lib/frameIcons';
import { startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { startEdit } from '@/components/kit/editStart';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { EmptyState, FrameState, PageBody } from '@/components/kit/PageFrame';
import { FormReads, ReadFailureOf, ReadState } from '@/components/kit/ReadGate';
import { StatCard } from '@/components/kit/Rows';
import { useWrite, type RecordRef, type WriteKit } from '@/components/kit/useWrite';
import WindowedGrid, { type ColumnRule } from '@/components/kit/WindowedGrid';
import { toastApiError, useApi } from '@/lib/api';
import { useIdlePrefetch } from '@/lib/prefetch';
import {
  addedItems,
  canAddProducts,
  confirmedItems,
  needsTracking,
  newItem,
  orderCounts,
  ordersOf,
  OrdersAnswer,
  PagedOrdersAnswer,
  sameItems,
  tabOrders,
  withItem,
  type CardAction,
  type MenuProduct,
  type MenuVariant,
  type OpenTab,
  type Order,
  type OrderTab,
} from '@/lib/orders';
import { countText } from '@/lib/plural';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import { showToast } from '@/lib/toast';
import OrderCard from './OrderCard';
import OrderDetailDialog from './OrderDetailDialog';
import PackageRequests from './PackageRequests';
import { CancelDialog, CargoDialog, DeliveryDialog, RemoveAddedDialog } from './OrderDialogs';

type Tab = OrderTab | 'package-requests';
const TABS: Tab[] = ['scheduled', 'pending', 'active', 'completed', 'package-requests'];
export const SEARCH_DELAY_MS = 300;
export const COPIED_MS = 3_000;
const PAGE_SIZE = 20;
// The list's columns follow the same breakpoints as its md:/xl: classes.
const ORDER_COLUMNS: ColumnRule[] = [
  { query: '(min-width: 80rem)', columns: 3 },
  { query: '(min-width: 48rem)', columns: 2 },
];
const orderKey = (o: Order) => o.id;
const NO_ORDERS: Order[] = [];

const EMPTY_KEYS = {
  scheduled: 'emptyScheduled',
  pending: 'emptyPending',
  active: 'emptyActive',
  completed: 'emptyCompleted',
} as const;

/** An order's cargo fields as its tracking dialog shows them. */
const trackingOf = (o: Order) => ({ cargoTrackingCode: o.cargoTrackingCode ?? '', cargoCarrier: o.cargoCarrier ?? '' });

/** Closes a dialog only while it still shows the order the answer is about. */
const closeFor = (id: string) => (now: Order | null) => (now?.id === id ? null : now);

export default function OrdersPage() {
  const { t, language } = useTexts();
  const businessId = useStore((s) => s.businessId);
  const businessSlug = useStore((s) => s.businessSlug);
  const pendingTab = useStore((s) => s.pendingSiparislerTab);
  const searchRequest = useStore((s) => s.orderSearchRequest);

  const [tab, setTab] = useState<Tab>('pending');
  const [packagesMounted, setPackagesMounted] = useState(false);
  const [search, setSearch] = useState('');
  const [query, setQuery] = useState('');
  const [page, setPage] = useState(1);
  const [copiedOrder, setCopiedOrder] = useState<string | null>(null);
  const [detail, setDetail] = useState<Order | null>(null);
  const [cancelling, setCancelling] = useState<Order | null>(null);
  const [delivering, setDelivering] = useState<Order | null>(null);
  const [tracking, setTracking] = useState<Order | null>(null);
  const [removing, setRemoving] = useState<Order | null>(null);
  const [removeNotice, setRemoveNotice] = useState<string | null>(null);
  const searchTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const seenNonces = useRef(new Set<number>());

  const q = businessId ? encodeURIComponent(businessId) : '';
  const openKey = businessId ? `/api/vendor/orders?businessId=${q}` : null;
  const pagedKey = businessId
    ? `/api/vendor/orders?businessId=${q}&status=closed&page=${page}&limit=${PAGE_SIZE}&q=${encodeURIComponent(query)}`
    : null;
  const openRead = useApi(openKey, { schema: OrdersAnswer });
  const pagedRead = useApi(pagedKey, { keepPreviousData: true, schema: PagedOrdersAnswer });
  // Every order write is built from the open list; the page is the business's, whatever its branch.
  const write = useWrite({ needs: [openRead], level: 'business' });
  useIdlePrefetch(
    businessId
      ? [`/api/vendor/business-service-bookings?businessId=${q}&status=pending`, `/api/vendor/business-service-bookings?businessId=${q}`]
      : null,
  );

  const chooseTab = (next: Tab) => {
    if (next === 'package-requests') setPackagesMounted(true);
    setTab(next);
  };

  useEffect(() => {
    if (!pendingTab) return;
    if ((TABS as string[]).includes(pendingTab)) chooseTab(pendingTab as Tab);
    useStore.getState().setPendingSiparislerTab(null);
  }, [pendingTab]);

  useEffect(() => {
    if (!searchRequest || seenNonces.current.has(searchRequest.nonce)) return;
    seenNonces.current.add(searchRequest.nonce);
    if (searchTimer.current) clearTimeout(searchTimer.current);
    setSearch(searchRequest.query);
    setQuery(searchRequest.query.trim());
    setPage(1);
    useStore.getState().clearOrderSearchRequest();
  }, [searchRequest]);

  useEffect(
    () => () => {
      if (searchTimer.current) clearTimeout(searchTimer.current);
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
    },
    [],
  );

  const typeSearch = (text: string) => {
    setSearch(text);
    setPage(1);
    if (searchTimer.current) clearTimeout(searchTimer.current);
    // The paged read follows without breaking into the drawing of the filtered list.
    searchTimer.current = setTimeout(() => startTransition(() => setQuery(text.trim())), SEARCH_DELAY_MS);
  };

  // Built only from answers of the keys asked now: a failed read is its error, never an empty list.
  const openData = openRead.status === 'ok' ? openRead.data : undefined;
  const pagedData = pagedRead.status === 'ok' ? pagedRead.data : undefined;
  const open = openData ?? NO_ORDERS;
  const paged = pagedData ?? null;
  // While the completed orders' own read fails, the closed orders the open list holds stand in for them.
  const closedFallback = pagedRead.status === 'error' && openRead.status === 'ok';
  const counts = useMemo(() => orderCounts(open, paged, closedFallback), [open, paged, closedFallback]);
  const refetch = () => {
    void openRead.mutate();
    void pagedRead.mutate();
  };

  // ---- writes -----------------------------------------------------------------

  type Reply = { done?: () => void; failed?: () => void; fallback?: string };
  const orderRecord = (id: string): RecordRef => ({ kind: 'order', id });

  /**
   * One change of one order; the order's buttons stay busy until its own
   * answer. A status change or a payment (`drawnFor`: the status its button
   * was drawn for) is sent only while the order still has that status.
   */
  const patchOrder = (order: Order, body: Record<string, unknown>, { done, failed, fallback = t.common.actionFailed }: Reply = {}, drawnFor?: string) =>
    write.run({
      row: order.id,
      work: async (kit) => {
        const sent = { orderId: order.id, ...body, businessId: kit.scope.businessId };
        if (drawnFor === undefined) return kit.send('patch', '/api/vendor/orders', sent);
        if (!openKey) throw new Error('no list');
        return kit.changeStatus({
          path: openKey,
          record: orderRecord(order.id),
          status: (answer) => ordersOf(answer).find((o) => o.id === order.id)?.status,
          drawnFor,
          request: () => ({ method: 'patch', path: '/api/vendor/orders', body: sent }),
        });
      },
      done: () => {
        done?.();
        refetch();
      },
      failed: (error) => {
        toastApiError(error, fallback);
        failed?.();
      },
    });

  const setStatus = (order: Order, status: string, reason?: string, reply?: Reply) => {
    const body: Record<string, unknown> = { status };
    if (status === 'cancelled' && reason && reason.trim() !== '') body.cancelReason = reason.trim();
    return patchOrder(order, body, reply, order.status);
  };

  const paymentLink = (order: Order) =>
    write.run({
      row: order.id,
      work: async (kit) => {
        const answer = await kit.send<{ paymentLink?: unknown }>('post', '/api/orders/generate-payment-link', { orderId: order.id });
        const link = answer?.paymentLink;
        if (typeof link !== 'string' || link === '') throw new Error('no link');
        return link;
      },
      done: (link) => {
        navigator.clipboard.writeText(link).then(
          () => {
            setCopiedOrder(order.id);
            if (copiedTimer.current) clearTimeout(copiedTimer.current);
            copiedTimer.current = setTimeout(() => setCopiedOrder(null), COPIED_MS);
          },
          (error) => toastApiError(error, t.common.actionFailed),
        );
      },
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });

  const onAction = (order: Order, action: CardAction) => {
    switch (action.kind) {
      case 'status':
        void setStatus(order, action.status);
        break;
      case 'cancel':
        setCancelling(order);
        break;
      case 'deliver':
        setDelivering(order);
        break;
      case 'payment':
        // Drawn for an order still open: one cancelled elsewhere meanwhile takes no payment.
        void patchOrder(order, { paymentStatus: 'paid' }, {}, order.status);
        break;
      case 'paymentLink':
        void paymentLink(order);
        break;
      case 'removeAdded':
        setRemoveNotice(null);
        setRemoving(order);
        break;
    }
  };

  /** The order as the service has it now; a guest may have changed it since the list was read. */
  const freshOrder = async (fresh: WriteKit['fresh'], id: string): Promise<Order> => {
    const found = openKey ? ordersOf(await fresh(openKey, orderRecord(id))).find((o) => o.id === id) : undefined;
    if (!found) throw new Error('order gone');
    return found;
  };

  const addProduct = (order: Order, product: MenuProduct, variant: MenuVariant | null) =>
    write.run({
      row: order.id,
      work: async (kit) => {
        const fresh = await freshOrder(kit.fresh, order.id);
        // Cancelled or paid meanwhile: adding would set it back to pending.
        if (!canAddProducts(fresh)) return { added: false, order: fresh };
        const next = withItem(fresh, newItem(product, variant, new Date()));
        // An added product waits for its confirmation: the order, read afresh in its turn above, goes back to pending.
        // eslint-disable-next-line status-body/no-status-body -- an open order of any status takes products, checked above
        await kit.send('patch', '/api/vendor/orders', { orderId: order.id, items: next.items, status: 'pending', businessId: kit.scope.businessId });
        return { added: true, order: next };
      },
      done: ({ added, order: now }) => {
        setDetail((d) => (d?.id === order.id ? now : d));
        if (added) showToast(`${t.ordersExtra.addItemSuccess} ${t.ordersExtra.addItemPending}`, { tone: 'success' });
        else showToast(t.ordersExtra.addItemClosed, { tone: 'error' });
        refetch();
      },
      failed: (error) => toastApiError(error, t.ordersExtra.addItemFail),
    });

  const removeAdded = (order: Order, note: string) =>
    write.run({
      row: order.id,
      work: async (kit) => {
        const fresh = await freshOrder(kit.fresh, order.id);
        // Asked again over what is there now instead of dropping what the dialog did not show.
        if (!sameItems(addedItems(fresh), addedItems(order))) return { changed: fresh };
        const body: Record<string, unknown> = { orderId: order.id, items: confirmedItems(fresh), businessId: kit.scope.businessId };
        if (note.trim() !== '') body.cancelledAddedNote = note.trim();
        await kit.send('patch', '/api/vendor/orders', body);
        return { changed: null };
      },
      done: ({ changed }) => {
        if (changed) {
          setRemoving((now) => (now?.id === order.id ? changed : now));
          setRemoveNotice(t.ordersExtra.addedItemsChanged);
          return;
        }
        setRemoving(closeFor(order.id));
        refetch();
      },
      failed: (error) => {
        toastApiError(error, t.common.actionFailed);
        setRemoving(closeFor(order.id));
        refetch();
      },
    });

  /** The tracking as the dialog changed it from the order it opened with, laid on the order read afresh. */
  const saveTracking = (order: Order, code: string, carrier: string) =>
    write.run({
      row: order.id,
      work: async (kit) => {
        const sent = await kit.change(
          async () => trackingOf(await freshOrder(kit.fresh, order.id)),
          startEdit(trackingOf(order)),
          { cargoTrackingCode: code, cargoCarrier: carrier },
        );
        await kit.send('patch', '/api/vendor/orders', { orderId: order.id, ...sent, businessId: kit.scope.businessId });
        return sent;
      },
      done: (sent) => {
        setTracking(closeFor(order.id));
        setDetail((d) => (d?.id === order.id ? { ...d, ...sent } : d));
        refetch();
      },
      failed: (error) => {
        toastApiError(error, t.common.actionFailed);
        setTracking(closeFor(order.id));
      },
    });

  const openOrder = (order: Order) => {
    setDetail(order);
    if (needsTracking(order)) setTracking(order);
  };

  // ---- view -------------------------------------------------------------------

  // Cards take the same callbacks every render, so a memoised card redraws only when its order changes.
  const latest = useRef({ openOrder, onAction });
  useLayoutEffect(() => {
    latest.current = { openOrder, onAction };
  });
  const openCard = useCallback((o: Order) => latest.current.openOrder(o), []);
  const actOnCard = useCallback((o: Order, a: CardAction) => latest.current.onAction(o, a), []);

  const listTab: OrderTab = tab === 'package-requests' ? 'pending' : tab;
  const openTab: OpenTab = listTab === 'completed' ? 'pending' : listTab;
  // Filtered in the keystroke's own render, not deferred: with the folded texts kept and only the
  // rows near the screen drawn it is cheap, and a deferred list took a second render and frame.
  const shown = useMemo(() => tabOrders(listTab === 'completed' ? 'closed' : openTab, open, search), [listTab, openTab, open, search]);
  const listed = listTab === 'completed' && !closedFallback ? (paged?.orders ?? NO_ORDERS) : shown;
  // Until the open list arrives the figures are unknown, not zero, and hold their place with a dash; the completed one waits for its own read.
  const known = openRead.status === 'ok';
  const figure = (n: number | null) => (known && n !== null ? n : '–');
  const { isBusy } = write;
  const renderCard = useCallback(
    (o: Order) => <OrderCard order={o} busy={isBusy(o.id)} copied={copiedOrder === o.id} onOpen={openCard} onAction={actOnCard} />,
    [isBusy, copiedOrder, openCard, actOnCard],
  );
  // The same element while the list and its cards' state stay, so a render for anything else redraws the box, not the grid.
  const grid = useMemo(
    () => (
      <WindowedGrid
        testId="order-list"
        items={listed}
        itemKey={orderKey}
        estimateRowHeight={220}
        rowGap={12}
        columnRules={ORDER_COLUMNS}
        rowClassName="grid gap-3 md:grid-cols-2 xl:grid-cols-3"
        renderItem={renderCard}
      />
    ),
    [listed, renderCard],
  );
  const countLine = (n: number) => (
    <p className="text-center text-xs text-muted-foreground" data-testid="count-line">
      {countText(language, n, { one: t.orders.countSuffixOne, other: t.orders.countSuffix })}
    </p>
  );

  if (!businessId) {
    return (
      <PageBody testId="orders-page">
        <h1 className="text-xl font-semibold">{t.orders.title}</h1>
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  const dialogBusy = (order: Order | null) => order !== null && write.isBusy(order.id);

  return (
    <PageBody testId="orders-page">
      <h1 className="text-xl font-semibold">{t.orders.title}</h1>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4" data-onboarding-id="orders-stats">
        <StatCard label={t.orders.cardPending} value={figure(counts.pending)} />
        <StatCard label={t.orders.cardActive} value={figure(counts.active)} />
        <StatCard label={t.orders.cardCompleted} value={counts.completed ?? '–'} testId="figure-completed" />
        <StatCard label={t.orders.cardTotal} value={figure(open.length)} />
      </div>
      <div className="flex flex-wrap items-center gap-2" data-onboarding-id="orders-toolbar">
        <FilterTabs
          className="min-w-0 flex-1"
          idPrefix="orders"
          value={tab}
          onChange={(v) => chooseTab(v as Tab)}
          items={[
            { value: 'scheduled', label: t.orders.tabScheduled, count: known ? counts.scheduled : null },
            { value: 'pending', label: t.orders.tabPending, count: known ? counts.pending : null },
            { value: 'active', label: t.orders.tabActive, count: known ? counts.active : null },
            { value: 'completed', label: t.orders.tabCompleted, count: counts.completed },
            { value: 'package-requests', label: t.orders.tabPackageRequests },
          ]}
        />
        {/* The package-request tab brings its own refresh; the order search does not reach it. */}
        {tab !== 'package-requests' && (
          <>
            <SearchBox className="w-56" value={search} onChange={typeSearch} placeholder={t.orders.search} testId="order-search" />
            <ActionButton icon={RefreshCw} busy={openRead.isValidating} onClick={refetch}>
              {t.orders.refresh}
            </ActionButton>
          </>
        )}
      </div>
      {tab !== 'package-requests' &&
        (listTab === 'completed' && pagedRead.status === 'error' ? (
          // The completed tab's own read failed: its failure, above the closed orders of the open list.
          <>
            <ReadFailureOf reads={[pagedRead]} testId="completed-failure" />
            <ReadState read={openRead} loadingText={t.orders.loading}>
              {() => (
                <>
                  {shown.length === 0 ? <EmptyState text={t.orders.emptyCompleted} /> : grid}
                  {countLine(shown.length)}
                </>
              )}
            </ReadState>
          </>
        ) : listTab === 'completed' ? (
          // The completed tab is its own paged read: its failure shows here, never another list.
          <ReadState read={pagedRead} loadingText={t.orders.loading}>
            {() => (
              <>
                {listed.length === 0 ? <EmptyState text={t.orders.emptyCompleted} /> : grid}
                {paged !== null && paged.totalPages > 1 && (
                  <div className="flex items-center justify-center gap-3 text-sm" data-testid="pager">
                    <button type="button" className="btn-secondary !h-8" disabled={page <= 1} onClick={() => setPage((n) => Math.max(1, n - 1))}>
                      {t.orders.previous}
                    </button>
                    <span>{`${page} / ${paged.totalPages}`}</span>
                    <button type="button" className="btn-secondary !h-8" disabled={page >= paged.totalPages} onClick={() => setPage((n) => n + 1)}>
                      {t.orders.next}
                    </button>
                  </div>
                )}
                {countLine(paged?.total ?? 0)}
              </>
            )}
          </ReadState>
        ) : (
          <ReadState read={openRead} loadingText={t.orders.loading}>
            {() => (
              <>
                {shown.length === 0 ? <EmptyState text={t.orders[EMPTY_KEYS[openTab]]} /> : grid}
                {countLine(shown.length)}
              </>
            )}
          </ReadState>
        ))}
      {packagesMounted && (
        <div hidden={tab !== 'package-requests'} data-testid="package-requests">
          <PackageRequests />
        </div>
      )}

      {/* Each change is built from the open list: while it fails, a dialog keeps what was typed and waits for it. */}
      <FormReads reads={[openRead]}>
        <OrderDetailDialog
          order={detail}
          businessSlug={businessSlug}
          adding={dialogBusy(detail)}
          onClose={() => setDetail(null)}
          onAdd={(o, p, v) => void addProduct(o, p, v)}
          onTrack={(o) => setTracking(o)}
        />
        <CancelDialog
          order={cancelling}
          busy={dialogBusy(cancelling)}
          onClose={() => setCancelling(null)}
          onSubmit={(order, reason) => {
            const close = () => setCancelling(closeFor(order.id));
            return setStatus(order, 'cancelled', reason, { done: close, failed: close });
          }}
        />
        <DeliveryDialog
          order={delivering}
          busy={dialogBusy(delivering)}
          onClose={() => setDelivering(null)}
          onSubmit={(order) => {
            const close = () => setDelivering(closeFor(order.id));
            return setStatus(order, 'delivered', undefined, { done: close, failed: close });
          }}
        />
        <CargoDialog
          order={tracking}
          busy={dialogBusy(tracking)}
          onClose={() => setTracking(null)}
          onSubmit={(order, code, carrier) => saveTracking(order, code, carrier)}
        />
        <RemoveAddedDialog
          order={removing}
          notice={removeNotice}
          busy={dialogBusy(removing)}
          onClose={() => {
            setRemoving(null);
            setRemoveNotice(null);
          }}
          // Asked again over items changed meanwhile: nothing was sent, the note stays.
          onSubmit={(order, note) => removeAdded(order, note).then((o) => (o.status === 'done' && o.answer.changed ? false : o))}
        />
      </FormReads>
    </PageBody>
  );
}
