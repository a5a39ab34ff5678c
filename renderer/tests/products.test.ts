import { describe, expect, it } from 'vitest';
import { productTexts } from '@/components/kit/catalogue/texts';
import { changedFields } from '@/lib/listWrite';
import { packageTexts } from '@/lib/packageTexts';
import { countText } from '@/lib/plural';
import {
  addCategory,
  branchView,
  checkOptionGroups,
  copyGroups,
  emptyProductForm,
  emptyServiceForm,
  formatStock,
  entryIn,
  productFields,
  productFormOf,
  productIsOn,
  productValid,
  readMaxSelections,
  readStock,
  replaceShared,
  serviceFields,
  serviceFormOf,
  serviceValid,
  switchBody,
  withStockText,
  type Entry,
  type OptionGroup,
} from '@/lib/products';

describe('stock', () => {
  it.each([
    ['2,5', 'kg', 2.5],
    ['1.250', 'piece', 1250],
    ['2.5', 'L', 2.5],
    ['1,23456', 'kg', 1.235],
    ['3,7', 'piece', 3],
    ['0', 'kg', 0],
    ['', 'piece', null],
    // Refused by the kit reader: the field names them and the form does not save.
    ['-4', 'piece', null],
    ['abc', 'kg', null],
    ['12 adet', 'piece', null],
  ])('"%s" in %s reads as %s', (typed, unit, expected) => {
    expect(readStock(typed, unit)).toBe(expected);
  });

  it('marks the product available above 0 and unavailable at 0, an empty field changes nothing', () => {
    const kg = { ...emptyProductForm(), unitType: 'kg' as const };
    expect(withStockText(kg, '2,5').isAvailable).toBe(true);
    expect(productFields(withStockText(kg, '2,5')).stock).toBe(2.5);
    expect(withStockText({ ...kg, isAvailable: true }, '0').isAvailable).toBe(false);
    expect(withStockText({ ...kg, isAvailable: true }, '').isAvailable).toBe(true);
    expect('stock' in productFields(withStockText(kg, ''))).toBe(false);
  });

  it.each([
    [2.5, 'kg', 'tr', '2,5\u00a0kg'],
    [1.23, 'g', 'en', '1.23\u00a0g'],
    [12, 'piece', 'tr', '12\u00a0adet'],
    [4, 'box', 'az', '4\u00a0qutu'],
    [7, 'gallon', 'en', '7\u00a0pcs'],
    [-1, 'kg', 'tr', '0\u00a0kg'],
  ] as const)('%s %s in %s shows "%s"', (q, unit, lang, shown) => {
    expect(formatStock(q, unit, lang)).toBe(shown);
  });
});

describe('the product switch', () => {
  it.each([
    [{ isActive: true, isAvailable: true }, true, false],
    [{ isActive: false, isAvailable: true }, false, true],
    [{ isActive: true, isAvailable: false }, false, true],
    [{}, true, false],
  ])('%o shows on=%s and sends isAvailable=%s', (fields, on, sent) => {
    const item = { id: 'p1', ...fields } as Entry;
    expect(productIsOn(item)).toBe(on);
    expect(switchBody('product', item)).toEqual({ productId: 'p1', isAvailable: sent });
  });

  it('switches a service by the opposite of isActive', () => {
    expect(switchBody('service', { id: 's1', isActive: false })).toEqual({ serviceId: 's1', isActive: true });
  });
});

describe('the branch view', () => {
  const shared = {
    defaultServices: [{ id: 'ortak_svc_1', name: 'Saç kesimi' }, { id: 'ortak_svc_2', name: 'Sakal' }],
    defaultProducts: [{ id: '10', name: 'Şampuan' }, { id: '11', name: 'Tarak' }],
  };
  const business = {
    id: 'b1',
    branches: [{ id: 1, name: 'Merkez' }, { id: 2, name: 'Sahil' }],
    branchServices: [{ branchId: 1, services: [{ id: 's9', name: 'Fön' }, { id: 's8', name: 'Saç kesimi özel', ortakServiceId: 'ortak_svc_2' }] }],
    branchProducts: [{ branchId: '1', products: [{ id: 10, name: 'Eski kopya' }, { id: 'p5', name: 'Jöle' }] }],
    branchOrtakServiceIds: [{ branchId: '1', serviceIds: ['ortak_svc_1'] }],
    branchOrtakProductIds: [{ branchId: 1, productIds: [10] }],
    services: [{ id: 's1', name: 'Ana hizmet' }],
    customCategories: ['Boya'],
    customProductCategories: ['Boya', 'Bakım'],
    features: { cargo: true },
  };

  it('lists the shared entries taken over first, then the own ones, comparing ids as text', () => {
    const v = branchView(business, shared, '1');
    expect(v.branchId).toBe('1');
    expect(v.services.map((e) => [e.item.id, e.shared])).toEqual([['ortak_svc_1', true], ['s9', false], ['s8', true]]);
    expect(v.products.map((e) => [e.item.id, e.item.name, e.shared])).toEqual([['10', 'Şampuan', true], ['p5', 'Jöle', false]]);
    expect([...v.takenServiceIds].sort()).toEqual(['ortak_svc_1', 'ortak_svc_2']);
    expect(v.customCategories).toEqual(['Boya', 'Bakım']);
    expect(v.cargo).toBe(true);
  });

  it('falls back to the first branch, and to the business lists without branches', () => {
    expect(branchView(business, shared, 'nope').branchId).toBe('1');
    const plain = branchView({ ...business, branches: [] }, shared, '1');
    expect(plain.branchId).toBeNull();
    expect(plain.services.map((e) => e.item.id)).toEqual(['s1']);
  });
});

