// The start page: the day's figures, shortcut tiles, set-up gaps, today's
// appointments and the latest orders of the selected business.
import { Boxes, CarTaxiFront, ChartColumn, TriangleAlert, type LucideIcon } from 'lucide-react';
import {
  Building2, CalendarDays, CreditCard, Inbox, Megaphone, MessageSquare, Package, QrCode, RefreshCw, Settings,
  ShoppingBag, Truck, UserCog, Users, Wrench,
} from '@/lib/frameIcons';
import { SquareParking } from '@/lib/pageIcons';
import { ActionButton } from '@/components/kit/Button';
import { FrameState, LoadError, PageBody, ReadFailureLine } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { StatCard } from '@/components/kit/Rows';
import StatusBadge from '@/components/kit/StatusBadge';
import { useWrite } from '@/components/kit/useWrite';
import { dataOf, loadErrorText, retryFailedReads, toastApiError, useApi } from '@/lib/api';
import { badgeText } from '@/lib/badge';
import {
  CATALOGUE_SWITCHES,
  businessSwitches,
  catalogueCounts,
  gapLine,
  gapTarget,
  GAP_TEXTS,
  setupGaps,
  statsOf,
  visibleTiles,
  type ContentCounts,
  type DashboardAppointment,
  type DashboardOrder,
  type DashboardTile,
  type TileGroup,
} from '@/features/dashboard/dashboard';
import { formatMoney, formatRelative } from '@/lib/dates';
import { openRecord } from '@/lib/door';
import { navigateTo } from '@/lib/navigation';
import { businessListOf } from '@/lib/panel';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import { countText } from '@/lib/plural';

const TILE_ICONS: Record<string, LucideIcon> = {
  urunler: Package,
  siparisler: ShoppingBag,
  mesajlar: MessageSquare,
  pos: CreditCard,
  'qr-menu': QrCode,
  randevular: CalendarDays,
  musteriler: Users,
  'hizmet-paketleri': Boxes,
  'paket-talepleri': Inbox,
  'teslimat-bolgeleri': Truck,
  'servis-takip': Wrench,
  otopark: SquareParking,
  taksi: CarTaxiFront,
  kampanyalar: Megaphone,
  subeler: Building2,
  calisanlar: UserCog,
  raporlar: ChartColumn,
  'icerik-uyarilari': TriangleAlert,
  ayarlar: Settings,
};

const countOf = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function Tile({ tile, count }: { tile: DashboardTile; count: unknown }) {
  const { t } = useTexts();
  const Icon = TILE_ICONS[tile.id] ?? Settings;
  const badge = badgeText(count);
  return (
    <button
      type="button"
      data-tile={tile.id}
      className="card relative flex flex-col items-center gap-2 p-4 text-center text-sm font-medium hover:bg-muted/50"
      onClick={() => navigateTo(tile.id)}
    >
      <span
        className="flex h-10 w-10 items-center justify-center rounded-xl bg-(color:--tile)/12 text-(color:--tile) dark:bg-(color:--tile-dark)/15 dark:text-(color:--tile-dark)"
        style={{ '--tile': tile.colour, '--tile-dark': tile.darkColour ?? tile.colour } as React.CSSProperties}
      >
        <Icon className="h-5 w-5" aria-hidden />
      </span>
      <span>{t.dashboard[tile.text]}</span>
      {badge && (
        <span data-badge className="absolute right-2 top-2 min-w-5 rounded-full bg-red-600 px-1.5 text-[11px] font-semibold leading-5 text-white">
          {badge}
        </span>
      )}
    </button>
  );
}

