// The business owner's businesses and their summary.
import { widgetSummary } from '../model.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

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
      if (id === null) return [200, { businesses: ctx.state.businesses }];
      const failed = injectedFailure(ctx, 'GET /api/vendor/businesses?businessId');
      if (failed) return failed;
      // One business with its catalogue, its branches' own entries included.
      const business = ctx.state.businesses.find((b) => b.id === id);
      return [200, { businesses: business ? [withCatalogue(ctx.state, business)] : [] }];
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
