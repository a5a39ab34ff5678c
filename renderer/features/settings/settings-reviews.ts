// Reviews of the business: the site's own, those kept from the map services,
// their photos, and the reviews of single catalog items.
import * as v from 'valibot';
import type { CatalogReview, CatalogTarget } from './catalogReviews';
import { idField, listOf, maybe, plainText } from '@/lib/schemas';

export type ReviewSource = 'site' | 'google' | 'yandex';
export type SourceFilter = 'all' | ReviewSource;

const str = maybe(v.string());
const num = maybe(v.pipe(v.number(), v.finite()));

const StoredSiteReview = v.looseObject({
  id: v.optional(idField()),
  userName: str,
  rating: num,
  comment: str,
  createdAt: str,
  reply: str,
  replyDate: str,
});
export type SiteReview = v.InferOutput<typeof StoredSiteReview>;

const StoredSavedReview = v.looseObject({ author: str, rating: num, text: str, date: str });
export type SavedReview = v.InferOutput<typeof StoredSavedReview>;

/** The site's own reviews of the business. */
export const SiteReviewsAnswer = v.pipe(
  v.nullish(v.looseObject({ reviews: listOf(StoredSiteReview) })),
  v.transform((a) => a?.reviews ?? []),
);

const Summary = maybe(v.looseObject({ rating: num, totalReviews: num, fetchedAt: str }));

/** The reviews kept from one map service, with that service's rating. */
export const SavedReviewsAnswer = v.pipe(
  v.nullish(v.looseObject({ google: Summary, yandex: Summary, reviews: listOf(StoredSavedReview) })),
  v.transform((a) => ({ google: a?.google ?? null, yandex: a?.yandex ?? null, reviews: a?.reviews ?? [] })),
);

const StoredStarStats = maybe(v.looseObject({ counts: v.optional(v.array(v.pipe(v.number(), v.finite()))), total: v.optional(v.pipe(v.number(), v.finite())) }));

/** The star counts of each map service. */
export const StarStatsAnswer = v.pipe(
  v.nullish(v.looseObject({ google: StoredStarStats, yandex: StoredStarStats })),
  v.transform((a) => ({ google: a?.google ?? null, yandex: a?.yandex ?? null })),
);

export interface ReviewRow {
  key: string;
  source: ReviewSource;
  name: string | null;
  rating: number | null;
  date: string | null;
  text: string;
  site?: SiteReview;
}

const StoredScrapeResult = v.looseObject({
  source: plainText(),
  count: v.optional(v.pipe(v.number(), v.finite())),
  rating: num,
  totalReviews: num,
  error: str,
  reviews: v.optional(v.array(v.looseObject({ author: str, rating: num, text: str }))),
});
export type ScrapeResult = v.InferOutput<typeof StoredScrapeResult>;

/** What a fetch from the map services found, per service; null when it says nothing. */
export const ScrapeAnswer = v.pipe(
  v.nullish(v.looseObject({ results: maybe(v.array(StoredScrapeResult)) })),
  v.transform((a) => a?.results ?? null),
);

export type StarStats = NonNullable<v.InferOutput<typeof StoredStarStats>>;

export interface ReviewPhoto {
  src: string;
  source: 'google' | 'yandex';
}

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const text = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v : null);

/** A rating as whole stars, 0 to 5. */
export function wholeStars(rating: number): number {
  return Math.round(Math.min(5, Math.max(0, rating)));
}

export function reviewRows(
  site: SiteReview[],
  google: SavedReview[],
  yandex: SavedReview[],
  source: SourceFilter,
  stars: number | null,
): ReviewRow[] {
  const rows: ReviewRow[] = [];
  if (source === 'all' || source === 'site') {
    site.forEach((r, i) =>
      rows.push({ key: `site-${r.id ?? i}`, source: 'site', name: text(r.userName), rating: isNum(r.rating) ? r.rating : null, date: text(r.createdAt), text: r.comment ?? '', site: r }),
    );
  }
  const saved = (list: SavedReview[], from: 'google' | 'yandex') =>
    list.forEach((r, i) =>
      rows.push({ key: `${from}-${i}`, source: from, name: text(r.author), rating: isNum(r.rating) ? r.rating : null, date: text(r.date), text: r.text ?? '' }),
    );
  if (source === 'all' || source === 'google') saved(google, 'google');
  if (source === 'all' || source === 'yandex') saved(yandex, 'yandex');
  return stars === null ? rows : rows.filter((r) => r.rating !== null && wholeStars(r.rating) === stars);
}

