// A business's car park: its spaces and hourly rate, reservations and blocks.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const PATH = '/api/vendor/parking';

function parkOf(state, businessId) {
  state.parking[businessId] ??= { parkingHourlyRate: 0, parkingSlots: [], reservations: [], blocks: [] };
  return state.parking[businessId];
}

function guard(ctx, method) {
  const denied = needUser(ctx) ?? injectedFailure(ctx, `${method} ${PATH}`);
  if (denied) return denied;
  const businessId = ctx.query.get('businessId') ?? ctx.body?.businessId;
  if (!ctx.state.businesses.some((b) => b.id === businessId)) return [404, { error: 'İşletme bulunamadı' }];
  return null;
}

const text = (v) => typeof v === 'string' && v.trim() !== '';

export default [
  {
    method: 'GET',
    path: PATH,
    handle: (ctx) => guard(ctx, 'GET') ?? [200, parkOf(ctx.state, ctx.query.get('businessId'))],
  },
  {
    method: 'PUT',
    path: PATH,
    handle: (ctx) => {
      const denied = guard(ctx, 'PUT');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (!Array.isArray(b.parkingSlots) || b.parkingSlots.some((s) => !text(s?.id) || !text(s?.name))) return [400, { error: 'Geçersiz park alanları' }];
      const park = parkOf(ctx.state, ctx.query.get('businessId'));
      park.parkingSlots = b.parkingSlots;
      park.parkingHourlyRate = Number(b.parkingHourlyRate) || 0;
      return [200, park];
    },
  },
  {
    method: 'POST',
    path: PATH,
    handle: (ctx) => {
      const denied = guard(ctx, 'POST');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const park = parkOf(ctx.state, b.businessId);
      ctx.state.counter += 1;
      if (b.type === 'reservation') {
        if (!text(b.slotId) || !text(b.customerName) || !text(b.customerPhone)) return [400, { error: 'Alan, müşteri adı ve telefon gerekli' }];
        const reservation = {
          id: `pr-new-${ctx.state.counter}`, slotId: b.slotId, slotName: b.slotName, customerName: b.customerName, customerPhone: b.customerPhone,
          plateNumber: b.plateNumber ?? '', date: b.date, startTime: b.startTime, endTime: b.endTime, status: 'active',
        };
        park.reservations.push(reservation);
        return [201, { reservation }];
      }
      if (b.type === 'block') {
        if (!text(b.date) || !text(b.reason)) return [400, { error: 'Tarih ve sebep gerekli' }];
        const block = { id: `pb-new-${ctx.state.counter}`, date: b.date, startTime: b.startTime, endTime: b.endTime, allSlots: !!b.allSlots, slotId: b.slotId ?? null, reason: b.reason };
        park.blocks.push(block);
        return [201, { block }];
      }
      return [400, { error: 'Bilinmeyen kayıt türü' }];
    },
  },
  {
    method: 'DELETE',
    path: PATH,
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE');
      if (denied) return denied;
      const park = parkOf(ctx.state, ctx.query.get('businessId'));
      const list = ctx.query.get('type') === 'block' ? 'blocks' : ctx.query.get('type') === 'reservation' ? 'reservations' : null;
      if (!list) return [400, { error: 'Bilinmeyen kayıt türü' }];
      const before = park[list].length;
      park[list] = park[list].filter((e) => e.id !== ctx.query.get('id'));
      return park[list].length < before ? [200, { ok: true }] : [404, { error: 'Kayıt bulunamadı' }];
    },
  },
];
