// Appointments of a business by day, a new appointment, and the times of a
// day closed to bookings. (Status changes are in dashboard.mjs, which the
// start page shares.)
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const guard = (ctx, key) => needUser(ctx) ?? injectedFailure(ctx, key);
const known = (ctx, id) => ctx.state.businesses.some((b) => b.id === id);

export default [
  {
    method: 'GET',
    path: '/api/vendor/appointments',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/appointments');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const date = ctx.query.get('date');
      const day = ctx.state.appointments
        .filter((a) => a.businessId === businessId && (!date || a.date === date))
        .sort((a, b) => String(a.time).localeCompare(String(b.time)));
      return [200, { appointments: day }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/appointments',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/appointments');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (!known(ctx, b.businessId)) return [404, { error: 'İşletme bulunamadı' }];
      if (typeof b.customerName !== 'string' || b.customerName.trim() === '') return [400, { error: 'Müşteri adı gerekli' }];
      if (!Number.isInteger(b.price) || b.price < 0) return [400, { error: 'Ücret tam sayı olmalı' }];
      ctx.state.counter += 1;
      const appointment = {
        id: `a-new-${ctx.state.counter}`,
        businessId: b.businessId,
        date: b.date,
        time: b.time,
        customerName: b.customerName,
        customerPhone: b.phone ?? null,
        customerEmail: b.customerEmail ?? null,
        serviceName: b.serviceName,
        duration: b.duration,
        servicePrice: b.price,
        note: b.note ?? null,
        status: b.status ?? 'pending',
      };
      ctx.state.appointments.push(appointment);
      return [201, { appointment }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/appointments/blocked',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/appointments/blocked');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const date = ctx.query.get('date');
      const blockedTimes = ctx.state.blockedTimes
        .filter((t) => t.businessId === businessId && (!date || t.date === date))
        .map(({ businessId: _b, ...t }) => t);
      return [200, { blockedTimes }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/appointments/blocked',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/appointments/blocked');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (!known(ctx, b.businessId)) return [404, { error: 'İşletme bulunamadı' }];
      if (!b.allDay && (!b.startTime || !b.endTime)) return [400, { error: 'Başlangıç ve bitiş gerekli' }];
      ctx.state.counter += 1;
      const blocked = {
        id: `bt-${ctx.state.counter}`,
        businessId: b.businessId,
        date: b.date,
        allDay: b.allDay === true,
        startTime: b.allDay ? null : b.startTime,
        endTime: b.allDay ? null : b.endTime,
      };
      ctx.state.blockedTimes.push(blocked);
      return [201, { blockedTime: blocked }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/appointments/blocked',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/appointments/blocked');
      if (denied) return denied;
      const id = ctx.query.get('id');
      const businessId = ctx.query.get('businessId');
      const at = ctx.state.blockedTimes.findIndex((t) => t.id === id && t.businessId === businessId);
      if (at < 0) return [404, { error: 'Kayıt bulunamadı' }];
      ctx.state.blockedTimes.splice(at, 1);
      return [200, { ok: true }];
    },
  },
];