export default function DashboardPage() {
  const { t, language } = useTexts();
  const businessId = useStore((s) => s.businessId);
  const businessType = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);
  const features = useStore((s) => s.businessFeatures);
  const q = businessId ? encodeURIComponent(businessId) : '';
  const switches = businessSwitches(modules, features);
  const dashboard = useApi<unknown>(businessId ? `/api/vendor/dashboard?businessId=${q}` : null);
  const businesses = useApi<unknown>('/api/vendor/businesses');
  const needsCatalogue = CATALOGUE_SWITCHES.some((k) => switches[k] === true);
  const catalogue = useApi<unknown>(businessId && needsCatalogue ? `/api/vendor/businesses?businessId=${q}` : null);
  const resources = useApi<{ resources?: unknown[] }>(
    businessId && switches.housekeeping === true ? `/api/vendor/resources?businessId=${q}` : null,
  );
  // The appointment buttons stand on today's list of the figures read. Appointments are the
  // business's (read for it whichever branch is chosen), as on the appointments page.
  const write = useWrite({ needs: [dashboard], level: 'business' });

  if (!businessId) {
    return (
      <PageBody>
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  // The heading falls back to the page title until the business list answers.
  const entry = businessListOf(dataOf(businesses)).find((b) => String(b.id) === businessId);
  const heading = localName(entry?.name, language) || (typeof entry?.slug === 'string' && entry.slug) || t.dashboard.title;

  // A gap is named only from content known to be missing: a failed or pending count names none.
  const counts: ContentCounts = {};
  const catalogued = catalogue.status === 'ok' && catalogue.ok ? catalogueCounts(catalogue.data) : null;
  if (catalogued) Object.assign(counts, catalogued);
  if (resources.status === 'ok' && resources.ok) counts.rooms = Array.isArray(resources.data?.resources) ? resources.data.resources.length : 0;
  const gaps = setupGaps(switches, businessType, counts);
  const tiles = visibleTiles(switches, businessType);

  // The figures of the read asked now: the tiles' badges and the day's lists come only from them.
  const stats = dashboard.status === 'ok' ? statsOf(dashboard.data) : null;
  // A gap of content whose read failed is not known: its failure stands in the gaps' card.
  const failedGapRead = [catalogue, resources].find((r) => r.status === 'error');
  const gapsFailure = failedGapRead ? loadErrorText(failedGapRead.error, t.common.connectionLost, t.common.loadFailed) : null;

  const refresh = () => {
    for (const read of [dashboard, businesses, catalogue, resources]) if (read.status !== 'idle') read.retry();
  };

  const setAppointment = (a: DashboardAppointment, status: 'confirmed' | 'cancelled') =>
    write.run({
      row: a.id,
      work: async (kit) => {
        // Its buttons were drawn for a pending appointment: one cancelled or confirmed elsewhere meanwhile is left as it is.
        if (!dashboard.key) throw new Error('no figures');
        return kit.changeStatus({
          path: dashboard.key,
          record: { kind: 'appointment', id: a.id },
          status: (answer) => (statsOf(answer)?.recentAppointments ?? []).find((r) => r.id === a.id)?.status,
          drawnFor: a.status,
          request: () => ({ method: 'patch', path: '/api/vendor/appointments', body: { appointmentId: a.id, status, businessId: kit.scope.businessId } }),
        });
      },
      done: () => void dashboard.mutate(),
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });

  const openGap = (content: 'products' | 'services' | 'rooms') => {
    const target = gapTarget(content);
    void openRecord({ page: target.page, tab: target.tab });
  };

  return (
    <PageBody testId="dashboard-page">
      <div className="flex items-center justify-between gap-3">
        <h1 className="text-xl font-semibold" data-testid="dashboard-heading">
          {heading}
        </h1>
        {dashboard.status === 'ok' && (
          <ActionButton icon={RefreshCw} busy={dashboard.isValidating} onClick={refresh}>
            {t.dashboard.refresh}
          </ActionButton>
        )}
      </div>
      {(gaps.length > 0 || gapsFailure) && (
        <section className="card border-amber-300 p-4 dark:border-amber-800" data-testid="setup-gaps">
          <h2 className="mb-2 flex items-center gap-2 text-sm font-semibold text-amber-700 dark:text-amber-400">
            <TriangleAlert className="h-4 w-4" aria-hidden />
            {t.featureDeps.setupGapsTitle}
          </h2>
          {gapsFailure && <ReadFailureLine text={gapsFailure} onRetry={() => retryFailedReads(catalogue, resources)} />}
          <ul className="flex flex-col gap-2">
            {gaps.map((gap) => (
              <li key={gap.content} className="flex flex-wrap items-center justify-between gap-2 text-sm" data-gap={gap.content}>
                <span>{gapLine(t, gap)}</span>
                <button type="button" className="btn-secondary !h-8" onClick={() => openGap(gap.content)}>
                  {t.featureDeps[GAP_TEXTS[gap.content].go]}
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
      <ReadState read={dashboard} failedText={t.dashboard.loadError} retryLabel={t.dashboard.retry} compact={false}>
        {(data) => {
          const figures = statsOf(data);
          if (!figures) return <LoadError text={t.dashboard.loadError} onRetry={dashboard.retry} retryLabel={t.dashboard.retry} />;
          return (
            <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6" data-testid="stat-cards" data-onboarding-id="dashboard-stats">
              <StatCard label={t.dashboard.todayAppointments} value={countOf(figures.todayAppointments)} />
              <StatCard label={t.dashboard.pendingOrders} value={countOf(figures.pendingOrders)} />
              <StatCard label={t.dashboard.pendingPackageBookings} value={countOf(figures.pendingPackageBookings)} />
              <StatCard label={t.dashboard.packageBookingsCompleted} value={countOf(figures.packageBookingsCompleted)} />
              <StatCard label={t.dashboard.dailyRevenue} value={formatMoney(figures.dailyRevenue, language)} />
              <StatCard label={t.dashboard.totalCustomers} value={countOf(figures.totalCustomers)} />
            </div>
          );
        }}
      </ReadState>
      {(['management', 'business'] as TileGroup[]).map((group) => {
        const inGroup = tiles.filter((tile) => tile.group === group);
        if (inGroup.length === 0) return null;
        return (
          <section key={group} data-tile-group={group} data-onboarding-id="dashboard-tiles">
            <h2 className="mb-2 text-sm font-semibold text-muted-foreground">
              {group === 'management' ? t.dashboard.management : t.dashboard.businessSection}
            </h2>
            <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-5 xl:grid-cols-6">
              {inGroup.map((tile) => (
                <Tile key={tile.id} tile={tile} count={tile.badge && stats ? stats[tile.badge] : 0} />
              ))}
            </div>
          </section>
        );
      })}
      {stats && (
        <div className="grid gap-4 lg:grid-cols-2">
          <section className="card p-4" data-testid="today-appointments">
            <div className="mb-2 flex items-center justify-between">
              <h2 className="font-semibold">{t.dashboard.todayAppointments}</h2>
              <button type="button" className="text-sm text-primary hover:underline" onClick={() => navigateTo('randevular')}>
                {t.dashboard.seeAll}
              </button>
            </div>
            {(stats.recentAppointments ?? []).length === 0 ? (
              <p className="py-4 text-sm text-muted-foreground">{t.dashboard.noAppointments}</p>
            ) : (
              <ul className="divide-y divide-border">
                {(stats.recentAppointments ?? []).map((a) => (
                  <li key={a.id} data-row-id={a.id} aria-busy={write.isBusy(a.id) || undefined} className="flex flex-wrap items-center gap-2 py-2.5">
                    {/* The time never gives way: only the name and service are cut. */}
                    <span className="flex min-w-0 flex-1 text-sm">
                      <span className="min-w-0 truncate">
                        {[a.customerName, localName(a.service, language)].filter((v) => v !== undefined && v !== null && v !== '').join(' · ')}
                      </span>
                      {a.time && <span className="shrink-0 whitespace-pre tabular-nums">{`${a.customerName || localName(a.service, language) ? ' · ' : ''}${a.time}`}</span>}
                    </span>
                    <StatusBadge status={a.status} />
                    {a.status === 'pending' && (
                      <>
                        <ActionButton small variant="primary" disabled={write.isBusy(a.id)} onClick={() => void setAppointment(a, 'confirmed')}>
                          {t.dashboard.confirm}
                        </ActionButton>
                        <ActionButton small disabled={write.isBusy(a.id)} onClick={() => void setAppointment(a, 'cancelled')}>
                          {t.dashboard.cancel}
                        </ActionButton>
                      </>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </section>
          <section className="card p-4" data-testid="recent-orders" data-onboarding-id="dashboard-recent-orders">
            <div className="mb-2 flex items-center justify-between">
              <h2 className="font-semibold">{t.dashboard.recentOrders}</h2>
              <button type="button" className="text-sm text-primary hover:underline" onClick={() => navigateTo('siparisler')}>
                {t.dashboard.seeAll}
              </button>
            </div>
            {(stats.recentOrders ?? []).length === 0 ? (
              <p className="py-4 text-sm text-muted-foreground">{t.dashboard.noOrders}</p>
            ) : (
              <ul className="divide-y divide-border">
                {(stats.recentOrders ?? []).map((o: DashboardOrder) => (
                  <li key={o.id} data-row-id={o.id} className="flex items-center gap-3 py-2.5">
                    <div className="min-w-0 flex-1">
                      <div className="truncate text-sm font-medium">{`#${o.orderNumber ?? ''} · ${o.customerName ?? ''}`}</div>
                      <div className="text-xs text-muted-foreground">
                        {countOf(o.itemCount) > 0 ? `${countText(language, countOf(o.itemCount), { one: t.dashboard.itemsOne, other: t.dashboard.items })} · ` : ''}
                        {formatMoney(o.total, language)}
                      </div>
                    </div>
                    <div className="flex flex-col items-end gap-1">
                      <StatusBadge status={o.status} />
                      {o.createdAt && <span className="text-xs text-muted-foreground">{formatRelative(o.createdAt, language)}</span>}
                    </div>
                  </li>
                ))}
              </ul>
            )}
          </section>
        </div>
      )}
    </PageBody>
  );
}
