// Reviews of single products, services and packages, each with its reply.
import { ChevronDown } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterChips } from '@/components/kit/Filters';
import { ReadState } from '@/components/kit/ReadGate';
import { useEdit } from '@/components/kit/editStore';
import { useSentField } from '@/components/kit/useDirtyForm';
import { useWrite, wasStored, type Write } from '@/components/kit/useWrite';
import { useApi } from '@/lib/api';
import { NUMBER_LOCALES } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { catalogQuery, catalogReply, localDate, type CatalogReview, type CatalogTarget } from '@/features/settings/settings-reviews';
import { CatalogReviewsAnswer, type CatalogReviews } from './catalogReviews';
import texts from './reviewsTexts';
import { countText } from '@/lib/plural';

const NO_REVIEWS: CatalogReviews = { reviews: [], targets: [] };
const targetKey = (t: CatalogTarget) => `${t.targetType}:${t.targetId}`;

export default function CatalogReviewsCard({ businessId }: { businessId: string }) {
  const { p, language } = usePageTexts(texts);
  const [open, setOpen] = useState(false);
  const [target, setTarget] = useState<CatalogTarget | null>(null);
  const read = useApi(open ? catalogQuery(businessId, target) : null, { schema: CatalogReviewsAnswer, keepPreviousData: true });
  const reply = useWrite({ needs: [read], level: 'business' });
  const { reviews, targets } = read.status === 'ok' ? read.data : NO_REVIEWS;
  const locale = NUMBER_LOCALES[language] ?? 'tr-TR';

  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="catalog-reviews">
      <button type="button" className="flex items-center justify-between gap-3 text-left" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span>
          <span className="block text-lg font-semibold">{p.catalogTitle}</span>
          <span className="block text-sm text-muted-foreground">{p.catalogIntro}</span>
          {open && reviews.length > 0 && (
            <span className="block text-xs font-medium text-muted-foreground" data-testid="catalog-recent">
              {countText(language, reviews.length, { one: p.recentOne, other: p.recent })}
            </span>
          )}
        </span>
        <ChevronDown className={`h-5 w-5 shrink-0 transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {open && (
        <>
          {targets.length > 0 && (
            <FilterChips
              items={[
                { value: '', label: p.everything },
                ...targets.map((t) => ({ value: targetKey(t), label: `${localName(t.targetName, language)} (${t.reviewCount ?? 0})` })),
              ]}
              value={target ? targetKey(target) : ''}
              onChange={(v) => setTarget(targets.find((t) => targetKey(t) === v) ?? null)}
            />
          )}
          <ReadState read={read} loadingText={p.loading} failedText={p.loadFailed}>
            {() =>
              reviews.length === 0 ? (
                <p className="text-sm text-muted-foreground">{p.catalogEmpty}</p>
              ) : (
                <ul className="flex flex-col gap-3">
                  {reviews.map((r) => (
                    <CatalogReviewRow key={r.id} review={r} locale={locale} write={reply} onSaved={() => void read.mutate()} />
                  ))}
                </ul>
              )
            }
          </ReadState>
        </>
      )}
    </section>
  );
}

function CatalogReviewRow({ review, locale, write, onSaved }: { review: CatalogReview; locale: string; write: Write; onSaved: () => void }) {
  const { p, language } = usePageTexts(texts);
  // The reply lives in the edit store: a target chip or the closed card takes nothing with it.
  const edit = useEdit<string>({ page: 'ayarlar', record: `katalog-yorum-yaniti:${review.id}` }, '', { differs: (value) => value.trim() !== '', countedByComponent: true });
  const draft = edit.value;
  const saving = write.isBusy(review.id);
  const badge = review.targetType === 'package' ? p.packages : review.targetType === 'product' ? p.product : p.service;

  // A reply is sent on its own: leaving while it runs waits for it, and what was sent is not taken back.
  const [sendReply] = useSentField(
    async (body: NonNullable<ReturnType<typeof catalogReply>>, sent: string) => {
      // What was typed into the box while the reply was sent stays.
      const answered = edit.sent(sent);
      const outcome = await write.run({
        row: review.id,
        work: (kit) => kit.send('patch', `/api/vendor/catalog-reviews/${encodeURIComponent(review.id)}/reply`, body),
        done: onSaved,
        // A failed reply stays in its box: the owner can try again.
      });
      if (wasStored(outcome)) answered();
      return outcome;
    },
    // One source a review: a kept reply goes back to the review it was typed for.
    `katalog-yorum-yaniti:${review.id}`,
    { typed: edit.dirty, send: () => save(), revert: edit.drop, value: draft, restore: edit.set },
  );
  const save = (): boolean | Promise<boolean> => {
    const body = catalogReply(review, draft);
    if (!body) return false;
    return sendReply(body, draft);
  };

  return (
    <li className="flex flex-col gap-1.5 rounded-md border border-border p-3 text-sm" data-catalog-review={review.id}>
      <div className="flex flex-wrap items-center gap-2">
        <strong className="break-words">{review.userName || p.customer}</strong>
        <span className="rounded bg-muted px-1.5 py-0.5 text-[10px] font-semibold">{badge}</span>
      </div>
      <p className="text-xs text-muted-foreground break-words">
        {localName(review.targetName, language)} · {localDate(review.createdAt, locale)}
      </p>
      <p className="text-xs">
        {typeof review.rating === 'number' ? `${review.rating.toFixed(1)} · ` : ''}
        {countText(language, 1, { one: p.reviewCountOne, other: p.reviewCount })}
      </p>
      {review.comment && <p className="whitespace-pre-line break-words">{review.comment}</p>}
      {review.reply && (
        <div className="rounded bg-muted p-2">
          <p className="text-xs font-medium">{p.currentReply}</p>
          <p className="whitespace-pre-line break-words">{review.reply}</p>
        </div>
      )}
      <textarea
        className="input !h-auto py-2"
        rows={2}
        placeholder={review.reply ? p.updateReply : p.writeReply}
        value={draft}
        onChange={(e) => edit.set(e.target.value)}
      />
      <div>
        <ActionButton small variant="primary" busy={saving} disabled={!draft.trim() || !write.ready} onClick={save}>
          {saving ? p.saving : p.saveReply}
        </ActionButton>
      </div>
    </li>
  );
}
