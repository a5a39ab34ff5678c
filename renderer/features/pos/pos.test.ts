import type { Language } from '@/lib/i18n';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import { describe, expect, it } from 'vitest';
import { IdempotencyKeys } from '@/lib/idempotency';
import {
  addToCart,
  branchCatalogue,
  businessOf,
  categoriesOf,
  chosenBranch,
  couponDiscount,
  filterItems,
  findByBarcode,
  formatStock,
  receiptOf,
  saleBody,
  saleSignature,
  stepQuantity,
  PosBusinessesAnswer,
  type CartLine,
  type CatalogItem,
  type Coupon,
  type SaleInput,
} from '@/features/pos/pos';

const item = (over: Partial<CatalogItem> = {}): CatalogItem => ({
  id: 'p1', name: 'Latte', price: 120, category: 'İçecek', barcode: '', stock: null, unitType: '', images: [], variants: [], _type: 'product', ...over,
});

describe('coupon discount', () => {
  const coupon = (over: Partial<Coupon>): Coupon => ({ campaignId: 'c', name: 'K', discountType: 'percentage', discountValue: 10, minOrderAmount: null, ...over });
  it.each<[string, Partial<Coupon>, number, number]>([
    ['10 % of 99.99 rounds to whole cents', {}, 99.99, 10],
    ['percent never above the subtotal', { discountValue: 150 }, 80, 80],
    ['fixed 150 on 100 is capped at 100', { discountType: 'fixed', discountValue: 150 }, 100, 100],
    ['under the minimum gives nothing', { discountType: 'fixed', discountValue: 50, minOrderAmount: 200 }, 150, 0],
    ['at the minimum applies', { discountType: 'fixed', discountValue: 50, minOrderAmount: 150 }, 150, 50],
    ['no minimum is no minimum', { discountValue: 20, minOrderAmount: null }, 50, 10],
    ['a zero minimum is no minimum', { discountValue: 20, minOrderAmount: 0 }, 50, 10],
    ['a negative value gives nothing', { discountValue: -5 }, 50, 0],
    ['an empty cart gives nothing', { discountType: 'fixed', discountValue: 30 }, 0, 0],
    ['half a cent rounds upward', { discountValue: 0.5 }, 1, 0.01],
  ])('%s', (_name, over, subtotal, expected) => {
    expect(couponDiscount(coupon(over), subtotal)).toBe(expected);
  });
  it('is 0 without a coupon', () => expect(couponDiscount(null, 100)).toBe(0));
});

describe('sale signature and key', () => {
  const line = (productId: string, quantity: number, variantId = ''): CartLine => ({ productId, name: productId, price: 10, quantity, variantId, variantName: '', stock: null });
  const sale = (cart: CartLine[], over: Partial<SaleInput> = {}): SaleInput => ({ businessId: 'b1', branchId: 'br1', paymentMethod: 'cash', coupon: null, cart, ...over });

  it('keeps the key for the same cart and makes a new one for a changed cart', () => {
    let n = 0;
    const keys = new IdempotencyKeys(() => `k${++n}`);
    const first = keys.keyFor(saleSignature(sale([line('p1', 1)])));
    expect(keys.keyFor(saleSignature(sale([line('p1', 1)])))).toBe(first);
    expect(keys.keyFor(saleSignature(sale([line('p1', 1), line('p2', 1)])))).not.toBe(first);
    expect(saleSignature(sale([line('p1', 1)]))).not.toBe(saleSignature(sale([line('p1', 2)])));
    expect(saleSignature(sale([line('p1', 1)]))).not.toBe(saleSignature(sale([line('p1', 1)], { paymentMethod: 'online' })));
  });

  it('sends branch, variant and coupon code only when present', () => {
    const coupon: Coupon = { campaignId: 'cmp1', name: 'Yaz', discountType: 'percentage', discountValue: 10, minOrderAmount: null, couponCode: null };
    expect(saleBody(sale([line('p1', 2), line('p2', 1, 'v1')], { branchId: null, coupon }), 'key')).toEqual({
      businessId: 'b1',
      items: [{ productId: 'p1', quantity: 2 }, { productId: 'p2', quantity: 1, variantId: 'v1' }],
      paymentMethod: 'cash',
      idempotencyKey: 'key',
      campaignId: 'cmp1',
    });
    expect(saleBody(sale([line('p1', 1)], { coupon: { ...coupon, couponCode: 'YAZ10' } }), 'k')).toMatchObject({ branchId: 'br1', couponCode: 'YAZ10' });
  });
});

