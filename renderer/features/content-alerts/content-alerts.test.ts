import { describe, expect, it } from 'vitest';
import * as v from 'valibot';
import { AlertsAnswer, alertStatuses, alertTargets, alertsPath, formatAlertTime, reportReasons, tableText } from '@/features/content-alerts/contentAlerts';

describe('texts of codes', () => {
  it.each<[string, Record<string, { tr: string; en: string; az: string }>, string, string, string]>([
    ['a known status', alertStatuses, 'escalated_to_vendor', 'tr', 'Düzeltme gerekli'],
    ['a status in English', alertStatuses, 'resolved', 'en', 'Resolved'],
    ['an unknown status as it came', alertStatuses, 'on_hold', 'tr', 'on_hold'],
    ['a hyphenated target', alertTargets, 'business-package', 'tr', 'Hizmet Paketi'],
    ['an unknown target as it came', alertTargets, 'gallery', 'az', 'gallery'],
    ['a reason', reportReasons, 'not_the_owner', 'tr', 'Bu işletme benim — kaydı devralmak istiyorum'],
    ['a reason in Azerbaijani', reportReasons, 'other', 'az', 'Digər'],
    ['an unknown language reads Turkish', reportReasons, 'spam_or_ad', 'de', 'Spam veya reklam'],
    ['an unknown reason as it came', reportReasons, 'too_loud', 'en', 'too_loud'],
    ['an inherited name is no code', reportReasons, 'toString', 'tr', 'toString'],
  ])('%s', (_, table, code, language, expected) => {
    expect(tableText(table, code, language)).toBe(expected);
  });

  it('has the three languages for every reason', () => {
    expect(Object.keys(reportReasons)).toHaveLength(34);
    for (const words of Object.values(reportReasons)) expect(Object.values(words).every((x) => x.trim() !== '')).toBe(true);
  });
});

describe('the read', () => {
  it.each([
    ['all', '/api/vendor/content-reports?businessId=b%201'],
    ['reviewing', '/api/vendor/content-reports?businessId=b%201&status=reviewing'],
  ] as const)('filter %s reads %s', (filter, path) => {
    expect(alertsPath('b 1', filter)).toBe(path);
  });

  it('takes the items of the answer, one without an id named by its place', () => {
    expect(v.parse(AlertsAnswer, { items: [{ id: 1 }, { targetNameSnapshot: { tr: 'Latte', en: 'Latte (en)' } }] })).toMatchObject([
      { id: '1', targetNameSnapshot: null },
      { id: 'alert-1', targetNameSnapshot: { tr: 'Latte', en: 'Latte (en)' } },
    ]);
    expect(v.parse(AlertsAnswer, null)).toEqual([]);
  });

  it.each<[string, unknown]>([
    ['an item that is no record', { items: ['x'] }],
    ['a name of the wrong shape', { items: [{ id: 1, targetNameSnapshot: ['Latte'] }] }],
    ['a note as a record', { items: [{ id: 1, vendorNote: { text: 'x' } }] }],
  ])('fails the read on %s', (_n, answer) => {
    expect(v.safeParse(AlertsAnswer, answer).success).toBe(false);
  });
});

describe('the creation time', () => {
  // 21:30 UTC is 00:30 on the next Istanbul day, whatever the computer's zone.
  it.each([
    ['tr', '2 Mar 2026 00:30'],
    ['en', 'Mar 2, 2026, 12:30 AM'],
    // Month names, not the "M12" a browser without Azerbaijani data prints.
    ['az', '2 Mar 2026 00:30'],
  ])('in %s', (language, expected) => {
    expect(formatAlertTime('2026-03-01T21:30:00Z', language).replace(/\u202f/g, ' ')).toBe(expected);
  });

  it.each([['not a date'], ['']])('keeps %j as it is', (raw) => {
    expect(formatAlertTime(raw, 'tr')).toBe(raw);
  });
});
