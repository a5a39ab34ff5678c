// The catalogue of a business: services and products (its own, or a
// branch's), the shared catalogue with branch overrides, option groups,
// custom categories, and the barcode lookups (the service's own and a
// stand-in for the public product database).
import { isName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const IDS = ['id', 'businessId', 'branchId', 'serviceId', 'productId'];

function guard(ctx, key) {
  return needUser(ctx) ?? injectedFailure(ctx, key);
}

function businessOf(ctx, id) {
  return ctx.state.businesses.find((b) => b.id === id) ?? null;
}

function fieldsOf(body) {
  const out = {};
  for (const [k, v] of Object.entries(body ?? {})) if (!IDS.includes(k)) out[k] = v;
  return out;
}

function nextId(state, prefix) {
  state.counter += 1;
  return `${prefix}${state.counter}`;
}

/** POST, PUT and DELETE of one kind ("services" or "products"). */
function itemRoutes(kind) {
  const list = (state) => state[kind];
  const idField = kind === 'services' ? 'serviceId' : 'productId';
  const one = kind === 'services' ? 'service' : 'product';
  const path = `/api/vendor/${kind}`;
  return [
    {
      method: 'POST',
      path,
      handle: (ctx) => {
        const denied = guard(ctx, `POST ${path}`);
        if (denied) return denied;
        const b = ctx.body ?? {};
        if (!businessOf(ctx, b.businessId)) return [404, { error: 'İşletme bulunamadı' }];
        if (!isName(b.name)) return [400, { error: 'Ad zorunludur' }];
        const item = { ...fieldsOf(b), id: nextId(ctx.state, kind === 'services' ? 'svc-' : 'prd-'), businessId: b.businessId };
        if (b.branchId) item.branchId = b.branchId;
        if (item.isActive === undefined) item.isActive = true;
        list(ctx.state).push(item);
        return [201, { [one]: item }];
      },
    },
    {
      method: 'PUT',
      path,
      handle: (ctx) => {
        const denied = guard(ctx, `PUT ${path}`);
        if (denied) return denied;
        const b = ctx.body ?? {};
        const item = list(ctx.state).find((e) => e.id === b[idField]);
        if (!item) return [404, { error: 'Kayıt bulunamadı' }];
        if (b.businessId !== item.businessId) return [403, { error: 'Bu kayıt bu işletmenin değil' }];
        if ('name' in b && !isName(b.name)) return [400, { error: 'Ad zorunludur' }];
        // The service keeps isActive and isAvailable apart: the switch writes only the one it is sent.
        Object.assign(item, fieldsOf(b));
        return [200, { [one]: item }];
      },
    },
    {
      method: 'DELETE',
      path,
      handle: (ctx) => {
        const denied = guard(ctx, `DELETE ${path}`);
        if (denied) return denied;
        const id = ctx.query.get('id');
        const at = list(ctx.state).findIndex((e) => e.id === id && e.businessId === ctx.query.get('businessId'));
        if (at < 0) return [404, { error: 'Kayıt bulunamadı' }];
        list(ctx.state).splice(at, 1);
        return [200, { success: true }];
      },
    },
    {
      method: 'PATCH',
      path: `${path}/:id/modifiers`,
      handle: (ctx) => {
        const denied = guard(ctx, `PATCH ${path}/modifiers`);
        if (denied) return denied;
        const b = ctx.body ?? {};
        const item = list(ctx.state).find((e) => e.id === ctx.params.id && e.businessId === b.businessId);
        if (!item) return [404, { error: 'Kayıt bulunamadı' }];
        if (!Array.isArray(b.optionGroups)) return [400, { error: 'Geçersiz seçenek grupları' }];
        item.optionGroups = b.optionGroups;
        item.hasModifiers = b.optionGroups.length > 0;
        return [200, { [one]: item }];
      },
    },
  ];
}

function sharedLists(business) {
  return { defaultServices: business.defaultServices ?? [], defaultProducts: business.defaultProducts ?? [] };
}

export default [
  ...itemRoutes('services'),
  ...itemRoutes('products'),
  {
    method: 'GET',
    path: '/api/vendor/businesses/shared-catalog',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/businesses/shared-catalog');
      if (denied) return denied;
      const business = businessOf(ctx, ctx.query.get('businessId'));
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      return [200, sharedLists(business)];
    },
  },
  {
    method: 'PUT',
    path: '/api/vendor/businesses/shared-catalog',
    handle: (ctx) => {
      const denied = guard(ctx, 'PUT /api/vendor/businesses/shared-catalog');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = businessOf(ctx, b.businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      if (Array.isArray(b.defaultServices)) business.defaultServices = b.defaultServices;
      if (Array.isArray(b.defaultProducts)) business.defaultProducts = b.defaultProducts;
      return [200, sharedLists(business)];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/businesses/shared-catalog/customize-for-branch',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/businesses/shared-catalog/customize-for-branch');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = businessOf(ctx, b.businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      if (!(business.branches ?? []).some((x) => x.id === b.branchId)) return [404, { error: 'Şube bulunamadı' }];
      const service = b.type === 'service';
      const shared = (service ? business.defaultServices : business.defaultProducts)?.find((e) => e.id === b.itemId);
      if (!shared) return [404, { error: 'Ortak kayıt bulunamadı' }];
      const link = service ? 'ortakServiceId' : 'ortakProductId';
      const list = service ? ctx.state.services : ctx.state.products;
      // The branch's own copy replaces its reference to the shared entry.
      let item = list.find((e) => e.businessId === business.id && e.branchId === b.branchId && e[link] === b.itemId);
      if (!item) {
        const { id: _id, ...fields } = shared;
        item = { ...fields, id: nextId(ctx.state, service ? 'svc-' : 'prd-'), businessId: business.id, branchId: b.branchId, [link]: b.itemId };
        list.push(item);
      }
      Object.assign(item, b.overrides ?? {});
      const refs = service ? business.branchOrtakServiceIds : business.branchOrtakProductIds;
      const entry = refs?.find((r) => r.branchId === b.branchId);
      const key = service ? 'serviceIds' : 'productIds';
      if (entry) entry[key] = entry[key].filter((id) => id !== b.itemId);
      return [200, { success: true, item }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/modifier-groups',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/modifier-groups');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const branchId = ctx.query.get('branchId');
      const groups = [...ctx.state.products, ...ctx.state.services]
        .filter((e) => e.businessId === businessId && (!branchId || !e.branchId || e.branchId === branchId))
        .flatMap((e) => (e.optionGroups ?? []).map((g) => ({ ...g, sourceItemName: e.name })));
      return [200, { groups }];
    },
  },
  {
    method: 'GET',
    path: '/api/public/barcode/:code',
    handle: (ctx) => {
      const failed = injectedFailure(ctx, 'GET /api/public/barcode');
      if (failed) return failed;
      const product = ctx.state.barcodes?.[ctx.params.code];
      return [200, product ? { found: true, product } : { found: false }];
    },
  },
  {
    // Stand-in for the public product database (its host is mapped here in tests).
    method: 'GET',
    path: '/api/v0/product/:file',
    handle: (ctx) => {
      const code = ctx.params.file.replace(/\.json$/, '');
      const product = ctx.state.publicProducts?.[code];
      return [200, product ? { status: 1, code, product } : { status: 0, code, status_verbose: 'product not found' }];
    },
  },
];
