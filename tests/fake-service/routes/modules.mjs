// The business type and modules of a business, saved by its slug.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const TYPES = ['classic', 'restaurant', 'cafe', 'hotel', 'apart', 'market', 'service', 'beauty', 'venue', 'coworking', 'taxi_station'];

export default [
  {
    method: 'PATCH',
    path: '/api/businesses/:slug/modules',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PATCH /api/businesses/modules');
      if (denied) return denied;
      const business = ctx.state.businesses.find((b) => b.slug === ctx.params.slug);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const { businessType, modules } = ctx.body ?? {};
      if (!TYPES.includes(businessType)) return [400, { error: 'Geçersiz işletme tipi' }];
      if (typeof modules !== 'object' || modules === null || Array.isArray(modules)) return [400, { error: 'Geçersiz modüller' }];
      business.businessType = businessType;
      // The service keeps only the switches that are on.
      business.modules = Object.fromEntries(Object.entries(modules).filter(([, on]) => on === true));
      return [200, { businessType, modules: business.modules }];
    },
  },
];
