import { Suspense, lazy, useCallback, useEffect, useRef, useState, type ComponentType } from 'react';
import AssistantMount from '@/components/assistant/AssistantMount';
import Header from './Header';
import PageKeepAlive from './PageKeepAlive';
import { ConsentDialog, UnsavedChangesDialog } from './PanelDialogs';
import Sidebar from './Sidebar';
import CommandCenter from '@/components/palette/CommandCenter';
import TourProvider from '@/components/tours/TourProvider';
import { saveLocale } from '@/lib/account';
import { dataOf, useApi } from '@/lib/api';
import { revalidateAll } from '@/lib/cache';
import { fill, normalizeLanguage } from '@/lib/i18n';
import { leavesScope, moveInHistory, recordPage, resetHistory, type Scope } from '@/lib/navigation';
import { PAGE_IDS, businessListOf, pageTitle, shownPage, type PageId } from '@/lib/panel';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

/** Shown while a page's module loads, the first time the page is opened. */
function PageLoading() {
  return (
    <div className="flex h-full items-center justify-center" data-testid="page-module-loading" data-route-loading="page">
      <span className="h-8 w-8 animate-spin rounded-full border-2 border-muted border-t-primary" aria-hidden />
    </div>
  );
}

type PageModule = () => Promise<{ default: ComponentType }>;

// Each page's module loads when the page is first shown, so the first load of
// the document stays the same however many pages there are. A page lives in
// its own folder, features/<page>/, with a default export. The map names every
// page id: a page without a module is a type error, not a blank page.
const PAGE_MODULES: Record<PageId, PageModule> = {
  dashboard: () => import('@/features/dashboard/DashboardPage'),
  siparisler: () => import('@/features/orders/OrdersPage'),
  randevular: () => import('@/features/appointments/AppointmentsPage'),
  mesajlar: () => import('@/features/messages/MessagesPage'),
  urunler: () => import('@/features/products/ProductsPage'),
  pos: () => import('@/features/pos/PosPage'),
  raporlar: () => import('@/features/reports/ReportsPage'),
  'hesap-analitik': () => import('@/features/account-analytics/AccountAnalyticsPage'),
  rezervasyonlar: () => import('@/features/reservations/ReservationsPage'),
  otel: () => import('@/features/hotel/HotelPage'),
  'otel-talepleri': () => import('@/features/hotel/HotelRequestsPage'),
  'otel-odalar': () => import('@/features/rooms/RoomsPage'),
  musteriler: () => import('@/features/customers/CustomersPage'),
  'icerik-uyarilari': () => import('@/features/content-alerts/ContentAlertsPage'),
  kampanyalar: () => import('@/features/campaigns/CampaignsPage'),
  moduller: () => import('@/features/modules/ModulesPage'),
  odeme: () => import('@/features/payments/PaymentsPage'),
  calisanlar: () => import('@/features/employees/EmployeesPage'),
  subeler: () => import('@/features/branches/BranchesPage'),
  'qr-menu': () => import('@/features/qr-menu/QrMenuPage'),
  'askida-urun': () => import('@/features/suspended/SuspendedPage'),
  'servis-takip': () => import('@/features/service-tracking/ServiceTrackingPage'),
  otopark: () => import('@/features/parking/ParkingPage'),
  taksi: () => import('@/features/taxi/TaxiPage'),
  'teslimat-bolgeleri': () => import('@/features/delivery-zones/DeliveryZonesPage'),
  ayarlar: () => import('@/features/settings/SettingsPage'),
};

const PAGE_REGISTRY = {} as Record<PageId, ComponentType>;
for (const id of PAGE_IDS) PAGE_REGISTRY[id] = lazy(PAGE_MODULES[id]);

function renderPage(id: string) {
  const Page = PAGE_REGISTRY[id as PageId];
  return (
    <Suspense fallback={<PageLoading />}>
      <Page />
    </Suspense>
  );
}

const isMac = () => typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform);

function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

/** Back and forward by keys and the mouse's side buttons. */
function useHistoryKeys() {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.isComposing || e.shiftKey || dialogOpen()) return;
      let step: -1 | 1 | null = null;
      if (isMac()) {
        if (e.metaKey && !e.altKey && !e.ctrlKey && e.key === '[') step = -1;
        if (e.metaKey && !e.altKey && !e.ctrlKey && e.key === ']') step = 1;
      } else if (e.altKey && !e.ctrlKey && !e.metaKey) {
        if (e.key === 'ArrowLeft') step = -1;
        if (e.key === 'ArrowRight') step = 1;
      }
      if (step === null) return;
      e.preventDefault();
      moveInHistory(step);
    };
    const onMouse = (e: MouseEvent) => {
      if (e.button !== 3 && e.button !== 4) return;
      if (e.defaultPrevented || dialogOpen()) return;
      e.preventDefault();
      moveInHistory(e.button === 3 ? -1 : 1);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('mouseup', onMouse);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('mouseup', onMouse);
    };
  }, []);
}

