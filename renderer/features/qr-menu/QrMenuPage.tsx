// The tables and QR page: the branch's tables with their status, waiting
// guest orders, the staff's order sheet, auto-release, and each table's QR
// code. Table list writes read the list afresh and apply only the user's
// change, so tables changed elsewhere meanwhile stay as they are.
import { RefreshCw, Settings } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useEffect, useRef, useState } from 'react';
import { AmountInput } from '@/components/kit/AmountField';
import { BranchScope } from '@/components/kit/BranchScope';
import { ActionButton } from '@/components/kit/Button';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { afterAnswer } from '@/components/kit/sentField';
import { useSentField } from '@/components/kit/useDirtyForm';
import { useWrite, type RecordRef, type WriteKit } from '@/components/kit/useWrite';
import { amountText } from '@/lib/amount';
import { loadErrorText, resolveMediaUrl, toastApiError, useApi } from '@/lib/api';
import { SITE_ORIGIN, WEB_BASE_URL } from '@/lib/config';
import { openExternal } from '@/lib/navigation';
import { idText } from '@/lib/business';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { ordersOf, OrdersAnswer } from '@/lib/orders';
import { onRealtimeEvent } from '@/lib/realtime';
import { useStore } from '@/lib/store';
import {
  applyTableChange,
  autoReleaseValue,
  branchAutoRelease,
  branchOf,
  DEFAULT_QR_STYLE,
  newTable,
  pendingQrOrders,
  pickBusiness,
  qrMenuOn,
  remainingMinutes,
  sheetCatalogue,
  statusChange,
  tableLink,
  tablesOf,
  TablesBusinessAnswer,
  withBranchField,
  withBranches,
  withBranchTables,
  type LogoSource,
  type QrStyle,
  type QrTable,
  type TableChange,
  type TableOrder,
} from '@/features/qr-menu/tables';
import { showToast } from '@/lib/toast';
import OrderSheet from './OrderSheet';
import QrDialog, { type QrTarget } from './QrDialog';
import QrStylePanel from './QrStylePanel';
import TableCard, { type TableAction } from './TableCard';
import { qrMenuTexts } from './texts';

const WEB_BASE = (WEB_BASE_URL || SITE_ORIGIN).replace(/\/+$/, '');
const CLOCK_MS = 30_000;

const LOG_PREFIX = {
  add: '[QrMenuPage] Add table error:',
  delete: '[QrMenuPage] Delete table error:',
  status: '[QrMenuPage] Set table status error:',
} as const;

// The table list is written whole: its writes run one at a time under one
// mark, so that two never read the same list and undo each other.
const TABLES_ROW = 'tables';
const AUTO_ROW = 'auto-release';
const orderRow = (orderId: string) => `order:${orderId}`;
// A branch's tables are stored as one list: a table's status is changed in the list's turn.
const tableList = (branchId: string): RecordRef => ({ kind: 'qr-tables', id: branchId });

/** The user's one change laid on the branch's table list read afresh, in the write's own scope and turn. */
async function changeTables(kit: WriteKit, change: TableChange): Promise<void> {
  const { businessId: id, branchId: branchNow } = kit.scope;
  if (!id || !branchNow) throw new Error('no branch');
  const business = `/api/vendor/businesses?businessId=${encodeURIComponent(id)}`;
  const fresh = branchOf(pickBusiness(await kit.fresh<unknown>(business, tableList(branchNow)), id), branchNow)?.qrTables;
  await kit.send('patch', `/api/vendor/businesses/branches?businessId=${encodeURIComponent(id)}`, { id: branchNow, qrTables: applyTableChange(fresh, change) });
}

