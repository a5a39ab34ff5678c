import { afterAll, describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import {
  folioOf,
  freeRooms,
  guestStep,
  hotelFigures,
  moduleOn,
  newStayBody,
  newStayForm,
  nextCleaning,
  occupiedRoomIds,
  roomsOf,
  stayBase,
  stayGuests,
  stayPath,
  staysOf,
  type Stay,
} from '@/features/hotel/hotel';

const savedTz = process.env.TZ;
afterAll(() => {
  process.env.TZ = savedTz;
});

// Stays as the front desk gets them: through the stays' schema.
const stay = (id: string, status: string, over: Record<string, unknown> = {}): Stay => staysOf({ stays: [{ id, status, roomId: 'r1', ...over }] })[0];

describe('hotel figures on Istanbul days', () => {
  // 22:30 UTC on 1 March is 01:30 on 2 March in Istanbul.
  const now = new Date('2025-03-01T22:30:00Z');

  it.each(['America/Los_Angeles', 'UTC', 'Asia/Tokyo'])('counts by the Istanbul day with the computer in %s', (zone) => {
    process.env.TZ = zone;
    const stays = [
      // Checked in at 00:15 Istanbul on 2 March: yesterday in UTC, today in Istanbul.
      stay('a', 'checked_in', { checkInDate: '2025-03-01T21:15:00Z', checkOutDate: '2025-03-02' }),
      stay('b', 'reserved', { checkInDate: '2025-03-02', checkOutDate: '2025-03-04' }),
      stay('c', 'checked_out', { checkInDate: '2025-03-02T06:00:00Z', checkOutDate: '2025-03-02T09:00:00Z' }),
      // 20:00 UTC on 1 March is 23:00 on 1 March in Istanbul: yesterday.
      stay('d', 'checked_in', { checkInDate: '2025-03-01T20:00:00Z', checkOutDate: '2025-03-05' }),
      stay('e', 'pending', { checkInDate: '2025-03-02', checkOutDate: '2025-03-03' }),
      stay('f', 'cancelled', { checkInDate: '2025-03-02', checkOutDate: '2025-03-03' }),
    ];
    expect(hotelFigures(stays, now)).toEqual({ occupied: 2, arrivals: 3, departures: 1 });
  });
});

describe('stay paths', () => {
  it.each<[string | null, string | null]>([
    ['deniz-otel', '/api/businesses/deniz-otel'],
    ['a b/c?d', '/api/businesses/a%20b%2Fc%3Fd'],
    [null, null],
    ['', null],
    ['  ', null],
  ])('slug %j: %j', (slug, base) => {
    expect(stayBase(slug)).toBe(base);
  });

  it('encodes the stay id', () => {
    expect(stayPath('/api/businesses/x', 's/1', '/folio')).toBe('/api/businesses/x/stays/s%2F1/folio');
  });
});

describe('rooms and occupancy', () => {
  it('names rooms by name, else id, else "Oda", and ids them by id, else name', () => {
    expect(roomsOf({ resources: [{ id: 7, name: 'Oda 7' }, { name: 'Bahçe' }, { id: 'x', status: 'maintenance' }, {}] })).toEqual([
      { id: '7', name: 'Oda 7', status: 'available' },
      { id: 'Bahçe', name: 'Bahçe', status: 'available' },
      { id: 'x', name: 'x', status: 'maintenance' },
      { id: '', name: 'Oda', status: 'available' },
    ]);
    expect(roomsOf(null)).toEqual([]);
  });

  it('offers the room of a checked-out guest but not that of a guest in house', () => {
    const rooms = roomsOf({ resources: [{ id: 'r1' }, { id: 'r2' }, { id: 'r3' }] });
    const inHouse = [stay('a', 'checked_in', { roomId: 'r2' })];
    expect(freeRooms(rooms, occupiedRoomIds(inHouse)).map((r) => r.id)).toEqual(['r1', 'r3']);
  });

  it('finds guests by folded name, phone or room name, and only stays past the request', () => {
    const rooms = roomsOf({ resources: [{ id: 'r1', name: 'Deniz Süit' }] });
    const stays = [
      stay('a', 'reserved', { primaryGuest: { fullName: 'Şule Işık', phone: '+90 532' } }),
      stay('b', 'pending', { primaryGuest: { fullName: 'Şule Beklemede' } }),
      stay('c', 'rejected', { primaryGuest: { fullName: 'Şule Red' } }),
      stay('d', 'cancelled', { roomId: 'r9', primaryGuest: { fullName: 'Ali' } }),
    ];
    expect(stayGuests(stays, rooms, 'sule').map((s) => s.id)).toEqual(['a']);
    expect(stayGuests(stays, rooms, 'suit').map((s) => s.id)).toEqual(['a']);
    expect(stayGuests(stays, rooms, '532').map((s) => s.id)).toEqual(['a']);
    expect(stayGuests(stays, rooms, '').map((s) => s.id)).toEqual(['a', 'd']);
  });

  it('moves reserved guests in and guests in house out', () => {
    expect([guestStep('reserved'), guestStep('checked_in'), guestStep('checked_out')]).toEqual(['checked_in', 'checked_out', null]);
  });
});

describe('new stay', () => {
  it('starts today and ends tomorrow in Istanbul', () => {
    process.env.TZ = 'America/New_York';
    expect(newStayForm(new Date('2025-03-01T22:30:00Z'))).toMatchObject({ checkInDate: '2025-03-02', checkOutDate: '2025-03-03', roomRate: '0' });
  });

  it.each<[string, Partial<ReturnType<typeof newStayForm>>, Record<string, unknown>]>([
    ['leaves out an empty phone and empty notes', { roomRate: '1500' }, { roomRate: 1500, primaryGuest: { fullName: 'Ali' } }],
    ['sends phone and notes when given', { phone: '0532', notes: 'Geç giriş' }, { primaryGuest: { fullName: 'Ali', phone: '0532' }, notes: 'Geç giriş' }],
    ['reads a Turkish rate', { roomRate: '12,5' }, { roomRate: 12.5 }],
  ])('%s', (_name, over, expected) => {
    const form = { ...newStayForm(new Date('2025-03-01T10:00:00Z')), roomId: 'r1', fullName: 'Ali', ...over };
    expect(newStayBody(form)).toMatchObject({ roomId: 'r1', status: 'reserved', checkInDate: '2025-03-01', checkOutDate: '2025-03-02', ...expected });
    if (!over.phone) expect(newStayBody(form)!.primaryGuest).not.toHaveProperty('phone');
    if (!over.notes) expect(newStayBody(form)).not.toHaveProperty('notes');
  });
});

describe('housekeeping and modules', () => {
  it('cycles needs → in progress → ready → needs', () => {
    expect([nextCleaning(undefined), nextCleaning('in_progress'), nextCleaning('ready'), nextCleaning('needs')]).toEqual([
      'in_progress',
      'ready',
      'needs',
      'in_progress',
    ]);
  });

  it.each<[string, string, Record<string, unknown>, boolean]>([
    ['rooms', 'hotel', { rooms: true }, true],
    ['rooms', 'apart', { rooms: true }, true],
    ['rooms', 'hotel', { rooms: false }, false],
    ['rooms', 'cafe', { rooms: true }, false],
    ['housekeeping', 'apart', { housekeeping: true }, false],
  ])('%s for %s with %j: %s', (module, type, modules, on) => {
    expect(moduleOn(module, type, modules)).toBe(on);
  });
});

describe('folio answer', () => {
  it('reads the guest, the total and the orders, and a settled stay', () => {
    expect(
      folioOf({ stay: { folioStatus: 'settled', primaryGuest: { fullName: 'Ali' } }, folio: { total: '1240.5', orders: [{ orderNumber: 1, total: 5 }] } }),
    ).toEqual({ folioStatus: 'settled', guestName: 'Ali', total: 1240.5, orders: [{ orderNumber: '1', total: 5 }] });
    expect(folioOf(null)).toEqual({ folioStatus: null, guestName: '', total: 0, orders: [] });
  });
});

describe('front desk answers of another shape', () => {
  it.each<[string, () => unknown]>([
    ['a room named by a list', () => roomsOf({ resources: [{ id: 'r1', name: ['Oda'] }] })],
    ['a room named per language with a number in it', () => roomsOf({ resources: [{ id: 'r1', name: { tr: 101 } }] })],
    ['a stay without an id', () => staysOf({ stays: [{ status: 'reserved' }] })],
    ['a guest named by an object', () => staysOf({ stays: [{ id: 's1', status: 'reserved', primaryGuest: { fullName: { tr: 'Ali' } } }] })],
    ['a stay status as an object', () => staysOf({ stays: [{ id: 's1', status: { code: 'reserved' } }] })],
    ['a folio guest named by a list', () => folioOf({ stay: { primaryGuest: { fullName: ['Ali'] } } })],
    ['a folio total that reads as no amount', () => folioOf({ folio: { total: 'bin' } })],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });
});
