// Payment methods a business, or one of its branches, accepts.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const DEFAULTS = { cash: { enabled: true }, online: { enabled: false } };
const scopeOf = (businessId, branchId) => `${businessId}|${branchId ?? ''}`;

function validSettings(s) {
  return !!s && typeof s === 'object' && ['cash', 'online'].every((k) => s[k] && typeof s[k] === 'object' && typeof s[k].enabled === 'boolean');
}

export default [
  {
    method: 'GET',
    path: '/api/vendor/payment-settings',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/payment-settings');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const business = ctx.state.businesses.find((b) => b.id === businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const settings = ctx.state.paymentSettings?.[scopeOf(businessId, ctx.query.get('branchId'))] ?? DEFAULTS;
      return [200, { paymentSettings: settings, iyzicoSubMerchantStatus: business.iyzicoSubMerchantStatus ?? null }];
    },
  },
  {
    method: 'PUT',
    path: '/api/vendor/payment-settings',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PUT /api/vendor/payment-settings');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const business = ctx.state.businesses.find((x) => x.id === b.businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      if (b.branchId !== undefined && !(business.branches ?? []).some((x) => x.id === b.branchId)) return [404, { error: 'Şube bulunamadı' }];
      if (!validSettings(b.paymentSettings)) return [400, { error: 'Ödeme ayarları geçersiz' }];
      ctx.state.paymentSettings ??= {};
      ctx.state.paymentSettings[scopeOf(b.businessId, b.branchId)] = b.paymentSettings;
      return [200, { paymentSettings: b.paymentSettings }];
    },
  },
];
