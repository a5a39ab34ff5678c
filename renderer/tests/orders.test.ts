import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import {
  addedItems,
  cardActions,
  confirmedItems,
  lineAmount,
  MenuAnswer,
  menuMatches,
  newItem,
  orderCounts,
  orderNumberText,
  ordersOf,
  orderTransitions,
  pagedOf,
  sameItems,
  tabOrders,
  variantChoices,
  withItem,
  type Order,
  type OrderItem,
} from '@/lib/orders';

const order = (over: Partial<Order> = {}): Order => ({ id: 'ord-abc12345', status: 'pending', ...over });

describe('allowed next statuses', () => {
  it.each<[string, string | null, string[]]>([
    ['scheduled', 'delivery', ['pending', 'cancelled']],
    ['pending', 'delivery', ['preparing', 'cancelled']],
    ['confirmed', 'delivery', ['cancelled']],
    ['preparing', 'cargo', ['ready', 'cancelled']],
    ['ready', 'takeaway', ['delivered', 'cancelled']],
    ['ready', 'something-else', ['delivered', 'cancelled']],
    ['ready', null, ['delivered', 'cancelled']],
    ['ready', 'delivery', ['delivering', 'cancelled']],
    ['ready', 'cargo', ['delivering', 'cancelled']],
    ['ready', 'pickup_service', ['delivering', 'cancelled']],
    ['delivering', 'delivery', ['delivered', 'cancelled']],
    ['delivered', 'delivery', []],
    ['cancelled', 'takeaway', []],
    ['unknown', 'takeaway', []],
  ])('%s by %s goes to %j', (status, delivery, next) => {
    expect(orderTransitions(status, delivery)).toEqual(next);
  });
});

describe('order card buttons', () => {
  const kinds = (o: Order) =>
    cardActions(o).map((a) => (a.kind === 'status' ? `${a.label}->${a.status}` : a.kind === 'cancel' ? `cancel:${a.label}` : a.kind === 'removeAdded' ? `remove:${a.count}` : a.kind));

  it.each<[string, Partial<Order>, string[]]>([
    ['scheduled', { status: 'scheduled' }, ['accept->pending', 'cancel:cancelShort']],
    ['pending', { status: 'pending' }, ['approveBtn->preparing', 'cancel:cancelOrder']],
    ['preparing, unpaid', { status: 'preparing' }, ['markReady->ready', 'payment', 'cancel:cancelOrder']],
    ['ready takeaway', { status: 'ready', deliveryType: 'takeaway', paymentStatus: 'paid' }, ['deliver', 'cancel:cancelOrder']],
    ['ready delivery', { status: 'ready', deliveryType: 'delivery', paymentStatus: 'paid' }, ['onTheWay->delivering', 'cancel:cancelOrder']],
    ['ready cargo', { status: 'ready', deliveryType: 'cargo', paymentStatus: 'paid' }, ['shipped->delivering', 'cancel:cancelOrder']],
    ['ready pickup', { status: 'ready', deliveryType: 'pickup_service', paymentStatus: 'paid' }, ['pickedUp->delivering', 'cancel:cancelOrder']],
    ['delivering', { status: 'delivering', paymentStatus: 'paid' }, ['deliver', 'cancel:cancelOrder']],
    ['confirmed: no step forward', { status: 'confirmed' }, ['payment', 'cancel:cancelOrder']],
    ['confirmed unpaid QR', { status: 'confirmed', orderSource: 'qr' }, ['payment', 'paymentLink', 'cancel:cancelOrder']],
    ['confirmed paid QR', { status: 'confirmed', orderSource: 'qr', paymentStatus: 'paid' }, ['cancel:cancelOrder']],
    ['delivered', { status: 'delivered' }, []],
    ['cancelled', { status: 'cancelled' }, []],
    [
      'confirmed QR with added items',
      { status: 'confirmed', orderSource: 'qr', lastConfirmedAt: '2026-03-01T10:00:00Z', items: [{ addedAt: '2026-03-01T10:05:00Z' }, { addedAt: '2026-03-01T10:06:00Z' }, {}] },
      ['payment', 'paymentLink', 'cancel:cancelOrder', 'remove:2'],
    ],
    ['delivered with added items', { status: 'delivered', items: [{ addedAt: '2026-03-01T10:05:00Z' }] }, []],
  ])('%s', (_name, over, expected) => {
    expect(kinds(order(over))).toEqual(expected);
  });
});