export const LOCALE_RETRY_MS = 30_000;

/**
 * Tells the service the panel's language: one request at a time, retried. A
 * choice made while a write runs is sent when that write ends.
 */
function useLanguageSync() {
  // The language the texts show: one the panel has no texts for is Turkish.
  const language = normalizeLanguage(useStore((s) => s.language));
  const userId = useStore((s) => (s.user ? String(s.user.id) : null));
  const wanted = useRef<{ key: string; language: string } | null>(null);
  const sent = useRef<string | null>(null);
  const busy = useRef(false);
  const retry = useRef<ReturnType<typeof setTimeout> | null>(null);
  const first = useRef(true);

  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    void revalidateAll();
  }, [language]);

  const sendLatest = useCallback(async () => {
    if (busy.current) return; // the running write looks again when it ends
    busy.current = true;
    try {
      while (wanted.current && sent.current !== wanted.current.key) {
        const { key, language: locale } = wanted.current;
        try {
          await saveLocale(locale);
          sent.current = key;
        } catch {
          if (retry.current) clearTimeout(retry.current);
          retry.current = setTimeout(() => void sendLatest(), LOCALE_RETRY_MS);
          return;
        }
      }
    } finally {
      busy.current = false;
    }
  }, []);

  useEffect(() => {
    wanted.current = userId ? { key: `${userId}|${language}`, language } : null;
    void sendLatest();
  }, [userId, language, sendLatest]);

  useEffect(() => {
    const onFocus = () => void sendLatest();
    window.addEventListener('focus', onFocus);
    return () => {
      window.removeEventListener('focus', onFocus);
      wanted.current = null;
      if (retry.current) clearTimeout(retry.current);
    };
  }, [sendLatest]);
}

/** The tours wrap the whole panel, so every part of it can start one. */
export default function PanelShell() {
  return (
    <TourProvider>
      <Panel />
    </TourProvider>
  );
}

function Panel() {
  const { t } = useTexts();
  const activePage = useStore((s) => s.activePage);
  const businessId = useStore((s) => s.businessId);
  const selectedBranchId = useStore((s) => s.selectedBranchId);
  const userId = useStore((s) => (s.user ? String(s.user.id) : null));
  const page = shownPage(activePage);
  const title = pageTitle(t, activePage);
  const content = useRef<HTMLElement>(null);
  const [announcement, setAnnouncement] = useState('');
  const scope = `${businessId ?? ''}|${selectedBranchId ?? ''}`;

  // The business list is applied once per sign-in, at its first answer.
  const businesses = useApi<unknown>('/api/vendor/businesses');
  const businessesData = businesses.ok ? dataOf(businesses) : undefined;
  const applied = useRef(false);
  useEffect(() => {
    if (applied.current || businessesData === undefined || businesses.isValidating) return;
    applied.current = true;
    useStore.getState().applyBusinessList(businessListOf(businessesData));
  }, [businessesData, businesses.isValidating]);

  useHistoryKeys();
  useLanguageSync();

  const firstPage = useRef(true);
  useEffect(() => {
    recordPage(activePage);
    if (firstPage.current) {
      firstPage.current = false;
      return;
    }
    setAnnouncement(fill(t.a11y.pageOpened, { page: title }));
    content.current?.focus({ preventScroll: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- announce on a change of page only.
  }, [activePage]);

  const shownScope = useRef<Scope>({ businessId, branchId: selectedBranchId });
  useEffect(() => {
    const before = shownScope.current;
    shownScope.current = { businessId, branchId: selectedBranchId };
    if (leavesScope(before, shownScope.current)) resetHistory(useStore.getState().activePage);
  }, [businessId, selectedBranchId]);

  useEffect(() => {
    document.title = `${title} · Movark`;
  }, [title]);

  return (
    <div className="flex h-full min-h-0" data-testid="panel" data-panel-frame>
      {/* Only the signed-in panel has a content area to skip to. */}
      <a
        href="#icerik"
        className="sr-only focus:not-sr-only focus:fixed focus:left-2 focus:top-10 focus:z-[300] focus:rounded focus:bg-card focus:px-3 focus:py-2"
      >
        {t.a11y.skipToContent}
      </a>
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <Header />
        <main
          id="icerik"
          ref={content}
          tabIndex={-1}
          aria-label={title}
          data-scope={scope}
          data-onboarding-id="panel-content"
          className="kolvu-panel relative min-h-0 flex-1 overflow-auto outline-none"
        >
          <PageKeepAlive page={page} userId={userId} scope={scope} business={businessId ?? ''} content={content} render={renderPage} />
        </main>
      </div>
      <p aria-live="polite" className="sr-only" data-testid="page-announcement">
        {announcement}
      </p>
      <UnsavedChangesDialog />
      <ConsentDialog />
      <CommandCenter />
      <AssistantMount />
    </div>
  );
}
