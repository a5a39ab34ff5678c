import { describe, expect, it, vi } from 'vitest';
import { readTurkishAmount } from '@/lib/amount';
import { readAmountField } from '@/lib/amountField';
import { badgeText, countText } from '@/lib/badge';
import { IdempotencyKeys } from '@/lib/idempotency';
import { msToIstanbulMidnight } from '@/lib/useIstanbulToday';
import { NO_IDLE_DELAY_MS, IDLE_TIMEOUT_MS, prefetchMissing, whenIdle } from '@/lib/prefetch';
import { statusText, statusTone } from '@/lib/status';
import { foldTurkish, foldedContains, foldedFilter, foldedMatcher, foldedNeedle } from '@/lib/text-fold';

describe('reading an amount typed in Turkish', () => {
  it.each<[string, number | null]>([
    ['1.250,50', 1250.5],
    ['1.250', 1250],
    ['150,5', 150.5],
    ['2.5', 2.5],
    ['12.50', 12.5],
    ['0.5', 0.5],
    ['1.2500', 1.25],
    ['1.250.000', 1250000],
    ['1.250.000,75', 1250000.75],
    ['149,90', 149.9],
    ['  42 ', 42],
    ['0', 0],
    ['', null],
    ['   ', null],
    ['abc', null],
    ['1,250,50', null],
    ['1.25.0', null],
    ['1250.000', null],
    ['12.50,5', null],
    [',5', null],
    ['5,', null],
    ['.5', null],
    ['5.', null],
    ['-5', null],
    ['1 250', null],
    ['1e3', null],
    ['₺5', null],
    ['1.250,', null],
    ['0.250', null],
    ['0.250,5', null],
  ])('%j reads as %s', (text, expected) => {
    expect(readTurkishAmount(text)).toBe(expected);
  });

  it.each<[string, ReturnType<typeof readAmountField>]>([
    // A first group of "0" never starts a thousands group: "0.250" is no 250.
    ['0.250', { ok: false, problem: 'zeroGroup' }],
    ['0.250,5', { ok: false, problem: 'zeroGroup' }],
    ['00.250', { ok: false, problem: 'zeroGroup' }],
    ['0,250', { ok: true, value: 0.25 }],
    ['0.25', { ok: true, value: 0.25 }],
    ['1.250,50', { ok: true, value: 1250.5 }],
    ['2,125', { ok: true, value: 2.125 }],
    ['10.250', { ok: true, value: 10250 }],
  ])('the field reads %j as %j', (text, read) => {
    expect(readAmountField(text)).toEqual(read);
  });

  it('refuses what is not text', () => {
    expect(readTurkishAmount(5 as unknown)).toBeNull();
    expect(readTurkishAmount(null)).toBeNull();
  });
});

describe('folded search', () => {
  it('folds every Turkish and circumflexed letter', () => {
    expect(foldTurkish('İıĞğŞşÜüÖöÇçÂâÎîÛû')).toBe('IiGgSsUuOoCcAaIiUu');
  });

  it.each<[string, string, boolean]>([
    ['Şule Kafe', 'sule', true],
    ['Şule Kafe', 'SULE', true],
    ['Kuaför Gül', 'gul', true],
    ['ISPARTA ÇİÇEK', 'cicek', true],
    ['ılık çorba', 'ILIK', true],
    ['Ahmet', 'mehmet', false],
    ['Ahmet', '', true],
    ['Çay', 'çay', true],
  ])('%j contains %j: %s', (text, search, expected) => {
    expect(foldedContains(text, search)).toBe(expected);
  });

  it('takes missing text as empty', () => {
    expect(foldedContains(undefined, 'a')).toBe(false);
    expect(foldedContains(null, '')).toBe(true);
  });

  it('answers as the plain search when a matcher keeps each record\'s folded texts', () => {
    // One record object per text, asked every search: a text folded once must serve them all.
    const records = new Map(['Şule Kafe', 'Kuaför Gül', 'ISPARTA ÇİÇEK', 'ılık çorba', 'Ahmet', 'Çay'].map((t) => [t, { t }]));
    const matches = foldedMatcher((r: { t: string }) => [r.t]);
    for (const search of ['sule', 'SULE', 'gul', 'cicek', 'ILIK', 'mehmet', '', 'çay', 'a', 'ş']) {
      for (const [text, record] of records) expect([text, search, matches(record, foldedNeedle(search))]).toEqual([text, search, foldedContains(text, search)]);
    }
  });

  it('finds a record by any of its texts, any language of a per-language one, none missing', () => {
    const matches = foldedMatcher((r: { name: unknown; code?: unknown }) => [r.name, r.code]);
    const record = { name: { tr: 'Türk Kahvesi', en: 'Turkish Coffee' }, code: 4711 };
    expect(['turk', 'COFFEE', '4711', 'null', 'çay'].map((q) => matches(record, foldedNeedle(q)))).toEqual([true, true, true, false, false]);
    expect(matches({ name: null }, foldedNeedle('null'))).toBe(false);
  });

  it('filters a list as the matcher does, never across two texts of a record, afresh for a new list', () => {
    const texts = (r: { name: unknown; code?: unknown }) => [r.name, r.code];
    const matches = foldedMatcher(texts);
    const filter = foldedFilter(texts);
    const list = [
      { name: 'Şule Kafe', code: 'ab12' },
      { name: { tr: 'Türk Kahvesi', en: 'Turkish Coffee' }, code: 4711 },
      { name: 'Ayran' },
      { name: null, code: 'kafe' },
    ];
    for (const search of ['sule', 'KAFE', 'coffee', '4711', 'ayran', 'e ab', 'kafeab', 'ayranundefined', 'null', 'ş']) {
      const needle = foldedNeedle(search);
      expect([search, filter(list, needle)]).toEqual([search, list.filter((r) => matches(r, needle))]);
    }
    // A re-read brings a new list: its texts are its own, not the last list's.
    expect(filter([{ name: 'Çay' }], foldedNeedle('cay'))).toEqual([{ name: 'Çay' }]);
    expect(filter(list, foldedNeedle('cay'))).toEqual([]);
  });
});