describe('added items against the last confirmation', () => {
  const items = [
    { productId: 'p1' },
    { productId: 'p2', addedAt: '2026-03-01T09:59:59Z' },
    { productId: 'p3', addedAt: '2026-03-01T10:00:00Z' },
    { productId: 'p4', addedAt: '2026-03-01T10:00:01Z' },
    { productId: 'p5', addedAt: '2026-03-01T13:00:01+03:00' },
  ];

  it.each<[string, string | null | undefined, string[]]>([
    ['later than the confirmation', '2026-03-01T10:00:00Z', ['p4', 'p5']],
    ['the same instant in another offset is not later', '2026-03-01T13:00:00+03:00', ['p4', 'p5']],
    ['no confirmation: every item with addedAt', null, ['p2', 'p3', 'p4', 'p5']],
    ['empty confirmation text', '', ['p2', 'p3', 'p4', 'p5']],
  ])('%s', (_name, lastConfirmedAt, expected) => {
    const o = order({ items, lastConfirmedAt });
    expect(addedItems(o).map((i) => i.productId)).toEqual(expected);
    expect(confirmedItems(o).map((i) => i.productId)).toEqual(items.map((i) => i.productId).filter((p) => !expected.includes(p!)));
  });

  it('tells item lists apart by product, variant, quantity and time', () => {
    const a = [{ productId: 'p1', quantity: 1, addedAt: 'x' }, { productId: 'p2', quantity: 2 }];
    expect(sameItems(a, [...a].reverse())).toBe(true);
    expect(sameItems(a, [a[0], { productId: 'p2', quantity: 3 }])).toBe(false);
    expect(sameItems(a, [a[0]])).toBe(false);
  });
});

describe('amounts, numbers and lists', () => {
  it.each<[OrderItem, number]>([
    [{ price: 12.5, quantity: 2 }, 25],
    [{ unitPrice: '4', quantity: '3' }, 12],
    [{ price: 'abc', quantity: 2 }, 0],
    [{ price: 10 }, 0],
    [{ price: 0, unitPrice: 9, quantity: 1 }, 0],
  ])('line %j is %s', (item, amount) => {
    expect(lineAmount(item)).toBe(amount);
  });

  it('stands in the last four characters of the id for a missing number', () => {
    expect(orderNumberText({ id: 'ord-abc12345', orderNumber: null })).toBe('2345');
    expect(orderNumberText({ id: 'x', orderNumber: 1042 })).toBe('1042');
    expect(orderNumberText({ id: 'ab9f', orderNumber: '' })).toBe('ab9f');
  });

  const open = [
    order({ id: 'a1', status: 'scheduled' }),
    ...Array.from({ length: 150 }, (_, i) => order({ id: `p${i}`, orderNumber: 1000 + i, status: 'pending' })),
    order({ id: 'c1', status: 'confirmed' }),
    order({ id: 'r1', status: 'ready' }),
    order({ id: 'd1', status: 'delivered' }),
  ];

  it('counts by stage; completed only from the paged read, unknown without it', () => {
    expect(orderCounts(open, null)).toEqual({ scheduled: 1, pending: 150, active: 2, completed: null });
    expect(orderCounts(open, { orders: [], total: 57, totalPages: 3 })).toEqual({ scheduled: 1, pending: 150, active: 2, completed: 57 });
  });

  it('filters the open tabs by number or id', () => {
    expect(tabOrders('pending', open, ' 1149 ').map((o) => o.id)).toEqual(['p149']);
    expect(tabOrders('active', open, 'R1').map((o) => o.id)).toEqual(['r1']);
    expect(tabOrders('scheduled', open, '').map((o) => o.id)).toEqual(['a1']);
  });

  it('searches each read as it is, folding Turkish letters and case, also after earlier searches', () => {
    const first = [order({ id: 'şube-İ7', orderNumber: 41 }), order({ id: 'x2', orderNumber: 1042 })];
    for (const [search, ids] of [
      ['SUBE-i', ['şube-İ7']],
      ['104', ['x2']],
      ['4', ['şube-İ7', 'x2']],
      ['zz', []],
      // The number and the id are two texts: a search never runs from one into the other.
      ['41sube', []],
    ] as const) expect(tabOrders('pending', first, search).map((o) => o.id)).toEqual(ids);
    // A new read of the same order carries its new number.
    const second = [order({ id: 'x2', orderNumber: 2077 })];
    expect(tabOrders('pending', second, '2077').map((o) => o.id)).toEqual(['x2']);
    expect(tabOrders('pending', second, '104')).toEqual([]);
  });
});

