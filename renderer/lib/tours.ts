// The guided tours as data: the general tour, one tour per page and the task
// tours, each a list of steps pointing at elements marked with
// data-onboarding-id. Pure; the texts come in the language asked for.
import { fill, type Language } from './i18n';
import { pageTextsFor } from './pageTexts';
import { pageRoutes, type PageId } from './panel';
import { sidebarTourIds } from './tour-marks';
import tourTexts, { type TourTexts } from './tour-texts';

export { sidebarTourIds };

export interface TourStep {
  id: string;
  /** A data-onboarding-id value. */
  targetId: string;
  /** Tried in order when the target is missing. */
  fallbackTargetIds: string[];
  title: string;
  description: string;
  /** A route of panelRoutes, opened before the step is shown. */
  routePath?: string;
  query?: Record<string, string>;
  // Task steps describe how the step could act; the desktop card only shows them.
  clickTargetId?: string;
  waitForTargetId?: string;
  clickOnNext?: boolean;
  advanceWhenTargetReady?: boolean;
  advanceAfterAction?: boolean;
  requireTarget?: boolean;
}

export const GENERAL_TOUR = 'general';
export const TASK_PREFIX = 'task:';

export const TASK_TOUR_IDS = ['product-add', 'service-add', 'gallery-photo-add', 'cover-logo-add', 'settings-tabs'] as const;
export type TaskTourId = (typeof TASK_TOUR_IDS)[number];

export function isTaskTourId(id: unknown): id is TaskTourId {
  return typeof id === 'string' && (TASK_TOUR_IDS as readonly string[]).includes(id);
}

export const PAGE_BODY = 'page-tour-body';
export const PANEL_CONTENT = 'panel-content';
export const ASSISTANT_BUTTON = 'assistant-button';

type TextKey = keyof TourTexts;
/** A text key without its "Title"/"Text" ending. */
type StepKey = TextKey extends infer K ? (K extends `${infer B}Title` ? B : never) : never;

interface PageTourPlan {
  page: PageId;
  /** Its texts are "<key>Short" and "<key>Summary". */
  key: string;
  /** The page's own steps: the mark each points at and its text key. */
  steps: ReadonlyArray<readonly [mark: string, text: StepKey]>;
  /** The sidebar entry of the menu step, when the page has none of its own. */
  navId?: string;
}

/** The pages that have a tour, by route. */
const PAGE_TOURS: Record<string, PageTourPlan> = {
  '/kolvu': {
    page: 'dashboard',
    key: 'dashboard',
    steps: [
      ['dashboard-stats', 'dashboardStats'],
      ['dashboard-tiles', 'dashboardTiles'],
      ['dashboard-recent-orders', 'dashboardRecentOrders'],
    ],
  },
  '/kolvu/urunler': {
    page: 'urunler',
    key: 'products',
    steps: [
      ['services-tab-trigger', 'productsServicesTab'],
      ['products-tab-trigger', 'productsProductsTab'],
      ['products-toolbar', 'productsToolbar'],
    ],
  },
  '/kolvu/siparisler': {
    page: 'siparisler',
    key: 'orders',
    steps: [
      ['orders-stats', 'ordersStats'],
      ['orders-toolbar', 'ordersToolbar'],
    ],
  },
  '/kolvu/pos': {
    page: 'pos',
    key: 'pos',
    steps: [
      ['pos-search', 'posSearch'],
      ['pos-catalogue', 'posCatalogue'],
      ['pos-cart', 'posCart'],
    ],
  },
  '/kolvu/qr-menu': {
    page: 'qr-menu',
    key: 'qrMenu',
    steps: [
      ['qr-auto-release', 'qrAutoRelease'],
      ['qr-add-table', 'qrAddTable'],
    ],
  },
  '/kolvu/randevular': {
    page: 'randevular',
    key: 'appointments',
    steps: [
      ['appointments-day', 'appointmentsDay'],
      ['appointments-actions', 'appointmentsActions'],
    ],
  },
  '/kolvu/musteriler': {
    page: 'musteriler',
    key: 'customers',
    steps: [['customers-filters', 'customersFilters']],
  },
  '/kolvu/teslimat-bolgeleri': {
    page: 'teslimat-bolgeleri',
    key: 'deliveryZones',
    steps: [
      ['delivery-zones-header', 'deliveryZonesHeader'],
      ['delivery-zones-save', 'deliveryZonesSave'],
    ],
  },
  '/kolvu/servis-takip': {
    page: 'servis-takip',
    key: 'serviceTracking',
    steps: [
      ['service-tracking-actions', 'serviceTrackingActions'],
      ['service-tracking-figures', 'serviceTrackingFigures'],
    ],
  },
  '/kolvu/otopark': {
    page: 'otopark',
    key: 'parking',
    steps: [
      ['parking-actions', 'parkingActions'],
      ['parking-figures', 'parkingFigures'],
    ],
  },
  '/kolvu/kampanyalar': {
    page: 'kampanyalar',
    key: 'campaigns',
    steps: [
      ['campaigns-header', 'campaignsHeader'],
      ['campaigns-list', 'campaignsList'],
    ],
  },
  '/kolvu/subeler': {
    page: 'subeler',
    key: 'branches',
    steps: [
      ['branches-tab-trigger', 'branchesTab'],
      ['branches-shared-tab-trigger', 'branchesSharedTab'],
      ['branches-panel', 'branchesPanel'],
    ],
  },
  '/kolvu/raporlar': {
    page: 'raporlar',
    key: 'reports',
    // The reports page has no sidebar entry: its menu step falls back to the content area.
    steps: [
      ['reports-period', 'reportsPeriod'],
      ['reports-tiles', 'reportsTiles'],
    ],
  },
  '/kolvu/mesajlar': {
    page: 'mesajlar',
    key: 'messages',
    steps: [
      ['messages-conversations', 'messagesConversations'],
      ['messages-thread', 'messagesThread'],
    ],
  },
  '/kolvu/ayarlar': {
    page: 'ayarlar',
    key: 'settings',
    steps: [
      ['settings-tabs-list', 'settingsTabsList'],
      ['settings-tab-panel', 'settingsTabPanel'],
      ['settings-save-bar', 'settingsSaveBar'],
    ],
  },
  // Guests and housekeeping are tabs of the hotel page, so its tour covers them.
  '/kolvu/otel': {
    page: 'otel',
    key: 'hotel',
    steps: [
      ['hotel-actions', 'hotelActions'],
      ['hotel-tab-requests', 'hotelRequestsTab'],
      ['hotel-tab-guests', 'hotelGuestsTab'],
      ['hotel-tab-housekeeping', 'hotelHousekeepingTab'],
    ],
  },
  '/kolvu/otel/rezervasyonlar': {
    page: 'otel-talepleri',
    key: 'hotelRequests',
    navId: 'nav-hotel-dashboard',
    steps: [
      ['hotel-tab-requests', 'hotelRequestsTab'],
      ['hotel-actions', 'hotelActions'],
    ],
  },
};

