import { AxiosError, type AxiosResponse } from 'axios';
import { afterAll, describe, expect, it } from 'vitest';
import {
  changeBody,
  changeFailure,
  reservationActions,
  reservationPeriod,
  reservationsOpen,
  reservationsPath,
} from '@/features/reservations/reservations';

// The date line must read Istanbul time whatever the computer's zone is:
// every case runs with the computer west and east of Istanbul and in UTC.
const ZONES = ['America/New_York', 'Asia/Tokyo', 'UTC'];
const savedTz = process.env.TZ;
afterAll(() => {
  process.env.TZ = savedTz;
});

describe.each(ZONES)('reservation date line with the computer in %s', (zone) => {
  it.each<[string, { startAt: unknown; endAt: unknown; slotType?: string }, string, string]>([
    // 07:00–09:00 UTC is 10:00–12:00 in Istanbul, one day.
    ['a time slot on one day', { startAt: '2025-03-01T07:00:00Z', endAt: '2025-03-01T09:00:00Z', slotType: 'time_slot' }, 'tr', '1 Mar 2025 · 10:00–12:00'],
    // 22:00 UTC on 28 Feb is already 1 March in Istanbul: still one Istanbul day.
    ['a slot that is two UTC days but one Istanbul day', { startAt: '2025-02-28T22:00:00Z', endAt: '2025-03-01T01:30:00Z', slotType: 'time_slot' }, 'en', '1 Mar 2025 · 01:00–04:30'],
    // 20:00–22:00 UTC on one UTC day crosses Istanbul midnight.
    ['a slot that crosses Istanbul midnight', { startAt: '2025-03-01T20:00:00Z', endAt: '2025-03-01T22:00:00Z', slotType: 'time_slot' }, 'tr', '1 Mar 2025 23:00 – 2 Mar 2025 01:00'],
    ['a stay from the 1st to the 3rd', { startAt: '2025-03-01T11:00:00Z', endAt: '2025-03-03T08:00:00Z', slotType: 'night' }, 'tr', '1 Mar 2025 – 3 Mar 2025'],
    ['a stay in Azerbaijani', { startAt: '2025-03-01T11:00:00Z', endAt: '2025-03-03T08:00:00Z' }, 'az', '1 Mar 2025 – 3 Mar 2025'],
    ['a December stay in Azerbaijani has a month name', { startAt: '2025-12-01T11:00:00Z', endAt: '2025-12-03T08:00:00Z' }, 'az', '1 Dek 2025 – 3 Dek 2025'],
    ['an unknown language reads Turkish', { startAt: '2025-06-01T11:00:00Z', endAt: '2025-06-02T08:00:00Z', slotType: 'day' }, 'de', '1 Haz 2025 – 2 Haz 2025'],
    ['an invalid start', { startAt: 'yarın', endAt: '2025-03-03T08:00:00Z' }, 'tr', ''],
    ['a missing end', { startAt: '2025-03-01T11:00:00Z', endAt: null, slotType: 'time_slot' }, 'tr', ''],
  ])('%s', (_name, r, language, expected) => {
    process.env.TZ = zone;
    expect(reservationPeriod(r as never, language)).toBe(expected);
  });
});

describe('who takes reservations', () => {
  it.each<[string | null, Record<string, unknown>, boolean]>([
    ['hotel', { rooms: true }, true],
    ['venue', { reservation: true }, true],
    ['service', { reservation: true, rooms: false }, true],
    ['coworking', {}, false],
    ['restaurant', { reservation: true }, false],
    [null, { reservation: true }, false],
    ['apart', { reservation: 'true' }, false],
  ])('type %s with %j: %s', (type, modules, open) => {
    expect(reservationsOpen(type, modules)).toBe(open);
  });
});

describe('status changes', () => {
  it('offers confirm and reject while pending, cancel once confirmed, nothing after', () => {
    expect(reservationActions('pending')).toEqual(['confirm', 'reject']);
    expect(reservationActions('confirmed')).toEqual(['cancel']);
    for (const s of ['checked_in', 'checked_out', 'cancelled', 'rejected', 'other']) expect(reservationActions(s)).toEqual([]);
  });

  it.each<[Parameters<typeof changeBody>[0], string, object]>([
    ['confirm', 'ignored', { status: 'confirmed' }],
    ['reject', '  Tarihler dolu  ', { status: 'rejected', rejectReason: 'Tarihler dolu' }],
    ['reject', '   ', { status: 'rejected' }],
    ['cancel', 'ignored', { status: 'cancelled' }],
  ])('%s with reason %j sends %j', (action, reason, body) => {
    expect(changeBody(action, reason)).toEqual(body);
  });

  it('asks for the status filter only when one is chosen', () => {
    expect(reservationsPath('b 2', 'upcoming', 'all')).toBe('/api/vendor/reservations?businessId=b+2&when=upcoming');
    expect(reservationsPath('b2', 'past', 'rejected')).toBe('/api/vendor/reservations?businessId=b2&when=past&status=rejected');
  });

  const failure = (status: number, data: unknown) =>
    new AxiosError('x', 'ERR', undefined, undefined, { status, data } as AxiosResponse);
  const texts = { updated: 'ok', failed: 'İşlem başarısız.', stale: 'Bu rezervasyonun durumu değişmiş; liste yenilendi.' };

  it.each<[string, unknown, string]>([
    ['a resource conflict names itself', failure(409, { error: 'resource_conflict', message: 'Oda 101 bu tarihlerde dolu' }), 'Oda 101 bu tarihlerde dolu'],
    ['a resource conflict without message', failure(409, { error: 'resource_conflict' }), 'İşlem başarısız.'],
    ['another 409 means a stale status', failure(409, { error: 'invalid_transition' }), 'Bu rezervasyonun durumu değişmiş; liste yenilendi.'],
    ['another failure shows the server text', failure(500, { error: 'Sunucu meşgul' }), 'Sunucu meşgul'],
    ['a failure without text', failure(500, {}), 'İşlem başarısız.'],
    ['no answer at all', new Error('network'), 'İşlem başarısız.'],
  ])('%s', (_name, error, text) => {
    expect(changeFailure(error, texts)).toEqual({ ok: false, text });
  });
});
