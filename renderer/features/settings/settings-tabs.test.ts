import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import {
  canApprove,
  decisionFailure,
  deviceLocation,
  deviceName,
  holdOffer,
  isActiveNow,
  minutesAgo,
  offerCheck,
  secondsLeft,
  statusOutcome,
  type DeviceEntry,
} from '@/features/settings/settings-devices';
import {
  canSaveGoogle,
  catalogQuery,
  catalogReply,
  localDate,
  resultSummary,
  reviewRows,
  scrapeBody,
  starBars,
  ReviewPhotosAnswer,
  SavedReviewsAnswer,
  ScrapeAnswer,
  SiteReviewsAnswer,
  StarStatsAnswer,
} from '@/features/settings/settings-reviews';

const names = {
  kindWeb: 'Web tarayıcısı',
  kindPwa: 'Web uygulaması',
  kindDesktop: 'Masaüstü uygulaması',
  kindAndroid: 'Android uygulaması',
  kindIos: 'iOS uygulaması',
  kindOther: 'Diğer',
};
const entry = (over: Partial<DeviceEntry>): DeviceEntry => ({ id: 's1', ...over });

describe('devices', () => {
  it.each([
    [{ online: true }, true],
    [{ online: false }, false],
    [{}, false],
    [{ current: true }, true],
    [{ current: true, online: null }, true],
    [{ current: true, online: false }, false],
  ])('isActiveNow %o → %s', (over, want) => {
    expect(isActiveNow(entry(over as Partial<DeviceEntry>))).toBe(want);
  });

  it.each([
    [{ clientKind: 'web', serverLabel: 'Chrome · Windows' }, 'Chrome · Windows'],
    [{ clientKind: 'pwa', serverLabel: 'Safari · iPhone' }, 'Safari · iPhone'],
    [{ clientKind: 'web', serverLabel: '  ' }, 'Web tarayıcısı'],
    [{ clientKind: 'desktop', serverLabel: 'Chrome' }, 'Masaüstü uygulaması'],
    [{ clientKind: 'ios' }, 'iOS uygulaması'],
    [{ clientKind: 'tv' }, 'Diğer'],
    [{}, 'Diğer'],
  ])('deviceName %o → %s', (over, want) => {
    expect(deviceName(entry(over), names)).toBe(want);
  });

  it('joins the known parts of the location', () => {
    expect(deviceLocation(entry({ location: { city: 'İstanbul', country: 'Türkiye' } }))).toBe('İstanbul, Türkiye');
    expect(deviceLocation(entry({ location: { city: '', country: 'Türkiye' } }))).toBe('Türkiye');
    expect(deviceLocation(entry({ location: null }))).toBeNull();
  });
});

