// Orders of the business owner: the open list, the paged closed list, the
// one PATCH that changes status, payment, items and cargo tracking, and
// payment links for table orders.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const CLOSED = ['delivered', 'cancelled'];
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);

function recount(order) {
  order.subtotal = order.items.reduce((sum, i) => sum + num(i.price ?? i.unitPrice) * num(i.quantity), 0);
  order.total = order.subtotal + num(order.deliveryFee);
}

const newestFirst = (a, b) => String(b.createdAt).localeCompare(String(a.createdAt));

export default [
  {
    method: 'GET',
    path: '/api/vendor/orders',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/vendor/orders');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const mine = ctx.state.orders.filter((o) => o.businessId === businessId).sort(newestFirst);
      if (ctx.query.get('status') !== 'closed') return [200, { orders: mine }];
      const q = (ctx.query.get('q') ?? '').trim().toLowerCase();
      const closed = mine.filter(
        (o) => CLOSED.includes(o.status) && (!q || String(o.orderNumber ?? '').includes(q) || o.id.toLowerCase().includes(q)),
      );
      const limit = Math.max(1, Number(ctx.query.get('limit')) || 20);
      const page = Math.max(1, Number(ctx.query.get('page')) || 1);
      return [200, {
        orders: closed.slice((page - 1) * limit, page * limit),
        pagination: { page, limit, total: closed.length, totalPages: Math.max(1, Math.ceil(closed.length / limit)) },
      }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/orders',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PATCH /api/vendor/orders');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const order = ctx.state.orders.find((o) => o.id === b.orderId);
      if (!order) return [404, { error: 'Sipariş bulunamadı' }];
      if (b.businessId !== undefined && b.businessId !== order.businessId) return [403, { error: 'Bu sipariş bu işletmenin değil' }];
      if (Array.isArray(b.items)) {
        order.items = b.items;
        recount(order);
      }
      if (typeof b.status === 'string') {
        order.status = b.status;
        if (b.status === 'confirmed' || b.status === 'preparing') order.lastConfirmedAt = new Date().toISOString();
        if (b.status === 'cancelled') order.cancelReason = b.cancelReason ?? null;
      }
      if (b.paymentStatus === 'paid') order.paymentStatus = 'paid';
      if (typeof b.cancelledAddedNote === 'string') order.cancelledAddedNote = b.cancelledAddedNote;
      if (typeof b.cargoTrackingCode === 'string') {
        order.cargoTrackingCode = b.cargoTrackingCode;
        order.cargoCarrier = b.cargoCarrier ?? null;
      }
      return [200, { order }];
    },
  },
  {
    method: 'POST',
    path: '/api/orders/generate-payment-link',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/orders/generate-payment-link');
      if (denied) return denied;
      const order = ctx.state.orders.find((o) => o.id === ctx.body?.orderId);
      if (!order) return [404, { error: 'Sipariş bulunamadı' }];
      // A new link replaces the one handed out before, which stops working.
      order.paymentLinkCount = (order.paymentLinkCount ?? 0) + 1;
      const base = `https://localhost/odeme/${encodeURIComponent(order.id)}`;
      const link = order.paymentLinkCount > 1 ? `${base}?v=${order.paymentLinkCount}` : base;
      return [200, { paymentLink: link, rotated: order.paymentLinkCount > 1 }];
    },
  },
];
