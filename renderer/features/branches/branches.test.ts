import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import {
  addAuthorityBody,
  addBranchBody,
  AuthoritiesAnswer,
  BranchStaffAnswer,
  branchDeletable,
  branchesOf,
  dayMissingTime,
  editBranchBody,
  hoursSourceOf,
  openStatusOf,
  staffHoursBody,
  staffWeekOf,
  weekdayOf,
} from '@/features/branches/branches';

// Istanbul wall time (UTC+3) on the week of Monday 2026-12-14.
const at = (date: string, time: string) => new Date(`${date}T${time}:00+03:00`);
const MON = '2026-12-14';
const TUE = '2026-12-15';
const SAT = '2026-12-19';
const SUN = '2026-12-20';
const late = [{ open: '22:00', close: '02:00' }];

describe('openStatusOf', () => {
  it.each([
    ['over midnight on both days, Tuesday 01:00', [{ day: 'Pazartesi', timeRanges: late }, { day: 'Salı', timeRanges: late }], at(TUE, '01:00'), { state: 'closingSoon', minutes: 60 }],
    ['over midnight on Monday only, Tuesday 01:00', [{ day: 'Pazartesi', timeRanges: late }], at(TUE, '01:00'), { state: 'closingSoon', minutes: 60 }],
    ['over midnight on Tuesday only, Tuesday 01:00', [{ day: 'Salı', timeRanges: late }], at(TUE, '01:00'), { state: 'opensToday', time: '22:00' }],
    ['over midnight on Monday only, Monday 23:00', [{ day: 'Pazartesi', timeRanges: late }], at(MON, '23:00'), { state: 'openUntil', time: '02:00' }],
    ['over midnight on Tuesday only, Monday 23:00', [{ day: 'Salı', timeRanges: late }], at(MON, '23:00'), { state: 'opensLater', day: 'tomorrow', time: '22:00' }],
    ['Monday only, seen on Saturday', [{ day: 'Pazartesi', timeRanges: [{ open: '09:00', close: '18:00' }] }], at(SAT, '12:00'), { state: 'opensLater', day: 1, time: '09:00' }],
    ['Monday only, seen on Sunday', [{ day: 'pazartesi', timeRanges: [{ open: '09:00', close: '18:00' }] }], at(SUN, '12:00'), { state: 'opensLater', day: 'tomorrow', time: '09:00' }],
    ['Monday only, seen on Monday after closing', [{ day: 'Monday', timeRanges: [{ open: '09:00', close: '18:00' }] }], at(MON, '19:00'), { state: 'opensLater', day: 1, time: '09:00' }],
    ['a close at 23:59 holds that minute', [{ day: 'Pazartesi', timeRanges: [{ open: '09:00', close: '23:59' }] }], at(MON, '23:59'), { state: 'closingSoon', minutes: 0 }],
    ['a close before 23:59 does not', [{ day: 'Pazartesi', timeRanges: [{ open: '09:00', close: '18:00' }, { open: '19:00', close: '20:00' }] }], at(MON, '18:00'), { state: 'opensToday', time: '19:00' }],
    ['the older open and close', [{ day: 'Pazartesi', open: '08:30', close: '17:00' }], at(MON, '10:00'), { state: 'openUntil', time: '17:00' }],
    ['a closed day with ranges opens later', [{ day: 'Pazartesi', closed: true, timeRanges: [{ open: '09:00', close: '18:00' }] }, { day: 'Çarşamba', isClosed: false, open: '10:00', close: '12:00' }], at(MON, '10:00'), { state: 'opensLater', day: 3, time: '10:00' }],
  ])('%s', (_name, hours, now, expected) => {
    expect(openStatusOf(hours, now)).toEqual(expected);
  });

  it('shows nothing when no day opens', () => {
    expect(openStatusOf([{ day: 'Pazartesi', closed: true, open: '09:00', close: '18:00' }, { day: 'Salı', timeRanges: [] }], at(MON, '10:00'))).toBeNull();
    expect(openStatusOf([], at(MON, '10:00'))).toBeNull();
  });

  it.each(['SALI', 'Salı', 'salı', 'SALİ', 'tuesday', 'Tuesday'])('reads %s as Tuesday', (name) => {
    expect(weekdayOf(name)).toBe(2);
  });

  it('takes the first non-empty hours list', () => {
    const general = [{ day: 'Cuma', open: '09:00', close: '10:00' }];
    const own = [{ day: 'Pazar', open: '09:00', close: '10:00' }];
    expect(hoursSourceOf({ workingHours: [], channelWorkingHours: { general } }, { workingHours: own })).toBe(general);
    expect(hoursSourceOf({}, { channelWorkingHours: { general: [] }, workingHours: own })).toBe(own);
    expect(hoursSourceOf({}, null)).toEqual([]);
  });
});

