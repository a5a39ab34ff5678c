import type { LucideIcon } from 'lucide-react';
import {
  BarChart3, Bell, Building2, CalendarDays, Car, ChevronsLeft, ChevronsRight, CreditCard, Gift, Hotel, LayoutDashboard,
  Megaphone, MessageSquare, Package, QrCode, Settings, ShieldAlert, ShoppingBag, ShoppingCart, Truck, UserCog, Users,
  Wrench, BedDouble, CalendarCheck, Puzzle, LineChart,
} from '@/lib/frameIcons';
import { useEffect, useMemo, useRef } from 'react';
import BrandLogo from '@/components/BrandLogo';
import { RetryButton } from '@/components/kit/PageFrame';
import PaletteOpener from '@/components/palette/PaletteOpener';
import { dataOf, loadErrorText, useApi } from '@/lib/api';
import { businessBranches, idText, localName } from '@/lib/business';
import { useBusinessList } from '@/lib/businessList';
import { knowBusinesses } from '@/lib/door';
import { entryOfPage, navigateTo, tryAction } from '@/lib/navigation';
import {
  GROUP_TITLE_KEYS, entryContext, pageTitle, shownPage, visibleEntries, type PageId,
} from '@/lib/panel';
import { useStore, type BusinessEntry } from '@/lib/store';
import { sidebarTourIds } from '@/lib/tour-marks';
import { useTexts } from '@/lib/texts';
import { countText, type CountForms } from '@/lib/plural';
import { badgeText } from '@/lib/badge';

export const SUMMARY_POLL_MS = 60_000;

export const ICONS: Record<PageId, LucideIcon> = {
  dashboard: LayoutDashboard, urunler: Package, siparisler: ShoppingBag, pos: ShoppingCart, 'qr-menu': QrCode,
  randevular: CalendarDays, otel: Hotel, 'otel-odalar': BedDouble, 'otel-talepleri': CalendarCheck,
  rezervasyonlar: CalendarCheck, otopark: Car, 'teslimat-bolgeleri': Truck, 'servis-takip': Wrench, taksi: Car,
  'askida-urun': Gift, musteriler: Users, mesajlar: MessageSquare, kampanyalar: Megaphone,
  'icerik-uyarilari': ShieldAlert, raporlar: BarChart3, 'hesap-analitik': LineChart, subeler: Building2,
  calisanlar: UserCog, odeme: CreditCard, moduller: Puzzle, ayarlar: Settings,
};

interface Summary {
  counts?: { pendingOrders?: number; unreadMessages?: number; todayAppointments?: number };
  pendingOrders?: number;
  unreadMessages?: number;
  todayAppointments?: number;
}

function count(summary: Summary | undefined, key: 'pendingOrders' | 'unreadMessages' | 'todayAppointments'): number {
  const v = summary?.counts?.[key] ?? summary?.[key];
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.floor(v) : 0;
}

/** Switches business through the guard: first branch selected, with its overlay. */
export function switchBusiness(entry: BusinessEntry): void {
  const run = () => useStore.getState().selectBusiness(entry);
  if (tryAction({ type: 'navigate', target: 'business-switch', run })) run();
}

export function switchBranch(entry: BusinessEntry, branchId: string): void {
  const branch = businessBranches(entry).find((b) => idText(b.id) === branchId || idText(b.uuid) === branchId);
  if (!branch) return;
  const run = () => useStore.getState().selectBranch(entry, branch);
  if (tryAction({ type: 'navigate', target: 'branch-switch', run })) run();
}

const PLACEHOLDER_ROWS = [0, 1, 2, 3, 4, 5, 6, 7];

