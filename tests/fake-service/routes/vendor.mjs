// The business owner's businesses and their summary.
import { widgetSummary } from '../model.mjs';
import { isName, storedName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const CATEGORY_LISTS = ['customCategories', 'customProductCategories', 'customServiceCategories'];

function withCatalogue(state, business) {
  const own = (list) => list.filter((e) => e.businessId === business.id && !e.branchId);
  const ofBranch = (list, branchId) => list.filter((e) => e.businessId === business.id && e.branchId === branchId);
  const branches = business.branches ?? [];
  return {
    ...business,
    products: own(state.products),
    services: own(state.services),
    branchProducts: branches.map((b) => ({ branchId: b.id, products: ofBranch(state.products, b.id) })),
    branchServices: branches.map((b) => ({ branchId: b.id, services: ofBranch(state.services, b.id) })),
  };
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/businesses',
    handle: (ctx) => {
      if (ctx.state.businessesError) return [500, { error: ctx.state.businessesError }];
      const denied = needUser(ctx);
      if (denied) return denied;
      const id = ctx.query.get('businessId');
      // A business naming its accounts is listed to those alone.
      const listed = ctx.state.businesses.filter((b) => !b.accounts || b.accounts.includes(ctx.user.id));
      if (id === null) return injectedFailure(ctx, 'GET /api/vendor/businesses') ?? [200, { businesses: listed }];
      const failed = injectedFailure(ctx, 'GET /api/vendor/businesses?businessId');
      if (failed) return failed;
      // One business with its catalogue, its branches' own entries included.
      const business = ctx.state.businesses.find((b) => b.id === id);
      return [200, { businesses: business ? [withCatalogue(ctx.state, business)] : [] }];
    },
  },
  {
    // The business's own settings: top-level fields replace the stored ones;
    // businessTypeConfig is merged per business type, so one page's settings
    // never drop another's.
    method: 'PUT',
    path: '/api/vendor/businesses',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PUT /api/vendor/businesses');
      if (denied) return denied;
      const business = ctx.state.businesses.find((b) => b.id === ctx.query.get('businessId'));
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const body = ctx.body && typeof ctx.body === 'object' ? ctx.body : {};
      for (const [key, value] of Object.entries(body)) {
        if (key === 'id' || key === 'uuid') continue;
        if (key === 'slug') {
          // A slug is stored only when it is a new, free address.
          if (typeof value === 'string' && value !== '' && !ctx.state.businesses.some((x) => x !== business && x.slug === value)) business.slug = value;
          continue;
        }
        if (CATEGORY_LISTS.includes(key)) {
          // Names kept as sent: one text, or one per language.
          if (Array.isArray(value)) business[key] = value.filter(isName).map(storedName);
          continue;
        }
        business[key] = key === 'businessTypeConfig' && value && typeof value === 'object' ? { ...business.businessTypeConfig, ...value } : value;
      }
      return [200, { business }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/widget-summary',
    handle: (ctx) => {
      const denied = needUser(ctx);
      if (denied) return denied;
      const id = ctx.query.get('businessId');
      if (!ctx.state.businesses.some((b) => b.id === id)) return [404, { error: 'İşletme bulunamadı' }];
      return [200, { ...widgetSummary(ctx.state, id), generatedAt: new Date().toISOString() }];
    },
  },
];
