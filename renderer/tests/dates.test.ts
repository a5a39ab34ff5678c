import { afterAll, describe, expect, it } from 'vitest';
import {
  formatClock,
  formatDateTime,
  formatListDate,
  formatMoney,
  formatPercent,
  formatRelative,
  istanbulDateKey,
  istanbulTodayKey,
} from '@/lib/dates';

// The computer's zone must never leak into Istanbul times: every case runs
// in zones on both sides of UTC, one of them in its daylight-saving switch.
const ZONES = ['UTC', 'America/Los_Angeles', 'Asia/Tokyo', 'Europe/Berlin', 'Pacific/Kiritimati'];
const savedTz = process.env.TZ;
afterAll(() => {
  process.env.TZ = savedTz;
});

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe.each(ZONES)('Istanbul time with the computer in %s', (zone) => {
  process.env.TZ = zone;

  it('puts 21:30 UTC on 1 March on 2 March at 00:30', () => {
    process.env.TZ = zone;
    const v = '2025-03-01T21:30:00Z';
    expect(istanbulDateKey(v)).toBe('2025-03-02');
    expect(formatClock(v)).toBe('00:30');
    expect(formatDateTime(v, 'dd MMM yyyy HH:mm', 'en')).toBe('02 Mar 2025 00:30');
    expect(formatDateTime(v, 'dd MMMM yyyy HH:mm', 'tr')).toBe('02 Mart 2025 00:30');
    expect(formatDateTime(v, 'EEEE dd MMMM', 'az')).toBe('Bazar 02 Mart');
  });

  it('formats across the computer zone\'s daylight-saving night', () => {
    process.env.TZ = zone;
    // 01:30 UTC on 30 March 2025 is in Berlin's skipped hour.
    expect(formatDateTime('2025-03-30T01:30:00Z', 'yyyy-MM-dd HH:mm')).toBe('2025-03-30 04:30');
  });

  it('tells today and yesterday by Istanbul days', () => {
    process.env.TZ = zone;
    const now = new Date('2025-06-10T21:01:00Z'); // 00:01 on 11 June in Istanbul
    expect(istanbulTodayKey(0, now)).toBe('2025-06-11');
    expect(istanbulTodayKey(-1, now)).toBe('2025-06-10');
    expect(formatListDate('2025-06-10T20:59:00Z', 'tr', now)).toBe('Dün'); // 23:59 yesterday
    expect(formatListDate('2025-06-10T21:00:30Z', 'tr', now)).toBe('00:00');
    expect(formatListDate('2025-06-08T10:00:00Z', 'en', now)).toBe('08.06');
  });
});

describe('formatRelative', () => {
  const now = new Date('2025-06-10T12:00:00Z');
  it.each([
    [now.getTime() - 59_000, 'tr', 'Az önce'],
    [now.getTime() + 5 * MIN, 'tr', 'Az önce'],
    [now.getTime() - 5 * MIN, 'en', '5 min ago'],
    [now.getTime() - 61 * MIN, 'tr', '1 saat önce'],
    [now.getTime() - (6 * DAY + 23 * HOUR), 'tr', '6 gün önce'],
    [now.getTime() - (6 * DAY + 23 * HOUR), 'az', '6 gün əvvəl'],
    [now.getTime() - 7 * DAY, 'tr', '03.06.2025'],
    [now.getTime() - 7 * DAY, 'en', '06/03/2025'],
    ['not a date', 'tr', ''],
    [null, 'tr', ''],
  ])('%s in %s gives %s', (value, lang, expected) => {
    expect(formatRelative(value as number, lang, now)).toBe(expected);
  });
});

describe('formatMoney', () => {
  it.each([
    [1234.5, 'tr', {}, '1.234,50 ₺'],
    [1234.5, 'en', {}, '1,234.50 ₺'],
    [1234.5, 'az', {}, '1.234,50 ₺'],
    [1234.5, 'tr', { showSymbol: false, suffix: '/ay' }, '1.234,50/ay'],
    ['12.5', 'en', {}, '12.50 ₺'],
    ['abc', 'tr', {}, '0,00 ₺'],
    [Number.POSITIVE_INFINITY, 'en', {}, '0.00 ₺'],
    [0, 'tr', { minimumFractionDigits: 0, maximumFractionDigits: 0 }, '0 ₺'],
    [1.005, 'en', { minimumFractionDigits: 0, maximumFractionDigits: 3 }, '1.005 ₺'],
    [99.999, 'en', { minimumFractionDigits: 3, maximumFractionDigits: 1 }, '99.999 ₺'],
  ])('%j in %s with %j gives %s', (amount, lang, options, expected) => {
    expect(formatMoney(amount, lang, options)).toBe(expected);
  });
});

describe('formatPercent', () => {
  it.each([
    [64.4, 'tr', 0, '%64'],
    [64.4, 'en', 0, '64%'],
    [12.5, 'tr', 2, '%12,5'],
    [12.5, 'en', 2, '12.5%'],
    [10, 'az', 2, '10%'],
    [Number.NaN, 'en', 0, '0%'],
  ])('%d in %s with %d digits gives %s', (percent, lang, digits, expected) => {
    expect(formatPercent(percent, lang, digits)).toBe(expected);
  });
});