/** Rows for 5 down to 1 stars: the count and the bar's width in percent. */
export function starBars(stats: StarStats | null | undefined): { stars: number; count: number; percent: number }[] {
  const total = isNum(stats?.total) ? stats.total : 0;
  return [5, 4, 3, 2, 1].map((stars) => {
    const raw = stats?.counts?.[stars - 1];
    const count = isNum(raw) ? raw : 0;
    return { stars, count, percent: total > 0 ? (count / total) * 100 : 0 };
  });
}

const StoredPhoto = v.looseObject({ src: plainText(), source: plainText() });

/** The photos kept from the map services; one of a source the panel does not know is left out. */
export const ReviewPhotosAnswer = v.pipe(
  v.nullish(v.looseObject({ photos: listOf(StoredPhoto) })),
  v.transform((a) => usablePhotos(a?.photos ?? [])),
);

export function usablePhotos(photos: { src: string; source: string }[]): ReviewPhoto[] {
  return photos.flatMap((p) => (p.src !== '' && (p.source === 'google' || p.source === 'yandex') ? [{ src: p.src, source: p.source }] : []));
}

/** The scrape request's body; null when both links are blank. */
export function scrapeBody(googleUrl: string, yandexUrl: string): { googleUrl?: string; yandexUrl?: string } | null {
  const g = googleUrl.trim();
  const y = yandexUrl.trim();
  if (!g && !y) return null;
  return { ...(g ? { googleUrl: g } : {}), ...(y ? { yandexUrl: y } : {}) };
}

export function canSaveGoogle(results: ScrapeResult[] | null): boolean {
  return !!results?.some((r) => r.source === 'google' && !r.error);
}

export function capitalized(s: string): string {
  return s ? s.charAt(0).toLocaleUpperCase('tr-TR') + s.slice(1) : s;
}

/** What follows the source's name: "12 yorum · ⭐ 4.6 · toplam 230". */
export function resultSummary(r: ScrapeResult, words: { reviews: (n: number) => string; total: string }): string {
  let line = words.reviews(r.count ?? 0);
  if (isNum(r.rating)) line += ` \u00b7 \u2b50 ${r.rating}`;
  if (isNum(r.totalReviews)) line += ` \u00b7 ${words.total} ${r.totalReviews}`;
  return line;
}

// ---- catalog reviews ------------------------------------------------------

export type { CatalogReview, CatalogTarget } from './catalogReviews';

export function catalogQuery(businessId: string, target: Pick<CatalogTarget, 'targetType' | 'targetId'> | null): string {
  const q = new URLSearchParams({ businessId, limit: '30' });
  if (target?.targetType === 'product' || target?.targetType === 'service') {
    q.set('reviewType', 'catalog');
    q.set('targetType', target.targetType);
    q.set('targetId', target.targetId);
  } else if (target?.targetType === 'package') {
    q.set('reviewType', 'package');
    q.set('packageId', target.targetId);
  }
  return `/api/vendor/catalog-reviews?${q.toString()}`;
}

/** The reply to send, or null when it is too short to send. */
export function catalogReply(review: Partial<Pick<CatalogReview, 'targetType' | 'reviewType'>>, draft: string): { reviewType: string; reply: string } | null {
  const reply = draft.trim();
  if (reply.length < 2) return null;
  return { reviewType: review.targetType === 'package' || review.reviewType === 'package' ? 'package' : 'catalog', reply };
}

/** A date in the language's locale; text that is no date is shown as written. */
export function localDate(value: string | null | undefined, locale: string): string {
  if (!value) return '';
  const t = Date.parse(value);
  return Number.isFinite(t) ? new Date(t).toLocaleDateString(locale) : value;
}