describe('sign-in offer renewal', () => {
  const T = Date.parse('2026-12-13T10:00:00Z');
  const offer = (expiresAt: string) => ({ offerId: 'o1', qrUrl: 'https://localhost/link-device?t=x', expiresAt });

  it('asks the service while the offer is alive and renews once its end passed', () => {
    const held = holdOffer(offer('2026-12-13T10:02:00Z'), T);
    expect(offerCheck(held, T + 60_000)).toBe('status');
    expect(secondsLeft(held, T + 60_000)).toBe(60);
    expect(secondsLeft(held, T + 60_001)).toBe(60); // up to the next whole second
    // Its end passed while the window was hidden: the first check renews it.
    expect(offerCheck(held, T + 10 * 60_000)).toBe('renew');
    expect(secondsLeft(held, T + 10 * 60_000)).toBe(0);
  });

  it('keeps an offer that arrived already past its end until the service says it expired', () => {
    // This computer's clock runs ten minutes ahead of the service's.
    const held = holdOffer(offer('2026-12-13T09:52:00Z'), T);
    expect(offerCheck(held, T)).toBe('status');
    expect(offerCheck(held, T + 60_000)).toBe('status');
    expect(statusOutcome({ status: 'waiting' })).toEqual({ kind: 'wait' });
    expect(statusOutcome({ status: 'expired' })).toEqual({ kind: 'renew' });
  });

  it('asks the service about an offer without a readable end', () => {
    expect(offerCheck(holdOffer(offer('soon'), T), T)).toBe('status');
  });

  it('turns a pending answer into the request with its flags', () => {
    const out = statusOutcome({
      status: 'pending-approval',
      device: { displayName: 'Ayşe\'nin telefonu', target: 'android' },
      countryMismatch: true,
      passwordRequired: 1,
    });
    expect(out).toEqual({
      kind: 'pending',
      request: { displayName: 'Ayşe\'nin telefonu', target: 'android', countryMismatch: true, passwordRequired: false },
    });
  });

  it.each([
    ['wrong_password', 'wrong-password'],
    ['password_required', 'wrong-password'],
    ['device_link_role_blocked', 'role-blocked'],
    ['SESSION_REQUIRED', 'other'],
    [null, 'other'],
  ] as const)('a decision failing with %s → %s', (code, want) => {
    expect(decisionFailure(code)).toBe(want);
  });

  it('allows approval only with the password it needs and from the same country', () => {
    expect(canApprove({ passwordRequired: true }, '', false)).toBe(false);
    expect(canApprove({ passwordRequired: true }, 'x', false)).toBe(true);
    expect(canApprove({ passwordRequired: true }, 'x', true)).toBe(false);
    expect(canApprove({ countryMismatch: true }, '', false)).toBe(false);
    expect(canApprove({}, '', false)).toBe(true);
  });

  it('counts whole minutes since the request, never below 0', () => {
    expect(minutesAgo('2026-12-13T09:57:30Z', T)).toBe(2);
    expect(minutesAgo('2026-12-13T10:05:00Z', T)).toBe(0);
    expect(minutesAgo(undefined, T)).toBeNull();
  });
});

