// The start page's rules: which shortcut tiles a business sees, their
// badges, and the set-up gaps that keep switched-on features from working.
import type { Dictionary } from '@/lib/i18n';
import { featureDependencies, unmetDependencies, type PageId } from '@/lib/panel';
import type { ServiceText } from '@/lib/serviceText';

type Switches = Record<string, unknown>;

export type TileGroup = 'management' | 'business';
export type BadgeField = 'pendingOrders' | 'todayAppointments' | 'pendingPackageBookings';

export interface DashboardTile {
  /** The page (or page alias) the tile opens. */
  id: string;
  group: TileGroup;
  text: keyof Dictionary['dashboard'];
  badge?: BadgeField;
  feature?: string;
  module?: string;
  types?: readonly string[];
  colour: string;
  /** The colour in the dark theme, for a tile whose colour is near black. */
  darkColour?: string;
}

export const dashboardTiles: readonly DashboardTile[] = [
  { id: 'urunler', group: 'management', text: 'productsServices', colour: '#3b82f6' },
  { id: 'siparisler', group: 'management', text: 'orders', badge: 'pendingOrders', feature: 'order', colour: '#ea580c' },
  { id: 'mesajlar', group: 'management', text: 'messages', colour: '#0ea5e9' },
  { id: 'pos', group: 'management', text: 'quickSale', colour: '#10b981' },
  { id: 'qr-menu', group: 'management', text: 'tableManagement', feature: 'qrMenu', colour: '#e11d48' },
  { id: 'randevular', group: 'management', text: 'appointments', badge: 'todayAppointments', feature: 'appointment', colour: '#16a34a' },
  { id: 'musteriler', group: 'management', text: 'customers', colour: '#8b5cf6' },
  { id: 'hizmet-paketleri', group: 'management', text: 'servicePackages', colour: '#6366f1' },
  { id: 'paket-talepleri', group: 'management', text: 'packageRequests', badge: 'pendingPackageBookings', colour: '#0891b2' },
  { id: 'teslimat-bolgeleri', group: 'business', text: 'delivery', feature: 'delivery', colour: '#f97316' },
  { id: 'servis-takip', group: 'business', text: 'serviceTracking', feature: 'serviceTracking', colour: '#0ea5e9' },
  { id: 'otopark', group: 'business', text: 'parking', feature: 'parking', colour: '#8b5cf6' },
  { id: 'taksi', group: 'business', text: 'taxiStop', module: 'rides', types: ['taxi_station'], colour: '#111827', darkColour: '#e5e7eb' },
  { id: 'kampanyalar', group: 'business', text: 'campaigns', feature: 'campaigns', colour: '#f59e0b' },
  { id: 'subeler', group: 'business', text: 'branches', colour: '#14b8a6' },
  { id: 'calisanlar', group: 'business', text: 'staff', colour: '#7c3aed' },
  { id: 'raporlar', group: 'business', text: 'reports', colour: '#eab308' },
  { id: 'icerik-uyarilari', group: 'business', text: 'contentWarnings', colour: '#f59e0b' },
  { id: 'ayarlar', group: 'business', text: 'settings', colour: '#6b7280' },
];

export function tileColour(id: string): string {
  return (dashboardTiles.find((t) => t.id === id) ?? dashboardTiles[dashboardTiles.length - 1]).colour;
}

/** The business switches: modules overlaid by features. */
export function businessSwitches(modules: Switches | null | undefined, features: Switches | null | undefined): Switches {
  return { ...(modules ?? {}), ...(features ?? {}) };
}

export function tileVisible(tile: DashboardTile, switches: Switches, businessType: string | null | undefined): boolean {
  const type = businessType || 'classic';
  if (tile.types && !tile.types.includes(type)) return false;
  if (tile.module && switches[tile.module] !== true) return false;
  if (tile.feature) {
    if (switches[tile.feature] === false) return false;
    if (unmetDependencies(tile.feature, switches, type).length > 0) return false;
  }
  return true;
}

export function visibleTiles(switches: Switches, businessType: string | null | undefined): DashboardTile[] {
  return dashboardTiles.filter((t) => tileVisible(t, switches, businessType));
}

// ---- figures ------------------------------------------------------------

