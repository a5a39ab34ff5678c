import { describe, expect, it } from 'vitest';
import { businessBranches, overlayBranch } from '@/lib/business';
import {
  featureOn,
  featureWrite,
  fundOf,
  handoverBody,
  handoverLines,
  handoverText,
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
    expect(handoverLines(fund)).toEqual([{ productId: 'p1', productName: 'Simit', available: 4, text: '' }]);
    expect(handoverLines(null)).toEqual([]);
  });

  // A whole number above what is available is kept at what is available;
  // any other text stays as typed, for the field to name what is wrong.
  it.each([
    ['9', '4'],
    ['1.500', '4'],
    ['3', '3'],
    ['', ''],
    ['-2', '-2'],
    ['2,5', '2,5'],
    ['abc', 'abc'],
  ])('keeps %j of 4 available as %j', (typed, kept) => {
    expect(handoverText(typed, 4)).toBe(kept);
  });

  it('checks quantities, note and photo address in that order', () => {
    const line = { productId: 'p1', productName: 'Simit', available: 4, text: '2' };
    const none = [{ ...line, text: '' }, { ...line, productId: 'p2', text: '0' }];
    for (const text of ['-5', 'abc', '2,5', '1,25']) {
      expect(handoverBody([{ ...line, text }], 'Teslim', '')).toEqual({ refused: true });
    }
    expect(handoverBody(none, '', 'javascript:alert(1)')).toEqual({ problem: 'noQuantity' });
    expect(handoverBody([line], '   ', '')).toEqual({ problem: 'noteRequired' });
    expect(handoverBody([line], 'Teslim', 'javascript:alert(1)')).toEqual({ problem: 'badPhoto' });
    expect(handoverBody([line, ...none], ' Teslim ', '  ')).toEqual({ body: { items: [{ productId: 'p1', quantity: 2 }], note: 'Teslim' } });
    expect(handoverBody([line], 'Teslim', ' https://cdn.example.com/a.jpg ')).toEqual({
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

describe('the feature switch', () => {
  // Stored now: another device switched wifi on after the page read the business.
  const stored = {
    id: 'b1',
    features: { order: true, wifi: true, suspendedProduct: true },
    branches: [
      { id: 'br1', features: { delivery: true } },
      { id: 'br2', features: { delivery: false, suspendedProduct: true } },
    ],
  };

  it('is shown as the branch has it, else as the business has it', () => {
    expect(featureOn(stored, 'br1')).toBe(true);
    expect(featureOn({ ...stored, branches: [{ id: 'br2', features: { suspendedProduct: false } }] }, 'br2')).toBe(false);
    expect(featureOn({ id: 'b1' }, null)).toBe(false);
  });

  it.each([
    [
      "into the business's features when the branch has no value of its own",
      'br1',
      { method: 'put', path: '/api/vendor/businesses/update?businessId=b%201', body: { features: { order: true, wifi: true, suspendedProduct: false } } },
      { order: true, wifi: true, suspendedProduct: false, delivery: true },
    ],
    [
      "into the branch's own features",
      'br2',
      { method: 'patch', path: '/api/vendor/businesses/branches?businessId=b%201', body: { id: 'br2', features: { delivery: false, suspendedProduct: false } } },
      { order: true, wifi: true, suspendedProduct: false, delivery: false },
    ],
    [
      'into the business without a branch',
      null,
      { method: 'put', path: '/api/vendor/businesses/update?businessId=b%201', body: { features: { order: true, wifi: true, suspendedProduct: false } } },
      { order: true, wifi: true, suspendedProduct: false },
    ],
  ])('is written %s, over what is stored now', (_name, branchId, request, shown) => {
    const { entry, ...sent } = featureWrite('b 1', stored, branchId, false);
    expect(sent).toEqual(request);
    expect(overlayBranch(entry, businessBranches(entry).find((b) => b.id === branchId) ?? null)).toEqual(shown);
  });
});

describe('history dates', () => {
  it('are Istanbul time in the Turkish style, else the value itself', () => {
    expect(historyDate('2026-03-01T21:05:00Z')).toBe('02.03.2026 00:05');
    expect(historyDate('dün')).toBe('dün');
    expect(historyDate(null)).toBe('');
  });
});
