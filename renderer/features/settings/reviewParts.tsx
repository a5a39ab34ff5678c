// Small pieces of the reviews tab: stars, source badges, photos.
import { Star } from '@/lib/frameIcons';
import { wholeStars, type ReviewPhoto, type ReviewSource } from '@/features/settings/settings-reviews';

export function Stars({ rating }: { rating: number }) {
  const filled = wholeStars(rating);
  return (
    <span className="inline-flex" aria-label={String(rating)}>
      {[1, 2, 3, 4, 5].map((n) => (
        <Star key={n} className={`h-3.5 w-3.5 ${n <= filled ? 'fill-amber-400 text-amber-400' : 'text-muted-foreground/40'}`} aria-hidden />
      ))}
    </span>
  );
}

const BADGE: Record<ReviewSource, { label: string; className: string }> = {
  google: { label: 'Google', className: 'bg-[#4285F4] text-white' },
  yandex: { label: 'Yandex', className: 'bg-[#FC3F1D] text-white' },
  site: { label: 'Site', className: 'bg-muted text-foreground' },
};

export function SourceBadge({ source, siteLabel }: { source: ReviewSource; siteLabel?: string }) {
  const b = BADGE[source];
  return <span className={`rounded px-1.5 py-0.5 text-[10px] font-semibold ${b.className}`}>{source === 'site' && siteLabel ? siteLabel : b.label}</span>;
}

export function PhotoTile({ photo }: { photo: ReviewPhoto }) {
  return (
    <div className="relative h-20 w-20 shrink-0 overflow-hidden rounded-md bg-muted">
      <img src={photo.src} alt="" loading="lazy" className="h-full w-full object-cover" />
      <span className="absolute bottom-1 left-1">
        <SourceBadge source={photo.source} />
      </span>
    </div>
  );
}
