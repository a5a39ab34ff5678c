// The reservations answer parsed by its schema: what a page may draw, and
// what fails the read rather than being drawn as an object or left blank.
import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { ReservationsAnswer } from '@/features/reservations/answer';

const parse = (answer: unknown) => v.parse(ReservationsAnswer, answer);

describe('reservations answer', () => {
  it.each<[string, unknown]>([
    ['nothing', null],
    ['a wrapper without a list', {}],
  ])('reads none from %s', (_n, answer) => {
    expect(parse(answer)).toEqual([]);
  });

  it('reads each field of its own type, rooms named per language, absent ones as none', () => {
    const read = parse({
      reservations: [
        {
          id: 7, status: 'pending', startAt: '2025-03-01T11:00:00Z', endAt: null, slotType: 'night',
          resourceNames: ['Oda 101', { tr: 'Oda 204', en: 'Room 204' }, '', null],
          units: 2, customerName: 'Ayşe', adults: 2, primaryGuest: { phone: 5551234 }, totalPrice: 5400, notes: 'Geç giriş', rejectReason: null,
        },
        { id: 'rv2' },
      ],
    });
    expect(read).toEqual([
      {
        id: '7', status: 'pending', startAt: '2025-03-01T11:00:00Z', endAt: null, slotType: 'night',
        resourceNames: ['Oda 101', { tr: 'Oda 204', en: 'Room 204' }],
        units: 2, customerName: 'Ayşe', adults: 2, children: null,
        primaryGuest: { phone: '5551234', email: null }, totalPrice: 5400, notes: 'Geç giriş', rejectReason: null,
      },
      expect.objectContaining({ id: 'rv2', status: '', resourceNames: [], primaryGuest: null }),
    ]);
  });

  it.each<[string, Record<string, unknown>]>([
    ['a reservation without an id', { status: 'pending' }],
    ['an empty id', { id: '' }],
    ['a room named by a list', { id: 'r', resourceNames: [['Oda 101']] }],
    ['a customer name per language', { id: 'r', customerName: { tr: 'Ayşe' } }],
    ['a count as text', { id: 'r', units: '2' }],
    ['a guest that is a text', { id: 'r', primaryGuest: 'Ayşe' }],
    ['an e-mail as a list', { id: 'r', primaryGuest: { email: ['a@b.c'] } }],
  ])('fails the read on %s', (_n, reservation) => {
    expect(v.safeParse(ReservationsAnswer, { reservations: [reservation] }).success).toBe(false);
  });

  it('fails the read on a wrapper holding no list', () => {
    expect(v.safeParse(ReservationsAnswer, { reservations: { id: 'rv1' } }).success).toBe(false);
  });
});
