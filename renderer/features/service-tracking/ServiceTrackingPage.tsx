// The service tracking page: requests of a repair or service business moved
// from request to hand-back, with notes, final amount, deposit and new
// requests for walk-in customers.
import { Eye, RefreshCw } from '@/lib/frameIcons';
import { MessageCircle, Phone, Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { DataTable, StatCard, type Column } from '@/components/kit/Rows';
import { startEdit, type EditStart } from '@/components/kit/editStart';
import { useWrite, type RecordRef, type WriteKit } from '@/components/kit/useWrite';
import { toastApiError, useApi } from '@/lib/api';
import { CHAT_HOST } from '@/lib/config';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { openExternal } from '@/lib/navigation';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import {
  callLink,
  chatLink,
  depositState,
  filterServiceOrders,
  internationalPhone,
  orderFieldsOf,
  serviceFigures,
  serviceNextStep,
  serviceOrdersOf,
  SERVICE_TABS,
  tabCount,
  updateBody,
  type OrderFields,
  ServiceOrdersAnswer,
  type ServiceOrder,
  type ServiceTab,
} from '@/features/service-tracking/service-tracking';
import { useStore } from '@/lib/store';
import NewRequestDialog from './NewRequestDialog';
import ServiceStatus from './ServiceStatus';
import texts from './texts';
import UpdateDialog from './UpdateDialog';

const TAB_KEYS = {
  all: 'tabAll',
  pending: 'tabPending',
  confirmed: 'tabConfirmed',
  'in-progress': 'tabInProgress',
  'waiting-parts': 'tabWaitingParts',
  ready: 'tabReady',
  completed: 'tabCompleted',
  cancelled: 'tabCancelled',
} as const;

const STEP_KEYS = { confirm: 'stepConfirm', start: 'stepStart', markReady: 'stepMarkReady', complete: 'stepComplete' } as const;

const ORDERS = '/api/vendor/service-orders';

export default function ServiceTrackingPage() {
  const { p, t, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const [tab, setTab] = useState<ServiceTab>('all');
  const [search, setSearch] = useState('');
  // The request as the dialog opened on it: the update's change is measured against this copy.
  const [editing, setEditing] = useState<{ order: ServiceOrder; start: EditStart<OrderFields> } | null>(null);
  const [creating, setCreating] = useState(false);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const listPath = `${ORDERS}?businessId=${q}`;
  const listRead = useApi(businessId ? listPath : null, { schema: ServiceOrdersAnswer });
  // Requests belong to the business, not to a branch: a branch change keeps a write's answer.
  const write = useWrite({ needs: [listRead], level: 'business' });

  if (!businessId) {
    return (
      <PageBody testId="service-tracking-page">
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }

  // Figures and counts only from the list's own answer: unknown is not zero.
  const all = listRead.status === 'ok' ? listRead.data : null;
  const figures = all ? serviceFigures(all) : null;
  const figure = (n: number | undefined) => n ?? '–';

  /** A write about one request: that request's buttons stay busy until its own answer. */
  const patch = (order: ServiceOrder, work: (kit: WriteKit, body: (fields: Record<string, unknown>) => Record<string, unknown>) => Promise<unknown>, after?: () => void) =>
    write.run({
      row: order.id,
      work: (kit) => work(kit, (fields) => ({ businessId, orderId: order.id, ...fields })),
      done: () => {
        void listRead.mutate();
        after?.();
      },
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });

  /** The request as stored now, never the row this page read earlier. */
  const storedOf = (answer: unknown, id: string) => serviceOrdersOf(answer).find((o) => o.id === id);
  const recordOf = (order: ServiceOrder): RecordRef => ({ kind: 'service-order', id: order.id });
  const statusCheck = (order: ServiceOrder, drawnFor: string) => ({
    path: listPath,
    record: recordOf(order),
    status: (answer: unknown) => storedOf(answer, order.id)?.status,
    drawnFor,
  });

  const step = (order: ServiceOrder, status: string) =>
    patch(order, (kit, body) => kit.changeStatus({ ...statusCheck(order, order.status), request: () => ({ method: 'patch', path: ORDERS, body: body({ status }) }) }));

  const update = (order: ServiceOrder, start: EditStart<OrderFields>, edited: OrderFields, typed: { statusNote: string; date: string }) =>
    patch(
      order,
      async (kit, body) => {
        // A new status chosen in the dialog is a status change: only from the status it showed.
        if (edited.status !== start.from.status) await kit.expectStatus(statusCheck(order, start.from.status));
        const stored = storedOf(await kit.fresh(listPath, recordOf(order)), order.id);
        const now = stored ? orderFieldsOf(stored) : null;
        const next = await kit.change(async () => now, start, edited);
        return kit.send('patch', ORDERS, body(updateBody(next, now ?? next, typed)));
      },
      () => setEditing(null),
    );

  // The deposit field is drawn only while none was asked: one asked elsewhere meanwhile is not asked over.
  const askDeposit = (order: ServiceOrder, depositAmount: number) =>
    patch(
      order,
      async (kit, body) => {
        const storedDeposit = (answer: unknown) => {
          const stored = storedOf(answer, order.id);
          return stored && depositState(stored);
        };
        await kit.expectStatus({ ...statusCheck(order, depositState(order)), status: storedDeposit });
        return kit.send('patch', ORDERS, body({ depositAmount }));
      },
      () => setEditing(null),
    );

  const createdDate = (o: ServiceOrder) => formatDateTime(o.createdAt, 'dd.MM.yyyy', 'tr');
  const columns: Column<ServiceOrder>[] = [
    {
      key: 'number',
      header: p.colNumber,
      className: 'whitespace-nowrap',
      render: (o) => (
        <>
          <span className="font-medium tabular-nums">{o.orderNumber ?? '-'}</span>
          {/* Below the number while the date column is hidden, so a narrow window keeps the actions in view. */}
          <div className="text-xs text-muted-foreground xl:hidden">{createdDate(o)}</div>
        </>
      ),
    },
    {
      key: 'customer',
      header: p.colCustomer,
      render: (o) => (
        <div className="max-w-56">
          <div className="break-words">
            {o.customerName || '-'}
            {o.isGuest && <span className="ml-1.5 rounded bg-muted px-1.5 py-0.5 text-[11px] text-muted-foreground">{p.guest}</span>}
          </div>
          {o.customerPhone && <div className="text-xs text-muted-foreground">{o.customerPhone}</div>}
        </div>
      ),
    },
    { key: 'service', header: p.colService, render: (o) => <div className="max-w-64 break-words">{localName(o.serviceName, language) || '-'}</div> },
    { key: 'amount', header: p.colAmount, className: 'whitespace-nowrap tabular-nums', render: (o) => formatMoney(o.servicePrice, language) },
    { key: 'status', header: p.colStatus, render: (o) => <ServiceStatus status={o.status} /> },
    { key: 'date', header: p.colDate, className: 'hidden whitespace-nowrap xl:table-cell', render: createdDate },
  ];

  // The buttons take a line of their own under each request, so that written out they never widen the table.
  const rowButtons = (o: ServiceOrder) => {
    const next = serviceNextStep(o.status);
    const digits = internationalPhone(o.customerPhone);
    return (
      <div className="flex flex-wrap gap-1.5" aria-label={p.colActions} role="group">
        {next && (
          <ActionButton small variant="primary" busy={write.isBusy(o.id)} disabled={!write.ready} onClick={() => void step(o, next.status)}>
            {p[STEP_KEYS[next.hint]]}
          </ActionButton>
        )}
        <ActionButton small icon={Eye} onClick={() => setEditing({ order: o, start: startEdit(orderFieldsOf(o)) })}>
          {p.detail}
        </ActionButton>
        {digits && (
          <>
            <ActionButton small icon={Phone} onClick={() => void openExternal(callLink(digits))}>
              {p.call}
            </ActionButton>
            <ActionButton small icon={MessageCircle} onClick={() => void openExternal(chatLink(digits, CHAT_HOST))}>
              {p.chat}
            </ActionButton>
          </>
        )}
      </div>
    );
  };

  const shownOf = (data: ServiceOrder[]) => filterServiceOrders(data, tab, search);

  return (
    <PageBody testId="service-tracking-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <div className="flex flex-wrap gap-2" data-onboarding-id="service-tracking-actions">
          <ActionButton icon={RefreshCw} busy={listRead.isValidating} onClick={listRead.retry}>
            {p.refresh}
          </ActionButton>
          <ActionButton variant="primary" icon={Plus} onClick={() => setCreating(true)}>
            {p.newRequest}
          </ActionButton>
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6" data-testid="service-figures" data-onboarding-id="service-tracking-figures">
        <StatCard label={p.figTotal} value={figure(figures?.total)} />
        <StatCard label={p.figPending} value={figure(figures?.pending)} />
        <StatCard label={p.figInProgress} value={figure(figures?.inProgress)} />
        <StatCard label={p.figWaitingParts} value={figure(figures?.waitingParts)} />
        <StatCard label={p.figReady} value={figure(figures?.ready)} />
        <StatCard label={p.figCompleted} value={figure(figures?.completed)} />
      </div>
      {/* Eight tabs do not fit a narrow window: the button listing them all is not named like the "All" tab. */}
      <FilterTabs
        idPrefix="service"
        value={tab}
        onChange={(v) => setTab(v as ServiceTab)}
        overflowLabel={p.tabsMore}
        items={SERVICE_TABS.map((s) => ({ value: s, label: p[TAB_KEYS[s]], count: all ? tabCount(all, s) : null }))}
      />
      <SearchBox className="w-72 max-w-full" value={search} onChange={setSearch} placeholder={p.search} testId="service-search" />
      <ReadState read={listRead} compact={false} emptyText={p.empty} isEmpty={(data) => shownOf(data).length === 0}>
        {(data) => <DataTable columns={columns} rows={shownOf(data)} rowKey={(o) => o.id} rowFooter={rowButtons} testId="service-table" />}
      </ReadState>

      <UpdateDialog
        order={editing?.order ?? null}
        busy={editing !== null && write.isBusy(editing.order.id)}
        ready={write.ready}
        reads={[listRead]}
        onClose={() => setEditing(null)}
        onUpdate={(o, edited, typed) => (editing ? update(o, editing.start, edited, typed) : Promise.resolve(false))}
        onDeposit={(o, depositAmount) => askDeposit(o, depositAmount)}
      />
      <NewRequestDialog open={creating} businessId={businessId} onClose={() => setCreating(false)} onCreated={() => void listRead.mutate()} />
    </PageBody>
  );
}
