// Service requests of a repair or service business: the list, one PATCH for
// status, notes, final amount and deposit, and new requests from the panel.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const PATH = '/api/vendor/service-orders';
const newestFirst = (a, b) => String(b.createdAt).localeCompare(String(a.createdAt));

export default [
  {
    method: 'GET',
    path: PATH,
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, `GET ${PATH}`);
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      return [200, { serviceOrders: ctx.state.serviceOrders.filter((o) => o.businessId === businessId).sort(newestFirst) }];
    },
  },
  {
    method: 'PATCH',
    path: PATH,
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, `PATCH ${PATH}`);
      if (denied) return denied;
      const b = ctx.body ?? {};
      const order = ctx.state.serviceOrders.find((o) => o.id === b.orderId);
      if (!order) return [404, { error: 'Servis talebi bulunamadı' }];
      if (b.businessId !== order.businessId) return [403, { error: 'Bu talep bu işletmenin değil' }];
      if (b.depositAmount !== undefined) {
        if (typeof b.depositAmount !== 'number' || !(b.depositAmount > 0)) return [400, { error: 'Geçersiz depozito' }];
        order.depositAmount = b.depositAmount;
        order.depositStatus = 'pending';
      }
      if (b.finalTotal !== undefined) {
        if (b.finalTotal !== null && (typeof b.finalTotal !== 'number' || b.finalTotal < 0)) return [400, { error: 'Geçersiz tutar' }];
        order.finalTotal = b.finalTotal;
      }
      if (typeof b.finalPriceNote === 'string') order.finalPriceNote = b.finalPriceNote;
      if (typeof b.vendorNote === 'string') order.vendorNote = b.vendorNote;
      if (typeof b.estimatedCompletionDate === 'string') order.estimatedCompletionDate = b.estimatedCompletionDate;
      if (typeof b.status === 'string') {
        if (b.status !== order.status || b.statusNote) {
          order.statusHistory = [...(order.statusHistory ?? []), { status: b.status, note: b.statusNote ?? null, updatedAt: new Date().toISOString() }];
        }
        order.status = b.status;
      }
      return [200, { serviceOrder: order }];
    },
  },
  {
    method: 'POST',
    path: PATH,
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, `POST ${PATH}`);
      if (denied) return denied;
      const b = ctx.body ?? {};
      const businessId = ctx.query.get('businessId');
      if (!businessId || b.businessId !== businessId) return [400, { error: 'İşletme eksik' }];
      if (typeof b.serviceName !== 'string' || b.serviceName.trim() === '') return [400, { error: 'Hizmet adı gerekli' }];
      const guest = b.customerType === 'guest';
      let name = guest ? b.guestCustomerName : null;
      let phone = guest ? b.guestCustomerPhone : null;
      if (!guest) {
        const needle = String(b.customerSearch ?? '').trim().toLowerCase();
        const user = ctx.state.users.find((u) => needle && (u.email.toLowerCase() === needle || u.name.toLowerCase().includes(needle)));
        if (!user) return [404, { error: 'Müşteri bulunamadı' }];
        name = user.name;
        phone = user.phone ?? null;
      }
      ctx.state.counter += 1;
      const now = new Date().toISOString();
      const status = typeof b.initialStatus === 'string' ? b.initialStatus : 'confirmed';
      const order = {
        id: `so-new-${ctx.state.counter}`, businessId, orderNumber: `SRV-${2000 + ctx.state.counter}`, status, createdAt: now,
        customerName: name, customerPhone: phone, isGuest: guest, serviceName: b.serviceName, servicePrice: Number(b.servicePrice) || 0,
        note: b.note || null, vendorNote: null, estimatedCompletionDate: b.estimatedCompletionDate || null,
        depositAmount: null, depositStatus: null, finalTotal: null, finalPriceNote: null, statusHistory: [{ status, note: null, updatedAt: now }],
      };
      ctx.state.serviceOrders.push(order);
      return [201, { serviceOrder: order }];
    },
  },
];
