// The business owner's businesses and their summary.
import { widgetSummary } from '../model.mjs';
import { needUser } from '../router.mjs';

export default [
  {
    method: 'GET',
    path: '/api/vendor/businesses',
    handle: (ctx) => {
      if (ctx.state.businessesError) return [500, { error: ctx.state.businessesError }];
      return needUser(ctx) ?? [200, { businesses: ctx.state.businesses }];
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
