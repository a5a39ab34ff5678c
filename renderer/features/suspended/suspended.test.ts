import { describe, expect, it } from 'vitest';
import {
  fundOf,
  handoverBody,
  handoverLines,
  handoverQuantity,
  historyDate,
  isWebAddress,
  markableProducts,
  marksDiffer,
  marksOf,
  productFieldOf,
  withMarks,
} from '@/features/suspended/suspended';

describe('donatable marks', () => {
  it('live in the shared default products when the business has some', () => {
    expect(productFieldOf({ defaultProducts: [{ id: 1 }], products: [{ id: 2 }] })).toBe('defaultProducts');
    expect(productFieldOf({ defaultProducts: [], products: [{ id: 2 }] })).toBe('products');
    expect(markableProducts({ products: [{ id: 2, name: 'Çay', price: 20, suspendable: true }, { name: 'no id' }] })).toEqual([
      { id: '2', name: 'Çay', price: 20, suspendable: true },
    ]);
  });

  it('are set by product id on the fresh entries, keeping what changed meanwhile', () => {
    const shown = markableProducts({ products: [{ id: 'p1', name: 'Simit', stock: 10 }, { id: 'p2', name: 'Çay', stock: 5, suspendable: true }] });
    const marks = { ...marksOf(shown), p1: true };
    // Since the page read them, orders used stock, a product was added and one removed.
    const fresh = [{ id: 'p1', name: 'Simit', stock: 7 }, { id: 'p3', name: 'Ayran', stock: 4 }];
    expect(withMarks(fresh, marks)).toEqual([{ id: 'p1', name: 'Simit', stock: 7, suspendable: true }, { id: 'p3', name: 'Ayran', stock: 4 }]);
  });

  it('are dirty only when a mark differs', () => {
    expect(marksDiffer({ a: true, b: false }, { a: true })).toBe(false);
    expect(marksDiffer({ a: false }, { a: true })).toBe(true);
  });
});

describe('hand-over', () => {
  const fund = fundOf({
    fund: { totalDonations: 9, totalDispensed: 2, items: [
      { productId: 'p1', productName: 'Simit', donated: 6, dispensed: 2, available: 4 },
      { productId: 'p2', productName: 'Çay', donated: 3, dispensed: 3, available: 0 },
    ] },
  });

  it('offers the products with something available', () => {
    expect(handoverLines(fund)).toEqual([{ productId: 'p1', productName: 'Simit', available: 4, quantity: 0 }]);
    expect(handoverLines(null)).toEqual([]);
  });

  it.each([
    ['9', 4],
    ['3', 3],
    ['-2', 0],
    ['', 0],
    ['2.7', 2],
  ])('takes %j of 4 available as %d', (typed, kept) => {
    expect(handoverQuantity(typed, 4)).toBe(kept);
  });

  it('checks quantity, note and photo address in that order', () => {
    const lines = [{ productId: 'p1', productName: 'Simit', available: 4, quantity: 2 }];
    const none = [{ ...lines[0], quantity: 0 }];
    expect(handoverBody(none, '', 'javascript:alert(1)')).toEqual({ problem: 'noQuantity' });
    expect(handoverBody(lines, '   ', '')).toEqual({ problem: 'noteRequired' });
    expect(handoverBody(lines, 'Teslim', 'javascript:alert(1)')).toEqual({ problem: 'badPhoto' });
    expect(handoverBody(lines, ' Teslim ', '  ')).toEqual({ body: { items: [{ productId: 'p1', quantity: 2 }], note: 'Teslim' } });
    expect(handoverBody(lines, 'Teslim', ' https://cdn.example.com/a.jpg ')).toEqual({
      body: { items: [{ productId: 'p1', quantity: 2 }], note: 'Teslim', photoUrl: 'https://cdn.example.com/a.jpg' },
    });
  });

  it.each([
    ['https://x.example/a.png', true],
    ['http://x.example/a.png', true],
    ['javascript:alert(1)', false],
    ['data:image/png;base64,AAAA', false],
    ['file:///etc/passwd', false],
    ['/uploads/a.png', false],
    ['x.example/a.png', false],
  ])('accepts %j as a photo address: %s', (text, ok) => {
    expect(isWebAddress(text)).toBe(ok);
  });
});

describe('history dates', () => {
  it('are Istanbul time in the Turkish style, else the value itself', () => {
    expect(historyDate('2026-03-01T21:05:00Z')).toBe('02.03.2026 00:05');
    expect(historyDate('dün')).toBe('dün');
    expect(historyDate(null)).toBe('');
  });
});
