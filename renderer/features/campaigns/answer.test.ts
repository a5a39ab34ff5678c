// The campaigns answer parsed by its schema: what the page may draw, and
// what fails the read rather than being drawn as an object or left blank.
import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { CampaignListAnswer, FoundUsersAnswer } from '@/features/campaigns/answer';

describe('campaigns answer', () => {
  it('reads campaigns named per language and catalogue items by `id` or `_id`, one without a name named by its id', () => {
    const { campaigns, products, services } = v.parse(CampaignListAnswer, {
      campaigns: [{ campaignId: 12, name: { tr: 'Kahve Keyfi', en: 'Coffee Treat' }, discountValue: 10 }],
      products: [{ _id: 'p1', name: 'Latte', category: 'Sıcak İçecekler' }, { id: 'p2' }],
    });
    expect(campaigns).toEqual([{ campaignId: '12', name: { tr: 'Kahve Keyfi', en: 'Coffee Treat' }, discountValue: 10 }]);
    expect(products).toEqual([
      { id: 'p1', name: 'Latte', category: 'Sıcak İçecekler' },
      { id: 'p2', name: 'p2', category: null },
    ]);
    expect(services).toEqual([]);
    expect(v.parse(CampaignListAnswer, undefined)).toEqual({ campaigns: [], products: [], services: [] });
  });

  it.each<[string, unknown]>([
    ['a campaign without an id', { campaigns: [{ name: 'Kimliksiz' }] }],
    ['a campaign named by a list', { campaigns: [{ campaignId: 'k', name: ['Kahve'] }] }],
    ['a discount as text', { campaigns: [{ campaignId: 'k', discountValue: 'on' }] }],
    ['an item without an id', { products: [{ name: 'Kimliksiz' }] }],
    ['a category per language', { products: [{ id: 'p2', category: { tr: 'Tatlılar' } }] }],
    ['services that are no list', { services: 'yok' }],
  ])('fails the read on %s', (_n, answer) => {
    expect(v.safeParse(CampaignListAnswer, answer).success).toBe(false);
  });

  it('reads the customers found, and fails on one without an id', () => {
    expect(v.parse(FoundUsersAnswer, { users: [{ id: 3, name: 'Ayşe' }] })).toEqual([{ id: '3', name: 'Ayşe' }]);
    expect(v.safeParse(FoundUsersAnswer, { users: [{ name: 'Kimliksiz' }] }).success).toBe(false);
  });
});
