import { describe, expect, it } from 'vitest';
import { categoryChange, categoryListsOf, categoryRename, categoryUnion, type CategoryLists, type CategoryName } from '@/lib/customCategories';

const lists = (general: CategoryName[], product: CategoryName[] = [], service: CategoryName[] = []): CategoryLists => ({
  customCategories: general,
  customProductCategories: product,
  customServiceCategories: service,
});

describe('the categories union', () => {
  it('reads the three lists of the business asked for and shows each name once', () => {
    const answer = { businesses: [{ id: 'b9' }, { id: 'b1', customCategories: ['Tatlı', 4], customProductCategories: ['Tatlı', 'İçecek'] }] };
    const read = categoryListsOf(answer, 'b1');
    expect(read).toEqual(lists(['Tatlı'], ['Tatlı', 'İçecek']));
    expect(categoryUnion(read)).toEqual(['Tatlı', 'İçecek']);
  });

  // loaded: what the page showed; edited: after the user's change; fresh: the lists as stored now.
  it.each([
    ['a name added goes to the general list only', lists(['A'], ['B']), ['A', 'B'], ['A', 'B', 'C'], { customCategories: ['A', 'C'] }],
    ['a name removed goes from every list that holds it', lists(['A', 'B'], ['B'], ['B']), ['A', 'B'], ['A'],
      { customCategories: ['A'], customProductCategories: [], customServiceCategories: [] }],
    ['a name added elsewhere meanwhile stays', lists(['A', 'X'], ['B']), ['A', 'B'], ['B'], { customCategories: ['X'] }],
    ['a name removed elsewhere meanwhile stays removed', lists(['A']), ['A', 'B'], ['A', 'B', 'C'], { customCategories: ['A', 'C'] }],
    ['a name someone stored meanwhile is not added twice', lists(['A'], ['C']), ['A'], ['A', 'C'], {}],
  ])('%s', (_name, fresh, loaded, edited, sent) => {
    expect(categoryChange(fresh, loaded, edited)).toEqual(sent);
  });
});

describe('categories named per language', () => {
  const sweet = { tr: 'Tatlı', en: 'Dessert', az: 'Desert' };

  it('reads a name kept per language as one category with its plain copy in another list', () => {
    const read = categoryListsOf({ businesses: [{ id: 'b1', customCategories: [sweet, { xx: 'Hayır' }], customProductCategories: ['Tatlı', 'İçecek'] }] }, 'b1');
    expect(read).toEqual(lists([sweet], ['Tatlı', 'İçecek']));
    expect(categoryUnion(read)).toEqual([sweet, 'İçecek']);
  });

  it('keeps the names kept per language when another one is added or removed', () => {
    expect(categoryChange(lists([sweet, 'İçecek']), [sweet, 'İçecek'], [sweet, 'İçecek', 'Kahve'])).toEqual({ customCategories: [sweet, 'İçecek', 'Kahve'] });
    expect(categoryChange(lists([sweet, 'İçecek']), [sweet, 'İçecek'], [sweet])).toEqual({ customCategories: [sweet] });
  });

  // from: the name as the form opened; fresh: the lists as stored now.
  it.each([
    ['changes only the Turkish name, the English one changed elsewhere kept', lists([{ ...sweet, en: 'Sweets' }, 'İçecek']), sweet, 'Tatlılar',
      { customCategories: [{ tr: 'Tatlılar', en: 'Sweets', az: 'Desert' }, 'İçecek'] }],
    ['renames it in every list that holds it, in place', lists(['A', sweet], ['Tatlı']), sweet, ' Pasta ',
      { customCategories: ['A', { ...sweet, tr: 'Pasta' }], customProductCategories: ['Pasta'] }],
    ['sends nothing for the name it already has', lists([sweet]), sweet, 'Tatlı', {}],
    ['refuses a blank name', lists([sweet]), sweet, '  ', null],
    ["refuses another category's name", lists([sweet, 'İçecek']), sweet, 'İçecek', null],
  ])('%s', (_name, fresh, from, typed, sent) => {
    expect(categoryRename(fresh, from, typed)).toEqual(sent);
  });
});