describe('branch writes', () => {
  it('trims the new branch and keeps it active by default', () => {
    expect(addBranchBody('b1', { name: ' Kadıköy ', address: ' Moda Cd. ', city: 'İstanbul ', district: '', phone: ' 0216 ', email: '', isActive: true })).toEqual({
      businessId: 'b1', quantity: 1, branch: { name: 'Kadıköy', address: 'Moda Cd.', city: 'İstanbul', district: '', phone: '0216', email: '', isActive: true },
    });
  });

  it('keeps the main branch and a lone branch', () => {
    const [main, other] = branchesOf({ branches: [{ id: 'm', name: 'Merkez', isMain: true }, { id: 7, name: 'Şube' }] });
    expect(branchDeletable(main, 2)).toBe(false);
    expect(branchDeletable(other, 2)).toBe(true);
    expect(branchDeletable(other, 1)).toBe(false);
    expect(other.id).toBe('7');
  });

  it('sends only the fields of a branch the user changed', () => {
    const [branch] = branchesOf([{ id: 'br1', name: 'Merkez ', city: 'Ankara', phone: '0312' }]);
    expect(editBranchBody('b1', branch, { name: 'Merkez', address: '', city: 'Ankara', district: ' Çankaya ', phone: '0312', email: '', isActive: true })).toEqual({
      businessId: 'b1', id: 'br1', district: 'Çankaya',
    });
  });

  it('reads a branch named per language, and a manager named by the e-mail without a name', () => {
    expect(branchesOf({ branches: [{ id: 'm', name: { tr: 'Merkez', en: 'Centre' }, isActive: false }] })[0]).toMatchObject({
      name: { tr: 'Merkez', en: 'Centre' }, isActive: false, isMain: false,
    });
    expect(v.parse(AuthoritiesAnswer, { managers: [{ userId: 4, branchId: 'br1', name: ' ', email: 'ayse@ornek.com', role: 'readonly' }] })).toEqual([
      { userId: '4', branchId: 'br1', name: 'ayse@ornek.com', email: 'ayse@ornek.com', role: 'readonly' },
    ]);
  });

  it.each<[string, () => unknown]>([
    ['a branch named by a list', () => branchesOf({ branches: [{ id: 'm', name: ['Merkez'] }] })],
    ['a branch named per language with a number in it', () => branchesOf([{ id: 'm', name: { tr: 1 } }])],
    ['a branch city per language', () => branchesOf([{ id: 'm', city: { tr: 'Ankara' } }])],
    ['a branch without an id', () => branchesOf([{ name: 'Merkez' }])],
    ['a branch switched on by a text', () => branchesOf([{ id: 'm', isActive: 'evet' }])],
    ['a manager named by an object', () => parseAnswer(AuthoritiesAnswer, { managers: [{ userId: 'u', name: { tr: 'Ayşe' } }] })],
    ['a staff week that is no list', () => parseAnswer(BranchStaffAnswer, { staff: [{ id: 's1', workingHours: 'hafta içi' }] })],
    ['a staff day with a time as an object', () => staffWeekOf([{ day: 'monday', timeRanges: [{ start: { h: 9 }, end: '18:00' }] }])],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });

  it('sends the trimmed e-mail and the level id', () => {
    expect(addAuthorityBody('b1', ' ayse@ornek.com ', 'br1', 'readonly', true)).toEqual({ email: 'ayse@ornek.com', branchId: 'br1', role: 'readonly', allBranches: true, businessId: 'b1' });
  });
});

describe('staff week', () => {
  it('lays stored days over the default week', () => {
    const week = staffWeekOf([{ day: 'tuesday', closed: false, timeRanges: [{ start: '10:00', end: '14:00' }, { start: '15:00', end: '19:00' }] }, { day: 'sunday', closed: false, timeRanges: [] }]);
    expect(week.map((d) => d.day)).toEqual(['monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday', 'sunday']);
    expect(week[0]).toEqual({ day: 'monday', closed: false, timeRanges: [{ start: '09:00', end: '18:00' }] });
    expect(week[1].timeRanges).toHaveLength(2);
    expect(week[6]).toEqual({ day: 'sunday', closed: false, timeRanges: [{ start: '09:00', end: '18:00' }] });
    expect(staffWeekOf(null)[6].closed).toBe(true);
  });

  it('sends null when the branch hours apply', () => {
    expect(staffHoursBody(false, staffWeekOf(null))).toEqual({ workingHours: null });
    expect(staffHoursBody(true, staffWeekOf(null)).workingHours).toHaveLength(7);
  });

  it('puts the days the user changed on the week stored now', () => {
    const loaded = [{ day: 'saturday', closed: false, timeRanges: [{ start: '10:00', end: '16:00' }] }];
    // Meanwhile Saturday was moved elsewhere; the user changed only Monday.
    const fresh = [{ day: 'saturday', closed: false, timeRanges: [{ start: '11:00', end: '15:00' }] }];
    const week = staffWeekOf(loaded).map((d) => (d.day === 'monday' ? { ...d, timeRanges: [{ start: '08:00', end: '17:30' }] } : d));
    const stored = staffHoursBody(true, week, loaded, fresh).workingHours!;
    expect(stored[0].timeRanges).toEqual([{ start: '08:00', end: '17:30' }]);
    expect(stored[5].timeRanges).toEqual([{ start: '11:00', end: '15:00' }]);
  });

  it('names the first open day with a cleared time', () => {
    const week = staffWeekOf(null);
    week[2] = { ...week[2], timeRanges: [{ start: '09:00', end: '' }] };
    week[6] = { ...week[6], closed: true, timeRanges: [{ start: '', end: '' }] };
    expect(dayMissingTime(true, week)).toBe(2);
    expect(dayMissingTime(false, week)).toBeNull();
    expect(dayMissingTime(true, staffWeekOf(null))).toBeNull();
  });
});