export default function Sidebar() {
  const { t, language } = useTexts();
  const collapsed = useStore((s) => s.sidebarCollapsed);
  const toggleSidebar = useStore((s) => s.toggleSidebar);
  const activePage = useStore((s) => s.activePage);
  const businessId = useStore((s) => s.businessId);
  const selectedBranchId = useStore((s) => s.selectedBranchId);
  const businessType = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);
  const businessFeatures = useStore((s) => s.businessFeatures);

  const { read: businesses, list, known: listKnown } = useBusinessList();
  const globalSettings = useApi<unknown>('/api/settings/global');
  const summary = useApi<Summary>(
    businessId ? `/api/vendor/widget-summary?businessId=${encodeURIComponent(businessId)}` : null,
    { refreshInterval: SUMMARY_POLL_MS },
  );

  const current = useMemo(
    () => list.find((e) => idText(e.id) === businessId || idText(e.uuid) === businessId) ?? null,
    [list, businessId],
  );
  const branches = businessBranches(current);
  const loading = businesses.status === 'loading' && !listKnown;
  const listRead = businesses.ok;

  // The stored choice follows the list once it has loaded; the door opens records of the businesses listed.
  useEffect(() => {
    if (!listRead) return;
    knowBusinesses(list);
    if ((businessId !== null && !current) || (businessId === null && list.length > 0)) {
      useStore.getState().applyBusinessList(list);
    }
  }, [listRead, businessId, current, list]);

  // The selected branch belongs to the selected business, with its own switches.
  useEffect(() => {
    if (!current) return;
    if (branches.length === 0) {
      if (selectedBranchId !== null) useStore.getState().selectBranch(current, null);
    } else if (!branches.some((b) => idText(b.id) === selectedBranchId)) {
      useStore.getState().selectBranch(current, branches[0]);
    }
  }, [current, branches, selectedBranchId]);

  const ctx = entryContext({ businessType, modules, businessFeatures }, current, dataOf(globalSettings));
  const entries = visibleEntries(ctx);
  const shown = shownPage(activePage);

  // After a business switch the page stays only when the new business has it;
  // else its dashboard opens, so no page of another kind of business shows.
  // The service-wide settings only add a page: their failure does not keep another business's page.
  const entriesKnown = listKnown && (globalSettings.ok || globalSettings.status === 'error') && current !== null;
  // The entries wait for what decides them, so none moves under a press as
  // the reads answer: the business with its switches and the service's
  // settings. A list that cannot be read leaves the entries it can decide.
  const settingsAnswered = globalSettings.ok || globalSettings.status === 'error';
  const businessDecided = current !== null || (listKnown && list.length === 0) || (!listKnown && businesses.status === 'error');
  const entriesSettled = settingsAnswered && businessDecided;
  const pageOfBusiness = useRef(businessId);
  useEffect(() => {
    if (!entriesKnown || pageOfBusiness.current === businessId) return;
    pageOfBusiness.current = businessId;
    const host = entryOfPage(shown);
    if (!entries.some((e) => e.id === host)) useStore.getState().setActivePage('dashboard');
  }, [entriesKnown, businessId, entries, shown]);

  const badges: Partial<Record<PageId, { n: number; label: CountForms }>> = {
    siparisler: { n: count(dataOf(summary), 'pendingOrders'), label: { one: t.nav.pendingOrdersOne, other: t.nav.pendingOrders } },
    mesajlar: { n: count(dataOf(summary), 'unreadMessages'), label: { one: t.nav.unreadMessagesOne, other: t.nav.unreadMessages } },
    randevular: { n: count(dataOf(summary), 'todayAppointments'), label: { one: t.nav.todayAppointments, other: t.nav.todayAppointments } },
  };

  let lastGroup: string | null = null;
  return (
    <nav
      aria-label={t.a11y.mainMenu}
      data-testid="sidebar"
      className={`flex h-full shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground ${collapsed ? 'w-16' : 'w-60'}`}
    >
      <div className="flex h-14 items-center gap-2 px-4">
        <BrandLogo size={28} />
        {!collapsed && <span className="text-lg font-bold tracking-tight">{t.nav.brand}</span>}
      </div>
      {!collapsed && (
        <div className="space-y-2 px-3 pb-2">
          {businesses.status === 'error' && (
            <p className="flex flex-wrap items-center gap-2 text-xs text-destructive" role="alert">
              {loadErrorText(businesses.error, t.common.connectionLost, t.common.loadFailed)}
              <RetryButton className="!h-7 !px-2 text-xs" onRetry={businesses.retry} />
            </p>
          )}
          <label className="block text-xs">
            <span className="mb-1 block text-muted-foreground">{t.nav.business}</span>
            <select
              className="input h-8 bg-card text-sm text-foreground"
              data-testid="business-select"
              data-onboarding-id="business-selector"
              value={businessId ?? ''}
              disabled={loading || list.length === 0}
              onChange={(e) => {
                const entry = list.find((b) => (idText(b.id) ?? idText(b.uuid)) === e.target.value);
                if (entry && entry !== current) switchBusiness(entry);
              }}
            >
              {list.map((b) => {
                const id = idText(b.id) ?? idText(b.uuid) ?? '';
                return (
                  <option key={id} value={id}>
                    {localName(b.name, language) || b.slug || idText(b.businessId) || id}
                  </option>
                );
              })}
            </select>
          </label>
          <label className="block text-xs">
            <span className="mb-1 block text-muted-foreground">{t.nav.branch}</span>
            <select
              className="input h-8 bg-card text-sm text-foreground"
              data-testid="branch-select"
              data-onboarding-id="branch-selector"
              value={selectedBranchId ?? idText(branches[0]?.id) ?? ''}
              disabled={loading || !current || branches.length === 0}
              onChange={(e) => current && switchBranch(current, e.target.value)}
            >
              {current && !loading && branches.length === 0 && <option value="">{t.nav.noBranches}</option>}
              {branches.map((b) => (
                <option key={String(b.id)} value={String(b.id)}>
                  {localName(b.name, language) || t.nav.branch}
                </option>
              ))}
            </select>
          </label>
        </div>
      )}
      <PaletteOpener collapsed={collapsed} />
      <ul
        className="flex-1 overflow-y-auto px-2 py-1"
        data-testid="sidebar-entries"
        aria-busy={entriesSettled ? undefined : true}
      >
        {!entriesSettled &&
          PLACEHOLDER_ROWS.map((row) => (
            <li key={row} aria-hidden className="px-2 py-1.5">
              <span className="block h-5 animate-pulse rounded-md bg-muted" />
            </li>
          ))}
        {entriesSettled && entries.map((entry) => {
          // Upper-cased here in the texts' own language: the stylesheet's upper case
          // follows the document's language, which changes after the texts do.
          const heading = !collapsed && entry.group !== lastGroup ? t.nav[GROUP_TITLE_KEYS[entry.group]].toLocaleUpperCase(language) : null;
          lastGroup = entry.group;
          const Icon = ICONS[entry.id] ?? Bell;
          const title = pageTitle(t, entry.id);
          const badge = badges[entry.id];
          const n = badge?.n ?? 0;
          const name = n > 0 ? `${title}, ${countText(language, n, badge!.label)}` : title;
          const active = entry.id === shown;
          return (
            <li key={entry.id}>
              {heading && (
                <p className="px-2 pb-1 pt-3 text-[11px] font-semibold tracking-wide text-muted-foreground">
                  {heading}
                </p>
              )}
              <button
                type="button"
                data-page={entry.id}
                data-onboarding-id={sidebarTourIds[entry.id]}
                aria-label={name}
                aria-current={active ? 'page' : undefined}
                title={collapsed ? title : undefined}
                className={`flex w-full items-center rounded-md px-2 py-1.5 text-sm ${
                  active ? 'bg-sidebar-accent font-semibold text-sidebar-accent-foreground' : 'hover:bg-muted'
                } ${collapsed ? 'flex-col justify-center gap-0.5' : 'gap-2.5'}`}
                onClick={() => navigateTo(entry.id)}
              >
                <Icon size={16} aria-hidden className="shrink-0" />
                {!collapsed && <span className="flex-1 truncate text-left">{title}</span>}
                {n > 0 && (
                  // Collapsed, the badge sits under its icon so both fit the narrow bar.
                  <span
                    data-testid="sidebar-badge"
                    className={`shrink-0 rounded-full bg-primary font-semibold text-primary-foreground ${
                      collapsed ? 'min-w-4 px-1 text-center text-[10px] leading-4' : 'px-1.5 text-[11px] leading-5'
                    }`}
                  >
                    {badgeText(n)}
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
      <button
        type="button"
        className="flex h-10 items-center justify-center gap-2 border-t border-sidebar-border text-sm text-muted-foreground hover:bg-muted"
        aria-label={collapsed ? t.nav.expand : t.nav.collapse}
        onClick={toggleSidebar}
      >
        {collapsed ? <ChevronsRight size={16} aria-hidden /> : <ChevronsLeft size={16} aria-hidden />}
        {!collapsed && t.nav.collapse}
      </button>
    </nav>
  );
}
