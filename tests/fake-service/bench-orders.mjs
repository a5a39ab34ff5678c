// Many open orders, customers and products for one business, for benchmarks
// and long-list tests only (the local service's world has a handful). Order
// numbers, and the numbers in customers' and products' names, start at
// 100000 so that each one's digits say which records a search for them finds.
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

export function addCustomers(state, count, { businessId = 'b1', now = state.now ?? new Date() } = {}) {
  for (let i = 0; i < count; i++) {
    const n = BENCH_FIRST_NUMBER + i;
    state.customers.push({
      id: `bench-${n}`, businessId, userId: `bench-u${n}`, name: `Müşteri ${n}`, email: null, phone: null, avatar: null, isVip: false,
      isBlocked: false, totalOrders: 1 + (i % 7), totalSpent: 100 + (i % 50) * 10, rating: null, lastVisit: ago(now, 60 + i),
      joinedAt: ago(now, 60 * 24 * 200), recentOrders: [],
    });
  }
  return state;
}

// The products of a branch: a business with branches lists its chosen branch's.
export function addProducts(state, count, { businessId = 'b1', branchId = 'br1' } = {}) {
  for (let i = 0; i < count; i++) {
    const n = BENCH_FIRST_NUMBER + i;
    state.products.push({ id: `bench-${n}`, businessId, branchId, name: `Ürün ${n}`, price: 50 + (i % 40) * 5, category: 'Sıcak İçecekler', isActive: true, stock: null });
  }
  return state;
}
