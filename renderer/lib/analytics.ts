// The reports and account analytics pages' rules: reading the analytics
// answer, chart scaling, compact numbers, colours and the CSV files.
import * as v from 'valibot';
import { amountField, listOf, nameField, parseAnswer, plainText } from './schemas';
import type { ServiceText } from './serviceText';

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

const num = amountField();
const text = plainText();
const rows = <T extends v.ObjectEntries>(entries: T) => listOf(v.looseObject(entries));

const ProductRow = v.looseObject({ productId: text, name: nameField(), sold: num, revenue: num });
export type ProductRow = Pick<v.InferOutput<typeof ProductRow>, 'productId' | 'name' | 'sold' | 'revenue'>;
const productRows = v.pipe(listOf(ProductRow), v.transform((list) => list.map(({ productId, name, sold, revenue }): ProductRow => ({ productId, name, sold, revenue }))));

const summaryField = v.optional(v.nullable(v.looseObject(Object.fromEntries(SUMMARY_KEYS.map((k) => [k, num]))), {}), {});
const record = <T extends v.ObjectEntries>(entries: T) => v.nullish(v.looseObject(entries));

/**
 * The analytics answer with every field the pages use, missing ones as zero
 * or empty; null for an answer that is no record. A name may be kept per
 * language; a field of the wrong shape fails the read.
 */
export const AnalyticsAnswer = v.pipe(
  v.unknown(),
  v.transform((answer) => (typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? answer : null)),
  v.nullable(
    v.looseObject({
      summary: summaryField,
      revenueTimeSeries: rows({ date: text, total: num, orders: num, appointments: num }),
      hourlyDistribution: rows({ hour: num, count: num }),
      weekdayDistribution: rows({ dayName: text, count: num }),
      topProducts: productRows,
      slowProducts: productRows,
      customerStats: record({ newThisPeriod: num, totalInPeriod: num, returning: num }),
      topCustomers: rows({ userId: text, name: text, orderCount: num, totalSpent: num }),
      revenueSources: record({ orders: num, appointments: num, serviceOrders: num }),
      // A method's entry that is no record is no method.
      paymentMethods: v.optional(v.nullable(v.record(v.string(), v.unknown()), {}), {}),
      topModifiers: rows({ optionId: text, optionName: nameField(), groupName: nameField(), selectCount: num, totalPriceAdd: num }),
      modifierRevenueTotal: num,
      staffPerformance: rows({ staffId: text, displayName: nameField(), appointmentCount: num, revenue: num, completionRate: num }),
      payouts: rows({ periodStart: text, periodEnd: text, totalAmount: num, commissionAmount: num, netAmount: num, status: text }),
    }),
  ),
  v.transform((a): AnalyticsReport | null => {
    if (a === null) return null;
    const pick = <T extends object, K extends keyof T>(list: T[], keys: K[]): Pick<T, K>[] =>
      list.map((item) => Object.fromEntries(keys.map((k) => [k, item[k]])) as Pick<T, K>);
    const methodEntry = v.looseObject({ count: num, amount: num });
    return {
      summary: Object.fromEntries(SUMMARY_KEYS.map((k) => [k, (a.summary as Record<string, number>)[k] ?? 0])) as unknown as Summary,
      revenueTimeSeries: pick(a.revenueTimeSeries, ['date', 'total', 'orders', 'appointments']),
      hourlyDistribution: pick(a.hourlyDistribution, ['hour', 'count']),
      weekdayDistribution: a.weekdayDistribution.map((r) => ({ dayName: r.dayName, weekday: weekdayOf(r.dayName), count: r.count })),
      topProducts: a.topProducts,
      slowProducts: a.slowProducts,
      customerStats: { newThisPeriod: a.customerStats?.newThisPeriod ?? 0, totalInPeriod: a.customerStats?.totalInPeriod ?? 0, returning: a.customerStats?.returning ?? 0 },
      topCustomers: pick(a.topCustomers, ['userId', 'name', 'orderCount', 'totalSpent']),
      revenueSources: { orders: a.revenueSources?.orders ?? 0, appointments: a.revenueSources?.appointments ?? 0, serviceOrders: a.revenueSources?.serviceOrders ?? 0 },
      paymentMethods: Object.entries(a.paymentMethods)
        .filter(([, m]) => typeof m === 'object' && m !== null && !Array.isArray(m))
        .map(([method, m]) => ({ method, ...pick([parseAnswer(methodEntry, m)], ['count', 'amount'])[0] })),
      topModifiers: pick(a.topModifiers, ['optionId', 'optionName', 'groupName', 'selectCount', 'totalPriceAdd']),
      modifierRevenueTotal: a.modifierRevenueTotal,
      staffPerformance: pick(a.staffPerformance, ['staffId', 'displayName', 'appointmentCount', 'revenue', 'completionRate']),
      payouts: pick(a.payouts, ['periodStart', 'periodEnd', 'totalAmount', 'commissionAmount', 'netAmount', 'status']),
    };
  }),
);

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
  topModifiers: { optionId: string; optionName: ServiceText; groupName: ServiceText; selectCount: number; totalPriceAdd: number }[];
  modifierRevenueTotal: number;
  staffPerformance: { staffId: string; displayName: ServiceText; appointmentCount: number; revenue: number; completionRate: number }[];
  payouts: { periodStart: string; periodEnd: string; totalAmount: number; commissionAmount: number; netAmount: number; status: string }[];
}

/** An analytics answer read outside useApi; a field of the wrong shape throws as a failed read. */
export function readReport(answer: unknown): AnalyticsReport | null {
  return parseAnswer(AnalyticsAnswer, answer);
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