describe('service and product forms', () => {
  const svc = (over: Partial<ReturnType<typeof emptyServiceForm>>) => ({ ...emptyServiceForm(), name: 'Kesim', ...over });

  it.each([
    ['price 0, fixed, no variants', svc({ price: '0' }), false],
    ['price 0 with the deposit model', svc({ price: '0', pricingModel: 'deposit_then_final' }), true],
    ['a price', svc({ price: '150' }), true],
    ['two named variants', svc({ variants: [{ name: 'Kısa', price: '100' }, { name: 'Uzun', price: '200' }] }), true],
    ['one named variant', svc({ variants: [{ name: 'Kısa', price: '100' }, { name: ' ', price: '200' }] }), false],
    ['a blank name', svc({ name: '  ', price: '100' }), false],
  ])('service valid with %s: %s', (_, form, valid) => {
    expect(serviceValid(form)).toBe(valid);
  });

  it('sends two named variants of three with the price 0', () => {
    const f = svc({ price: '150', variants: [{ name: ' Kısa ', price: '100' }, { name: '', price: '5' }, { name: 'Uzun', price: 'x' }] });
    expect(serviceFields(f)).toMatchObject({ price: 0, variants: [{ name: 'Kısa', price: 100 }, { name: 'Uzun', price: 0 }], category: 'Diger' });
    expect('duration' in serviceFields(f)).toBe(false);
    expect(serviceFields(svc({ duration: '45', depositAmount: '-5' }))).toMatchObject({ duration: 45, depositAmount: 0 });
  });

  it('checks products and defaults their category', () => {
    const p = { ...emptyProductForm(), name: 'Çay', price: '0' };
    expect(productValid(p)).toBe(false);
    expect(productValid({ ...p, price: '12,5' })).toBe(true);
    expect(productFields({ ...p, price: '12,5', barcode: ' 869 ', unitType: 'bogus' as never })).toMatchObject({
      price: 12.5, category: 'Genel', barcode: '869', unitType: 'piece',
    });
  });
});

describe('stored numbers in the forms', () => {
  const stored: Entry = {
    id: 'p1', name: 'Çekirdek', price: 1.125, stock: 2.125, unitType: 'kg',
    variants: [{ name: 'Yarım', price: 450.5 }, { name: 'Tam', price: 900 }],
  };

  it('shows them in the notation the reader reads back, so a save after a name change sends only the name', () => {
    const loaded = productFormOf(stored);
    expect([loaded.stock, loaded.price, loaded.variants[0].price]).toEqual(['2,125', '1,125', '450,5']);
    expect(productFields(loaded)).toMatchObject({ stock: 2.125, variants: [{ name: 'Yarım', price: 450.5 }, { name: 'Tam', price: 900 }] });
    expect(changedFields(productFields(loaded), productFields({ ...loaded, name: 'Çekirdek kahve' }))).toEqual({ name: 'Çekirdek kahve' });
    const service = serviceFormOf({ id: 's1', name: 'Tadım', duration: 90, price: 1250.5, depositAmount: 100.25 });
    expect([service.duration, service.price, service.depositAmount]).toEqual(['90', '1250,5', '100,25']);
    expect(serviceFields(service)).toMatchObject({ duration: 90, price: 1250.5, depositAmount: 100.25 });
  });

  it.each([
    ['12 adet', false],
    ['-5', false],
    ['2,125', true],
    ['', true],
  ])('the product form with the stock "%s" is valid: %s', (stock, valid) => {
    expect(productValid({ ...emptyProductForm(), name: 'Çay', price: '30', stock, unitType: 'kg' })).toBe(valid);
  });

  it.each([
    ['45', 45],
    ['1.500', 1500],
    ['', undefined],
    ['2,5', 'refused'],
    ['-5', 'refused'],
    ['45 dk', 'refused'],
  ])('the duration "%s" sends %s', (duration, sent) => {
    const f = { ...emptyServiceForm(), name: 'Kesim', price: '100', duration };
    expect(serviceValid(f) ? serviceFields(f).duration : 'refused').toBe(sent);
  });
});