export interface DashboardAppointment {
  id: string;
  customerName?: string;
  service?: ServiceText;
  time?: string;
  status: string;
}

export interface DashboardOrder {
  id: string;
  orderNumber?: string | number;
  customerName?: string;
  itemCount?: number;
  total?: number;
  status: string;
  createdAt?: string;
}

export interface DashboardStats {
  todayAppointments: number;
  pendingOrders: number;
  pendingPackageBookings?: number;
  packageBookingsCompleted?: number;
  dailyRevenue: number;
  totalCustomers: number;
  recentAppointments: DashboardAppointment[];
  recentOrders: DashboardOrder[];
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The answer's `stats` member when present, else the answer; null when there are no figures. */
export function statsOf(answer: unknown): DashboardStats | null {
  const stats = isObject(answer) && isObject(answer.stats) ? answer.stats : answer;
  return isObject(stats) ? (stats as unknown as DashboardStats) : null;
}

// ---- set-up gaps ----------------------------------------------------------

export type ContentKind = 'products' | 'services' | 'rooms';
export type ContentCounts = Partial<Record<ContentKind, number>>;

const lengthOf = (v: unknown) => (Array.isArray(v) ? v.length : 0);

function firstBusiness(answer: unknown): Record<string, unknown> | null {
  const list = isObject(answer) && 'businesses' in answer ? answer.businesses : answer;
  const first = Array.isArray(list) ? list[0] : null;
  return isObject(first) ? first : null;
}

/** Products and services of a business, its branches' own ones included. */
export function catalogueCounts(answer: unknown): { products: number; services: number } | null {
  const b = firstBusiness(answer);
  if (!b) return null;
  const branchSum = (list: unknown, field: string) =>
    (Array.isArray(list) ? list : []).reduce((n: number, e) => n + (isObject(e) ? lengthOf(e[field]) : 0), 0);
  return {
    products: lengthOf(b.products) + branchSum(b.branchProducts, 'products'),
    services: lengthOf(b.services) + branchSum(b.branchServices, 'services'),
  };
}

/** Switches whose content the dashboard counts through the business request. */
export const CATALOGUE_SWITCHES = ['qrMenu', 'delivery', 'cargo', 'suspendedProduct', 'pos', 'inventory', 'appointment', 'serviceTracking'];

export interface SetupGap {
  content: ContentKind;
  features: string[];
}

export function setupGaps(switches: Switches, businessType: string | null | undefined, counts: ContentCounts): SetupGap[] {
  const type = businessType || 'classic';
  const gaps: SetupGap[] = [];
  for (const [key, rule] of Object.entries(featureDependencies)) {
    if (!rule.content || switches[key] !== true) continue;
    if (rule.types && !rule.types.includes(type)) continue;
    const count = counts[rule.content];
    if (count === undefined || count > 0) continue;
    const group = gaps.find((g) => g.content === rule.content);
    if (group) group.features.push(key);
    else gaps.push({ content: rule.content, features: [key] });
  }
  return gaps;
}

/** A feature's name: its feature name, else its module name, else the key. */
export function featureName(t: Dictionary, key: string): string {
  const names = t.featureNames as Record<string, string>;
  const modules = t.modules as Record<string, string>;
  if (Object.prototype.hasOwnProperty.call(names, key)) return names[key];
  if (Object.prototype.hasOwnProperty.call(modules, key)) return modules[key];
  return key;
}

export const GAP_TEXTS: Record<ContentKind, { line: keyof Dictionary['featureDeps']; go: keyof Dictionary['featureDeps'] }> = {
  products: { line: 'setupProducts', go: 'goProducts' },
  services: { line: 'setupServices', go: 'goServices' },
  rooms: { line: 'setupRooms', go: 'goRooms' },
};

export function gapLine(t: Dictionary, gap: SetupGap): string {
  return `${t.featureDeps[GAP_TEXTS[gap.content].line]} · ${gap.features.map((k) => featureName(t, k)).join(', ')}`;
}

/** Where a gap's button leads: the page and its tab. */
export function gapTarget(content: ContentKind): { page: PageId; tab: string; pending: 'urunler' | 'settings' } {
  if (content === 'rooms') return { page: 'ayarlar', tab: 'rooms', pending: 'settings' };
  return { page: 'urunler', tab: content, pending: 'urunler' };
}