describe('branch catalogue', () => {
  const business = {
    id: 'b1',
    branches: [{ id: 'br1' }, { id: 'br2' }],
    products: [{ id: 'own', name: 'Business own' }],
    defaultProducts: [{ id: 10, name: 'Shared ten' }, { id: 'o2', name: 'Shared two' }],
    defaultServices: [{ id: 's10', name: 'Shared service' }],
    branchProducts: [{ branchId: 'br1', products: [{ id: '10', name: 'Copy of shared' }, { id: 'bp1', name: 'Branch one' }] }],
    branchServices: [{ branchId: 'br1', services: [{ id: 'bs1', name: 'Branch service' }] }],
    branchOrtakProductIds: [{ branchId: 'br1', productIds: ['10'] }, { branchId: 'br2', productIds: [10, 'o2'] }],
    branchOrtakServiceIds: [{ branchId: 'br2', serviceIds: ['s10'] }],
  };
  const read = (b: unknown) => parseAnswer(PosBusinessesAnswer, { businesses: [b] })[0];
  const names = (b: unknown, branch: string | null) => branchCatalogue(read(b), branch).map((i) => `${i._type[0]}:${i.name}`);

  it('takes over shared entries first, then own ones not taken over, products before services (ids as text)', () => {
    expect(names(business, 'br1')).toEqual(['p:Shared ten', 'p:Branch one', 's:Branch service']);
    expect(names(business, 'br2')).toEqual(['p:Shared ten', 'p:Shared two', 's:Shared service']);
  });

  it('without branches uses the own lists, else the shared ones', () => {
    const single = { ...business, branches: [] };
    expect(names(single, null)).toEqual(['p:Business own', 's:Shared service']);
  });

  it('picks the business by id, else the first; the branch by the page choice, else the first', () => {
    const businesses = parseAnswer(PosBusinessesAnswer, { businesses: [{ id: 'x' }, { id: 'b1' }] });
    expect(businessOf(businesses, 'b1')?.id).toBe('b1');
    expect(businessOf(businesses.slice(0, 1), 'b1')?.id).toBe('x');
    const branches = [{ id: 'br1', name: 'A' }, { id: 'br2', name: 'B' }];
    expect(chosenBranch(branches, 'br2')).toBe('br2');
    expect(chosenBranch(branches, 'gone')).toBe('br1');
    expect(chosenBranch([], 'br2')).toBeNull();
  });

  it('reads an entry with its pictures, stock and absent fields, and refuses one of the wrong shape', () => {
    const item = (entry: Record<string, unknown>) => branchCatalogue(read({ id: 'b1', products: [entry] }), null)[0];
    expect(item({ id: 5, image: 'b.png', images: ['a.png', 'b.png'] })).toMatchObject({
      id: '5', name: '', price: 0, category: '', images: ['a.png', 'b.png'], stock: null,
    });
    expect(item({ id: 'p', image: 'c.png', images: ['a.png'], stock: '0', price: '12.5' })).toMatchObject({ images: ['a.png', 'c.png'], stock: 0, price: 12.5 });
    for (const wrong of [{ name: 'no id' }, { id: 'p', price: 'x' }, { id: 'p', name: ['Latte'] }, { id: 'p', images: [{}] }]) {
      expect(() => read({ id: 'b1', products: [wrong] }), JSON.stringify(wrong)).toThrow(AnswerShapeError);
    }
  });
});