/** The panel's tour list, in the order tours are offered. */
export const PANEL_TOUR_ROUTES: readonly string[] = [
  '/kolvu',
  '/kolvu/urunler',
  '/kolvu/siparisler',
  '/kolvu/pos',
  '/kolvu/qr-menu',
  '/kolvu/randevular',
  '/kolvu/musteriler',
  '/kolvu/teslimat-bolgeleri',
  '/kolvu/servis-takip',
  '/kolvu/otopark',
  '/kolvu/kampanyalar',
  '/kolvu/subeler',
  '/kolvu/hesap-analitik',
  '/kolvu/mesajlar',
  '/kolvu/askida-urun',
  '/kolvu/taksi',
  '/kolvu/calisanlar',
  '/kolvu/ayarlar',
  '/kolvu/otel',
  '/kolvu/icerik-uyarilari',
];

export interface OfferedPageTour {
  /** The tour's id: its route. */
  id: string;
  page: PageId;
  /** The page's short title. */
  title: string;
  summary: string;
}

function texts(language: Language): TourTexts {
  return pageTextsFor(tourTexts, language);
}

function text(t: TourTexts, key: string): string {
  return (t as Record<string, string>)[key] ?? '';
}

/** The tours offered, in the list's order; routes without a tour are skipped, repeats kept once. */
export function offeredPageTours(language: Language, tourList: readonly string[] = PANEL_TOUR_ROUTES): OfferedPageTour[] {
  const t = texts(language);
  const seen = new Set<string>();
  const offered: OfferedPageTour[] = [];
  for (const route of tourList) {
    const plan = Object.prototype.hasOwnProperty.call(PAGE_TOURS, route) ? PAGE_TOURS[route] : null;
    if (!plan || seen.has(route)) continue;
    seen.add(route);
    offered.push({ id: route, page: plan.page, title: text(t, `${plan.key}Short`), summary: text(t, `${plan.key}Summary`) });
  }
  return offered;
}

export function isOfferedPageTour(id: string): boolean {
  return offeredPageTours('tr').some((tour) => tour.id === id);
}

/** The offered tour of a page, if it has one. */
export function pageTourIdOf(page: string): string | null {
  const route = Object.prototype.hasOwnProperty.call(pageRoutes, page) ? pageRoutes[page] : null;
  return route && isOfferedPageTour(route) ? route : null;
}

