// What the panel offers: its pages, the sidebar's entries and their rules,
// the modules of each business type, the service's routes that name pages,
// and where a notification leads.
import { API_BASE_URL } from './config';
import type { Dictionary } from './i18n';
import { resolveBusinessType } from './business';
import type { BusinessEntry, StoredUser } from './store';

export const PAGE_IDS = [
  'dashboard',
  'randevular',
  'calisanlar',
  'siparisler',
  'urunler',
  'musteriler',
  'raporlar',
  'icerik-uyarilari',
  'hesap-analitik',
  'taksi',
  'subeler',
  'kampanyalar',
  'pos',
  'qr-menu',
  'teslimat-bolgeleri',
  'servis-takip',
  'otopark',
  'mesajlar',
  'askida-urun',
  'odeme',
  'otel',
  'otel-odalar',
  'otel-talepleri',
  'rezervasyonlar',
  'moduller',
  'ayarlar',
] as const;

export type PageId = (typeof PAGE_IDS)[number];

export function isPageId(id: unknown): id is PageId {
  return typeof id === 'string' && (PAGE_IDS as readonly string[]).includes(id);
}

/** The page actually shown for an id: unknown ids show the dashboard. */
export function shownPage(id: string): PageId {
  return isPageId(id) ? id : 'dashboard';
}

export function pageTitle(t: Dictionary, id: string): string {
  const titles = t.nav as Record<string, string>;
  return Object.prototype.hasOwnProperty.call(titles, id) && titles[id] ? titles[id] : id;
}

// ---- roles and legal pages -------------------------------------------------

const PANEL_ROLES = ['vendor', 'admin', 'businessAdmin', 'branchAdmin'];

export function isPanelRole(user: StoredUser | null | undefined): boolean {
  if (!user) return false;
  if (typeof user.role === 'string' && PANEL_ROLES.includes(user.role)) return true;
  return Array.isArray(user.extraRoles) && user.extraRoles.includes('vendor');
}

export type LegalPage = 'terms' | 'kvkkNotice' | 'privacy';

const LEGAL_PATHS: Record<LegalPage, Record<'tr' | 'en' | 'az', string>> = {
  terms: { tr: '/kullanim-sartlari', en: '/terms', az: '/istifade-sertleri' },
  kvkkNotice: { tr: '/kvkk', en: '/kvkk-notice', az: '/kvkk-melumat' },
  privacy: { tr: '/gizlilik', en: '/privacy', az: '/mexfilik' },
};

export function legalPageUrl(page: LegalPage, language: string, apiBaseUrl: string = API_BASE_URL): string {
  const lang = language === 'en' || language === 'az' ? language : 'tr';
  return apiBaseUrl.replace(/\/+$/, '') + LEGAL_PATHS[page][lang];
}

// ---- modules and feature dependencies ----------------------------------------

type Switches = Record<string, unknown>;

export const typeModules: Record<string, readonly string[]> = {
  classic: [],
  restaurant: ['pos'],
  cafe: ['pos'],
  hotel: ['rooms', 'housekeeping', 'valet', 'roomCharge', 'reservation'],
  apart: ['rooms', 'roomCharge', 'reservation'],
  market: ['inventory', 'pos'],
  service: [],
  beauty: [],
  venue: ['reservation', 'ticket'],
  coworking: ['reservation'],
  taxi_station: ['rides'],
};

function buildSwitch(value: string | undefined, fallback: boolean): boolean {
  if (value === undefined) return fallback;
  return value === 'true' || value === '1';
}

