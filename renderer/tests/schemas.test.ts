import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnalyticsAnswer } from '@/lib/analytics';
import { AnswerShapeError } from '@/lib/api';
import { groupsToSend, ModifierGroupsAnswer, optionGroupsOf, productFormOf, ProductsBusinessAnswer } from '@/lib/products';
import { amountField, nameField, parseAnswer, serviceText } from '@/lib/schemas';
import { CouponsAnswer } from '@/features/pos/pos';
import { DriversAnswer, personName } from '@/features/taxi/taxi';

const perLanguage = { tr: 'Süt seçimi', en: 'Milk', az: 'Süd seçimi' };

describe('a service text', () => {
  it.each<[string, unknown, unknown]>([
    ['a name per language', perLanguage, perLanguage],
    ['a plain name', 'Boyut', 'Boyut'],
    ['a missing language', { tr: 'Boyut', en: 'Size' }, { tr: 'Boyut', en: 'Size' }],
    ['no language at all', {}, {}],
    ['a number, as its digits', 4, '4'],
  ])('reads %s', (_, input, output) => {
    expect(v.parse(serviceText(), input)).toEqual(output);
  });

  it.each<[string, unknown]>([
    ['a list', ['Boyut']],
    ['a language that is no text', { tr: 5 }],
    ['a language left null', { tr: 'Boyut', en: null }],
    ['a key that is no language', { name: 'Boyut' }],
    ['a switch', true],
    ['a number that is none', Number.NaN],
  ])('refuses %s', (_, input) => {
    expect(v.safeParse(serviceText(), input).success).toBe(false);
    expect(v.safeParse(nameField(), input).success).toBe(false);
  });

  it('reads an absent or null name as none', () => {
    expect(v.parse(v.object({ name: nameField() }), {})).toEqual({ name: '' });
    expect(v.parse(v.object({ name: nameField() }), { name: null })).toEqual({ name: '' });
  });
});

describe('an amount', () => {
  it.each<[unknown, number]>([[12.5, 12.5], ['12.5', 12.5], [' ', 0], [null, 0], [undefined, 0]])('reads %j as %d', (input, n) => {
    expect(v.parse(amountField(), input)).toBe(n);
  });

  it.each([['on iki'], [{}], [Number.POSITIVE_INFINITY]])('refuses %j', (input) => {
    expect(v.safeParse(amountField(), input).success).toBe(false);
  });
});

describe('a catalogue entry', () => {
  const business = (entry: object, more: object = {}) => ({ businesses: [{ id: 'b1', products: [{ id: 'p1', ...entry }], ...more }] });

  it('keeps what the service did not send absent, and reads stored amounts as numbers', () => {
    const read = parseAnswer(ProductsBusinessAnswer, business({ name: 'Latte', price: '12.5', stock: ' ', barcode: 869 }));
    expect(read?.products[0]).toEqual({ id: 'p1', name: 'Latte', price: 12.5, stock: null, barcode: '869' });
  });

  it.each<[string, unknown]>([
    ['a category per language', business({ category: { tr: 'Tatlılar' } })],
    ['a price in words', business({ price: 'on iki' })],
    ['a delivery option that is no text', business({ deliveryOptions: ['kargo', 3] })],
    ['a switch as text', business({ isAvailable: 'evet' })],
    ["a branch's shared ids that are no list", business({}, { branchOrtakProductIds: [{ branchId: 'br1', productIds: 'o1' }] })],
    ['a custom category that is neither a text nor a name per language', business({}, { customCategories: ['Tatlı', ['Tuzlu']] })],
  ])('fails the read on %s', (_n, answer) => {
    expect(() => parseAnswer(ProductsBusinessAnswer, answer)).toThrow(AnswerShapeError);
  });
});

describe('an answer parsed outside the read hook', () => {
  it('throws a wrong shape as a failed read that names where it is', () => {
    const answer = { businesses: [{ id: 'b1', products: [{ id: 'p1', optionGroups: [{ name: ['Boyut'] }] }] }] };
    expect(() => parseAnswer(ProductsBusinessAnswer, answer)).toThrow(AnswerShapeError);
    expect(() => parseAnswer(ProductsBusinessAnswer, answer)).toThrow(/products\.0\.optionGroups\.0\.name/);
  });
});

