// Stays of a hotel business, under its slug: the lists (in house or all),
// status changes, new stays (409 when the room already has an active one),
// and each stay's folio with its closing.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const ACTIVE = ['reserved', 'checked_in'];

function business(ctx) {
  return ctx.state.businesses.find((b) => b.slug === ctx.params.slug) ?? null;
}

function guard(ctx, key) {
  const denied = needUser(ctx) ?? injectedFailure(ctx, key);
  if (denied) return { denied };
  const b = business(ctx);
  if (!b) return { denied: [404, { error: 'İşletme bulunamadı' }] };
  return { b };
}

function findStay(ctx, b) {
  return ctx.state.stays.find((s) => s.id === ctx.params.id && s.businessId === b.id) ?? null;
}

const folioTotal = (s) => s.orders.reduce((sum, o) => sum + (Number(o.total) || 0), 0);

export default [
  {
    method: 'GET',
    path: '/api/businesses/:slug/stays',
    handle: (ctx) => {
      const { denied, b } = guard(ctx, 'GET /api/businesses/stays');
      if (denied) return denied;
      const status = ctx.query.get('status');
      const stays = ctx.state.stays.filter((s) => s.businessId === b.id && (!status || s.status === status));
      return [200, { stays: stays.map(({ orders: _orders, ...s }) => s) }];
    },
  },
  {
    method: 'POST',
    path: '/api/businesses/:slug/stays',
    handle: (ctx) => {
      const { denied, b } = guard(ctx, 'POST /api/businesses/stays');
      if (denied) return denied;
      const body = ctx.body ?? {};
      if (!body.roomId || !body.primaryGuest?.fullName) return [400, { error: 'Oda ve misafir zorunlu' }];
      if (ctx.state.stays.some((s) => s.businessId === b.id && s.roomId === body.roomId && ACTIVE.includes(s.status))) {
        return [409, { error: 'room_has_active_stay' }];
      }
      ctx.state.counter += 1;
      const stay = {
        id: `st-new-${ctx.state.counter}`, businessId: b.id, roomId: body.roomId, primaryGuest: body.primaryGuest,
        checkInDate: body.checkInDate, checkOutDate: body.checkOutDate, status: body.status ?? 'reserved', folioStatus: 'open',
        roomRate: body.roomRate, notes: body.notes ?? null, orders: [], createdAt: new Date().toISOString(),
      };
      ctx.state.stays.push(stay);
      return [201, { stay }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/businesses/:slug/stays/:id',
    handle: (ctx) => {
      const { denied, b } = guard(ctx, 'PATCH /api/businesses/stays');
      if (denied) return denied;
      const stay = findStay(ctx, b);
      if (!stay) return [404, { error: 'Konaklama bulunamadı' }];
      if (typeof ctx.body?.status !== 'string') return [400, { error: 'Durum gerekli' }];
      stay.status = ctx.body.status;
      return [200, { stay }];
    },
  },
  {
    method: 'GET',
    path: '/api/businesses/:slug/stays/:id/folio',
    handle: (ctx) => {
      const { denied, b } = guard(ctx, 'GET /api/businesses/stays/folio');
      if (denied) return denied;
      const stay = findStay(ctx, b);
      if (!stay) return [404, { error: 'Konaklama bulunamadı' }];
      return [200, {
        stay: { id: stay.id, folioStatus: stay.folioStatus, primaryGuest: stay.primaryGuest },
        folio: { total: folioTotal(stay), orders: stay.orders },
      }];
    },
  },
  {
    method: 'POST',
    path: '/api/businesses/:slug/stays/:id/folio',
    handle: (ctx) => {
      const { denied, b } = guard(ctx, 'POST /api/businesses/stays/folio');
      if (denied) return denied;
      const stay = findStay(ctx, b);
      if (!stay) return [404, { error: 'Konaklama bulunamadı' }];
      if (stay.folioStatus === 'settled') return [409, { error: 'Folio zaten kapalı' }];
      stay.folioStatus = 'settled';
      stay.paymentMethod = ctx.body?.paymentMethod ?? null;
      return [200, { stay }];
    },
  },
];