// Each NEXT_PUBLIC_ name is written out so the build can inline it.
export const moduleBuildSwitches: Record<string, boolean> = {
  rooms: buildSwitch(process.env.NEXT_PUBLIC_MODULE_ROOMS, true),
  housekeeping: buildSwitch(process.env.NEXT_PUBLIC_MODULE_HOUSEKEEPING, true),
  valet: buildSwitch(process.env.NEXT_PUBLIC_MODULE_VALET, true),
  reservation: buildSwitch(process.env.NEXT_PUBLIC_MODULE_RESERVATION, true),
  pos: buildSwitch(process.env.NEXT_PUBLIC_MODULE_POS, true),
  inventory: buildSwitch(process.env.NEXT_PUBLIC_MODULE_INVENTORY, false),
  ticket: buildSwitch(process.env.NEXT_PUBLIC_MODULE_TICKET, false),
  roomCharge: buildSwitch(process.env.NEXT_PUBLIC_MODULE_ROOM_CHARGE, true),
  rides: buildSwitch(process.env.NEXT_PUBLIC_MODULE_RIDES, true),
};

function modulesOfType(type: string | null | undefined): readonly string[] {
  return (type && typeModules[type]) || typeModules.classic;
}

export function moduleAvailable(module: string, type: string | null | undefined): boolean {
  return modulesOfType(type).includes(module) && moduleBuildSwitches[module] === true;
}

export interface FeatureDependency {
  all?: readonly string[];
  oneOf?: readonly string[];
  types?: readonly string[];
  content?: 'products' | 'services' | 'rooms';
}

export const featureDependencies: Record<string, FeatureDependency> = {
  qrMenu: { all: ['order'], content: 'products' },
  delivery: { all: ['order'], content: 'products' },
  cargo: { all: ['order'], content: 'products' },
  suspendedProduct: { all: ['order'], content: 'products' },
  campaigns: { oneOf: ['order', 'appointment'] },
  pos: { content: 'products' },
  inventory: { content: 'products' },
  appointment: { content: 'services' },
  serviceTracking: { content: 'services' },
  housekeeping: { all: ['rooms'], content: 'rooms' },
  valet: { all: ['rooms'] },
  roomCharge: { all: ['rooms'] },
  reservation: { all: ['rooms'], types: ['hotel', 'apart'] },
};

/** The keys a feature or module still needs among the switches; empty when met. */
export function unmetDependencies(key: string, switches: Switches, type: string | null | undefined): string[] {
  const rule = featureDependencies[key];
  if (!rule) return [];
  if (rule.types && !(type && rule.types.includes(type))) return [];
  const missing = (rule.all ?? []).filter((k) => switches[k] !== true);
  if (rule.oneOf && rule.oneOf.length > 0 && !rule.oneOf.some((k) => switches[k] === true)) {
    missing.push(...rule.oneOf);
  }
  return missing;
}

// ---- sidebar entries --------------------------------------------------------

export type Group = 'general' | 'operations' | 'customers' | 'reports' | 'management';

export interface SidebarEntry {
  id: PageId;
  group: Group;
  feature?: string;
  module?: string;
  types?: readonly string[];
}

export const SIDEBAR_ENTRIES: readonly SidebarEntry[] = [
  { id: 'dashboard', group: 'general' },
  { id: 'urunler', group: 'operations' },
  { id: 'siparisler', group: 'operations', feature: 'order' },
  { id: 'pos', group: 'operations' },
  { id: 'qr-menu', group: 'operations', feature: 'qrMenu' },
  { id: 'randevular', group: 'operations', feature: 'appointment' },
  { id: 'otel', group: 'operations', module: 'rooms', types: ['hotel', 'apart'] },
  { id: 'otel-odalar', group: 'operations', module: 'rooms', types: ['hotel', 'apart'] },
  { id: 'rezervasyonlar', group: 'operations' },
  { id: 'otopark', group: 'operations', feature: 'parking' },
  { id: 'teslimat-bolgeleri', group: 'operations', feature: 'delivery' },
  { id: 'servis-takip', group: 'operations', feature: 'serviceTracking' },
  { id: 'taksi', group: 'operations', module: 'rides', types: ['taxi_station'] },
  { id: 'askida-urun', group: 'operations', feature: 'suspendedProduct' },
  { id: 'musteriler', group: 'customers' },
  { id: 'mesajlar', group: 'customers' },
  { id: 'kampanyalar', group: 'customers', feature: 'campaigns' },
  { id: 'icerik-uyarilari', group: 'customers' },
  { id: 'raporlar', group: 'reports' },
  { id: 'hesap-analitik', group: 'reports' },
  { id: 'subeler', group: 'management' },
  { id: 'calisanlar', group: 'management' },
  { id: 'odeme', group: 'management' },
  { id: 'moduller', group: 'management' },
  { id: 'ayarlar', group: 'management' },
];

