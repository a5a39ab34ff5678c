// The start page's figures, counted from the model, and the requests around
// them: rooms of a business, an appointment confirmed or cancelled, and the
// package requests the orders page reads ahead.
import { istanbulDate } from '../model.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

function dashboardStats(state, businessId) {
  const today = istanbulDate(state.now);
  const orders = state.orders.filter((o) => o.businessId === businessId);
  const todays = state.appointments
    .filter((a) => a.businessId === businessId && a.date === today)
    .sort((a, b) => a.time.localeCompare(b.time));
  const customers = new Set([...orders.map((o) => o.customerName), ...state.appointments.filter((a) => a.businessId === businessId).map((a) => a.customerName)]);
  customers.delete(undefined);
  customers.delete(null);
  const bookings = (state.serviceBookings ?? []).filter((b) => b.businessId === businessId);
  const stats = {
    todayAppointments: todays.filter((a) => a.status !== 'cancelled').length,
    pendingOrders: orders.filter((o) => o.status === 'pending').length,
    pendingPackageBookings: bookings.filter((b) => b.status === 'pending').length,
    packageBookingsCompleted: bookings.filter((b) => b.status === 'completed').length,
    dailyRevenue: orders
      .filter((o) => o.status === 'delivered' && istanbulDate(new Date(o.createdAt)) === today)
      .reduce((sum, o) => sum + o.total, 0),
    totalCustomers: customers.size,
    recentAppointments: todays.map((a) => ({ id: a.id, customerName: a.customerName, service: a.serviceName, time: a.time, status: a.status })),
    recentOrders: [...orders]
      .sort((a, b) => String(b.createdAt).localeCompare(String(a.createdAt)))
      .slice(0, 5)
      .map((o) => ({
        id: o.id, orderNumber: o.orderNumber, customerName: o.customerName, itemCount: o.items.length, total: o.total, status: o.status, createdAt: o.createdAt,
      })),
  };
  return { ...stats, ...(state.dashboardOverrides?.[businessId] ?? {}) };
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/dashboard',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/dashboard');
      if (denied) return denied;
      const id = ctx.query.get('businessId');
      if (!ctx.state.businesses.some((b) => b.id === id)) return [404, { error: 'İşletme bulunamadı' }];
      return [200, { stats: dashboardStats(ctx.state, id) }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/resources',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/resources');
      if (denied) return denied;
      const id = ctx.query.get('businessId');
      return [200, { resources: ctx.state.resources.filter((r) => r.businessId === id) }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/appointments',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PATCH /api/vendor/appointments');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const appointment = ctx.state.appointments.find((a) => a.id === b.appointmentId);
      if (!appointment) return [404, { error: 'Randevu bulunamadı' }];
      if (b.businessId !== undefined && b.businessId !== appointment.businessId) return [403, { error: 'Bu randevu bu işletmenin değil' }];
      if (typeof b.status === 'string') appointment.status = b.status;
      return [200, { appointment }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/business-service-bookings',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/business-service-bookings');
      if (denied) return denied;
      const id = ctx.query.get('businessId');
      const status = ctx.query.get('status');
      const bookings = (ctx.state.serviceBookings ?? []).filter((b) => b.businessId === id && (!status || b.status === status));
      return [200, { bookings }];
    },
  },
];
