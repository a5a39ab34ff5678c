// The tables and QR page: the branch's tables with their status, waiting
// guest orders, the staff's order sheet, auto-release, and each table's QR
// code. Table list writes read the list afresh and apply only the user's
// change, so tables changed elsewhere meanwhile stay as they are.
import { Plus, RefreshCw, Settings } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { BranchScope } from '@/components/kit/BranchScope';
import { ActionButton } from '@/components/kit/Button';
import { LoadingPlaceholder, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { apiClient, fetchJson, loadErrorText, resolveMediaUrl, retryFailedReads, toastApiError, useApiUnchecked } from '@/lib/api';
import { writeListChange } from '@/lib/listWrite';
import { SITE_ORIGIN, WEB_BASE_URL } from '@/lib/config';
import { openExternal } from '@/lib/navigation';
import { usePageTexts } from '@/lib/pageTexts';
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
  withBranchField,
  withBranches,
  withBranchTables,
  type LogoSource,
  type QrStyle,
  type QrTable,
  type TableChange,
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

function QrMenuBody() {
  const { p, t } = usePageTexts(qrMenuTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${q}` : null;
  const ordersKey = businessId && branchId ? `/api/vendor/orders?businessId=${q}` : null;
  const businessRead = useApiUnchecked<unknown>(businessKey);
  const ordersRead = useApiUnchecked<unknown>(ordersKey);
  const mutateBusiness = businessRead.mutate;
  const mutateOrders = ordersRead.mutate;

  const [tableName, setTableName] = useState('');
  const [autoText, setAutoText] = useState<string | null>(null);
  const [savingTables, setSavingTables] = useState(false);
  const [savingAuto, setSavingAuto] = useState(false);
  const [deciding, setDeciding] = useState<string | null>(null);
  const [sheetTable, setSheetTable] = useState<QrTable | null>(null);
  const [sheetKey, setSheetKey] = useState(0);
  const [qrTarget, setQrTarget] = useState<QrTarget | null>(null);
  const [styled, setStyled] = useState(true);
  const [logoSource, setLogoSource] = useState<LogoSource>('none');
  const [qrStyle, setQrStyle] = useState<QrStyle>(DEFAULT_QR_STYLE);
  const [now, setNow] = useState(() => new Date());
  const released = useRef(new Set<string>());

  const business = pickBusiness(businessRead.data, businessId);
  const branch = branchOf(business, branchId);
  const tables = tablesOf(branch);
  const autoMinutes = branchAutoRelease(branch);
  const pending = pendingQrOrders(ordersRead.data, branchId);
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
    apiClient
      .post(`/api/vendor/qr-tables/release-expired?businessId=${encodeURIComponent(businessId)}&branchId=${encodeURIComponent(branchId)}`, {}, { validateStatus: () => true })
      .then((answer) => {
        const branches = (answer.data as { branches?: unknown } | null)?.branches;
        if (answer.status < 400 && Array.isArray(branches)) {
          void mutateBusiness((cached: unknown) => withBranches(cached, businessId, branches), { revalidate: false });
        }
      })
      .catch((error) => console.error('[QrMenuPage] release-expired error:', error));
  }, [businessId, branchId, businessKey, mutateBusiness]);

  useEffect(() => {
    const refetchAll = () => {
      void mutateBusiness();
      void mutateOrders();
    };
    const offs = [
      onRealtimeEvent('table-status', (detail) => {
        const d = detail as { branchId?: unknown; qrTables?: unknown } | null;
        if (!d || d.branchId === undefined || d.branchId === null) return;
        void mutateBusiness((cached: unknown) => withBranchTables(cached, String(d.branchId), d.qrTables), { revalidate: false });
      }),
      onRealtimeEvent('new-order', refetchAll),
      onRealtimeEvent('order-update', refetchAll),
      onRealtimeEvent('order-items-added', refetchAll),
    ];
    return () => offs.forEach((off) => off());
  }, [mutateBusiness, mutateOrders]);

  // ---- writes -------------------------------------------------------------------

  /** Writes the fresh table list with the user's one change applied. */
  const saveTables = async (change: TableChange, log: keyof typeof LOG_PREFIX): Promise<boolean> => {
    if (!businessKey || !branchId || !businessId) return false;
    setSavingTables(true);
    try {
      await writeListChange({
        read: async () => tablesOf(branchOf(pickBusiness(await fetchJson<unknown>(businessKey), businessId), branchId)),
        change: (fresh) => applyTableChange(fresh, change),
        write: (qrTables) => apiClient.patch(`/api/vendor/businesses/branches?businessId=${encodeURIComponent(businessId)}`, { id: branchId, qrTables }),
      });
      await businessRead.mutate();
      return true;
    } catch (error) {
      console.error(LOG_PREFIX[log], error);
      toastApiError(error, t.common.actionFailed);
      return false;
    } finally {
      setSavingTables(false);
    }
  };

  const addTable = async () => {
    if (tableName.trim() === '') return;
    if (await saveTables({ kind: 'add', table: newTable(tableName, new Date(), crypto.randomUUID()) }, 'add')) setTableName('');
  };

  const saveAuto = async () => {
    if (!businessId || !branchId) return;
    const minutes = autoReleaseValue(autoText ?? String(autoMinutes));
    setSavingAuto(true);
    try {
      await apiClient.patch(`/api/vendor/businesses/branches?businessId=${encodeURIComponent(businessId)}`, { id: branchId, qrAutoReleaseMinutes: minutes });
      void businessRead.mutate((cached: unknown) => withBranchField(cached, branchId, 'qrAutoReleaseMinutes', minutes), { revalidate: false });
      setAutoText(String(minutes));
      showToast(`${p.autoSaved}: ${minutes} ${p.minutes}`, { tone: 'success' });
    } catch (error) {
      toastApiError(error, p.autoFailed);
    } finally {
      setSavingAuto(false);
    }
  };

  const decide = async (orderId: string, accept: boolean) => {
    setDeciding(orderId);
    try {
      await apiClient.patch(
        '/api/vendor/orders',
        accept ? { orderId, status: 'confirmed' } : { orderId, status: 'cancelled', cancelReason: 'Vendor rejected from QR menu' },
      );
      await Promise.all([ordersRead.mutate(), businessRead.mutate()]);
    } catch (error) {
      console.error(`[QrMenuPage] ${accept ? 'Accept' : 'Reject'} order error:`, error);
      toastApiError(error, t.common.actionFailed);
    } finally {
      setDeciding(null);
    }
  };

  const copyText = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      console.error('[QrMenuPage] Copy link error:', error);
    }
  };

  const paymentLink = async (orderId: string) => {
    try {
      const answer = await apiClient.post<{ paymentLink?: unknown; rotated?: unknown }>('/api/orders/generate-payment-link', { orderId });
      const link = answer.data?.paymentLink;
      if (typeof link !== 'string' || link === '') {
        showToast(p.linkFailed, { tone: 'error' });
        return;
      }
      await navigator.clipboard.writeText(link);
      showToast(`${p.linkToastTitle} ${answer.data.rotated === true ? p.linkRotated : p.linkFresh}`, { tone: 'success' });
    } catch (error) {
      toastApiError(error, p.linkFailed);
    }
  };

  const onTable = (table: QrTable, action: TableAction) => {
    const link = branchId ? tableLink(WEB_BASE, slug, branchId, table) : null;
    const order = pending.get(table.id) ?? null;
    switch (action) {
      case 'delete':
        void saveTables({ kind: 'delete', id: table.id }, 'delete');
        break;
      case 'occupy':
      case 'free':
        void saveTables(statusChange(table.id, action === 'occupy', new Date()), 'status');
        break;
      case 'accept':
      case 'reject':
        if (order) void decide(order.id, action === 'accept');
        break;
      case 'order':
        setSheetKey((k) => k + 1);
        setSheetTable(table);
        break;
      case 'browser':
        if (link) void openExternal(link);
        break;
      case 'qr':
        if (link) setQrTarget({ tableName: table.name, link });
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
  if (businessRead.data === undefined && !businessRead.error) return <PageBody testId="qr-menu-page">{heading}<LoadingPlaceholder text={p.loading} /></PageBody>;

  const loadError = businessRead.error ?? ordersRead.error;
  const errorBar = loadError ? (
    <div
      role="alert"
      className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300"
      data-testid="load-error-bar"
    >
      <span>{loadErrorText(loadError, t.common.connectionLost, t.common.loadFailed)}</span>
      <button
        type="button"
        className="btn-secondary !h-7 !px-2 text-xs"
        onClick={() => retryFailedReads(businessRead, ordersRead)}
      >
        {t.common.retry}
      </button>
    </div>
  ) : null;

  if (business && !qrMenuOn(business, branch)) {
    return (
      <PageBody testId="qr-menu-page">
        {heading}
        {errorBar}
        <div className="flex flex-col items-center gap-3 rounded-lg border border-border bg-card p-8 text-center" data-testid="qr-menu-off">
          <p className="max-w-md text-sm text-muted-foreground">{p.notActive}</p>
          <ActionButton variant="primary" icon={Settings} onClick={() => void openExternal(`${WEB_BASE}/kolvu/ayarlar?tab=ozellikler`)}>
            {p.manageFeatures}
          </ActionButton>
        </div>
      </PageBody>
    );
  }
  if (!business) return <PageBody testId="qr-menu-page">{heading}{errorBar ?? <NoBusiness text={p.noBusiness} />}</PageBody>;

  const locked = savingTables || savingAuto;
  const logoAddress =
    styled && logoSource !== 'none' ? resolveMediaUrl(logoSource === 'business' ? business.logo : branch?.logo) || null : null;
  const autoField = autoText ?? String(autoMinutes);

  return (
    <PageBody testId="qr-menu-page">
      <div className="flex items-center justify-between gap-2">
        {heading}
        <ActionButton icon={RefreshCw} busy={businessRead.isValidating} onClick={() => void businessRead.mutate()}>
          {p.refresh}
        </ActionButton>
      </div>
      {errorBar}
      <QrStylePanel styled={styled} onStyled={setStyled} logoSource={logoSource} onLogoSource={setLogoSource} style={qrStyle} onStyle={setQrStyle} />
      <section className="rounded-lg border border-border bg-card p-4" data-testid="auto-release" data-onboarding-id="qr-auto-release">
        <h2 className="text-sm font-semibold">{p.autoTitle}</h2>
        <p className="mt-1 text-xs text-muted-foreground">{p.autoHint}</p>
        <div className="mt-2 flex items-center gap-2">
          <input
            type="number"
            min={5}
            max={480}
            aria-label={p.autoTitle}
            className="input !h-9 w-24"
            value={autoField}
            onChange={(e) => setAutoText(e.target.value)}
          />
          <span className="text-sm">{p.minutes}</span>
          <ActionButton variant="primary" busy={savingAuto} disabled={autoField.trim() === ''} onClick={() => void saveAuto()}>
            {p.save}
          </ActionButton>
        </div>
      </section>
      <form
        className="flex flex-wrap gap-2"
        data-onboarding-id="qr-add-table"
        onSubmit={(e) => {
          e.preventDefault();
          void addTable();
        }}
      >
        <input className="input min-w-0 flex-1 sm:max-w-xs" aria-label={p.tableName} placeholder={p.tableName} value={tableName} onChange={(e) => setTableName(e.target.value)} />
        <ActionButton type="submit" variant="primary" icon={Plus} busy={savingTables} disabled={tableName.trim() === ''}>
          {p.addTable}
        </ActionButton>
      </form>
      {tables.length === 0 ? (
        <p className="py-10 text-center text-sm text-muted-foreground" data-testid="no-tables">{p.noTables}</p>
      ) : (
        <ul className="grid grid-cols-2 gap-3 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5" data-testid="table-list">
          {tables.map((table) => {
            const order = pending.get(table.id) ?? null;
            return (
              <TableCard
                key={table.id}
                table={table}
                remaining={remainingMinutes(table, autoMinutes, now)}
                pending={order}
                hasLink={typeof slug === 'string' && slug !== ''}
                locked={locked}
                deciding={order !== null && deciding === order.id}
                onAction={(action) => onTable(table, action)}
              />
            );
          })}
        </ul>
      )}
      {sheetTable && branchId && (
        <OrderSheet
          key={sheetKey}
          table={sheetTable}
          businessId={businessId}
          branchId={branchId}
          catalogue={sheetCatalogue(business, branchId)}
          pendingOrderId={pending.get(sheetTable.id)?.id ?? null}
          onClose={() => setSheetTable(null)}
          freeTable={(table) => saveTables(statusChange(table.id, false, new Date()), 'status')}
          refetchBusiness={() => businessRead.mutate()}
          refetchOrders={() => ordersRead.mutate()}
          paymentLink={paymentLink}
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
