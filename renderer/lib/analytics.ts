// The reports and account analytics pages' rules: reading the analytics
// answer, chart scaling, compact numbers, colours and the CSV files.
import { serviceText, type ServiceText } from './serviceText';

export type Period = 'daily' | 'weekly' | 'monthly' | 'yearly' | 'custom';
export const PERIODS: Exclude<Period, 'custom'>[] = ['daily', 'weekly', 'monthly', 'yearly'];

export const chartColors = ['#007d00', '#e65f2a', '#2784d5', '#ce9200', '#922ba8'] as const;
const RANK_EXTRA = ['#14b8a6', '#f97316', '#8b5cf6', '#06b6d4', '#84cc16'] as const;
const RANK_COLORS = [...chartColors, ...RANK_EXTRA];

/** The colour of the n-th ranked entry (0-based); the ten repeat in order. */
export function rankColor(index: number): string {
  return RANK_COLORS[((index % RANK_COLORS.length) + RANK_COLORS.length) % RANK_COLORS.length];
}

/** 1,250,000 → "1.3M", 1,000 → "1.0K", 999 → "999". */
export function compactNumber(value: number): string {
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(1)}M`;
  if (value >= 1_000) return `${(value / 1_000).toFixed(1)}K`;
  return String(Math.round(value));
}

export interface Bar {
  /** Height as a percentage of the chart (bar chart) or in pixels (spark chart). */
  size: number;
  opacity: number;
}

/** Bars share the height of the largest value (at least 1); a bar is at least 2 % high, faint at 0. */
export function barScale(values: number[]): Bar[] {
  const max = Math.max(1, ...values);
  return values.map((v) => ({ size: Math.max(2, (v / max) * 100), opacity: v === 0 ? 0.2 : 0.9 }));
}

/** The spark chart's bars in pixels of its fixed height: at least 2 px. */
export function sparkScale(values: number[], height: number): Bar[] {
  const max = Math.max(1, ...values);
  return values.map((v) => ({ size: Math.max(2, (v / max) * height), opacity: v === 0 ? 0.2 : 0.85 }));
}

// ---- chart axes ----------------------------------------------------------------

/** Width a 10 px axis label of this many characters needs, with room on both sides. */
export function axisLabelWidth(chars: number): number {
  return Math.ceil(chars * 6.5) + 4;
}

/** How many bars one axis label stands for, so that labels `labelPx` wide fit side by side across `width` px. */
export function labelStep(count: number, width: number, labelPx: number): number {
  if (count <= 0) return 1;
  // Not measured yet: at most twelve labels.
  if (!(width > 0)) return Math.max(1, Math.ceil(count / 12));
  return Math.max(1, Math.ceil((labelPx * count) / width));
}

/** A label under bar `index`, over the bars from `from` to `to` (in bar widths from the chart's left edge). */
export interface AxisLabel {
  index: number;
  from: number;
  to: number;
}

/**
 * The bars that carry a label: every `step`-th, each label centred on its bar
 * over `step` bars, so that no two overlap and none reaches past an edge.
 * They are counted back from the last bar that has room, so the newest bar
 * is labelled or its nearest neighbour is.
 */
export function axisLabels(count: number, step: number): AxisLabel[] {
  if (count <= 0) return [];
  const half = step / 2;
  const out: AxisLabel[] = [];
  for (let i = Math.floor(count - 0.5 - half); i + 0.5 - half >= 0; i -= step) {
    out.unshift({ index: i, from: i + 0.5 - half, to: i + 0.5 + half });
  }
  // Fewer bars than one label needs: one label across the whole chart.
  if (out.length === 0) out.push({ index: count - 1, from: 0, to: count });
  return out;
}

/** The index of the largest value; the first wins ties; -1 when empty. */
export function peakIndex(values: number[]): number {
  let best = -1;
  values.forEach((v, i) => {
    if (best < 0 || v > values[best]) best = i;
  });
  return best;
}

// ---- the answer ----------------------------------------------------------------

type Raw = Record<string, unknown>;
const isRecord = (v: unknown): v is Raw => typeof v === 'object' && v !== null && !Array.isArray(v);
const list = (v: unknown): Raw[] => (Array.isArray(v) ? v.filter(isRecord) : []);
const num = (v: unknown): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN;
  return Number.isFinite(n) ? n : 0;
};
const text = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');

// The service names the days in Turkish only; the panel names them in its own language.
const SERVICE_WEEKDAYS = ['pazartesi', 'salı', 'çarşamba', 'perşembe', 'cuma', 'cumartesi', 'pazar'];

function weekdayOf(dayName: string): number | null {
  const i = SERVICE_WEEKDAYS.indexOf(dayName.trim().toLocaleLowerCase('tr-TR'));
  return i >= 0 ? i : null;
}

export interface Summary {
  totalRevenue: number;
  netAfterCommission: number;
  commissionAmount: number;
  commissionRate: number;
  avgOrderValue: number;
  totalOrders: number;
  totalAppointments: number;
  totalServiceOrders: number;
  appointmentRevenue: number;
  serviceRevenue: number;
  cancelledCount: number;
  cancelledRevenueLost: number;
}

const SUMMARY_KEYS: (keyof Summary)[] = [
  'totalRevenue', 'netAfterCommission', 'commissionAmount', 'commissionRate', 'avgOrderValue', 'totalOrders',
  'totalAppointments', 'totalServiceOrders', 'appointmentRevenue', 'serviceRevenue', 'cancelledCount', 'cancelledRevenueLost',
];

export interface ProductRow { productId: string; name: ServiceText; sold: number; revenue: number }

export interface AnalyticsReport {
  summary: Summary;
  revenueTimeSeries: { date: string; total: number; orders: number; appointments: number }[];
  hourlyDistribution: { hour: number; count: number }[];
  /** `weekday`: 0 for Monday … 6 for Sunday when the service's day name is known, else null. */
  weekdayDistribution: { dayName: string; weekday: number | null; count: number }[];
  topProducts: ProductRow[];
  slowProducts: ProductRow[];
  customerStats: { newThisPeriod: number; totalInPeriod: number; returning: number };
  topCustomers: { userId: string; name: string; orderCount: number; totalSpent: number }[];
  revenueSources: { orders: number; appointments: number; serviceOrders: number };
  paymentMethods: { method: string; count: number; amount: number }[];
  topModifiers: { optionId: string; optionName: string; groupName: string; selectCount: number; totalPriceAdd: number }[];
  modifierRevenueTotal: number;
  staffPerformance: { staffId: string; displayName: ServiceText; appointmentCount: number; revenue: number; completionRate: number }[];
  payouts: { periodStart: string; periodEnd: string; totalAmount: number; commissionAmount: number; netAmount: number; status: string }[];
}

const productRows = (v: unknown): ProductRow[] =>
  list(v).map((p) => ({ productId: text(p.productId), name: serviceText(p.name), sold: num(p.sold), revenue: num(p.revenue) }));

/** The answer with every field the pages use, missing ones as zero or empty. */
export function readReport(answer: unknown): AnalyticsReport | null {
  if (!isRecord(answer)) return null;
  const summary = isRecord(answer.summary) ? answer.summary : {};
  const customers = isRecord(answer.customerStats) ? answer.customerStats : {};
  const sources = isRecord(answer.revenueSources) ? answer.revenueSources : {};
  const methods = isRecord(answer.paymentMethods) ? answer.paymentMethods : {};
  return {
    summary: Object.fromEntries(SUMMARY_KEYS.map((k) => [k, num(summary[k])])) as unknown as Summary,
    revenueTimeSeries: list(answer.revenueTimeSeries).map((r) => ({ date: text(r.date), total: num(r.total), orders: num(r.orders), appointments: num(r.appointments) })),
    hourlyDistribution: list(answer.hourlyDistribution).map((r) => ({ hour: num(r.hour), count: num(r.count) })),
    weekdayDistribution: list(answer.weekdayDistribution).map((r) => ({ dayName: text(r.dayName), weekday: weekdayOf(text(r.dayName)), count: num(r.count) })),
    topProducts: productRows(answer.topProducts),
    slowProducts: productRows(answer.slowProducts),
    customerStats: { newThisPeriod: num(customers.newThisPeriod), totalInPeriod: num(customers.totalInPeriod), returning: num(customers.returning) },
    topCustomers: list(answer.topCustomers).map((c) => ({ userId: text(c.userId), name: text(c.name), orderCount: num(c.orderCount), totalSpent: num(c.totalSpent) })),
    revenueSources: { orders: num(sources.orders), appointments: num(sources.appointments), serviceOrders: num(sources.serviceOrders) },
    paymentMethods: Object.entries(methods)
      .filter(([, v]) => isRecord(v))
      .map(([method, v]) => ({ method, count: num((v as Raw).count), amount: num((v as Raw).amount) })),
    topModifiers: list(answer.topModifiers).map((m) => ({
      optionId: text(m.optionId), optionName: text(m.optionName), groupName: text(m.groupName), selectCount: num(m.selectCount), totalPriceAdd: num(m.totalPriceAdd),
    })),
    modifierRevenueTotal: num(answer.modifierRevenueTotal),
    staffPerformance: list(answer.staffPerformance).map((s) => ({
      staffId: text(s.staffId), displayName: serviceText(s.displayName), appointmentCount: num(s.appointmentCount), revenue: num(s.revenue), completionRate: num(s.completionRate),
    })),
    payouts: list(answer.payouts).map((p) => ({
      periodStart: text(p.periodStart), periodEnd: text(p.periodEnd), totalAmount: num(p.totalAmount), commissionAmount: num(p.commissionAmount), netAmount: num(p.netAmount), status: text(p.status),
    })),
  };
}

/** The read's address: a custom period needs both dates, else nothing is read. */
export function analyticsKey(businessId: string | null, period: Period, range: { startDate: string; endDate: string } | null): string | null {
  if (!businessId) return null;
  const base = `/api/vendor/analytics?businessId=${encodeURIComponent(businessId)}&period=${period}`;
  if (period !== 'custom') return base;
  if (!range || !range.startDate || !range.endDate) return null;
  return `${base}&startDate=${encodeURIComponent(range.startDate)}&endDate=${encodeURIComponent(range.endDate)}`;
}

/** Shares of the three revenue sources in percent; null when they sum to 0. */
export function sourceShares(s: AnalyticsReport['revenueSources']): [number, number, number] | null {
  const sum = s.orders + s.appointments + s.serviceOrders;
  if (!(sum > 0)) return null;
  return [(s.orders / sum) * 100, (s.appointments / sum) * 100, (s.serviceOrders / sum) * 100];
}

// ---- CSV -------------------------------------------------------------------------

const BOM = '\uFEFF';

/** A byte-order mark, then "label,value" lines joined by line feeds. */
export function csvText(rows: [string, string | number][]): string {
  return BOM + rows.map(([label, value]) => `${label},${value}`).join('\n');
}

export function csvFileName(prefix: 'raporlar' | 'analitik', period: Period, dateKey: string): string {
  return `${prefix}-${period}-${dateKey}.csv`;
}

export function reportsCsv(period: Period, r: AnalyticsReport): string {
  return csvText([
    ['Donem', period],
    ['Toplam Gelir', r.summary.totalRevenue],
    ['Net Kazanc', r.summary.netAfterCommission],
    ['Siparis', r.summary.totalOrders],
    ['Randevu', r.summary.totalAppointments],
    ['Yeni Musteri', r.customerStats.newThisPeriod],
  ]);
}

export interface AnalyticsCsvLabels {
  period: string;
  revenue: string;
  net: string;
  commission: string;
  orders: string;
  appointments: string;
  newCustomers: string;
  avgOrder: string;
}

export function analyticsCsv(period: Period, r: AnalyticsReport, l: AnalyticsCsvLabels): string {
  return csvText([
    [l.period, period],
    [l.revenue, r.summary.totalRevenue],
    [l.net, r.summary.netAfterCommission],
    [l.commission, r.summary.commissionAmount],
    [l.orders, r.summary.totalOrders],
    [l.appointments, r.summary.totalAppointments],
    [l.newCustomers, r.customerStats.newThisPeriod],
    [l.avgOrder, r.summary.avgOrderValue],
  ]);
}
