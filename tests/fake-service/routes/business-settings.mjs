// The settings page's own reads: the category catalogue and the slug check.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

export default [
  {
    method: 'GET',
    path: '/api/categories',
    handle: (ctx) => injectedFailure(ctx, 'GET /api/categories') ?? [200, { categories: ctx.state.businessCategories ?? [] }],
  },
  {
    method: 'GET',
    path: '/api/vendor/businesses/check-slug',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/businesses/check-slug');
      if (denied) return denied;
      const slug = ctx.query.get('slug') ?? '';
      if (!/^[a-z0-9-]+$/.test(slug)) return [400, { error: 'Geçersiz adres' }];
      const bizId = ctx.query.get('bizId');
      const taken = ctx.state.businesses.some((b) => b.slug === slug && b.id !== bizId) || (ctx.state.reservedSlugs ?? []).includes(slug);
      return [200, { available: !taken }];
    },
  },
];
