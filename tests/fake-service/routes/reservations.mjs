// Reservations customers made for the business's resources: the filtered
// list and the one status change. A change the reservation's current status
// does not allow is refused with 409, as when another user got there first.
import { istanbulDate } from '../model.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const NEXT = { pending: ['confirmed', 'rejected'], confirmed: ['cancelled'] };

function whenMatches(r, when, now) {
  const end = Date.parse(r.endAt);
  if (when === 'upcoming') return end >= now.getTime();
  if (when === 'past') return end < now.getTime();
  if (when === 'today') {
    const today = istanbulDate(now);
    return istanbulDate(new Date(r.startAt)) <= today && today <= istanbulDate(new Date(r.endAt));
  }
  return true;
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/reservations',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/reservations');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const when = ctx.query.get('when') ?? 'all';
      const status = ctx.query.get('status');
      const list = ctx.state.reservations
        .filter((r) => r.businessId === businessId && (!status || r.status === status) && whenMatches(r, when, new Date()))
        .sort((a, b) => String(a.startAt).localeCompare(String(b.startAt)));
      return [200, { reservations: list }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/reservations/:id',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PATCH /api/vendor/reservations');
      if (denied) return denied;
      const r = ctx.state.reservations.find((x) => x.id === ctx.params.id);
      if (!r) return [404, { error: 'Rezervasyon bulunamadı' }];
      if (r.businessId !== ctx.query.get('businessId')) return [403, { error: 'Bu rezervasyon bu işletmenin değil' }];
      const next = ctx.body?.status;
      if (!(NEXT[r.status] ?? []).includes(next)) return [409, { error: 'invalid_transition' }];
      r.status = next;
      if (next === 'rejected') r.rejectReason = typeof ctx.body.rejectReason === 'string' ? ctx.body.rejectReason : null;
      return [200, { reservation: r }];
    },
  },
];