function generalTour(t: TourTexts): TourStep[] {
  return [
    {
      id: 'business-context',
      targetId: 'business-selector',
      fallbackTargetIds: ['branch-selector', 'nav-dashboard'],
      title: t.businessContextTitle,
      description: t.businessContextText,
    },
    {
      id: 'dashboard',
      targetId: 'nav-dashboard',
      fallbackTargetIds: [],
      title: t.generalDashboardTitle,
      description: t.generalDashboardText,
      routePath: '/kolvu',
    },
    {
      id: 'assistant',
      targetId: ASSISTANT_BUTTON,
      fallbackTargetIds: [],
      title: t.generalAssistantTitle,
      description: t.generalAssistantText,
    },
  ];
}

function pageTour(route: string, t: TourTexts): TourStep[] {
  const plan = PAGE_TOURS[route];
  const navId = plan.navId ?? sidebarTourIds[plan.page] ?? '';
  return [
    {
      id: `${route}:menu`,
      // Without an entry of its own the step only stands in on the content
      // area, so that "Burası ne?" there never reads as this page's menu step.
      targetId: navId,
      fallbackTargetIds: navId ? [] : [PANEL_CONTENT],
      title: text(t, `${plan.key}Short`),
      description: text(t, `${plan.key}Summary`),
      routePath: route,
    },
    {
      id: `${route}:content`,
      targetId: PAGE_BODY,
      fallbackTargetIds: [PANEL_CONTENT],
      title: t.contentTitle,
      description: t.contentText,
      routePath: route,
    },
    ...plan.steps.map(([mark, key]) => ({
      id: `${route}:${mark}`,
      targetId: mark,
      fallbackTargetIds: [PAGE_BODY, PANEL_CONTENT],
      title: text(t, `${key}Title`),
      description: text(t, `${key}Text`),
      routePath: route,
    })),
    {
      id: `${route}:assistant`,
      targetId: ASSISTANT_BUTTON,
      fallbackTargetIds: [],
      title: t.assistantTitle,
      description: t.assistantText,
    },
  ];
}

const SETTINGS_ROUTE = '/kolvu/ayarlar';
const PRODUCTS_ROUTE = '/kolvu/urunler';

export const SETTINGS_TOUR_TABS = ['general', 'hours', 'features', 'payment', 'notifications', 'gallery', 'reviews'] as const;
type SettingsTourTab = (typeof SETTINGS_TOUR_TABS)[number];

const TAB_KEYS: Record<SettingsTourTab, StepKey> = {
  general: 'tabGeneral',
  hours: 'tabHours',
  features: 'tabFeatures',
  payment: 'tabPayment',
  notifications: 'tabNotifications',
  gallery: 'tabGallery',
  reviews: 'tabReviews',
};

/** A step inside a settings tab: it falls back to the tab's panel, then the page. */
function settingsDetail(id: string, tab: SettingsTourTab, mark: string, key: StepKey, t: TourTexts): TourStep {
  return {
    id,
    targetId: mark,
    fallbackTargetIds: [`settings-panel-${tab}`, 'settings-tab-panel', PAGE_BODY],
    title: text(t, `${key}Title`),
    description: text(t, `${key}Text`),
    routePath: SETTINGS_ROUTE,
    query: { tab },
  };
}

function settingsTab(id: string, tab: SettingsTourTab, t: TourTexts): TourStep {
  const key = TAB_KEYS[tab];
  return {
    id,
    targetId: `settings-tab-${tab}`,
    fallbackTargetIds: ['settings-tabs-list', PAGE_BODY],
    title: text(t, `${key}Title`),
    description: fill(t.tabSwitchPrefix, { 0: text(t, `${key}Title`), 1: text(t, `${key}Text`) }),
    routePath: SETTINGS_ROUTE,
    query: { tab },
    clickTargetId: `settings-tab-${tab}`,
    advanceAfterAction: true,
  };
}

const SETTINGS_DETAILS: Partial<Record<SettingsTourTab, ReadonlyArray<readonly [mark: string, text: StepKey]>>> = {
  general: [
    ['settings-cover-button', 'cover'],
    ['settings-logo-button', 'logo'],
  ],
  gallery: [['settings-gallery-add', 'galleryAdd']],
};

function settingsTabsTour(t: TourTexts): TourStep[] {
  return SETTINGS_TOUR_TABS.flatMap((tab) => [
    settingsTab(`settings-tabs:${tab}`, tab, t),
    {
      id: `settings-tabs:${tab}:panel`,
      targetId: `settings-${tab}-content`,
      fallbackTargetIds: [`settings-panel-${tab}`, 'settings-tab-panel', PAGE_BODY],
      title: text(t, `${TAB_KEYS[tab]}Title`),
      description: t.tabPanelText,
      routePath: SETTINGS_ROUTE,
      query: { tab },
    },
    ...(SETTINGS_DETAILS[tab] ?? []).map(([mark, key]) => settingsDetail(`settings-tabs:${tab}:${mark}`, tab, mark, key, t)),
  ]);
}