describe('status labels', () => {
  it.each<[string, string, string, string]>([
    ['active', 'Aktif', 'Active', 'Aktiv'],
    ['in_progress', 'Devam Ediyor', 'In progress', 'Davam edir'],
    ['refunded', 'İade Edildi', 'Refunded', 'Geri ödənildi'],
    ['scheduled', 'Planlandı', 'Scheduled', 'Planlaşdırıldı'],
    ['pending', 'Bekliyor', 'Pending', 'Gözləyir'],
    ['delivering', 'Yolda', 'On the way', 'Yoldadır'],
    ['delivered', 'Teslim edildi', 'Delivered', 'Çatdırıldı'],
    // The order text wins over the reservation and service ones.
    ['cancelled', 'İptal', 'Cancelled', 'Ləğv edildi'],
    ['checked_in', 'Giriş yapıldı', 'Checked in', 'Giriş edildi'],
    ['completed', 'Tamamlandı', 'Completed', 'Tamamlandı'],
    ['no_show', 'Gelmedi', 'No show', 'Gəlmədi'],
    ['in-progress', 'İşlem Yapılıyor', 'In progress', 'İcra olunur'],
    ['waiting-parts', 'Malzeme Bekleniyor', 'Waiting for parts', 'Material gözləyir'],
    ['mystery_state', 'mystery_state', 'mystery_state', 'mystery_state'],
  ])('%s reads %j / %j / %j', (status, tr, en, az) => {
    expect([statusText(status, 'tr'), statusText(status, 'en'), statusText(status, 'az')]).toEqual([tr, en, az]);
  });

  it('falls back to Turkish for another language', () => {
    expect(statusText('ready', 'de')).toBe('Hazır');
    expect(statusText('ready', undefined)).toBe('Hazır');
  });

  it('names a cancellation by an unavailable counterpart in every language', () => {
    expect(statusText('cancelled', 'tr', 'counterparty_unavailable')).toBe('İptal edildi (karşı taraf artık hizmet vermiyor)');
    expect(statusText('cancelled', 'en', 'counterparty_unavailable')).toMatch(/^Cancelled \(/);
    expect(statusText('cancelled', 'tr', 'customer')).toBe('İptal');
    expect(statusText('pending', 'tr', 'counterparty_unavailable')).toBe('Bekliyor');
  });

  it('does not read inherited object keys as statuses', () => {
    expect(statusText('constructor', 'tr')).toBe('constructor');
    expect(statusTone('toString')).toBe('grey');
  });

  it.each<[string, string]>([
    ['in_progress', 'violet'],
    ['in-progress', 'violet'],
    ['scheduled', 'sky'],
    ['pending', 'amber'],
    ['confirmed', 'blue'],
    ['preparing', 'violet'],
    ['ready', 'emerald'],
    ['delivering', 'cyan'],
    ['delivered', 'grey'],
    ['completed', 'grey'],
    ['checked_out', 'grey'],
    ['cancelled', 'red'],
    ['rejected', 'red'],
    ['checked_in', 'emerald'],
    ['no_show', 'orange'],
    ['waiting-parts', 'orange'],
    ['active', 'green'],
    ['paid', 'green'],
    ['accepted', 'blue'],
    ['reserved', 'blue'],
    ['failed', 'red'],
    ['inactive', 'grey'],
    ['refunded', 'grey'],
    ['anything', 'grey'],
  ])('%s is %s', (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });
});

describe('counts on badges and tabs', () => {
  it.each<[unknown, string, string | null]>([
    [0, '0', null],
    [-3, '0', null],
    [1, '1', '1'],
    [99, '99', '99'],
    [100, '99+', '99+'],
    [150, '99+', '99+'],
    ['7', '7', '7'],
    [undefined, '0', null],
    [Number.NaN, '0', null],
  ])('%j shows %j on a tab and %j on a badge', (n, tab, badge) => {
    expect(countText(n)).toBe(tab);
    expect(badgeText(n)).toBe(badge);
  });
});

describe('one idempotency key per signature', () => {
  it('keeps the key for a retry, also after another write was tried, and renews them after success', () => {
    let n = 0;
    const keys = new IdempotencyKeys(() => `k${++n}`);
    const sale = JSON.stringify(['b1', null, 'cash', null, null, [['p1', null, 2]]]);
    expect(keys.keyFor(sale)).toBe('k1');
    expect(keys.keyFor(sale)).toBe('k1');
    const bigger = JSON.stringify(['b1', null, 'cash', null, null, [['p1', null, 3]]]);
    expect(keys.keyFor(bigger)).toBe('k2');
    // Retrying the first sale after the second was refused is the same sale.
    expect(keys.keyFor(sale)).toBe('k1');
    keys.forget();
    expect(keys.keyFor(sale)).toBe('k3');
    expect(keys.keyFor(bigger)).toBe('k4');
  });

  it('makes random UUIDs by default', () => {
    const keys = new IdempotencyKeys();
    expect(keys.keyFor('x')).toMatch(/^[0-9a-f-]{36}$/);
  });
});

describe('idle prefetch', () => {
  it('waits for idle time with a 3 s limit, else 800 ms', () => {
    const idle = vi.fn((_cb: () => void, _opts?: { timeout: number }) => 7);
    const cancelIdle = vi.fn();
    const timers = { setTimeout: vi.fn(() => 9), clearTimeout: vi.fn() };
    const run = () => {};
    const stop = whenIdle(run, { requestIdleCallback: idle, cancelIdleCallback: cancelIdle, ...timers } as never);
    expect(idle).toHaveBeenCalledWith(run, { timeout: IDLE_TIMEOUT_MS });
    expect(timers.setTimeout).not.toHaveBeenCalled();
    stop();
    expect(cancelIdle).toHaveBeenCalledWith(7);

    const stop2 = whenIdle(run, timers as never);
    expect(timers.setTimeout).toHaveBeenCalledWith(run, NO_IDLE_DELAY_MS);
    stop2();
    expect(timers.clearTimeout).toHaveBeenCalledWith(9);
  });

  it('fetches only keys not cached yet and stores them without revalidating', async () => {
    const cache = new Map<string, { data?: unknown }>([['/cached', { data: 1 }]]);
    const fetcher = vi.fn(async (key: string) => {
      if (key === '/fails') throw new Error('down');
      return { key };
    });
    const put = vi.fn(async () => undefined);
    prefetchMissing(['/cached', '/new', '/fails'], cache, fetcher, put as never);
    await new Promise((r) => setTimeout(r, 0));
    expect(fetcher.mock.calls.map((c) => c[0])).toEqual(['/new', '/fails']);
    expect(put).toHaveBeenCalledTimes(1);
    expect(put).toHaveBeenCalledWith('/new', { key: '/new' }, { revalidate: false });
  });

  it('leaves a key alone that the page itself filled meanwhile', async () => {
    const cache = new Map<string, { data?: unknown }>();
    let finish!: (v: unknown) => void;
    const put = vi.fn(async () => undefined);
    prefetchMissing(['/k'], cache, () => new Promise((r) => (finish = r)), put as never);
    cache.set('/k', { data: 'fresh' });
    finish('prefetched');
    await new Promise((r) => setTimeout(r, 0));
    expect(put).not.toHaveBeenCalled();
  });
});

describe('Istanbul midnight', () => {
  it('counts the time to the next Istanbul midnight whatever the computer’s zone', () => {
    // 20:59:59 UTC is 23:59:59 in Istanbul.
    expect(msToIstanbulMidnight(Date.parse('2026-12-14T20:59:59Z'))).toBe(1_000);
    expect(msToIstanbulMidnight(Date.parse('2026-12-14T21:00:00Z'))).toBe(86_400_000);
  });
});