describe('shared-catalogue writes', () => {
  it('changes one entry of the fresh list by id, keeping its id and the fields the form lacks', () => {
    const fresh: Entry[] = [
      { id: 'a', name: 'A', stock: 3, extra: 'x' },
      { id: 'b', name: 'B', stock: 1, addedElsewhere: true },
    ];
    expect(replaceShared(fresh, 'a', { name: 'A2', id: 'zz' })).toEqual([
      { id: 'a', name: 'A2', stock: 3, extra: 'x' },
      { id: 'b', name: 'B', stock: 1, addedElsewhere: true },
    ]);
    expect(replaceShared(fresh, 'gone', { name: 'x' })).toBeNull();
  });
});

describe('option groups', () => {
  const group = (name: string, options: string[]): OptionGroup => ({
    id: name, name, type: 'checkbox', required: false, options: options.map((o, i) => ({ id: `${i}`, name: o, priceAdd: 0.5, isAvailable: true })),
  });

  it.each([
    [[group('Boyut', ['Küçük']), group('', [])], { kind: 'unnamedGroup' }],
    [[group('Boyut', []), group('', [])], { kind: 'noOptions', group: 'Boyut' }],
    [[group('Soslar', ['Acı', ' ']), group('Boyut', [])], { kind: 'unnamedOption', group: 'Soslar' }],
    [[group('Boyut', ['Küçük', 'Büyük'])], null],
  ])('checks %#', (groups, problem) => {
    expect(checkOptionGroups(groups)).toEqual(problem);
  });

  it.each([
    ['3', 3],
    ['', undefined],
    ['0', undefined],
    ['2,5', Number.NaN],
    ['-1', Number.NaN],
    ['üç', Number.NaN],
  ])('reads the most choices "%s" as %s, and refuses to save a refused one', (typed, read) => {
    expect(readMaxSelections(typed)).toBe(read);
    const groups = [{ ...group('Soslar', ['Acı']), maxSelections: readMaxSelections(typed) }];
    expect(checkOptionGroups(groups)).toEqual(Number.isNaN(read) ? { kind: 'maxSelections', group: 'Soslar' } : null);
  });

  it('copies with new ids and without the source name', () => {
    let n = 0;
    const copied = copyGroups([{ ...group('Boyut', ['S', 'L']), sourceItemName: 'Latte' }], () => `new${++n}`);
    expect(copied).toEqual([{ id: 'new1', name: 'Boyut', type: 'checkbox', required: false, options: [
      { id: 'new2', name: 'S', priceAdd: 0.5, isAvailable: true }, { id: 'new3', name: 'L', priceAdd: 0.5, isAvailable: true },
    ] }]);
  });
});

describe('an entry as a business read has it now', () => {
  const answer = {
    businesses: [{
      id: 'b1', branches: [{ id: 'br1' }, { id: 'br2' }],
      branchProducts: [{ branchId: 'br1', products: [{ id: 'p1', name: 'Çay', optionGroups: [] }] }, { branchId: 'br2', products: [{ id: 'p2' }] }],
      services: [{ id: 's1' }],
    }],
  };

  it('finds the branch\'s own entry and nothing of another branch', () => {
    expect(entryIn(answer, 'product', 'br1', 'p1')?.name).toBe('Çay');
    expect(entryIn(answer, 'product', 'br1', 'p2')).toBeNull();
    expect(entryIn({ businesses: [{ id: 'b1', services: [{ id: 's1' }] }] }, 'service', null, 's1')?.id).toBe('s1');
  });
});

describe('categories', () => {
  it.each([
    ['Boya', ['Boya']],
    ['  ', null],
    ['genel', null],
    ['Kesim', null],
  ])('adding "%s"', (name, expected) => {
    expect(addCategory(['Kesim'], name)).toEqual(expected === null ? null : ['Kesim', ...expected]);
  });
});

describe('count texts', () => {
  const en = productTexts.en;
  const pk = packageTexts.en;
  it.each([
    ['option groups', (n: number) => countText('en', n, { one: en.groupCountOne, other: en.groupCount }), ['1 group', '2 groups']],
    ['options', (n: number) => countText('en', n, { one: en.optionsCountOne, other: en.optionsCount }), ['1 option', '2 options']],
    ['copy button', (n: number) => countText('en', n, { one: en.addGroupsOne, other: en.addGroups }), ['Add 1 group', 'Add 2 groups']],
    ['variants', (n: number) => countText('en', n, { one: en.variantOne, other: en.variants }), ['1 variant', '2 variants']],
    ['delivery days', (n: number) => countText('en', n, { one: pk.daysOne, other: pk.days }), ['1 day', '2 days']],
    ['revisions', (n: number) => countText('en', n, { one: pk.revisionsOne, other: pk.revisions }), ['1 revision', '2 revisions']],
  ] as const)('%s read singular for one in English', (_name, text, expected) => {
    expect([text(1), text(2)]).toEqual(expected);
  });
});