/** Adding a product or a service: its tab, the add button, then the form it opens. */
function catalogueAddTour(kind: 'product' | 'service', t: TourTexts): TourStep[] {
  const tab = kind === 'product' ? 'products' : 'services';
  const key = kind === 'product' ? 'productAdd' : 'serviceAdd';
  const route = { routePath: PRODUCTS_ROUTE, query: { tab } };
  return [
    {
      id: `${kind}-add:tab`,
      targetId: `${tab}-tab-trigger`,
      fallbackTargetIds: [PAGE_BODY, PANEL_CONTENT],
      title: text(t, `${key}TabTitle`),
      description: text(t, `${key}TabText`),
      ...route,
      clickTargetId: `${tab}-tab-trigger`,
      advanceAfterAction: true,
    },
    {
      id: `${kind}-add:button`,
      targetId: `${tab}-add-button`,
      fallbackTargetIds: ['products-toolbar', PAGE_BODY],
      title: text(t, `${key}ButtonTitle`),
      description: text(t, `${key}ButtonText`),
      ...route,
      clickTargetId: `${tab}-add-button`,
      clickOnNext: true,
      waitForTargetId: `${kind}-form-fields`,
    },
    {
      id: `${kind}-add:form`,
      targetId: `${kind}-form-fields`,
      fallbackTargetIds: [`${tab}-add-button`, PAGE_BODY],
      title: text(t, `${key}FormTitle`),
      description: text(t, `${key}FormText`),
      advanceWhenTargetReady: true,
      requireTarget: true,
    },
  ];
}

function taskTour(id: TaskTourId, t: TourTexts): TourStep[] {
  switch (id) {
    case 'product-add':
      return catalogueAddTour('product', t);
    case 'service-add':
      return catalogueAddTour('service', t);
    case 'gallery-photo-add':
      return [
        settingsTab('gallery-photo-add:tab', 'gallery', t),
        settingsDetail('gallery-photo-add:add', 'gallery', 'settings-gallery-add', 'galleryAdd', t),
        settingsDetail('gallery-photo-add:save', 'gallery', 'settings-save-bar', 'settingsSaveBar', t),
      ];
    case 'cover-logo-add':
      return [
        settingsTab('cover-logo-add:tab', 'general', t),
        settingsDetail('cover-logo-add:cover', 'general', 'settings-cover-button', 'cover', t),
        settingsDetail('cover-logo-add:logo', 'general', 'settings-logo-button', 'logo', t),
        settingsDetail('cover-logo-add:save', 'general', 'settings-save-bar', 'settingsSaveBar', t),
      ];
    case 'settings-tabs':
      return settingsTabsTour(t);
  }
}

/** Every page tour that is defined, offered or not, by route. */
export function definedPageTourIds(): string[] {
  return Object.keys(PAGE_TOURS);
}

/**
 * The steps of a tour: "general", a page tour's route or "task:" and a task
 * id. An unknown tour has no steps.
 */
export function tourSteps(tour: string, language: Language): TourStep[] {
  const t = texts(language);
  if (tour === GENERAL_TOUR) return generalTour(t);
  if (tour.startsWith(TASK_PREFIX)) {
    const id = tour.slice(TASK_PREFIX.length);
    return isTaskTourId(id) ? taskTour(id, t) : [];
  }
  return Object.prototype.hasOwnProperty.call(PAGE_TOURS, tour) ? pageTour(tour, t) : [];
}

function allTours(): string[] {
  return [GENERAL_TOUR, ...definedPageTourIds(), ...TASK_TOUR_IDS.map((id) => TASK_PREFIX + id)];
}

/**
 * The steps that point at a mark: those whose target it is first, then those
 * that fall back to it, each step once.
 */
export function stepsForMark(mark: string, language: Language): TourStep[] {
  const steps = allTours().flatMap((tour) => tourSteps(tour, language));
  const seen = new Set<string>();
  const pick = (test: (s: TourStep) => boolean) =>
    steps.filter((s) => test(s) && !seen.has(s.id) && seen.add(s.id) !== undefined);
  return [...pick((s) => s.targetId === mark), ...pick((s) => s.fallbackTargetIds.includes(mark))];
}

/** A text with the step numbers filled in, as the card shows it. */
export function stepCounter(language: Language, index: number, count: number): string {
  return fill(texts(language).stepOf, { 0: index + 1, 1: count });
}