describe('reviews', () => {
  const site = [{ id: 'r1', userName: 'Ayşe', rating: 5, comment: 'Harika' }, { id: 'r2', rating: 3, comment: 'İdare eder' }];
  const google = [{ author: 'Mehmet', rating: 4.5, text: 'Güzel' }, { author: 'Can', rating: 4.4, text: 'İyi' }, { rating: null, text: 'Puansız' }];
  const yandex = [{ author: 'Olga', rating: 5, text: 'Otlichno' }];

  it.each([
    ['all', null, ['site-r1', 'site-r2', 'google-0', 'google-1', 'google-2', 'yandex-0']],
    ['site', null, ['site-r1', 'site-r2']],
    ['google', 5, ['google-0']],
    ['all', 5, ['site-r1', 'google-0', 'yandex-0']],
    ['yandex', 1, []],
  ] as const)('source %s with stars %s', (source, stars, keys) => {
    expect(reviewRows(site, google, yandex, source, stars).map((r) => r.key)).toEqual(keys);
  });

  it('draws the star bars from the counts, missing counts as 0', () => {
    expect(starBars({ counts: [1, 0, 0, 1], total: 4 })).toEqual([
      { stars: 5, count: 0, percent: 0 },
      { stars: 4, count: 1, percent: 25 },
      { stars: 3, count: 0, percent: 0 },
      { stars: 2, count: 0, percent: 0 },
      { stars: 1, count: 1, percent: 25 },
    ]);
    expect(starBars(null).every((b) => b.percent === 0)).toBe(true);
  });

  it('keeps only photos with an address from a known source', () => {
    expect(v.parse(ReviewPhotosAnswer, { photos: [{ src: 'a.jpg', source: 'google' }, { src: 'b.jpg', source: 'site' }, { source: 'yandex' }] })).toEqual([
      { src: 'a.jpg', source: 'google' },
    ]);
    expect(v.parse(ReviewPhotosAnswer, null)).toEqual([]);
  });

  it('reads the review answers, and the site reviews, saved reviews and star counts of the wrong shape fail their reads', () => {
    expect(v.parse(SiteReviewsAnswer, { reviews: [{ id: 3, userName: 'Ayşe', rating: 5 }] })).toEqual([{ id: '3', userName: 'Ayşe', rating: 5 }]);
    expect(v.parse(SavedReviewsAnswer, { google: { rating: 4.6 } })).toEqual({ google: { rating: 4.6 }, yandex: null, reviews: [] });
    expect(v.parse(ScrapeAnswer, {})).toBeNull();
  });

  it.each<[string, v.GenericSchema, unknown]>([
    ['a reviewer named by an object', SiteReviewsAnswer, { reviews: [{ userName: { tr: 'Ayşe' } }] }],
    ['a comment as a list', SiteReviewsAnswer, { reviews: [{ comment: ['Güzel'] }] }],
    ['a rating as text', SiteReviewsAnswer, { reviews: [{ rating: 'beş' }] }],
    ['a saved review author by a list', SavedReviewsAnswer, { reviews: [{ author: ['Can'] }] }],
    ['a summary rating as text', SavedReviewsAnswer, { google: { rating: 'iyi' } }],
    ['star counts that are no list', StarStatsAnswer, { google: { counts: 'çok' } }],
    ['a photo address as an object', ReviewPhotosAnswer, { photos: [{ src: { url: 'a.jpg' }, source: 'google' }] }],
    ['a fetched review author by an object', ScrapeAnswer, { results: [{ source: 'google', reviews: [{ author: { tr: 'Can' } }] }] }],
  ])('fails the read on %s', (_name, schema, answer) => {
    expect(() => parseAnswer(schema, answer)).toThrow(AnswerShapeError);
  });

  it('sends the trimmed links that are not blank', () => {
    expect(scrapeBody('  https://maps.google.com/x ', ' ')).toEqual({ googleUrl: 'https://maps.google.com/x' });
    expect(scrapeBody('', '')).toBeNull();
  });

  it('offers the Google save only after a Google result without error', () => {
    expect(canSaveGoogle([{ source: 'google', error: 'Sayfa açılamadı' }, { source: 'yandex' }])).toBe(false);
    expect(canSaveGoogle([{ source: 'google', count: 3 }])).toBe(true);
    expect(canSaveGoogle(null)).toBe(false);
  });

  it('summarises a result', () => {
    const words = { reviews: (n: number) => `${n} yorum`, total: 'toplam' };
    expect(resultSummary({ source: 'google', count: 12, rating: 4.6, totalReviews: 230 }, words)).toBe('12 yorum · ⭐ 4.6 · toplam 230');
    expect(resultSummary({ source: 'yandex', count: 0 }, words)).toBe('0 yorum');
  });

  it('shows a date that does not parse as written', () => {
    expect(localDate('geçen hafta', 'tr-TR')).toBe('geçen hafta');
    expect(localDate('2026-03-05T12:00:00Z', 'tr-TR')).toBe('05.03.2026');
  });
});

describe('catalog reviews', () => {
  it.each([
    [null, 'businessId=b+1&limit=30'],
    [{ targetType: 'product', targetId: 'p1' }, 'businessId=b+1&limit=30&reviewType=catalog&targetType=product&targetId=p1'],
    [{ targetType: 'service', targetId: 's1' }, 'businessId=b+1&limit=30&reviewType=catalog&targetType=service&targetId=s1'],
    [{ targetType: 'package', targetId: 'k1' }, 'businessId=b+1&limit=30&reviewType=package&packageId=k1'],
  ])('query for %o', (target, query) => {
    expect(catalogQuery('b 1', target)).toBe(`/api/vendor/catalog-reviews?${query}`);
  });

  it('sends a trimmed reply of two characters or more with its review type', () => {
    expect(catalogReply({ targetType: 'product' }, ' a ')).toBeNull();
    expect(catalogReply({ targetType: 'product' }, ' ok ')).toEqual({ reviewType: 'catalog', reply: 'ok' });
    expect(catalogReply({ targetType: 'package' }, 'Teşekkürler')).toEqual({ reviewType: 'package', reply: 'Teşekkürler' });
  });
});
