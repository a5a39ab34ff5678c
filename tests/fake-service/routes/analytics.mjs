// The analytics answer of the reports pages: every section filled, with
// figures that grow with the period so that a test can tell periods apart.
import { needUser } from '../router.mjs';
import { istanbulDate } from '../clock.mjs';
import { injectedFailure } from './failures.mjs';

const SCALE = { daily: 1, weekly: 7, monthly: 30, yearly: 365, custom: 10 };
const DAYS = { daily: 1, weekly: 7, monthly: 30, yearly: 12, custom: 10 };
const WEEKDAYS = ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'];
const round2 = (n) => Math.round(n * 100) / 100;

export function analyticsAnswer(period, now) {
  const k = SCALE[period] ?? 1;
  const orders = 18 * k;
  const appointments = 5 * k;
  const serviceOrders = 2 * k;
  const orderRevenue = 4_250 * k;
  const appointmentRevenue = 1_500 * k;
  const serviceRevenue = 900 * k;
  const totalRevenue = orderRevenue + appointmentRevenue + serviceRevenue;
  const commissionRate = 8;
  const commissionAmount = round2((totalRevenue * commissionRate) / 100);
  const days = DAYS[period] ?? 1;
  return {
    summary: {
      totalRevenue, netAfterCommission: round2(totalRevenue - commissionAmount), commissionAmount, commissionRate,
      avgOrderValue: round2(orderRevenue / orders), totalOrders: orders, totalAppointments: appointments, totalServiceOrders: serviceOrders,
      appointmentRevenue, serviceRevenue, cancelledCount: k, cancelledRevenueLost: 180 * k,
    },
    revenueTimeSeries: Array.from({ length: days }, (_, i) => {
      const date = istanbulDate(now, i - (days - 1));
      const wave = [0.6, 0.9, 1.3, 0.8, 1.1, 1.6, 0.7][i % 7];
      return { date, total: Math.round((totalRevenue / days) * wave), orders: Math.round((orders / days) * wave), appointments: Math.round((appointments / days) * (1.7 - wave)) };
    }),
    hourlyDistribution: Array.from({ length: 24 }, (_, hour) => ({
      hour, count: hour < 8 || hour > 22 ? 0 : Math.round(k * [1, 2, 4, 6, 3, 2, 3, 5, 7, 9, 6, 4, 2, 1, 1][hour - 8]),
    })),
    weekdayDistribution: WEEKDAYS.map((dayName, i) => ({ dayName, count: k * [3, 2, 4, 3, 6, 8, 5][i] })),
    topProducts: [
      { productId: 'p2', name: 'Latte', sold: 9 * k, revenue: 1_080 * k },
      { productId: 'p1', name: 'Türk Kahvesi', sold: 8 * k, revenue: 720 * k },
      { productId: 'p3', name: 'Cheesecake', sold: 5 * k, revenue: 800 * k },
      { productId: 'p5', name: 'Etiyopya Yirgacheffe Filtre Kahve Çekirdeği, Açık Kavrum', sold: 3 * k, revenue: 1_260 * k },
      { productId: 'p6', name: 'Limonata', sold: 2 * k, revenue: 170 * k },
      { productId: 'p7', name: 'Su', sold: k, revenue: 15 * k },
    ],
    slowProducts: [
      { productId: 'p8', name: 'Glutensiz Kurabiye', sold: 1, revenue: 45 },
      { productId: 'p9', name: 'Bitki Çayı', sold: 2, revenue: 70 },
    ],
    customerStats: { newThisPeriod: 3 * k, totalInPeriod: 11 * k, returning: 4 * k },
    topCustomers: [
      { userId: 'u2', name: 'Can Müşteri', orderCount: 6 * k, totalSpent: 1_440 * k },
      { userId: 'u5', name: 'Selin Arslan', orderCount: 4 * k, totalSpent: 980 * k },
      { userId: 'u6', name: 'Burak Çelik', orderCount: 3 * k, totalSpent: 610 * k },
      { userId: 'u7', name: 'Gül Öztürk', orderCount: 2 * k, totalSpent: 330 * k },
      { userId: 'u8', name: 'Mehmet Ali Karaosmanoğlu', orderCount: 2 * k, totalSpent: 250 * k },
      { userId: 'u9', name: 'Ece Yıldız', orderCount: k, totalSpent: 120 * k },
    ],
    revenueSources: { orders: orderRevenue, appointments: appointmentRevenue, serviceOrders: serviceRevenue },
    paymentMethods: {
      cash: { count: 10 * k, amount: 2_300 * k },
      online: { count: 8 * k, amount: 2_950 * k },
      doorPos: { count: 4 * k, amount: 900 * k },
      room_charge: { count: 2 * k, amount: 400 * k },
      voucher: { count: k, amount: 100 * k },
    },
    topModifiers: [
      { optionId: 'm1', optionName: 'Ekstra shot', groupName: 'Kahve', selectCount: 12 * k, totalPriceAdd: 180 * k },
      { optionId: 'm2', optionName: 'Yulaf sütü', groupName: 'Süt', selectCount: 9 * k, totalPriceAdd: 135 * k },
      { optionId: 'm3', optionName: 'Karamel şurubu', groupName: 'Şurup', selectCount: 4 * k, totalPriceAdd: 40 * k },
    ],
    modifierRevenueTotal: 355 * k,
    staffPerformance: [
      { staffId: 'st1', displayName: 'Elif Demir', appointmentCount: 3 * k, revenue: 900 * k, completionRate: 96 },
      { staffId: 'st2', displayName: 'Mert Kaya', appointmentCount: 2 * k, revenue: 600 * k, completionRate: 88.5 },
    ],
    payouts: [
      { periodStart: '2026-11-24', periodEnd: '2026-11-30', totalAmount: 21_400, commissionAmount: 1_712, netAmount: 19_688, status: 'completed' },
      { periodStart: '2026-12-01', periodEnd: '2026-12-07', totalAmount: 18_950, commissionAmount: 1_516, netAmount: 17_434, status: 'processing' },
      { periodStart: '2026-12-08', periodEnd: '2026-12-14', totalAmount: 9_300, commissionAmount: 744, netAmount: 8_556, status: 'on_hold' },
    ],
  };
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/analytics',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/analytics');
      if (denied) return denied;
      const period = ctx.query.get('period') ?? 'monthly';
      if (!(period in SCALE)) return [400, { error: 'Geçersiz dönem' }];
      if (period === 'custom' && !(ctx.query.get('startDate') && ctx.query.get('endDate'))) return [400, { error: 'Tarih aralığı gerekli' }];
      if (!ctx.state.businesses.some((b) => b.id === ctx.query.get('businessId'))) return [404, { error: 'İşletme bulunamadı' }];
      const answer = ctx.state.analyticsOverride ?? analyticsAnswer(period, ctx.state.now);
      const wait = ctx.state.analyticsDelayMs?.[period] ?? 0;
      if (!wait) return [200, answer];
      // Held back so a test can see what the page shows meanwhile.
      return (res) => setTimeout(() => res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(answer)), wait);
    },
  },
];
