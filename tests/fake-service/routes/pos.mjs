// The till: campaign coupons (on offer, or checked by a typed code) and the
// sale, recorded as a paid order once per idempotency key: a repeated key
// gets the first answer again and records nothing new.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);
const publicCoupon = ({ businessId: _b, onOffer: _o, ...coupon }) => coupon;

function discountOf(coupon, subtotal) {
  if (!coupon) return 0;
  const value = Math.max(0, num(coupon.discountValue));
  if (num(coupon.minOrderAmount) > 0 && subtotal < num(coupon.minOrderAmount)) return 0;
  const amount = coupon.discountType === 'percentage' ? Math.min((subtotal * value) / 100, subtotal) : Math.min(value, subtotal);
  return Math.round(amount * 100) / 100;
}

/** Every entry the business sells, shared ones included, by id as text. */
function catalogueOf(state, business) {
  return [
    ...(business.defaultProducts ?? []),
    ...(business.defaultServices ?? []),
    ...state.products.filter((p) => p.businessId === business.id),
    ...state.services.filter((s) => s.businessId === business.id),
  ];
}

function record(state, business, b) {
  const entries = catalogueOf(state, business);
  const items = [];
  for (const line of b.items) {
    const entry = entries.find((e) => String(e.id) === String(line.productId));
    if (!entry) return [400, { error: 'Ürün bulunamadı' }];
    const variant = line.variantId ? (entry.variants ?? []).find((v) => String(v.id) === String(line.variantId)) : null;
    if (line.variantId && !variant) return [400, { error: 'Seçenek bulunamadı' }];
    const quantity = num(line.quantity);
    if (quantity <= 0) return [400, { error: 'Geçersiz adet' }];
    items.push({ productId: String(entry.id), productName: entry.name, variantId: variant?.id, variantName: variant?.name, quantity, price: num(variant?.price ?? entry.price) });
    if (typeof entry.stock === 'number') entry.stock = Math.max(0, entry.stock - quantity);
  }
  const coupon = b.campaignId ? state.coupons.find((c) => c.businessId === business.id && c.campaignId === b.campaignId) : null;
  if (b.campaignId && !coupon) return [400, { error: 'Kupon geçersiz' }];
  const subtotal = items.reduce((sum, i) => sum + i.price * i.quantity, 0);
  const discount = discountOf(coupon, subtotal);
  const orderNumber = Math.max(1000, ...state.orders.filter((o) => o.businessId === business.id).map((o) => num(o.orderNumber))) + 1;
  const order = {
    id: `pos-${orderNumber}`, businessId: business.id, branchId: b.branchId ?? null, orderNumber, status: 'delivered', orderSource: 'pos',
    items, subtotal, discount, couponCode: coupon?.couponCode ?? null, deliveryFee: 0, total: subtotal - discount,
    paymentMethod: b.paymentMethod, paymentStatus: 'paid', deliveryType: 'takeaway', createdAt: new Date().toISOString(),
  };
  state.orders.push(order);
  return [200, { order }];
}

export default [
  {
    method: 'GET',
    path: '/api/coupons',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/coupons');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      return [200, { coupons: ctx.state.coupons.filter((c) => c.businessId === businessId && c.onOffer).map(publicCoupon) }];
    },
  },
  {
    method: 'POST',
    path: '/api/coupons',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/coupons');
      if (denied) return denied;
      const code = String(ctx.body?.code ?? '').trim().toUpperCase();
      const coupon = ctx.state.coupons.find((c) => c.businessId === ctx.body?.businessId && c.couponCode === code);
      return coupon ? [200, { coupon: publicCoupon(coupon) }] : [404, { error: 'Kupon bulunamadı veya süresi dolmuş' }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/pos',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/vendor/pos');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const key = typeof b.idempotencyKey === 'string' ? b.idempotencyKey : '';
      if (key === '') return [400, { error: 'idempotencyKey gerekli' }];
      const business = ctx.state.businesses.find((x) => x.id === b.businessId);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      if (!Array.isArray(b.items) || b.items.length === 0) return [400, { error: 'Sepet boş' }];
      let answer = ctx.state.posSales.get(key);
      if (!answer) {
        answer = record(ctx.state, business, b);
        if (answer[0] === 200) ctx.state.posSales.set(key, answer);
      }
      if (answer[0] === 200 && ctx.state.posDropAnswers > 0) {
        // Recorded, but the answer is lost on the way: the till must retry with the same key.
        ctx.state.posDropAnswers -= 1;
        return (res) => {
          res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': '4096' });
          res.write('{"order":');
          setTimeout(() => res.destroy(), 20);
        };
      }
      return answer;
    },
  },
];
