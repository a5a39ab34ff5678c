import { describe, expect, it } from 'vitest';
import { categoryChange, categoryListsOf, categoryUnion, type CategoryLists } from '@/lib/customCategories';

const lists = (general: string[], product: string[] = [], service: string[] = []): CategoryLists => ({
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
