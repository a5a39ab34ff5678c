// What customers say about the business: site reviews with replies, reviews
// kept from the map services, their photos, and catalog item reviews.
import { X } from '@/lib/frameIcons';
import { useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterChips } from '@/components/kit/Filters';
import { ReadFailureOf, ReadGate, ReadState } from '@/components/kit/ReadGate';
import { stillSent } from '@/components/kit/sentField';
import { useSentField } from '@/components/kit/useDirtyForm';
import { useWrite, wasStored, type ReadyRead, type Write } from '@/components/kit/useWrite';
import { useEdit } from '@/components/kit/editStore';
import ModalDialog from '@/components/ModalDialog';
import { apiErrorMessage, useApi } from '@/lib/api';
import { NUMBER_LOCALES } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import {
  localDate,
  reviewRows,
  starBars,
  ReviewPhotosAnswer,
  SavedReviewsAnswer,
  SiteReviewsAnswer,
  StarStatsAnswer,
  type ReviewRow,
  type SavedReview,
  type SiteReview,
  type SourceFilter,
} from '@/features/settings/settings-reviews';
import { useStore } from '@/lib/store';
import CatalogReviewsCard from './CatalogReviewsCard';
import ExternalReviewsCard from './ExternalReviewsCard';
import { PhotoTile, SourceBadge, Stars } from './reviewParts';
import texts from './reviewsTexts';
import StarText from '@/components/kit/StarText';

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export default function ReviewsTab({ googleMapsUrl = '', linkReads, onPageError }: {
  googleMapsUrl?: string;
  /** The reads the kept Google link comes from. */
  linkReads?: readonly ReadyRead[];
  onPageError?: (text: string | null) => void;
}) {
  const { p, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const q = businessId ? encodeURIComponent(businessId) : null;
  const site = useApi(q && `/api/reviews?businessId=${q}`, { schema: SiteReviewsAnswer });
  const google = useApi(q && `/api/vendor/external-reviews/saved?businessId=${q}&source=google&limit=50`, { schema: SavedReviewsAnswer });
  const yandex = useApi(q && `/api/vendor/external-reviews/saved?businessId=${q}&source=yandex&limit=50`, { schema: SavedReviewsAnswer });
  const stats = useApi(q && `/api/vendor/external-reviews/stats?businessId=${q}`, { schema: StarStatsAnswer });
  const photosRead = useApi(q && `/api/vendor/external-reviews/photos?businessId=${q}&limit=240`, { schema: ReviewPhotosAnswer });
  // A site review is the business's: its reply's answer counts in every branch.
  const reply = useWrite({ needs: [site], level: 'business' });

  const [source, setSource] = useState<SourceFilter>('all');
  const [stars, setStars] = useState<number | null>(null);
  const [photosOpen, setPhotosOpen] = useState(false);

  // The counts and filters wait for every review read; the rows take the saved ones only once they answered.
  const siteReviews: SiteReview[] = site.status === 'ok' ? site.data : [];
  const googleReviews: SavedReview[] = google.status === 'ok' ? google.data.reviews : [];
  const yandexReviews: SavedReview[] = yandex.status === 'ok' ? yandex.data.reviews : [];
  const photos = photosRead.status === 'ok' ? photosRead.data : [];
  const countsShown = site.ok && google.ok && yandex.ok;
  // Without the filters every row that can be drawn is shown.
  const rows = reviewRows(siteReviews, googleReviews, yandexReviews, countsShown ? source : 'all', stars);
  const locale = NUMBER_LOCALES[language] ?? 'tr-TR';
  const reviewCount = (n: number) => countText(language, n, { one: p.reviewCountOne, other: p.reviewCount });

  const reloadSaved = () => {
    void google.mutate();
    void yandex.mutate();
  };

  const counts = { site: siteReviews.length, google: googleReviews.length, yandex: yandexReviews.length };
  const ratingCards = (
    [
      ['google', google.status === 'ok' ? google.data.google : null, googleReviews.length],
      ['yandex', yandex.status === 'ok' ? yandex.data.yandex : null, yandexReviews.length],
    ] as const
  ).filter(([, summary]) => isNum(summary?.rating));

  return (
    <div className="flex flex-col gap-4" data-testid="reviews-tab">
      <ExternalReviewsCard businessId={businessId} initialGoogleUrl={googleMapsUrl} linkReads={linkReads} onSaved={reloadSaved} onPageError={onPageError} />

      <section className="card flex flex-col gap-4 p-4" data-testid="reviews-card">
        <div>
          <h2 className="text-lg font-semibold">{p.title}</h2>
          <p className="text-sm text-muted-foreground">{p.intro}</p>
        </div>

        <ReadState read={photosRead} loadingText={p.photosLoading} failedText={p.loadFailed}>
          {() =>
            photos.length > 0 && (
              <div className="flex flex-col gap-2">
                <div className="flex items-center justify-between">
                  <h3 className="font-medium">{p.photos}</h3>
                  <ActionButton small variant="ghost" onClick={() => setPhotosOpen(true)}>
                    {p.showAll}
                  </ActionButton>
                </div>
                <div className="flex gap-2 overflow-x-auto pb-1">
                  {photos.slice(0, 40).map((ph, i) => (
                    <PhotoTile key={i} photo={ph} />
                  ))}
                </div>
              </div>
            )
          }
        </ReadState>

        {/* Counted from the review reads: drawn once they answered, beside the star counts' own state. */}
        {countsShown && (
          <FilterChips
            items={[
              { value: 'all', label: fill(p.all, { n: counts.site + counts.google + counts.yandex }) },
              { value: 'site', label: `${p.site} (${counts.site})` },
              { value: 'google', label: `Google (${counts.google})` },
              { value: 'yandex', label: `Yandex (${counts.yandex})` },
            ]}
            value={source}
            onChange={(v) => setSource(v as SourceFilter)}
          />
        )}

        {/* The star counts filter the rows but build none of them: their failure stands in their place alone. */}
        <ReadGate reads={[stats]} failedText={p.loadFailed}>
          <div className="grid gap-3 sm:grid-cols-2">
            {(['google', 'yandex'] as const).map((from) => {
              const s = stats.status === 'ok' ? stats.data[from] : null;
              if (!s || !s.total) return null;
              return (
                <div key={from} className="rounded-md border border-border p-3" data-stars={from}>
                  <h3 className="mb-2 text-sm font-medium">{from === 'google' ? p.googleStars : p.yandexStars}</h3>
                  {starBars(s).map((bar) => (
                    <button
                      key={bar.stars}
                      type="button"
                      aria-pressed={stars === bar.stars}
                      className={`flex w-full items-center gap-2 rounded px-1 py-0.5 text-xs hover:bg-muted ${stars === bar.stars ? 'bg-muted' : ''}`}
                      onClick={() => setStars((cur) => (cur === bar.stars ? null : bar.stars))}
                    >
                      <span className="w-6 text-right">
                        <StarText text={`${bar.stars}★`} />
                      </span>
                      <span className="h-2 flex-1 overflow-hidden rounded bg-muted">
                        <span className={`block h-full ${from === 'google' ? 'bg-[#4285F4]' : 'bg-[#FC3F1D]'}`} style={{ width: `${bar.percent}%` }} />
                      </span>
                      <span className="w-10 text-right tabular-nums">{bar.count}</span>
                    </button>
                  ))}
                </div>
              );
            })}
          </div>
        </ReadGate>
        {stars !== null && (
          <div>
            <ActionButton small variant="ghost" icon={X} onClick={() => setStars(null)}>
              {p.clearFilter}
            </ActionButton>
          </div>
        )}

        {/* The saved map reviews add their rows to the site's: their failure stands beside the site's rows. */}
        <ReadFailureOf reads={[google, yandex]} failedText={p.loadFailed} testId="saved-reviews-failure" />
        <ReadGate reads={[site]} loadingText={p.loading} failedText={p.loadFailed}>
          {ratingCards.length > 0 && (
            <div className="grid gap-3 sm:grid-cols-2">
              {ratingCards.map(([from, summary, saved]) => (
                <div key={from} className="flex items-center gap-3 rounded-md border border-border p-3" data-rating={from}>
                  <span className="text-2xl font-bold">{summary!.rating!.toFixed(1)}</span>
                  <span className="flex flex-col">
                    <Stars rating={summary!.rating!} />
                    <span className="text-xs text-muted-foreground">
                      {from === 'google' ? 'Google · ' : 'Yandex · '}
                      {reviewCount(isNum(summary!.totalReviews) ? summary!.totalReviews : saved)}
                    </span>
                  </span>
                </div>
              ))}
            </div>
          )}

          {rows.length === 0 ? (
            <p className="text-sm text-muted-foreground">{p.empty}</p>
          ) : (
            <ul className="flex flex-col gap-3" data-testid="review-rows">
              {rows.map((row) => (
                <ReviewItem key={row.key} row={row} locale={locale} write={reply} onReplied={() => void site.mutate()} />
              ))}
            </ul>
          )}
        </ReadGate>
      </section>

      {businessId && <CatalogReviewsCard businessId={businessId} />}

      <ModalDialog open={photosOpen} onClose={() => setPhotosOpen(false)} className="!max-w-3xl" testId="review-photos">
        <div className="flex flex-col gap-3">
          <div className="flex items-start justify-between gap-3">
            <div>
              <h2 className="text-lg font-semibold">{p.photos}</h2>
              <p className="text-sm text-muted-foreground">{p.photosIntro}</p>
            </div>
            <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.close} onClick={() => setPhotosOpen(false)}>
              <X className="h-4 w-4" aria-hidden />
            </button>
          </div>
          <div className="grid max-h-[60vh] grid-cols-[repeat(auto-fill,minmax(5rem,1fr))] gap-2 overflow-y-auto">
            {photos.map((ph, i) => (
              <PhotoTile key={i} photo={ph} />
            ))}
          </div>
        </div>
      </ModalDialog>
    </div>
  );
}

