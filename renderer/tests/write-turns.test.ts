// Turns of writes come from the resource written: two spellings of one stored
// record or list share a turn, and a write of one waits for the other's.
import { describe, expect, it } from 'vitest';
import { takeTurn, turnOf } from '@/components/kit/writeTurns';

describe('turnOf', () => {
  it.each([
    ['query in another order', '/api/vendor/x?a=1&businessId=b1', '/api/vendor/x?businessId=b1&a=1'],
    ['an escaped id and a trailing slash', '/api/vendor/businesses/?businessId=b%31', '/api/vendor/businesses?businessId=b1'],
    ["the suspended marks' update of the business's products", '/api/vendor/businesses/update?businessId=b1', '/api/vendor/businesses?businessId=b1'],
    ['the shared catalogue, kept in the business record', '/api/vendor/businesses/shared-catalog?businessId=b1', '/api/vendor/businesses?businessId=b1'],
  ])('gives one turn to %s', (_, a, b) => {
    expect(turnOf(a)).toBe(turnOf(b));
  });

  it.each([
    ['two businesses', turnOf('/api/vendor/businesses?businessId=b1'), turnOf('/api/vendor/businesses?businessId=b2')],
    ['two records of one list', turnOf('/api/vendor/orders?businessId=b1', { kind: 'order', id: 'o1' }), turnOf('/api/vendor/orders?businessId=b1', { kind: 'order', id: 'o2' })],
    ['a record and its list', turnOf('/api/vendor/orders?businessId=b1', { kind: 'order', id: 'o1' }), turnOf('/api/vendor/orders?businessId=b1')],
    ['two lists', turnOf('/api/vendor/resources?businessId=b2'), turnOf('/api/vendor/hotel-reservation-settings?businessId=b2')],
  ])('keeps %s apart', (_, a, b) => {
    expect(a).not.toBe(b);
  });

  it('names one record alike from any list it is read from', () => {
    expect(turnOf('/api/vendor/appointments?day=1', { kind: 'appointment', id: 'a1' })).toBe(turnOf('/api/vendor/dashboard', { kind: 'appointment', id: 'a1' }));
  });

  it('lets a write of the shared catalogue read only after a write of the suspended marks gave its turn', async () => {
    const order: string[] = [];
    const giveMarks = await takeTurn(turnOf('/api/vendor/businesses?businessId=b1'));
    const catalogue = takeTurn(turnOf('/api/vendor/businesses/shared-catalog?businessId=b1')).then((give) => {
      order.push('catalogue');
      give();
    });
    // A turn that did not wait would have read by now.
    await new Promise((r) => setTimeout(r, 0));
    order.push('marks stored');
    giveMarks();
    await catalogue;
    expect(order).toEqual(['marks stored', 'catalogue']);
  });
});
