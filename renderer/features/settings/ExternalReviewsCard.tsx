// Fetching reviews from the map services' pages, and keeping Google's.
import { XCircle } from 'lucide-react';
import { CheckCircle2 } from '@/lib/frameIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { TextField } from '@/components/kit/Fields';
import { useWrite, type ReadyRead } from '@/components/kit/useWrite';
import { apiErrorMessage } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { parseAnswer } from '@/lib/schemas';
import {
  canSaveGoogle, capitalized, resultSummary, ScrapeAnswer, scrapeBody, type ScrapeResult,
} from '@/features/settings/settings-reviews';
import texts from './reviewsTexts';
import { countText } from '@/lib/plural';
import StarText from '@/components/kit/StarText';

export default function ExternalReviewsCard({
  businessId,
  initialGoogleUrl,
  onSaved,
  onPageError,
  linkReads = [],
}: {
  businessId: string | null;
  initialGoogleUrl: string;
  onSaved: () => void;
  /** The reads the kept link was drawn from: its save waits for them. */
  linkReads?: readonly ReadyRead[];
  /** The settings page's error notice, where a failed save shows. */
  onPageError?: (text: string | null) => void;
}) {
  const { p, language } = usePageTexts(texts);
  const [googleUrl, setGoogleUrl] = useState(initialGoogleUrl);
  const [yandexUrl, setYandexUrl] = useState('');
  const [results, setResults] = useState<ScrapeResult[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const write = useWrite({ level: 'business' });
  const fetching = write.isBusy('fetch');
  const saving = write.isBusy('save');

  const fetchReviews = () => {
    setError(null);
    setResults(null);
    setSaved(false);
    const body = scrapeBody(googleUrl, yandexUrl);
    if (!body) {
      setError(p.needUrl);
      return;
    }
    void write.run({
      row: 'fetch',
      work: async (kit) => parseAnswer(ScrapeAnswer, await kit.send('post', '/api/vendor/external-reviews/scrape', body)),
      done: (results) => setResults(results),
      failed: (e) => setError(apiErrorMessage(e, p.fetchFailed)),
    });
  };

  const saveGoogle = () => {
    if (!businessId) return;
    setError(null);
    onPageError?.(null);
    const googleUrlToSave = googleUrl.trim();
    void write.run({
      row: 'save',
      needs: linkReads,
      work: (kit) => kit.send('post', '/api/vendor/external-reviews/save', { businessId, googleUrl: googleUrlToSave }),
      done: () => {
        setSaved(true);
        onSaved();
      },
      failed: (e) => {
        const text = apiErrorMessage(e, p.saveFailed);
        if (onPageError) onPageError(text);
        else setError(text);
      },
    });
  };

  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="external-reviews">
      <div>
        <h2 className="text-lg font-semibold">{p.externalTitle}</h2>
        <p className="text-sm text-muted-foreground">{p.externalIntro}</p>
      </div>
      <TextField
        label={p.googleField}
        type="url"
        placeholder="https://maps.app.goo.gl/..."
        hint={p.googleHint}
        value={googleUrl}
        disabled={fetching}
        onChange={(e) => setGoogleUrl(e.target.value)}
      />
      <TextField
        label={p.yandexField}
        type="url"
        placeholder="https://yandex.com.tr/maps/org/.../reviews/"
        hint={p.yandexHint}
        value={yandexUrl}
        disabled={fetching}
        onChange={(e) => setYandexUrl(e.target.value)}
      />
      <div className="flex flex-wrap gap-2">
        <ActionButton variant="primary" busy={fetching} disabled={saving || (!googleUrl.trim() && !yandexUrl.trim())} onClick={fetchReviews}>
          {fetching ? p.fetching : p.fetch}
        </ActionButton>
        {canSaveGoogle(results) && (
          <ActionButton busy={saving} disabled={fetching || !businessId || !googleUrl.trim() || !linkReads.every((r) => r.ok)} onClick={saveGoogle}>
            {saving ? p.saving : p.saveGoogle}
          </ActionButton>
        )}
      </div>
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      {saved && <p className="text-sm text-green-600 dark:text-green-400">{p.saved}</p>}
      {results?.map((r) => {
        const shown = (r.reviews ?? []).slice(0, 3);
        const rest = (r.reviews?.length ?? 0) - shown.length;
        return (
          <div key={r.source} className="rounded-md border border-border p-3 text-sm" data-result={r.source}>
            <p className="flex items-center gap-2">
              {r.error ? <XCircle className="h-4 w-4 text-destructive" aria-hidden /> : <CheckCircle2 className="h-4 w-4 text-green-600" aria-hidden />}
              <strong>{capitalized(r.source)}</strong> <StarText text={resultSummary(r, { reviews: (n) => countText(language, n, { one: p.reviewCountOne, other: p.reviewCount }), total: p.totalWord })} />
            </p>
            {r.error ? (
              <p className="mt-1 text-destructive">{r.error}</p>
            ) : (
              <ul className="mt-1 flex flex-col gap-1">
                {shown.map((rv, i) => (
                  <li key={i} className="line-clamp-2">
                    <strong>{rv.author || p.anonymous}</strong>
                    {typeof rv.rating === 'number' && <StarText text={` (${rv.rating}⭐)`} />}
                    {rv.text ? ` — ${rv.text}` : ''}
                  </li>
                ))}
                {rest > 0 && <li className="text-muted-foreground">… {countText(language, rest, { one: p.moreOne, other: p.more })}</li>}
              </ul>
            )}
          </div>
        );
      })}
    </section>
  );
}
