// The campaigns answer read into the panel's records: a record the page could
// not act on is left out, and a field of the wrong type is dropped rather
// than drawn as "[object Object]".
import { describe, expect, it } from 'vitest';
import { campaignListOf, foundUsersOf } from '@/lib/campaigns';

describe('campaigns read from an answer', () => {
  it('keeps campaigns and catalogue items with an id, an item without a name named by its id', () => {
    const { campaigns, products, services } = campaignListOf({
      campaigns: [{ name: 'Kimliksiz' }, { campaignId: 12, name: { tr: 'Kahve Keyfi', en: 'Coffee Treat' }, discountValue: 10 }, null],
      products: [{ _id: 'p1', name: 'Latte', category: 'Sıcak İçecekler' }, { id: 'p2', category: { tr: 'Tatlılar' } }, { name: 'Kimliksiz' }],
      services: 'yok',
    });
    expect(campaigns).toEqual([{ campaignId: '12', name: { tr: 'Kahve Keyfi', en: 'Coffee Treat' }, discountValue: 10 }]);
    expect(products).toEqual([
      { id: 'p1', name: 'Latte', category: 'Sıcak İçecekler' },
      { id: 'p2', name: 'p2', category: null },
    ]);
    expect(services).toEqual([]);
    expect(campaignListOf(undefined)).toEqual({ campaigns: [], products: [], services: [] });
  });

  it('finds only customers with an id', () => {
    expect(foundUsersOf({ users: [{ id: 3, name: 'Ayşe' }, { name: 'Kimliksiz' }, 'u4'] })).toEqual([{ id: '3', name: 'Ayşe' }]);
    expect(foundUsersOf([{ id: 'u1' }])).toEqual([]);
  });
});
