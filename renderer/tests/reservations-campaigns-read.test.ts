// The reservations and campaigns answers read into the panel's records: a
// record the page could not act on is left out, and a field of the wrong
// type is dropped rather than drawn as "[object Object]".
import { describe, expect, it } from 'vitest';
import { campaignListOf, foundUsersOf } from '@/lib/campaigns';
import { reservationsOf } from '@/lib/reservations';

describe('reservations read from an answer', () => {
  it.each<[string, unknown]>([
    ['nothing', null],
    ['a list without its wrapper', [{ id: 'rv1', status: 'pending' }]],
    ['a wrapper without a list', { reservations: { id: 'rv1' } }],
  ])('reads none from %s', (_n, answer) => {
    expect(reservationsOf(answer)).toEqual([]);
  });

  it('keeps reservations with an id, each field only of its own type', () => {
    const read = reservationsOf({
      reservations: [
        { status: 'pending' },
        { id: '', status: 'pending' },
        'rv0',
        {
          id: 7, status: 'pending', startAt: '2025-03-01T11:00:00Z', endAt: null, slotType: 'night',
          resourceNames: ['Oda 101', { tr: 'Oda 204', en: 'Room 204' }, '', null],
          units: '2', customerName: { tr: 'Ayşe' }, adults: 2, children: Number.NaN,
          primaryGuest: { phone: 5551234, email: ['a@b.c'] }, totalPrice: '5400', notes: 'Geç giriş', rejectReason: null,
        },
        { id: 'rv2', primaryGuest: 'Ayşe' },
      ],
    });
    expect(read).toEqual([
      {
        id: '7', status: 'pending', startAt: '2025-03-01T11:00:00Z', endAt: null, slotType: 'night',
        resourceNames: ['Oda 101', { tr: 'Oda 204', en: 'Room 204' }],
        units: null, customerName: null, adults: 2, children: null,
        primaryGuest: { phone: '5551234', email: null }, totalPrice: null, notes: 'Geç giriş', rejectReason: null,
      },
      expect.objectContaining({ id: 'rv2', status: '', resourceNames: [], primaryGuest: null }),
    ]);
  });
});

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
