// Discount campaigns of a business or one of its branches, and the user
// search that assigns a personal coupon.
import { isName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const EDITORS = ['owner', 'businessAdmin'];

function catalogue(state, businessId, branchId) {
  const mine = (e) => e.businessId === businessId && (!e.branchId || e.branchId === branchId);
  const entry = (e) => ({ id: e.id, name: e.name, category: e.category ?? null });
  return { products: state.products.filter(mine).map(entry), services: state.services.filter(mine).map(entry) };
}

function editorCheck(ctx, businessId, key) {
  const denied = needUser(ctx) ?? injectedFailure(ctx, key);
  if (denied) return denied;
  const business = ctx.state.businesses.find((b) => b.id === businessId);
  if (!business) return [404, { error: 'İşletme bulunamadı' }];
  if (!EDITORS.includes(business.userRole)) return [403, { error: 'Bu işlem için yetkiniz yok' }];
  return null;
}

function invalid(b) {
  if (!isName(b.name)) return 'Kampanya adı zorunludur';
  if (typeof b.discountValue !== 'number' || !(b.discountValue > 0)) return 'Geçerli bir indirim değeri girin';
  if (!b.startDate || !b.endDate) return 'Başlangıç ve bitiş tarihleri zorunludur';
  return null;
}

const FIELDS = ['name', 'description', 'discountType', 'discountValue', 'minOrderAmount', 'startDate', 'endDate', 'appliesTo',
  'maxUsageCount', 'couponType', 'couponCode', 'assignedToUserId', 'assignedToUserName', 'selectedCategories', 'selectedProducts',
  'excludedProducts', 'branchId'];

export default [
  {
    method: 'GET',
    path: '/api/vendor/campaigns',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/campaigns');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const branchId = ctx.query.get('branchId');
      const campaigns = ctx.state.campaigns.filter((c) => c.businessId === businessId && (branchId === null || !c.branchId || c.branchId === branchId));
      return [200, { campaigns, ...catalogue(ctx.state, businessId, branchId) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/campaigns',
    handle: (ctx) => {
      const b = ctx.body ?? {};
      const denied = editorCheck(ctx, b.businessId, 'POST /api/vendor/campaigns');
      if (denied) return denied;
      const problem = invalid(b);
      if (problem) return [400, { error: problem }];
      ctx.state.counter += 1;
      const campaign = { campaignId: `k-new-${ctx.state.counter}`, businessId: b.businessId, usageCount: 0, isActive: true, couponCode: null };
      for (const f of FIELDS) if (f in b) campaign[f] = b[f];
      ctx.state.campaigns.push(campaign);
      return [201, { campaign }];
    },
  },
  {
    method: 'PUT',
    path: '/api/vendor/campaigns',
    handle: (ctx) => {
      const campaign = ctx.state.campaigns.find((c) => c.campaignId === ctx.query.get('id'));
      if (!campaign) return needUser(ctx) ?? [404, { error: 'Kampanya bulunamadı' }];
      const denied = editorCheck(ctx, campaign.businessId, 'PUT /api/vendor/campaigns');
      if (denied) return denied;
      const b = ctx.body ?? {};
      if (Object.keys(b).length === 1 && typeof b.isActive === 'boolean') {
        campaign.isActive = b.isActive;
        return [200, { campaign }];
      }
      const problem = invalid(b);
      if (problem) return [400, { error: problem }];
      for (const f of FIELDS) if (f in b) campaign[f] = b[f];
      if (b.couponType !== 'code') campaign.couponCode = null;
      return [200, { campaign }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/campaigns',
    handle: (ctx) => {
      const campaign = ctx.state.campaigns.find((c) => c.campaignId === ctx.query.get('id'));
      if (!campaign) return needUser(ctx) ?? [404, { error: 'Kampanya bulunamadı' }];
      const denied = editorCheck(ctx, campaign.businessId, 'DELETE /api/vendor/campaigns');
      if (denied) return denied;
      ctx.state.campaigns = ctx.state.campaigns.filter((c) => c !== campaign);
      return [200, { ok: true }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/user-search',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/user-search');
      if (denied) return denied;
      const q = (ctx.query.get('q') ?? '').trim().toLocaleLowerCase('tr');
      if (q.length < 2) return [400, { error: 'En az 2 karakter girin' }];
      const people = new Map();
      for (const u of ctx.state.users) if (u.role === 'customer') people.set(u.id, { id: u.id, name: u.name, phone: u.phone ?? null, email: u.email ?? null });
      for (const c of ctx.state.customers ?? []) {
        if (c.userId && !people.has(c.userId)) people.set(c.userId, { id: c.userId, name: c.name, phone: c.phone, email: c.email });
      }
      const users = [...people.values()].filter((u) => [u.name, u.phone, u.email].some((v) => typeof v === 'string' && v.toLocaleLowerCase('tr').includes(q)));
      return [200, { users: users.slice(0, 10) }];
    },
  },
];
