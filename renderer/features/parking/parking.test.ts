import { describe, expect, it } from 'vitest';
import {
  blockBody,
  dayReservations,
  defaultSetup,
  emptyBlock,
  emptyReservation,
  HALF_HOURS,
  hourlyRate,
  parkingFigures,
  parkingOf,
  reservationBody,
  setupChange,
  setupSlots,
  slotKind,
} from '@/features/parking/parking';
import texts from '@/features/parking/texts';

describe('half-hour times', () => {
  it('lists the 48 times of a day from midnight', () => {
    expect(HALF_HOURS).toHaveLength(48);
    expect(HALF_HOURS.slice(0, 3)).toEqual(['00:00', '00:30', '01:00']);
    expect(HALF_HOURS.slice(17, 20)).toEqual(['08:30', '09:00', '09:30']);
    expect(HALF_HOURS.at(-1)).toBe('23:30');
  });
});

describe('setting up the spaces', () => {
  it('sends only named rows, numbered among the sent ones', () => {
    const rows = [{ name: ' A-1 ', type: 'normal' }, { name: '   ', type: 'electric' }, { name: 'B-2', type: '' }];
    expect(setupSlots(rows, 1700000000000)).toEqual([
      { id: 'slot_1700000000000_0', name: 'A-1', type: 'normal', status: 'available' },
      { id: 'slot_1700000000000_1', name: 'B-2', type: 'normal', status: 'available' },
    ]);
  });

  it.each<[string, number | null]>([
    ['20', 20],
    ['12.5', 12.5],
    ['22,5', 22.5],
    ['0', 0],
    ['-3', null],
    ['', 0],
    ['abc', null],
  ])('reads the hourly rate %j as %j', (text, rate) => {
    expect(hourlyRate(text)).toBe(rate);
  });

  it('shows the stored rate in the field’s notation, else the default', () => {
    expect(defaultSetup(12.5).rate).toBe('12,5');
    expect(defaultSetup(0).rate).toBe('20');
    expect(hourlyRate(defaultSetup(2.125).rate)).toBe(2.125);
  });

  // The page read an empty car park; ten spaces were stored elsewhere before the setup was saved.
  const stored = parkingOf({ parkingHourlyRate: 35, parkingSlots: Array.from({ length: 10 }, (_, i) => ({ id: `s${i}`, name: `Z-${i}`, status: 'available' })) });
  const empty = parkingOf({ parkingHourlyRate: 0, parkingSlots: [] });
  const added = setupSlots([{ name: 'A-1', type: 'normal' }], 1);

  it.each<[string, number, number]>([
    ['the rate the user set is the user’s change', 22.5, 22.5],
    ['a rate left as it was read keeps the stored one', 0, 35],
  ])('adds the set-up spaces to the stored ones: %s', (_name, rate, written) => {
    const change = setupChange(stored, empty, added, rate);
    expect(change.parkingSlots.map((s) => s.id)).toEqual([...stored.slots.map((s) => s.id), 'slot_1_0']);
    expect(change.parkingHourlyRate).toBe(written);
  });

  it.each<[string, number, string]>([
    ['en', 1, '1 reservation'],
    ['en', 3, '3 reservations'],
    ['tr', 1, '1 rezervasyon'],
    ['tr', 3, '3 rezervasyon'],
    ['az', 1, '1 rezervasiya'],
    ['az', 3, '3 rezervasiya'],
  ])('counts the day’s reservations in %s: %i', (language, n, text) => {
    expect(texts[language as 'tr' | 'en' | 'az'].dayCount(n)).toBe(text);
  });

  it.each<[unknown, string]>([
    ['normal', 'normal'],
    ['disabled', 'disabled'],
    ['accessible', 'disabled'],
    ['electric', 'electric'],
    ['ev', 'electric'],
    [undefined, 'normal'],
  ])('draws the type %j as %s', (type, kind) => {
    expect(slotKind(type)).toBe(kind);
  });
});

describe('figures and the chosen day', () => {
  const data = parkingOf({
    slots: [
      { id: 'a', name: 'A', status: 'available' },
      { id: 'b', name: 'B', status: 'occupied' },
      { id: 'c', name: 'C', status: 'reserved' },
      { id: 'd', name: 'D', status: 'blocked' },
    ],
    reservations: [
      { id: 'r1', date: '2026-12-13' },
      { id: 'r2', date: '2026-12-14' },
      { id: 'r3', date: '2026-12-14' },
    ],
  });

  it('counts spaces by state and the reservations of the chosen day', () => {
    expect(parkingFigures(data, '2026-12-13')).toEqual({ available: 1, taken: 2, blocked: 1, dayReservations: 1 });
    expect(parkingFigures(data, '2026-12-14').dayReservations).toBe(2);
  });

  it('shows every reservation when the day field is emptied', () => {
    expect(dayReservations(data.reservations, '2026-12-14').map((r) => r.id)).toEqual(['r2', 'r3']);
    expect(dayReservations(data.reservations, '')).toHaveLength(3);
  });
});

describe('reservation and block bodies', () => {
  const slots = [{ id: 's1', name: 'A-1', status: 'available' }];
  const filled = { ...emptyReservation('2026-12-13'), slotId: 's1', customerName: 'Ali Veli', customerPhone: '0532 000 00 00' };

  it.each<[string, object, string]>([
    ['no space', { slotId: '' }, 'slot'],
    ['no name', { customerName: '' }, 'name'],
    ['no phone', { customerPhone: '' }, 'phone'],
  ])('names the missing field of a reservation with %s', (_name, over, missing) => {
    expect(reservationBody({ ...filled, ...over }, slots, '2026-12-13', 'b2')).toEqual({ missing });
  });

  it('sends a reservation without plate, naming the space and falling back to the chosen day', () => {
    expect(reservationBody({ ...filled, date: '' }, slots, '2026-12-20', 'b2')).toEqual({
      body: {
        businessId: 'b2', type: 'reservation', slotId: 's1', slotName: 'A-1', customerName: 'Ali Veli', customerPhone: '0532 000 00 00',
        plateNumber: '', date: '2026-12-20', startTime: '09:00', endTime: '18:00',
      },
    });
    const gone = reservationBody({ ...filled, slotId: 'old' }, slots, '2026-12-13', 'b2');
    expect('body' in gone && gone.body.slotName).toBe('old');
  });

  it.each<[string, object, unknown]>([
    ['no reason', { reason: '' }, { missing: 'reason' }],
    ['no date', { date: '', reason: 'Bakım' }, { missing: 'date' }],
    [
      'all day for every space',
      { reason: 'Bakım', allDay: true, startTime: '10:00', endTime: '12:00' },
      { body: { businessId: 'b2', type: 'block', date: '2026-12-13', startTime: null, endTime: null, reason: 'Bakım', allSlots: true, slotId: null } },
    ],
    [
      'a time range on one space',
      { reason: 'Etkinlik', startTime: '10:00', endTime: '12:30', allSlots: false, slotId: 's1' },
      { body: { businessId: 'b2', type: 'block', date: '2026-12-13', startTime: '10:00', endTime: '12:30', reason: 'Etkinlik', allSlots: false, slotId: 's1' } },
    ],
  ])('block with %s', (_name, over, expected) => {
    expect(blockBody({ ...emptyBlock('2026-12-13'), ...over }, 'b2')).toEqual(expected);
  });
});
