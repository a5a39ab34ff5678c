// Customers of a business and blocking them.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

function statsOf(list) {
  const orders = list.reduce((s, c) => s + (c.totalOrders ?? 0), 0);
  const revenue = list.reduce((s, c) => s + (c.totalSpent ?? 0), 0);
  return {
    total: list.length,
    vip: list.filter((c) => c.isVip).length,
    totalRevenue: revenue,
    avgOrder: orders > 0 ? Math.round((revenue / orders) * 100) / 100 : 0,
  };
}

function blockTarget(ctx, key) {
  const denied = needUser(ctx) ?? injectedFailure(ctx, key);
  if (denied) return { denied };
  const businessId = ctx.query.get('businessId');
  const found = ctx.state.customers.filter((c) => c.businessId === businessId && String(c.userId) === ctx.params.userId);
  if (found.length === 0) return { denied: [404, { error: 'Müşteri bulunamadı' }] };
  return { found };
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/customers',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/customers');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const mine = ctx.state.customers.filter((c) => c.businessId === businessId);
      if (ctx.state.customersPlainList?.includes(businessId)) return [200, mine];
      return [200, { customers: mine, stats: statsOf(mine) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/customers/:userId/block',
    handle: (ctx) => {
      const { denied, found } = blockTarget(ctx, 'POST /api/vendor/customers/block');
      if (denied) return denied;
      if (ctx.body?.scope !== 'business') return [400, { error: 'Geçersiz kapsam' }];
      for (const c of found) c.isBlocked = true;
      return [200, { ok: true }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/customers/:userId/block',
    handle: (ctx) => {
      const { denied, found } = blockTarget(ctx, 'DELETE /api/vendor/customers/block');
      if (denied) return denied;
      if (ctx.query.get('scope') !== 'all') return [400, { error: 'Geçersiz kapsam' }];
      for (const c of found) c.isBlocked = false;
      return [200, { ok: true }];
    },
  },
];
