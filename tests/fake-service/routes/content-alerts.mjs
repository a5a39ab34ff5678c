// Content reports passed on to a business; the page only reads them.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

export default [
  {
    method: 'GET',
    path: '/api/vendor/content-reports',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/content-reports');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const status = ctx.query.get('status');
      const items = ctx.state.contentReports
        .filter((r) => r.businessId === businessId && (status === null || r.status === status))
        .sort((a, b) => String(b.createdAt).localeCompare(String(a.createdAt)));
      return [200, { items }];
    },
  },
];
