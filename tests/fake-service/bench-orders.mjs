// Many open orders for one business, for benchmarks and long-list tests only
// (the local service's world has a handful). Order numbers start at 100000
// so that each one's digits say which orders a search for them finds.
import { ago } from './clock.mjs';

export const BENCH_FIRST_NUMBER = 100_000;

export function addPendingOrders(state, count, { businessId = 'b1', branchId = 'br1', now = state.now ?? new Date() } = {}) {
  for (let i = 0; i < count; i++) {
    const orderNumber = BENCH_FIRST_NUMBER + i;
    const items = [{ productId: 'p2', productName: 'Latte', quantity: 1 + (i % 3), price: 120 }];
    const subtotal = items[0].quantity * items[0].price;
    state.orders.push({
      id: `bench-${orderNumber}`, businessId, branchId, orderNumber, status: 'pending', items, subtotal, deliveryFee: 0,
      total: subtotal, deliveryType: 'takeaway', paymentStatus: 'unpaid', createdAt: ago(now, 30 + i / 60), customerName: 'Ali',
    });
  }
  return state;
}