describe('filters and barcodes', () => {
  const items = [
    item({ id: 'a', name: 'Şekerli Çay', category: 'Sıcak', barcode: 'ABC123' }),
    item({ id: 'b', name: 'Kahve tadımı', category: 'Atölye', _type: 'service' }),
    item({ id: 'c', name: 'Su', category: '' , barcode: '869' }),
  ];
  it('filters by type, category and a folded search over name, barcode and category', () => {
    expect(filterItems(items, 'service', null, '').map((i) => i.id)).toEqual(['b']);
    expect(filterItems(items, 'all', 'Sıcak', '').map((i) => i.id)).toEqual(['a']);
    expect(filterItems(items, 'all', null, 'sekerli').map((i) => i.id)).toEqual(['a']);
    expect(filterItems(items, 'all', null, 'abc1').map((i) => i.id)).toEqual(['a']);
    expect(filterItems(items, 'all', null, 'atolye').map((i) => i.id)).toEqual(['b']);
    expect(filterItems(items, 'all', null, '   ').length).toBe(3);
    expect(categoriesOf(items)).toEqual(['Atölye', 'Sıcak']);
  });
  it('finds by the trimmed barcode ignoring case; blank or unknown finds nothing', () => {
    expect(findByBarcode(items, '  abc123 ')?.id).toBe('a');
    expect(findByBarcode(items, '999')).toBeNull();
    expect(findByBarcode(items, '  ')).toBeNull();
  });
});

describe('cart', () => {
  const latte = item({ variants: [{ id: 's', name: 'Küçük', price: 110 }, { id: 'l', name: 'Büyük', price: 140 }] });
  it('adds one more to the same line, a new line per variant, and drops a line at 0', () => {
    let cart = addToCart([], item({ id: 'p9', price: 50 }), null);
    cart = addToCart(cart, item({ id: 'p9', price: 50 }), null);
    cart = addToCart(cart, latte, latte.variants[0]);
    cart = addToCart(cart, latte, latte.variants[1]);
    expect(cart.map((l) => [l.productId, l.variantId, l.quantity, l.price])).toEqual([
      ['p9', '', 2, 50], ['p1', 's', 1, 110], ['p1', 'l', 1, 140],
    ]);
    cart = stepQuantity(cart, 'p1', 's', -1);
    expect(cart.map((l) => l.variantId)).toEqual(['', 'l']);
  });
});

describe('stock in its unit', () => {
  it.each<[number, string, Language, string]>([
    [12, 'piece', 'tr', '12\u00a0adet'],
    [12.7, 'box', 'en', '12\u00a0box'],
    [2.5, 'kg', 'tr', '2,5\u00a0kg'],
    [2.5, 'kg', 'en', '2.5\u00a0kg'],
    [1234.5, 'g', 'tr', '1234,5\u00a0g'],
    [1.23456, 'L', 'az', '1,235\u00a0L'],
    [3, 'mystery', 'az', '3\u00a0ədəd'],
  ])('%s %s (%s) is %j', (stock, unit, lang, expected) => {
    expect(formatStock(stock, unit, lang)).toBe(expected);
  });
});

describe('receipt', () => {
  it('reads the sale answer, without a receipt when it is of another shape', () => {
    const r = receiptOf({ orderNumber: 1050, items: [{ productName: 'Latte', variantName: 'Büyük', quantity: 2, price: 140 }], subtotal: 280, discount: 28, total: 252, paymentMethod: 'cash' });
    expect(r).toMatchObject({ orderNumber: '1050', subtotal: 280, discount: 28, total: 252 });
    expect(r?.items[0].lineTotal).toBe(280);
    expect(receiptOf({ total: 10 })).toMatchObject({ subtotal: null, discount: 0, items: [] });
    expect(receiptOf({ subtotal: '280', discount: 'x' })).toBeNull();
    expect(receiptOf(undefined)).toBeNull();
  });
});
