// Branches of a business: adding and reopening through the payment service,
// deleting, and the shared catalogue published in a branch or grown from a
// branch's own entries.
import { isName, storedName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

function guard(ctx, key) {
  return needUser(ctx) ?? injectedFailure(ctx, key);
}

const businessOf = (ctx, id) => ctx.state.businesses.find((b) => b.id === id) ?? null;
const text = (v) => (typeof v === 'string' ? v.trim() : '');

function refsOf(business, field, key, branchId) {
  business[field] ??= [];
  let entry = business[field].find((r) => r.branchId === branchId);
  if (!entry) {
    entry = { branchId, [key]: [] };
    business[field].push(entry);
  }
  return entry;
}

/** An own entry of a branch becomes a shared one the branch refers to. */
function shareFromBranch(ctx, kind) {
  const b = ctx.body ?? {};
  const business = businessOf(ctx, b.businessId);
  if (!business) return [404, { error: 'İşletme bulunamadı' }];
  const service = kind === 'service';
  const list = service ? ctx.state.services : ctx.state.products;
  const item = list.find((e) => e.businessId === business.id && e.branchId === b.branchId && e.id === (service ? b.serviceId : b.productId));
  if (!item) return [404, { error: service ? 'Hizmet bulunamadı' : 'Ürün bulunamadı' }];
  const link = service ? 'ortakServiceId' : 'ortakProductId';
  if (item[link]) return [400, { error: 'Zaten ortak katalogda' }];
  ctx.state.counter += 1;
  const { id: _id, businessId: _b, branchId: _br, ...fields } = item;
  const shared = { ...fields, id: `${service ? 'ortak_svc_' : 'ortak_'}br${ctx.state.counter}`, isActive: true };
  const field = service ? 'defaultServices' : 'defaultProducts';
  business[field] = [...(business[field] ?? []), shared];
  item[link] = shared.id;
  return [200, { success: true, item: shared }];
}

export default [
  {
    method: 'POST',
    path: '/api/payment/branch-add',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/payment/branch-add');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = businessOf(ctx, b.businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      if (b.reactivateBranchId !== undefined) {
        const branch = (business.branches ?? []).find((x) => x.id === b.reactivateBranchId);
        if (!branch) return [404, { error: 'Şube bulunamadı' }];
        branch.isActive = true;
        return [200, { success: true, branch }];
      }
      if (b.quantity !== 1) return [400, { error: 'Geçersiz adet' }];
      const form = b.branch ?? {};
      if (!isName(form.name)) return [400, { error: 'Şube adı gerekli' }];
      ctx.state.counter += 1;
      const branch = {
        id: `br-new-${ctx.state.counter}`, name: storedName(form.name), address: text(form.address), city: text(form.city), district: text(form.district),
        phone: text(form.phone), email: text(form.email), isActive: form.isActive !== false, isMain: false, features: {},
      };
      business.branches = [...(business.branches ?? []), branch];
      return [200, { success: true, branch }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/businesses/branches',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/businesses/branches');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = businessOf(ctx, ctx.query.get('businessId'));
      const branch = business?.branches?.find((x) => x.id === b.id);
      if (!branch) return [404, { error: 'Şube bulunamadı' }];
      if (branch.isMain) return [400, { error: 'Merkez şube silinemez' }];
      if (business.branches.length < 2) return [400, { error: 'Son şube silinemez' }];
      business.branches = business.branches.filter((x) => x !== branch);
      return [200, { success: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/businesses/shared-catalog/sync-branch',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/businesses/shared-catalog/sync-branch');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = businessOf(ctx, b.businessId);
      if (!business?.branches?.some((x) => x.id === b.branchId)) return [404, { error: 'Şube bulunamadı' }];
      refsOf(business, 'branchOrtakProductIds', 'productIds', b.branchId).productIds = (business.defaultProducts ?? []).map((e) => e.id);
      refsOf(business, 'branchOrtakServiceIds', 'serviceIds', b.branchId).serviceIds = (business.defaultServices ?? []).map((e) => e.id);
      return [200, { success: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/businesses/shared-catalog/add-from-branch',
    handle: (ctx) => guard(ctx, 'POST /api/vendor/businesses/shared-catalog/add-from-branch') ?? shareFromBranch(ctx, 'product'),
  },
  {
    method: 'POST',
    path: '/api/vendor/businesses/shared-catalog/add-service-from-branch',
    handle: (ctx) => guard(ctx, 'POST /api/vendor/businesses/shared-catalog/add-service-from-branch') ?? shareFromBranch(ctx, 'service'),
  },
];
