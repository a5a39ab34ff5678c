// The hotel's room catalogue written as a whole list (rooms sent with an
// empty id get one), and its booking settings.
import { isName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

export default [
  {
    method: 'PUT',
    path: '/api/vendor/resources',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PUT /api/vendor/resources');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      if (!ctx.state.businesses.some((b) => b.id === businessId)) return [404, { error: 'İşletme bulunamadı' }];
      const list = ctx.body?.resources;
      if (!Array.isArray(list)) return [400, { error: 'resources gerekli' }];
      if (list.some((r) => !isName(r?.name))) return [400, { message: 'Her odanın bir adı olmalı' }];
      const saved = list.map((r) => {
        if (r.id) return { ...r, businessId };
        ctx.state.counter += 1;
        return { ...r, id: `r-new-${ctx.state.counter}`, businessId };
      });
      ctx.state.resources = [...ctx.state.resources.filter((r) => r.businessId !== businessId), ...saved];
      return [200, { resources: saved }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/hotel-reservation-settings',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/hotel-reservation-settings');
      if (denied) return denied;
      const settings = ctx.state.hotelSettings[ctx.query.get('businessId')] ?? {};
      return [200, settings];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/hotel-reservation-settings',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PATCH /api/vendor/hotel-reservation-settings');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      if (!ctx.state.businesses.some((b) => b.id === businessId)) return [404, { error: 'İşletme bulunamadı' }];
      const b = ctx.body ?? {};
      const amount = num(b.reservationDepositAmount);
      const percent = num(b.reservationDepositPercent);
      if (amount === null || amount < 0 || percent === null || percent < 0 || percent > 100) return [400, { error: 'Geçersiz kapora' }];
      ctx.state.hotelSettings[businessId] = {
        reservationDepositAmount: amount,
        reservationDepositPercent: percent,
        checkInTime: b.checkInTime,
        checkOutTime: b.checkOutTime,
        facilities: Array.isArray(b.facilities) ? b.facilities : [],
      };
      return [200, ctx.state.hotelSettings[businessId]];
    },
  },
];