describe('adding a product to a table order', () => {
  const now = new Date('2026-03-01T10:30:00Z');

  it('offers variant buttons only for two or more variants', () => {
    expect(variantChoices({ id: 'p', name: 'Çay', price: 10, variants: [{ id: 'v', name: 'Büyük', price: 15 }] })).toEqual([]);
    expect(variantChoices({ id: 'p', name: 'Çay', price: 10, variants: [{ id: 'v1', name: 'Küçük', price: 8 }, { id: 'v2', name: 'Büyük', price: 15 }] })).toHaveLength(2);
  });

  it('makes the item at the variant price, else at the product price', () => {
    const tea = { id: 'p1', name: 'Çay', price: 10 };
    expect(newItem(tea, null, now)).toEqual({ productId: 'p1', productName: 'Çay', quantity: 1, price: 10, addedAt: '2026-03-01T10:30:00.000Z' });
    expect(newItem(tea, { id: 'v2', name: 'Büyük', price: 15 }, now)).toMatchObject({ price: 15, variantId: 'v2', variantName: 'Büyük' });
  });

  it('adds to the fresh list and sums subtotal and total with the delivery fee', () => {
    const fresh = order({ status: 'confirmed', deliveryFee: 5, items: [{ productId: 'a', price: 10, quantity: 2 }, { productId: 'g', price: 7, quantity: 1, addedAt: '2026-03-01T10:20:00Z' }] });
    const next = withItem(fresh, { productId: 'n', price: 3, quantity: 1 });
    expect(next.items!.map((i) => i.productId)).toEqual(['a', 'g', 'n']);
    expect([next.subtotal, next.total, next.status]).toEqual([30, 35, 'pending']);
  });

  it('lists active products whose name holds the search, at most twenty', () => {
    const menu = [
      { id: 'x', name: 'Kapalı Çay', price: 1, isActive: false },
      ...Array.from({ length: 25 }, (_, i) => ({ id: `t${i}`, name: `Çay ${i}`, price: 1 })),
      { id: 'k', name: 'Kahve', price: 2 },
    ];
    expect(menuMatches(menu, 'ÇAY'.toLowerCase())).toHaveLength(20);
    expect(menuMatches(menu, 'kah').map((p) => p.id)).toEqual(['k']);
    expect(menuMatches(menu, 'kapalı')).toEqual([]);
  });
});

describe('orders as answered', () => {
  it('reads `{orders}` or a plain list, names per language kept, and a page with its counts', () => {
    const [o] = ordersOf([{ id: 9, orderNumber: 12, tableName: { tr: 'Bahçe', en: 'Garden' }, businessName: { tr: 'Ayşe Kafe' }, items: [{ productId: 'p1', productName: { tr: 'Çay' }, quantity: '2', price: 10 }] }]);
    expect(o).toMatchObject({ id: '9', orderNumber: 12, tableName: { tr: 'Bahçe', en: 'Garden' }, businessName: { tr: 'Ayşe Kafe' }, status: '' });
    // Item amounts stay as stored: the item list is written back whole.
    expect(o.items).toEqual([{ productId: 'p1', productName: { tr: 'Çay' }, quantity: '2', price: 10 }]);
    expect(ordersOf({ orders: [] })).toEqual([]);
    expect(pagedOf({ orders: [], pagination: { total: '41', totalPages: 3 } })).toEqual({ orders: [], total: 41, totalPages: 3 });
    expect(pagedOf({ error: 'x' })).toBeNull();
    // A variant may be stored without an id of its own.
    expect(v.parse(MenuAnswer, { products: [{ id: 1, name: { tr: 'Çay' }, price: '10', variants: [{ id: 'v', name: 'Büyük', price: 15 }, { name: 'Orta', price: 12 }] }] })).toMatchObject([
      { id: '1', name: { tr: 'Çay' }, price: 10, variants: [{ id: 'v', name: 'Büyük', price: 15 }, { name: 'Orta', price: 12 }] },
    ]);
  });

  it.each<[string, () => unknown]>([
    ['an order without an id', () => ordersOf({ orders: [{ status: 'pending' }] })],
    ['an entry that is no record', () => ordersOf([null])],
    ['a product named by a list', () => ordersOf([{ id: 'o', items: [{ productName: ['Çay'] }] }])],
    ['a variant named per language with a number in it', () => ordersOf([{ id: 'o', items: [{ variantName: { tr: 2 } }] }])],
    ['a table named by a list', () => ordersOf([{ id: 'o', tableName: ['Bahçe'] }])],
    ['a business named by a list', () => ordersOf([{ id: 'o', businessName: ['Ayşe Kafe'] }])],
    ['a status as an object', () => ordersOf([{ id: 'o', status: { code: 'pending' } }])],
    ['a quantity that reads as no number', () => ordersOf([{ id: 'o', items: [{ quantity: 'iki' }] }])],
    ['a total that reads as no amount', () => ordersOf([{ id: 'o', total: 'yüz' }])],
    ['a page count that reads as no number', () => pagedOf({ orders: [], pagination: { totalPages: 'çok' } })],
    ['a menu product named by a list', () => parseAnswer(MenuAnswer, { products: [{ id: 'p', name: ['Çay'] }] })],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });
});