function QrMenuBody() {
  const { p, t, language } = usePageTexts(qrMenuTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${q}` : null;
  const ordersKey = businessId && branchId ? `/api/vendor/orders?businessId=${q}` : null;
  const businessRead = useApi(businessKey, { schema: TablesBusinessAnswer });
  const ordersRead = useApi(ordersKey, { schema: OrdersAnswer });
  const mutateBusiness = businessRead.mutate;
  const mutateOrders = ordersRead.mutate;
  // Table and auto-release writes are built from the business read (the branch and its tables), order
  // decisions from the orders read; freeing expired tables on opening is built from neither.
  const write = useWrite();
  const runWrite = write.run;

  const [tableName, setTableName] = useState('');
  const [autoText, setAutoText] = useState<string | null>(null);
  const [sheetTable, setSheetTable] = useState<QrTable | null>(null);
  const [sheetKey, setSheetKey] = useState(0);
  const [qrTarget, setQrTarget] = useState<QrTarget | null>(null);
  const [styled, setStyled] = useState(true);
  const [logoSource, setLogoSource] = useState<LogoSource>('none');
  const [qrStyle, setQrStyle] = useState<QrStyle>(DEFAULT_QR_STYLE);
  const [now, setNow] = useState(() => new Date());
  // Orders being accepted or rejected, by table: shown (busy) until their own answer, though a re-read
  // after another table's answer no longer lists them as waiting.
  const [deciding, setDeciding] = useState<ReadonlyMap<string, TableOrder>>(() => new Map());
  const released = useRef(new Set<string>());

  const business = businessRead.status === 'ok' ? pickBusiness(businessRead.data, businessId) : null;
  const branch = branchOf(business, branchId);
  const tables = tablesOf(branch);
  const autoMinutes = branchAutoRelease(branch);
  // Unknown (null) until the orders read answers: no table is shown waiting, or free of a waiting order, from a failed read.
  const pending = ordersRead.status === 'ok' ? pendingQrOrders(ordersRead.data, branchId) : null;
  const slug = business?.slug;

  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);

  // The field starts at the branch's value, again when another branch is chosen.
  useEffect(() => setAutoText(null), [branchId]);

  // Expired tables are freed once per business and branch as the page opens.
  useEffect(() => {
    if (!businessId || !branchId || !businessKey) return;
    const key = `${businessId}|${branchId}`;
    if (released.current.has(key)) return;
    released.current.add(key);
    void runWrite({
      row: 'release-expired',
      unasked: true,
      work: (kit) =>
        kit.send<{ branches?: unknown } | null>(
          'post',
          `/api/vendor/qr-tables/release-expired?businessId=${encodeURIComponent(businessId)}&branchId=${encodeURIComponent(branchId)}`,
          {},
        ),
      done: (answer) => {
        const branches = answer?.branches;
        if (Array.isArray(branches)) void mutateBusiness((cached: unknown) => withBranches(cached, businessId, branches), { revalidate: false });
      },
      failed: (error) => console.error('[QrMenuPage] release-expired error:', error),
    });
  }, [businessId, branchId, businessKey, mutateBusiness, runWrite]);

  useEffect(() => {
    const refetchAll = () => {
      void mutateBusiness();
      void mutateOrders();
    };
    const offs = [
      onRealtimeEvent('table-status', (detail) => {
        const d = detail as { branchId?: unknown; qrTables?: unknown } | null;
        const branch = idText(d?.branchId);
        if (!d || branch === null) return;
        void mutateBusiness((cached: unknown) => withBranchTables(cached, branch, d.qrTables), { revalidate: false });
      }),
      onRealtimeEvent('new-order', refetchAll),
      onRealtimeEvent('order-update', refetchAll),
      onRealtimeEvent('order-items-added', refetchAll),
    ];
    return () => offs.forEach((off) => off());
  }, [mutateBusiness, mutateOrders]);

  // ---- writes -------------------------------------------------------------------

  /** Writes the fresh table list with the user's one change applied; its outcome is 'done' only when stored. */
  const saveTables = (change: TableChange, log: keyof typeof LOG_PREFIX, done?: () => void) => {
    return write.run({
      row: TABLES_ROW,
      needs: [businessRead],
      work: (kit) => changeTables(kit, change),
      done: () => {
        done?.();
        void businessRead.mutate();
      },
      failed: (error) => {
        console.error(LOG_PREFIX[log], error);
        toastApiError(error, t.common.actionFailed);
      },
    });
  };

  /** "Doldur" and "Boşalt": only from the status the table showed, so an occupied table's time does not start over. */
  const setTableStatus = (table: QrTable, occupy: boolean) =>
    write.run({
      row: TABLES_ROW,
      needs: [businessRead],
      work: async (kit) => {
        const { businessId: id, branchId: branchNow } = kit.scope;
        if (!businessKey || !id || !branchNow) throw new Error('no branch');
        const storedTables = (answer: unknown) => branchOf(pickBusiness(answer, id), branchNow)?.qrTables;
        await kit.changeStatus({
          path: businessKey,
          record: tableList(branchNow),
          status: (answer) => tablesOf(branchOf(pickBusiness(answer, id), branchNow)).find((t) => t.id === table.id)?.status,
          drawnFor: table.status,
          request: (answer) => ({
            method: 'patch',
            path: `/api/vendor/businesses/branches?businessId=${encodeURIComponent(id)}`,
            body: { id: branchNow, qrTables: applyTableChange(storedTables(answer), statusChange(table.id, occupy, new Date())) },
          }),
        });
      },
      done: () => void businessRead.mutate(),
      failed: (error) => {
        console.error(LOG_PREFIX.status, error);
        toastApiError(error, t.common.actionFailed);
      },
    });

  // A new table's name and the auto-release time are sent on their own: leaving while one runs waits for it.
  const [sendTableName] = useSentField(
    (sent: string) => saveTables({ kind: 'add', table: newTable(sent, new Date(), crypto.randomUUID()) }, 'add', () => setTableName((now) => afterAnswer(now, sent, ''))),
    'masa-adi',
    { typed: tableName.trim() !== '', send: () => addTable(), revert: () => setTableName(''), value: tableName, restore: setTableName },
  );
  const addTable = (): boolean | Promise<boolean> => {
    if (tableName.trim() === '') return false;
    // A name typed for the next table while this one saves stays.
    return sendTableName(tableName);
  };

  const autoField = autoText ?? amountText(autoMinutes);
  const autoValue = autoReleaseValue(autoField);

  const [sendAuto] = useSentField(
    (minutes: number, sent: string | null) =>
      write.run({
        row: AUTO_ROW,
        needs: [businessRead],
        work: async (kit) => {
          const { businessId: id, branchId: branchNow } = kit.scope;
          if (!id || !branchNow) throw new Error('no branch');
          await kit.send('patch', `/api/vendor/businesses/branches?businessId=${encodeURIComponent(id)}`, { id: branchNow, qrAutoReleaseMinutes: minutes });
          return branchNow;
        },
        done: (branchNow) => {
          void businessRead.mutate((cached: unknown) => withBranchField(cached, branchNow, 'qrAutoReleaseMinutes', minutes), { revalidate: false });
          // A time typed while this one saved stays.
          setAutoText((now) => afterAnswer(now, sent, amountText(minutes)));
          showToast(`${p.autoSaved}: ${minutes} ${p.minutes}`, { tone: 'success' });
        },
        failed: (error) => toastApiError(error, p.autoFailed),
      }),
    'masa-bosaltma-suresi',
    { typed: autoText !== null && autoText !== amountText(autoMinutes), send: () => saveAuto(), revert: () => setAutoText(null), value: autoText, restore: setAutoText },
  );
  const saveAuto = (): boolean | Promise<boolean> => {
    if (autoValue === null) return false;
    return sendAuto(autoValue, autoText);
  };

  const decided = (tableId: string) =>
    setDeciding((m) => {
      const next = new Map(m);
      next.delete(tableId);
      return next;
    });

  const decide = (tableId: string, order: TableOrder, accept: boolean) => {
    const orderId = order.id;
    if (write.isBusy(orderRow(orderId))) return;
    setDeciding((m) => new Map(m).set(tableId, order));
    void write.run({
      row: orderRow(orderId),
      needs: [ordersRead],
      // Drawn for a waiting order: one confirmed or cancelled elsewhere meanwhile is left as it is.
      work: (kit) => {
        if (!ordersKey) throw new Error('no orders');
        return kit.changeStatus({
          path: ordersKey,
          record: { kind: 'order', id: orderId },
          status: (answer) => ordersOf(answer).find((o) => o.id === orderId)?.status,
          drawnFor: order.status,
          request: () => ({
            method: 'patch',
            path: '/api/vendor/orders',
            body: accept ? { orderId, status: 'confirmed' } : { orderId, status: 'cancelled', cancelReason: 'Vendor rejected from QR menu' },
          }),
        });
      },
      done: () => {
        decided(tableId);
        void ordersRead.mutate();
        void businessRead.mutate();
      },
      failed: (error) => {
        decided(tableId);
        console.error(`[QrMenuPage] ${accept ? 'Accept' : 'Reject'} order error:`, error);
        toastApiError(error, t.common.actionFailed);
      },
    }).then((outcome) => {
      if (outcome.status === 'refused') decided(tableId);
    });
  };

  const copyText = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      console.error('[QrMenuPage] Copy link error:', error);
    }
  };

  const onTable = (table: QrTable, action: TableAction) => {
    const link = branchId ? tableLink(WEB_BASE, slug, branchId, table) : null;
    const order = deciding.get(table.id) ?? pending?.get(table.id) ?? null;
    switch (action) {
      case 'delete':
        void saveTables({ kind: 'delete', id: table.id }, 'delete');
        break;
      case 'occupy':
      case 'free':
        void setTableStatus(table, action === 'occupy');
        break;
      case 'accept':
      case 'reject':
        if (order) decide(table.id, order, action === 'accept');
        break;
      case 'order':
        setSheetKey((k) => k + 1);
        setSheetTable(table);
        break;
      case 'browser':
        if (link) void openExternal(link);
        break;
      case 'qr':
        if (link) setQrTarget({ tableName: localName(table.name, language), link });
        break;
      case 'link':
        if (link) void copyText(link);
        break;
    }
  };

  // ---- view ------------------------------------------------------------------------

  const heading = <h1 className="text-xl font-semibold">{p.title}</h1>;
  if (!businessId) return <PageBody testId="qr-menu-page">{heading}<NoBusiness text={p.noBusiness} /></PageBody>;
  if (!branchId) return <PageBody testId="qr-menu-page">{heading}<NoBusiness text={p.noBranch} /></PageBody>;

  const ordersBar =
    ordersRead.status === 'error' ? (
      <div
        role="alert"
        className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300"
        data-testid="load-error-bar"
      >
        <span>{loadErrorText(ordersRead.error, t.common.connectionLost, t.common.loadFailed)}</span>
        <button type="button" className="btn-secondary !h-7 !px-2 text-xs" onClick={ordersRead.retry}>
          {t.common.retry}
        </button>
      </div>
    ) : null;

  const listBusy = write.isBusy(TABLES_ROW);
  const locked = listBusy || write.isBusy(AUTO_ROW);
  const logoAddress =
    styled && logoSource !== 'none' && business ? resolveMediaUrl(logoSource === 'business' ? business.logo : branch?.logo) || null : null;

  return (
    <PageBody testId="qr-menu-page">
      <div className="flex items-center justify-between gap-2">
        {heading}
        {businessRead.status === 'ok' && (
          <ActionButton icon={RefreshCw} busy={businessRead.isValidating} onClick={() => void businessRead.mutate()}>
            {p.refresh}
          </ActionButton>
        )}
      </div>
      <ReadState read={businessRead} loadingText={p.loading} compact={false}>
        {() =>
          !business ? (
            <NoBusiness text={p.noBusiness} />
          ) : !qrMenuOn(business, branch) ? (
            <>
              {ordersBar}
              <div className="flex flex-col items-center gap-3 rounded-lg border border-border bg-card p-8 text-center" data-testid="qr-menu-off">
                <p className="max-w-md text-sm text-muted-foreground">{p.notActive}</p>
                <ActionButton variant="primary" icon={Settings} onClick={() => void openExternal(`${WEB_BASE}/kolvu/ayarlar?tab=ozellikler`)}>
                  {p.manageFeatures}
                </ActionButton>
              </div>
            </>
          ) : (
            <>
              {ordersBar}
              <QrStylePanel styled={styled} onStyled={setStyled} logoSource={logoSource} onLogoSource={setLogoSource} style={qrStyle} onStyle={setQrStyle} />
              <section className="rounded-lg border border-border bg-card p-4" data-testid="auto-release" data-onboarding-id="qr-auto-release">
                <h2 className="text-sm font-semibold">{p.autoTitle}</h2>
                <p className="mt-1 text-xs text-muted-foreground">{p.autoHint}</p>
                <form
                  className="mt-2 flex items-start gap-2"
                  onSubmit={(e) => {
                    e.preventDefault();
                    saveAuto();
                  }}
                >
                  <AmountInput aria-label={p.autoTitle} className="!h-9 w-24" rules={{ whole: true, blank: null }} value={autoField} onChange={setAutoText} />
                  <span className="self-center text-sm">{p.minutes}</span>
                  <ActionButton type="submit" variant="primary" busy={write.isBusy(AUTO_ROW)} disabled={autoValue === null}>
                    {p.save}
                  </ActionButton>
                </form>
              </section>
              <form
                className="flex flex-wrap gap-2"
                data-onboarding-id="qr-add-table"
                onSubmit={(e) => {
                  e.preventDefault();
                  addTable();
                }}
              >
                <input className="input min-w-0 flex-1 sm:max-w-xs" aria-label={p.tableName} placeholder={p.tableName} value={tableName} onChange={(e) => setTableName(e.target.value)} />
                <ActionButton type="submit" variant="primary" icon={Plus} busy={listBusy} disabled={tableName.trim() === ''}>
                  {p.addTable}
                </ActionButton>
              </form>
              {tables.length === 0 ? (
                <p className="py-10 text-center text-sm text-muted-foreground" data-testid="no-tables">{p.noTables}</p>
              ) : (
                <ul className="grid grid-cols-2 gap-3 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5" data-testid="table-list">
                  {tables.map((table) => {
                    const order = deciding.get(table.id) ?? (pending === null ? undefined : (pending.get(table.id) ?? null));
                    return (
                      <TableCard
                        key={table.id}
                        table={table}
                        remaining={remainingMinutes(table, autoMinutes, now)}
                        pending={order}
                        hasLink={typeof slug === 'string' && slug !== ''}
                        locked={locked}
                        deciding={!!order && write.isBusy(orderRow(order.id))}
                        onAction={(action) => onTable(table, action)}
                      />
                    );
                  })}
                </ul>
              )}
            </>
          )
        }
      </ReadState>
      {/* Outside the read's states: a failed re-read never takes the open sheet (and its created orders) away. */}
      {sheetTable && (
        <OrderSheet
          key={sheetKey}
          table={sheetTable}
          businessId={businessId}
          branchId={branchId}
          catalogueRead={businessRead}
          catalogue={business ? sheetCatalogue(business, branchId) : null}
          pendingOrderId={pending?.get(sheetTable.id)?.id ?? null}
          onClose={() => setSheetTable(null)}
          freeTable={(kit, table) => changeTables(kit, statusChange(table.id, false, new Date()))}
          refetchBusiness={() => void businessRead.mutate()}
          refetchOrders={() => void ordersRead.mutate()}
          ordersPath={ordersKey}
        />
      )}
      <QrDialog target={qrTarget} styled={styled} style={qrStyle} logoUrl={logoAddress} onClose={() => setQrTarget(null)} onCopyLink={(link) => void copyText(link)} />
    </PageBody>
  );
}

/** Tables, the order sheet and a typed table name belong to the branch shown. */
export default function QrMenuPage() {
  return (
    <BranchScope>
      <QrMenuBody />
    </BranchScope>
  );
}
