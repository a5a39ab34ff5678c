// A taxi rank's ride requests, drivers, vehicles and staff, addressed by the
// business's object id; the panel assigns drivers and makes staff drivers.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const ACTIVE = ['searching', 'accepted', 'driver_arriving', 'in_progress'];
const rankOf = (ctx, objectId) => (objectId ? (ctx.state.businesses.some((b) => b.uuid === objectId) ? objectId : null) : 'b4-uuid');
/** The business id of a rank's object id: drivers, vehicles and staff carry it. */
const rankBusiness = (ctx, objectId) => ctx.state.businesses.find((b) => b.uuid === rankOf(ctx, objectId))?.id ?? null;

export default [
  {
    method: 'GET',
    path: '/api/vendor/rides/requests',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/rides/requests');
      if (denied) return denied;
      const rank = rankOf(ctx, ctx.query.get('businessId'));
      const active = ctx.query.get('status') !== 'history';
      const requests = ctx.state.rides.requests.filter((r) => r.businessId === rank && ACTIVE.includes(r.status) === active);
      return [200, { requests }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/rides/drivers',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/rides/drivers');
      if (denied) return denied;
      const business = rankBusiness(ctx, ctx.query.get('businessId'));
      const own = (list) => list.filter((e) => e.businessId === business);
      const profiles = own(ctx.state.rides.profiles);
      const availability = ctx.state.rides.availability.filter((a) => profiles.some((p) => p.id === a.profileId));
      return [200, { profiles, vehicles: own(ctx.state.rides.vehicles), availability, staff: own(ctx.state.rides.staff) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/rides/drivers',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/vendor/rides/drivers');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const rides = ctx.state.rides;
      const business = rankBusiness(ctx, b.businessId);
      const member = rides.staff.find((s) => s.id === b.staffMemberId && s.businessId === business);
      if (!member) return [404, { error: 'Çalışan bulunamadı' }];
      if (rides.profiles.some((p) => p.userId === member.userId)) return [409, { error: 'Bu çalışan zaten sürücü' }];
      let vehicle = rides.vehicles.find((v) => v.id === b.vehicleId && v.businessId === business);
      if (b.vehicleId !== undefined && (!vehicle || vehicle.assignedDriverId)) return [409, { error: 'Araç uygun değil' }];
      if (!vehicle) {
        if (typeof b.plate !== 'string' || b.plate.trim() === '') return [400, { error: 'Araç gerekli' }];
        ctx.state.counter += 1;
        vehicle = { id: `v-new-${ctx.state.counter}`, businessId: business, plate: b.plate, brand: null, assignedDriverId: null };
        rides.vehicles.push(vehicle);
      }
      vehicle.assignedDriverId = member.userId;
      const profile = { id: `dp-${member.id}`, businessId: business, userId: member.userId, displayName: member.displayName, user: member.user };
      rides.profiles.push(profile);
      rides.availability.push({ profileId: profile.id, status: 'offline', lastPingAt: null });
      return [201, { profile, vehicle }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/rides/:id/assign',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/vendor/rides/:id/assign');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const request = ctx.state.rides.requests.find((r) => r.id === ctx.params.id);
      if (!request || request.businessId !== b.businessId) return [404, { error: 'Çağrı bulunamadı' }];
      if (request.status !== 'searching') return [409, { error: 'Çağrı artık sürücü aramıyor' }];
      if (!ctx.state.rides.profiles.some((p) => p.id === b.profileId && p.businessId === rankBusiness(ctx, b.businessId))) return [404, { error: 'Sürücü bulunamadı' }];
      request.status = 'accepted';
      request.driverProfileId = b.profileId;
      request.vehicleId = b.vehicleId ?? null;
      return [200, { request }];
    },
  },
];
