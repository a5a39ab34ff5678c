// What the service shows to everyone: a business's menu by its slug.
export default [
  {
    method: 'GET',
    path: '/api/public/business/:slug/menu',
    handle: (ctx) => {
      if (ctx.state.failures?.['GET /api/public/business/menu']) return ctx.state.failures['GET /api/public/business/menu'];
      const business = ctx.state.businesses.find((b) => b.slug === ctx.params.slug);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const products = ctx.state.products
        .filter((p) => p.businessId === business.id)
        .map(({ id, name, price, isActive, variants, category }) => ({ id, name, price, isActive, category, variants: variants ?? [] }));
      return [200, { business: { id: business.id, name: business.name, slug: business.slug }, products }];
    },
  },
];