export const GROUP_TITLE_KEYS: Record<Group, keyof Dictionary['nav']> = {
  general: 'groupGeneral',
  operations: 'groupOperations',
  customers: 'groupCustomers',
  reports: 'groupReports',
  management: 'groupManagement',
};

const RESERVABLE_TYPES = ['hotel', 'apart', 'venue', 'coworking', 'service'];
const STRICT_FEATURES = ['appointment', 'parking', 'delivery', 'serviceTracking', 'qrMenu', 'campaigns', 'cargo'];

export interface EntryContext {
  /** The resolved business type. */
  type: string | null;
  /** The business's own modules (not the store's). */
  businessModules: Switches;
  /** Modules overlaid by the business features. */
  switches: Switches;
  features: Switches;
  /** The service's global switch for suspended products. */
  suspendedAllowed: boolean;
}

export function entryVisible(entry: SidebarEntry, ctx: EntryContext): boolean {
  const type = ctx.type || 'classic';
  const key = entry.feature ?? entry.module;
  if (key && unmetDependencies(key, ctx.switches, type).length > 0) return false;
  if (entry.id === 'rezervasyonlar') {
    return (
      RESERVABLE_TYPES.includes(type) &&
      (ctx.businessModules.rooms === true || ctx.businessModules.reservation === true)
    );
  }
  if (entry.module) {
    return (
      !!entry.types?.includes(type) && moduleAvailable(entry.module, type) && ctx.businessModules[entry.module] === true
    );
  }
  if (entry.types && !entry.types.includes(type)) return false;
  if (!entry.feature) return true;
  if (entry.feature === 'suspendedProduct') return ctx.suspendedAllowed && ctx.features.suspendedProduct === true;
  if (STRICT_FEATURES.includes(entry.feature)) return ctx.features[entry.feature] === true;
  return ctx.features[entry.feature] !== false;
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** The entry context from the store's fields and the selected business. */
export function entryContext(
  store: { businessType: string | null; modules: Switches; businessFeatures: Switches },
  business: BusinessEntry | null,
  globalSettings: unknown,
): EntryContext {
  const businessModules = business && isObject(business.modules) ? business.modules : {};
  const type = store.businessType || (business ? resolveBusinessType(business) : null);
  const modules = Object.keys(store.modules ?? {}).length > 0 ? store.modules : businessModules;
  const features = store.businessFeatures ?? {};
  const settings = isObject(globalSettings) && isObject(globalSettings.settings) ? globalSettings.settings : {};
  const suspended = settings.suspendedProduct;
  return {
    type,
    businessModules,
    switches: { ...modules, ...features },
    features,
    suspendedAllowed: typeof suspended === 'boolean' ? suspended : true,
  };
}

export function visibleEntries(ctx: EntryContext): SidebarEntry[] {
  return SIDEBAR_ENTRIES.filter((e) => entryVisible(e, ctx));
}

// ---- the business list ------------------------------------------------------

export function businessListOf(answer: unknown): BusinessEntry[] {
  const list = isObject(answer) && 'businesses' in answer ? answer.businesses : answer;
  return (Array.isArray(list) ? list : []).filter((e): e is BusinessEntry => isObject(e));
}

// ---- routes of the service's web site --------------------------------------

export const panelRoutes: Record<string, PageId> = {
  '/kolvu': 'dashboard',
  '/kolvu/urunler': 'urunler',
  '/kolvu/siparisler': 'siparisler',
  '/kolvu/randevular': 'randevular',
  '/kolvu/kampanyalar': 'kampanyalar',
  '/kolvu/ayarlar': 'ayarlar',
  '/kolvu/raporlar': 'raporlar',
  '/kolvu/hesap-analitik': 'hesap-analitik',
  '/kolvu/musteriler': 'musteriler',
  '/kolvu/subeler': 'subeler',
  '/kolvu/mesajlar': 'mesajlar',
  '/kolvu/otel': 'otel',
  '/kolvu/otel/odalar': 'otel-odalar',
  '/kolvu/otel/rezervasyonlar': 'otel-talepleri',
  '/kolvu/pos': 'pos',
  '/kolvu/qr-menu': 'qr-menu',
  '/kolvu/teslimat-bolgeleri': 'teslimat-bolgeleri',
  '/kolvu/servis-takip': 'servis-takip',
  '/kolvu/otopark': 'otopark',
  '/kolvu/rezervasyonlar': 'rezervasyonlar',
  '/kolvu/taksi': 'taksi',
  '/kolvu/calisanlar': 'calisanlar',
  '/kolvu/askida-urun': 'askida-urun',
  '/kolvu/icerik-uyarilari': 'icerik-uyarilari',
  '/kolvu/odeme': 'odeme',
  '/kolvu/ayarlar/moduller': 'moduller',
};

export const pageRoutes: Record<string, string> = Object.fromEntries(
  Object.entries(panelRoutes).map(([route, id]) => [id, route]),
);

// ---- notification targets ----------------------------------------------------

export interface NotificationTarget {
  route: string;
  query: Record<string, string>;
  business: string | null;
  branch: string | null;
  conversation: string | null;
}

const ID_LIKE = /^[A-Za-z0-9_-]{1,64}$/;
const SLUG_LIKE = /^[a-z0-9-]{1,80}$/i;

function text(v: unknown): string {
  return typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '';
}

export function notificationTarget(n: { type?: unknown; businessId?: unknown; data?: unknown }): NotificationTarget | null {
  const data = isObject(n.data) ? n.data : {};
  const own = text(n.type);
  const kind = own && !['system', 'info', 'general'].includes(own) ? own : text(data.type) || own;
  const business = text(n.businessId) || text(data.businessId) || text(data.businessSlug) || null;
  const branchText = text(data.branchId);
  const branch = ID_LIKE.test(branchText) ? branchText : null;
  const slug = business && SLUG_LIKE.test(business) ? business : null;
  const to = (route: string, extra: Partial<NotificationTarget> = {}): NotificationTarget => ({
    route,
    query: {},
    business: slug,
    branch,
    conversation: null,
    ...extra,
  });

  if (kind === 'session-new') {
    return { route: '/kolvu/ayarlar', query: { tab: 'active-devices' }, business: null, branch: null, conversation: null };
  }
  if (kind === 'order' || kind === 'appointment') {
    return slug ? to(kind === 'order' ? '/kolvu/siparisler' : '/kolvu/randevular') : null;
  }
  if (['order-status', 'appointment-status', 'appointment-reminder', 'review'].includes(kind)) return null;
  const conversation = text(data.chatId) || text(data.conversationId);
  if (conversation && ID_LIKE.test(conversation)) {
    return text(data.inbox) === 'business' && slug ? to('/kolvu/mesajlar', { conversation }) : null;
  }
  if (kind === 'ride_status') return null;
  if (kind === 'ride_request') return slug ? to('/kolvu/taksi') : null;
  if (kind === 'staff_invite' || text(data.inviteToken)) return null;
  const link = text(data.path) || text(data.link);
  if (link && link.length <= 300 && link.startsWith('/') && !link.startsWith('//') && !/[\s\\]/.test(link)) {
    const cut = link.search(/[?#]/);
    const pathPart = cut < 0 ? link : link.slice(0, cut);
    if (pathPart.includes(':')) return null;
    if ((pathPart === '/kolvu' || pathPart.startsWith('/kolvu/')) && panelRoutes[pathPart]) {
      const query: Record<string, string> = {};
      if (cut >= 0 && link[cut] === '?') {
        const tab = new URLSearchParams(link.slice(cut + 1).split('#')[0]).get('tab');
        if (tab) query.tab = tab;
      }
      return to(pathPart, { query });
    }
  }
  return null;
}
