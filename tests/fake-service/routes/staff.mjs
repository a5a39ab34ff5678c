// Staff of a business (invitations, the owner adding themself, profile,
// services, switch, removal, days off and appointments), the services to
// choose from, the branches and the branch managers.
import { isName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

function guard(ctx, key) {
  return needUser(ctx) ?? injectedFailure(ctx, key);
}

function memberOf(ctx) {
  const businessId = ctx.query.get('businessId');
  return ctx.state.staff.find((m) => m.id === ctx.params.id && m.businessId === businessId) ?? null;
}

const PROFILE = ['displayName', 'profession', 'experience', 'bio', 'phone', 'phonePublic', 'role', 'serviceIds', 'isActive', 'workingHours'];
// The employees page's levels and the branches page's own (readonly).
const LEVELS = ['full', 'products_full', 'products_branch_only', 'branch_settings', 'working_hours_only', 'view_only', 'readonly'];

export default [
  {
    method: 'GET',
    path: '/api/vendor/staff',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/staff');
      if (denied) return denied;
      return [200, { staff: ctx.state.staff.filter((m) => m.businessId === ctx.query.get('businessId')) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/staff',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/staff');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (typeof b.query !== 'string' || b.query.trim() === '') return [400, { error: 'Telefon veya e-posta gerekli' }];
      if (!['staff', 'admin'].includes(b.role)) return [400, { error: 'Geçersiz rol' }];
      ctx.state.counter += 1;
      const staff = {
        id: `st-new-${ctx.state.counter}`, businessId: b.businessId, userId: null, displayName: b.displayName, name: b.displayName, profession: '', experience: null,
        bio: '', phone: '', phonePublic: false, role: b.role, status: 'pending', isActive: false, joinedAt: null, serviceIds: [], blockedDates: [], avatar: null,
      };
      ctx.state.staff.push(staff);
      return [201, { staff: { displayName: staff.displayName } }];
    },
  },
  {
    method: 'PUT',
    path: '/api/vendor/staff',
    handle: (ctx) => {
      const denied = guard(ctx, 'PUT /api/vendor/staff');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (ctx.state.staff.some((m) => m.businessId === b.businessId && m.userId === ctx.user.id && m.status !== 'removed')) {
        return [409, { error: 'Zaten çalışan olarak eklisiniz' }];
      }
      ctx.state.counter += 1;
      ctx.state.staff.push({
        id: `st-self-${ctx.state.counter}`, businessId: b.businessId, branchId: b.branchId ?? null, userId: ctx.user.id, displayName: ctx.user.name, name: ctx.user.name,
        profession: '', experience: null, bio: '', phone: '', phonePublic: false, role: 'owner', status: 'active', isActive: true,
        joinedAt: new Date().toISOString(), serviceIds: [], blockedDates: [], avatar: null,
      });
      return [200, { ok: true }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/staff/:id',
    handle: (ctx) => {
      const denied = guard(ctx, 'PATCH /api/vendor/staff');
      if (denied) return denied;
      const m = memberOf(ctx);
      if (!m) return [404, { error: 'Çalışan bulunamadı' }];
      const b = ctx.body ?? {};
      if ('role' in b && m.role === 'owner') return [400, { error: 'İşletme sahibinin rolü değiştirilemez' }];
      if ('displayName' in b && !isName(b.displayName)) return [400, { error: 'Görünen ad gerekli' }];
      for (const f of PROFILE) if (f in b) m[f] = b[f];
      return [200, { staff: m }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/staff/:id',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/staff');
      if (denied) return denied;
      const m = memberOf(ctx);
      if (!m) return [404, { error: 'Çalışan bulunamadı' }];
      if (m.role === 'owner') return [400, { error: 'İşletme sahibi kaldırılamaz' }];
      ctx.state.staff = ctx.state.staff.filter((x) => x !== m);
      return [200, { ok: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/staff/:id/blocked-dates',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/staff/blocked-dates');
      if (denied) return denied;
      const m = memberOf(ctx);
      if (!m) return [404, { error: 'Çalışan bulunamadı' }];
      const { date, note } = ctx.body ?? {};
      if (typeof date !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(date)) return [400, { error: 'Geçerli bir tarih seçin' }];
      if (m.blockedDates.some((d) => d.date === date)) return [400, { error: 'Bu tarih zaten izinli' }];
      ctx.state.counter += 1;
      m.blockedDates = [...m.blockedDates, { id: `bd-${ctx.state.counter}`, date, note: typeof note === 'string' && note.trim() ? note.trim() : null }]
        .sort((a, b) => a.date.localeCompare(b.date));
      return [200, { blockedDates: m.blockedDates }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/staff/:id/blocked-dates/:dayId',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/staff/blocked-dates');
      if (denied) return denied;
      const m = memberOf(ctx);
      if (!m) return [404, { error: 'Çalışan bulunamadı' }];
      m.blockedDates = m.blockedDates.filter((d) => d.id !== ctx.params.dayId);
      return [200, { blockedDates: m.blockedDates }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/staff/:id/appointments',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/staff/appointments');
      if (denied) return denied;
      const m = memberOf(ctx);
      if (!m) return [404, { error: 'Çalışan bulunamadı' }];
      const limit = Math.max(1, Number(ctx.query.get('limit')) || 50);
      return [200, { appointments: ctx.state.staffAppointments.filter((a) => a.staffId === m.id).slice(0, limit) }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/businesses/branches',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/businesses/branches');
      if (denied) return denied;
      const business = ctx.state.businesses.find((b) => b.id === ctx.query.get('businessId'));
      return [200, { branches: business?.branches ?? [] }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/businesses/managers',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/businesses/managers');
      if (denied) return denied;
      return [200, { managers: ctx.state.managers.filter((m) => m.businessId === ctx.query.get('businessId')) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/businesses/managers',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/businesses/managers');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = ctx.state.businesses.find((x) => x.id === b.businessId);
      if (!business?.branches?.some((br) => br.id === b.branchId)) return [400, { error: 'Şube bulunamadı' }];
      const contact = typeof b.email === 'string' ? b.email : typeof b.phone === 'string' ? b.phone : '';
      if (contact.trim() === '') return [400, { error: 'E-posta veya telefon gerekli' }];
      // The branches page names a level only; the employees page sends its permissions too.
      if (b.permissions !== undefined && (typeof b.permissions !== 'object' || b.permissions === null)) return [400, { error: 'Yetkiler eksik' }];
      if (!LEVELS.includes(b.role)) return [400, { error: 'Geçersiz yetki seviyesi' }];
      ctx.state.counter += 1;
      const person = ctx.state.users.find((u) => u.email === b.email) ?? null;
      ctx.state.managers.push({
        businessId: b.businessId, branchId: b.branchId, userId: person?.id ?? `u-mgr-${ctx.state.counter}`, name: person?.name ?? contact,
        email: b.email ?? null, phone: b.phone ?? null, role: b.role, permissions: b.permissions ?? null, allBranches: b.allBranches === true,
      });
      return [201, person ? { message: `${person.name} şube yöneticisi yapıldı` } : {}];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/businesses/managers',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/businesses/managers');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const before = ctx.state.managers.length;
      ctx.state.managers = ctx.state.managers.filter((m) => !(m.businessId === b.businessId && m.branchId === b.branchId && m.userId === b.userId));
      return before === ctx.state.managers.length ? [404, { error: 'Yönetici bulunamadı' }] : [200, { ok: true }];
    },
  },
];