describe('option groups named per language', () => {
  const answer = {
    groups: [
      {
        id: 'g1', name: perLanguage, type: 'checkbox', maxSelections: 2, sourceItemName: { tr: 'Latte', en: 'Latte (en)' },
        options: [{ id: 'o1', name: { tr: 'Yulaf', en: 'Oat' }, priceAdd: '15' }, { id: 'o2', name: 'İnek', priceAdd: 0, isAvailable: false }],
      },
    ],
  };

  it('edits the Turkish names and keeps the product they come from', () => {
    const [group] = parseAnswer(ModifierGroupsAnswer, answer);
    expect(group).toMatchObject({ name: 'Süt seçimi', storedName: perLanguage, maxSelections: 2, sourceItemName: { tr: 'Latte', en: 'Latte (en)' } });
    expect(group.options.map((o) => [o.name, o.priceAdd, o.isAvailable])).toEqual([['Yulaf', 15, true], ['İnek', 0, false]]);
  });

  it('sends a Turkish edit with the other languages kept, a plain name as typed, and no source', () => {
    const [group] = parseAnswer(ModifierGroupsAnswer, answer);
    const edited = { ...group, name: 'Süt', options: group.options.map((o) => ({ ...o, name: `${o.name}!` })) };
    expect(groupsToSend([edited])).toEqual([
      {
        id: 'g1', name: { ...perLanguage, tr: 'Süt' }, type: 'checkbox', required: false, maxSelections: 2,
        options: [
          { id: 'o1', name: { tr: 'Yulaf!', en: 'Oat' }, priceAdd: 15, isAvailable: true },
          { id: 'o2', name: 'İnek!', priceAdd: 0, isAvailable: false },
        ],
      },
    ]);
  });
});

describe('readers of names kept per language', () => {
  it('keeps a coupon name per language and refuses a coupon without its campaign', () => {
    const [coupon] = parseAnswer(CouponsAnswer, { coupons: [{ campaignId: 7, name: { tr: 'Hafta sonu', en: 'Weekend' }, discountType: 'percentage', discountValue: 10 }] });
    expect(coupon).toMatchObject({ campaignId: '7', name: { tr: 'Hafta sonu', en: 'Weekend' }, couponCode: null });
    expect(() => parseAnswer(CouponsAnswer, { coupons: [{ name: 'Hafta sonu' }] })).toThrow(AnswerShapeError);
  });

  it("names a driver by the name kept per language before the account's", () => {
    const { staff } = parseAnswer(DriversAnswer, {
      staff: [
        { id: 's1', displayName: { tr: 'Murat Usta', en: 'Master Murat' }, user: { name: 'Murat Kılıç' } },
        { id: 's2', displayName: null, user: { name: 'Zehra Er' } },
      ],
    });
    expect(staff.map((s) => personName(s, 'en'))).toEqual(['Master Murat', 'Zehra Er']);
    expect(() => parseAnswer(DriversAnswer, { staff: [{ id: 's1', displayName: ['Murat'] }] })).toThrow(AnswerShapeError);
  });

  it('keeps the top options named per language and refuses a figure that is no number', () => {
    const report = parseAnswer(AnalyticsAnswer, { topModifiers: [{ optionId: 'o1', optionName: { tr: 'Yulaf', en: 'Oat' }, groupName: 'Süt', selectCount: '3' }] });
    expect(report?.topModifiers).toEqual([{ optionId: 'o1', optionName: { tr: 'Yulaf', en: 'Oat' }, groupName: 'Süt', selectCount: 3, totalPriceAdd: 0 }]);
    expect(() => parseAnswer(AnalyticsAnswer, { summary: { totalRevenue: 'çok' } })).toThrow(AnswerShapeError);
  });
});

describe('option groups of a record not parsed by its read', () => {
  it('are checked when the options dialog takes them: no group without options reaches it', () => {
    expect(optionGroupsOf(undefined)).toEqual([]);
    expect(optionGroupsOf([{ id: 'g1', name: 'Boyut' }])[0].options).toEqual([]);
    expect(() => productFormOf({ id: 'p1', optionGroups: [{ id: 'g1', options: 'yok' }] } as never)).toThrow(AnswerShapeError);
  });
});
