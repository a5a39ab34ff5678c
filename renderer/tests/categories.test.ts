import { describe, expect, it } from 'vitest';
import {
  businessCategories,
  canonicalCategory,
  categoryAliases,
  categoryTree,
  isHotelCategory,
  isSelectableCategory,
  normalizeBusinessCategories,
  validateCategorySelection,
} from '@/lib/categories';
import { resolveBusinessType } from '@/lib/store';

describe('business categories', () => {
  it('carry the 71 records with 15 groups', () => {
    expect(businessCategories).toHaveLength(71);
    expect(categoryTree).toHaveLength(15);
    expect(categoryTree.map((g) => g.categoryId).slice(0, 3)).toEqual(['food_drink', 'pet_animal', 'beauty_care']);
    expect(categoryTree.find((g) => g.categoryId === 'food_drink')!.children.map((c) => c.categoryId)).toEqual([
      'restaurant', 'cafe', 'bakery', 'butcher', 'grocery',
    ]);
  });

  it.each([
    ['Otopark', 'parking_lot'],
    ['OTOPARK', 'parking_lot'],
    ['teknik-servis', 'phone_repair'],
    ['repair', 'phone_repair'],
    ['kafe', 'cafe'],
    ['pastane', 'cafe'],
    ['restaurant', 'restaurant'],
    ['Restaurant', 'restaurant'],
    ['  Spor ', 'gym'],
    ['food-drink', 'food_drink'],
    ['halı yıkama', 'carpet_cleaning'],
    ['otel', 'hotel'],
    ['bilinmeyen', null],
    ['   ', null],
  ])('canonicalCategory(%j) is %j', (text, expected) => {
    expect(canonicalCategory(text)).toBe(expected);
  });

  it('selects only leaves that may be picked', () => {
    expect(isSelectableCategory('cafe')).toBe(true);
    expect(isSelectableCategory('food_drink')).toBe(false);
    expect(isSelectableCategory('repair')).toBe(false);
    expect(isHotelCategory('Konaklama')).toBe(true);
  });

  it('count as a hotel exactly where the catalogue reads the hotel', () => {
    const keys = new Set<string>(Object.keys(categoryAliases));
    for (const c of businessCategories) [c.categoryId, ...(c.legacyIds ?? [])].forEach((k) => keys.add(k));
    for (const key of keys) {
      for (const text of [key, key.toUpperCase(), ` ${key} `]) {
        expect(isHotelCategory(text), text).toBe(canonicalCategory(text) === 'hotel');
      }
    }
    for (const other of [undefined, null, 7, '']) expect(isHotelCategory(other)).toBe(false);
  });

  it.each([
    [[], { ok: false, error: 'En az bir kategori seçmelisiniz.' }],
    [['cafe', 'barber', 'gym', 'taxi'], { ok: false, error: 'En fazla 3 kategori seçebilirsiniz.' }],
    [['barber', 'beauty_salon'], { ok: false, error: 'Aynı üst kategoriden yalnızca bir alt kategori seçilebilir.' }],
    [['cafe', 'uçak'], { ok: false, error: 'Geçersiz kategori: uçak' }],
    [['barber', 'cafe'], { ok: true, categoryIds: ['barber', 'cafe'], primaryCategoryId: 'barber' }],
    [['cafe', 'kafe'], { ok: true, categoryIds: ['cafe'], primaryCategoryId: 'cafe' }],
  ])('validateCategorySelection(%j)', (selected, expected) => {
    expect(validateCategorySelection(selected)).toEqual(expected);
  });

  it('takes the wanted primary when it is selected', () => {
    expect(validateCategorySelection(['barber', 'cafe'], 'cafe')).toMatchObject({ primaryCategoryId: 'cafe' });
  });

  it.each([
    [{ categoryId: 'kafe' }, { categoryIds: ['cafe'], primaryCategoryId: 'cafe', categoryId: 'cafe' }],
    [{ categoryIds: ['berber', 'kafe', 'berber'], primaryCategoryId: 'cafe' }, { categoryIds: ['barber', 'cafe'], primaryCategoryId: 'cafe', categoryId: 'cafe' }],
    [{}, { categoryIds: ['restaurant'], primaryCategoryId: 'restaurant', categoryId: 'restaurant' }],
    [{ categoryId: 'food_drink' }, { categoryIds: ['food_drink'], primaryCategoryId: 'food_drink', categoryId: 'food_drink' }],
  ])('normalizeBusinessCategories(%j)', (business, expected) => {
    expect(normalizeBusinessCategories(business)).toEqual(expected);
  });

  it.each([
    [{ categoryId: 'otel', modules: { rooms: true } }, 'hotel'],
    [{ categoryId: 'otel', modules: { rooms: 'true' } }, 'classic'],
    [{ businessType: 'apart', categoryId: 'cafe' }, 'apart'],
    [{ businessType: 'cafe', categoryId: 'hotel', modules: { rooms: true } }, 'hotel'],
    [{ businessType: '', categoryId: 'cafe' }, 'classic'],
  ])('resolves the business type of %j to %s', (entry, expected) => {
    expect(resolveBusinessType(entry)).toBe(expected);
  });
});