function ReviewItem({ row, locale, write, onReplied }: { row: ReviewRow; locale: string; write: Write; onReplied: () => void }) {
  const { p } = usePageTexts(texts);
  const review = row.site;
  const stored = review?.reply ?? '';
  // The reply lives in the edit store: a chip or a star row hiding the review takes nothing with it.
  const edit = useEdit<string>(review?.id ? { page: 'ayarlar', record: `yorum-yaniti:${row.key}` } : null, stored, {
    differs: (value, initial) => value.trim() !== initial.trim(),
    countedByComponent: true,
  });
  const draft = edit.value;
  const [open, setOpen] = useState(false);
  const editing = open || draft !== stored;
  const typed = useRef(draft);
  typed.current = draft;
  const [error, setError] = useState<string | null>(null);
  const sending = write.isBusy(row.key);

  const close = () => {
    setOpen(false);
    edit.drop();
  };
  const toggle = () => {
    if (editing) {
      // A reply typed and not sent is given up only by İptal or the question's "Geri Al", never by a press of the opener.
      if (!edit.dirty) close();
      return;
    }
    setError(null);
    setOpen(true);
  };

  // A reply is sent on its own: leaving while it runs waits for it, and what was sent is not taken back.
  const [sendReply] = useSentField(
    async (id: string, reply: string, sent: string) => {
      const answered = edit.sent(sent);
      const outcome = await write.run({
        row: row.key,
        work: (kit) => kit.send('put', '/api/reviews', { reviewId: id, reply }),
        done: () => {
          onReplied();
          // Typed into while it was sent: the box stays open with what was typed.
          if (stillSent(typed.current, sent)) setOpen(false);
        },
        failed: (e) => setError(apiErrorMessage(e, p.replyFailed)),
      });
      if (wasStored(outcome)) answered();
      return outcome;
    },
    // One source a review: a kept reply goes back to the review it was typed for.
    `yorum-yaniti:${row.key}`,
    {
      typed: editing && edit.dirty,
      send: () => send(),
      revert: close,
      value: draft,
      restore: (kept) => {
        edit.set(kept);
        setOpen(true);
      },
    },
  );
  const send = (): boolean | Promise<boolean> => {
    const id = review?.id;
    if (!id) return false;
    const reply = draft.trim();
    if (!reply) {
      setError(p.replyBlank);
      return false;
    }
    setError(null);
    return sendReply(id, reply, draft);
  };

  return (
    <li className="flex flex-col gap-1.5 rounded-md border border-border p-3 text-sm" data-review={row.key}>
      <div className="flex flex-wrap items-center gap-2">
        <strong className="break-words">{row.name ?? p.anonymous}</strong>
        <SourceBadge source={row.source} siteLabel={p.site} />
        {row.rating !== null && <Stars rating={row.rating} />}
        <span className="ml-auto text-xs text-muted-foreground">{localDate(row.date, locale)}</span>
      </div>
      {row.text && <p className="whitespace-pre-line break-words">{row.text}</p>}
      {review?.reply && !editing && (
        <div className="rounded bg-muted p-2">
          <p className="text-xs font-medium">
            {p.yourReply}
            {review.replyDate ? ` · ${localDate(review.replyDate, locale)}` : ''}
          </p>
          <p className="whitespace-pre-line break-words">{review.reply}</p>
        </div>
      )}
      {review?.id && (
        <div>
          <ActionButton small variant="ghost" aria-expanded={editing} onClick={toggle}>
            {p.reply}
          </ActionButton>
        </div>
      )}
      {editing && (
        <div className="flex flex-col gap-2">
          <textarea className="input !h-auto py-2" rows={3} placeholder={p.replyPlaceholder} value={draft} onChange={(e) => edit.set(e.target.value)} />
          {error && (
            <p role="alert" className="text-xs text-destructive">
              {error}
            </p>
          )}
          <div className="flex gap-2">
            <ActionButton small variant="primary" busy={sending} disabled={sending || !write.ready} onClick={send}>
              {p.send}
            </ActionButton>
            <ActionButton
              small
              onClick={() => {
                close();
                setError(null);
              }}
            >
              {p.cancel}
            </ActionButton>
          </div>
        </div>
      )}
    </li>
  );
}
