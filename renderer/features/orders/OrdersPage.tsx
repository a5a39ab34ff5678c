// The orders page: orders by stage, each moved through its statuses, with
// payment, payment links for table orders, products added to an open table
// order, added items removed, and cargo tracking.
import { RefreshCw } from 'lucide-react';
import { startTransition, useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { useBusySet } from '@/components/kit/useBusySet';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { EmptyState, FrameState, LoadError, LoadingPlaceholder, PageBody } from '@/components/kit/PageFrame';
import { StatCard } from '@/components/kit/Rows';
import WindowedGrid, { type ColumnRule } from '@/components/kit/WindowedGrid';
import { apiClient, fetchJson, loadErrorText, toastApiError, useApiUnchecked } from '@/lib/api';
import { useIdlePrefetch } from '@/lib/prefetch';
import {
  addedItems,
  canAddProducts,
  confirmedItems,
  needsTracking,
  newItem,
  orderCounts,
  ordersOf,
  pagedOf,
  sameItems,
  tabOrders,
  withItem,
  type CardAction,
  type MenuProduct,
  type MenuVariant,
  type Order,
  type OrderTab,
} from '@/lib/orders';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import { showToast } from '@/lib/toast';
import OrderCard from './OrderCard';
import OrderDetailDialog from './OrderDetailDialog';
import PackageRequests from './PackageRequests';
import { CancelDialog, CargoDialog, DeliveryDialog, RemoveAddedDialog } from './OrderDialogs';
import { countText } from '@/lib/plural';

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

const EMPTY_KEYS = {
  scheduled: 'emptyScheduled',
  pending: 'emptyPending',
  active: 'emptyActive',
  completed: 'emptyCompleted',
} as const;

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
  const busyOrders = useBusySet();
  const [copiedOrder, setCopiedOrder] = useState<string | null>(null);
  const [detail, setDetail] = useState<Order | null>(null);
  const [adding, setAdding] = useState(false);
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
  const openRead = useApiUnchecked<unknown>(openKey);
  const pagedRead = useApiUnchecked<unknown>(pagedKey, { keepPreviousData: true });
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

  const open = useMemo(() => ordersOf(openRead.data), [openRead.data]);
  const paged = useMemo(() => pagedOf(pagedRead.data), [pagedRead.data]);
  const counts = useMemo(() => orderCounts(open, paged), [open, paged]);
  const refetch = () => {
    void openRead.mutate();
    void pagedRead.mutate();
  };

  // ---- writes -----------------------------------------------------------------

  const patchOrder = (order: Order, body: Record<string, unknown>, fallback = t.common.actionFailed) =>
    busyOrders.run(order.id, async () => {
      try {
        await apiClient.patch('/api/vendor/orders', { orderId: order.id, ...body, businessId });
        refetch();
        return true;
      } catch (error) {
        toastApiError(error, fallback);
        return false;
      }
    });

  const setStatus = (order: Order, status: string, reason?: string) => {
    const body: Record<string, unknown> = { status };
    if (status === 'cancelled' && reason && reason.trim() !== '') {
      return patchOrder(order, { status, businessId, cancelReason: reason.trim() });
    }
    return patchOrder(order, body);
  };

  const paymentLink = (order: Order) =>
    busyOrders.run(order.id, async () => {
      try {
        const res = await apiClient.post<{ paymentLink?: unknown }>('/api/orders/generate-payment-link', { orderId: order.id });
        const link = res.data?.paymentLink;
        if (typeof link !== 'string' || link === '') throw new Error('no link');
        await navigator.clipboard.writeText(link);
        setCopiedOrder(order.id);
        if (copiedTimer.current) clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopiedOrder(null), COPIED_MS);
      } catch (error) {
        toastApiError(error, t.common.actionFailed);
      }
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
        void patchOrder(order, { paymentStatus: 'paid' });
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
  const freshOrder = async (id: string): Promise<Order | null> => {
    if (!openKey) return null;
    const answer = await fetchJson<unknown>(openKey);
    void openRead.mutate(answer as never, { revalidate: false });
    return ordersOf(answer).find((o) => o.id === id) ?? null;
  };

  const addProduct = async (order: Order, product: MenuProduct, variant: MenuVariant | null) => {
    setAdding(true);
    try {
      const fresh = await freshOrder(order.id);
      if (!fresh) throw new Error('order gone');
      // Cancelled or paid meanwhile: adding would set it back to pending.
      if (!canAddProducts(fresh)) {
        setDetail(fresh);
        showToast(t.ordersExtra.addItemClosed, { tone: 'error' });
        refetch();
        return;
      }
      const next = withItem(fresh, newItem(product, variant, new Date()));
      await apiClient.patch('/api/vendor/orders', { orderId: order.id, items: next.items, status: 'pending', businessId });
      setDetail(next);
      showToast(`${t.ordersExtra.addItemSuccess} ${t.ordersExtra.addItemPending}`, { tone: 'success' });
      refetch();
    } catch (error) {
      toastApiError(error, t.ordersExtra.addItemFail);
    } finally {
      setAdding(false);
    }
  };

  const removeAdded = async (order: Order, note: string) => {
    let fresh: Order | null;
    try {
      fresh = await freshOrder(order.id);
    } catch (error) {
      toastApiError(error, t.common.actionFailed);
      setRemoving(null);
      return;
    }
    if (fresh && !sameItems(addedItems(fresh), addedItems(order))) {
      // Ask again over what is there now instead of dropping what the dialog did not show.
      setRemoving(fresh);
      setRemoveNotice(t.ordersExtra.addedItemsChanged);
      return;
    }
    setRemoving(null);
    if (!fresh) {
      toastApiError(null, t.common.actionFailed);
      refetch();
      return;
    }
    const body: Record<string, unknown> = { items: confirmedItems(fresh) };
    if (note.trim() !== '') body.cancelledAddedNote = note.trim();
    await patchOrder(fresh, body);
  };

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
  // Typing updates the box at once; the list follows when the engine has time.
  const filterText = useDeferredValue(search);
  const shown = useMemo(() => tabOrders(listTab, open, paged, filterText), [listTab, open, paged, filterText]);
  const firstLoadFailed = openRead.data === undefined && openRead.error !== undefined;
  const loading = openRead.data === undefined && !openRead.error;
  // Until the first list arrives the figures are unknown, not zero.
  const known = openRead.data !== undefined;
  const figure = (n: number) => (known ? n : '–');
  const pagedList = listTab === 'completed' && paged !== null;
  const countLine = pagedList ? paged.total : shown.length;
  const { isBusy } = busyOrders;
  const renderCard = useCallback(
    (o: Order) => <OrderCard order={o} busy={isBusy(o.id)} copied={copiedOrder === o.id} onOpen={openCard} onAction={actOnCard} />,
    [isBusy, copiedOrder, openCard, actOnCard],
  );
  // The same element while the list and its cards' state stay, so a keystroke redraws the box, not the grid.
  const grid = useMemo(
    () => (
      <WindowedGrid
        testId="order-list"
        items={shown}
        itemKey={orderKey}
        estimateRowHeight={220}
        rowGap={12}
        columnRules={ORDER_COLUMNS}
        rowClassName="grid gap-3 md:grid-cols-2 xl:grid-cols-3"
        renderItem={renderCard}
      />
    ),
    [shown, renderCard],
  );

  if (!businessId) {
    return (
      <PageBody testId="orders-page">
        <h1 className="text-xl font-semibold">{t.orders.title}</h1>
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  return (
    <PageBody testId="orders-page">
      <h1 className="text-xl font-semibold">{t.orders.title}</h1>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4" data-onboarding-id="orders-stats">
        <StatCard label={t.orders.cardPending} value={figure(counts.pending)} />
        <StatCard label={t.orders.cardActive} value={figure(counts.active)} />
        <StatCard label={t.orders.cardCompleted} value={figure(counts.completed)} />
        <StatCard label={t.orders.cardTotal} value={figure(open.length)} />
      </div>
      <div className="flex flex-wrap items-center gap-2" data-onboarding-id="orders-toolbar">
        <FilterTabs
          className="min-w-0 flex-1"
          idPrefix="orders"
          value={tab}
          onChange={(v) => chooseTab(v as Tab)}
          items={[
            { value: 'scheduled', label: t.orders.tabScheduled, count: known ? counts.scheduled : undefined },
            { value: 'pending', label: t.orders.tabPending, count: known ? counts.pending : undefined },
            { value: 'active', label: t.orders.tabActive, count: known ? counts.active : undefined },
            { value: 'completed', label: t.orders.tabCompleted, count: known ? counts.completed : undefined },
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
      {tab !== 'package-requests' && (
        <FrameState loading={loading} loadingText={t.orders.loading}>
          {firstLoadFailed ? (
            <LoadError text={loadErrorText(openRead.error, t.common.connectionLost, t.common.loadFailed)} onRetry={refetch} />
          ) : shown.length === 0 ? (
            pagedRead.isLoading && listTab === 'completed' && paged === null ? (
              <LoadingPlaceholder text={t.orders.loading} compact />
            ) : (
              <EmptyState text={t.orders[EMPTY_KEYS[listTab]]} />
            )
          ) : (
            grid
          )}
          {pagedList && paged.totalPages > 1 && (
            <div className="flex items-center justify-center gap-3 text-sm" data-testid="pager">
              <button type="button" className="btn-secondary !h-8" disabled={page <= 1} onClick={() => setPage((p) => Math.max(1, p - 1))}>
                {t.orders.previous}
              </button>
              <span>{`${page} / ${paged.totalPages}`}</span>
              <button type="button" className="btn-secondary !h-8" disabled={page >= paged.totalPages} onClick={() => setPage((p) => p + 1)}>
                {t.orders.next}
              </button>
            </div>
          )}
          {!firstLoadFailed && (
            <p className="text-center text-xs text-muted-foreground" data-testid="count-line">{countText(language, countLine, { one: t.orders.countSuffixOne, other: t.orders.countSuffix })}</p>
          )}
        </FrameState>
      )}
      {packagesMounted && (
        <div hidden={tab !== 'package-requests'} data-testid="package-requests">
          <PackageRequests />
        </div>
      )}

      <OrderDetailDialog
        order={detail}
        businessSlug={businessSlug}
        adding={adding}
        onClose={() => setDetail(null)}
        onAdd={(o, p, v) => void addProduct(o, p, v)}
        onTrack={(o) => setTracking(o)}
      />
      <CancelDialog
        order={cancelling}
        onClose={() => setCancelling(null)}
        onSubmit={async (reason) => {
          if (cancelling) await setStatus(cancelling, 'cancelled', reason);
          setCancelling(null);
        }}
      />
      <DeliveryDialog
        order={delivering}
        onClose={() => setDelivering(null)}
        onSubmit={async () => {
          if (delivering) await setStatus(delivering, 'delivered');
          setDelivering(null);
        }}
      />
      <CargoDialog
        order={tracking}
        onClose={() => setTracking(null)}
        onSubmit={async (code, carrier) => {
          if (tracking) {
            const ok = await patchOrder(tracking, { cargoTrackingCode: code, cargoCarrier: carrier });
            if (ok && detail?.id === tracking.id) setDetail({ ...detail, cargoTrackingCode: code, cargoCarrier: carrier });
          }
          setTracking(null);
        }}
      />
      <RemoveAddedDialog
        order={removing}
        notice={removeNotice}
        onClose={() => {
          setRemoving(null);
          setRemoveNotice(null);
        }}
        onSubmit={(note) => (removing ? removeAdded(removing, note) : Promise.resolve())}
      />
    </PageBody>
  );
}
