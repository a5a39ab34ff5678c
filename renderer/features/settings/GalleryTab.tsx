// The business's picture gallery and, read only, the pictures of reviews.
import { ImagePlus } from 'lucide-react';
import { Loader2, X } from '@/lib/frameIcons';
import { useRef } from 'react';
import { ReadState } from '@/components/kit/ReadGate';
import { resolveMediaUrl, useApi } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { ReviewPhotosAnswer } from './settings-reviews';
import texts from './texts';

interface Props {
  gallery: string[];
  onChange: (next: string[]) => void;
  businessId: string;
  uploading: boolean;
  /** The record is not read: picked pictures could not be uploaded, so none are taken. */
  waiting: boolean;
  onUpload: (files: File[]) => Promise<void>;
}

export default function GalleryTab({ gallery, onChange, businessId, uploading, waiting, onUpload }: Props) {
  const { p } = usePageTexts(texts);
  const input = useRef<HTMLInputElement>(null);
  const photosRead = useApi(`/api/vendor/external-reviews/photos?businessId=${encodeURIComponent(businessId)}&limit=240`, { schema: ReviewPhotosAnswer });

  return (
    <div className="flex flex-col gap-4" data-testid="gallery-tab">
      <section className="card flex flex-col gap-3 p-4">
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <h2 className="font-semibold">{p.galleryTitle}</h2>
            <p className="text-sm text-muted-foreground">{p.galleryHint}</p>
          </div>
          <button type="button" className="btn-secondary inline-flex items-center gap-1.5" data-onboarding-id="settings-gallery-add" disabled={uploading || waiting} onClick={() => input.current?.click()}>
            {uploading ? <Loader2 size={14} className="animate-spin" aria-hidden /> : <ImagePlus size={14} aria-hidden />}
            {uploading ? p.loading : p.addPhotos}
          </button>
          <input
            ref={input}
            type="file"
            accept="image/*"
            multiple
            hidden
            disabled={waiting}
            data-testid="gallery-file"
            onChange={async (e) => {
              const el = e.target;
              const files = Array.from(el.files ?? []);
              if (files.length) await onUpload(files);
              el.value = '';
            }}
          />
        </div>
        {gallery.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">{p.noGallery}</p>
        ) : (
          <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4 xl:grid-cols-5" data-testid="gallery-grid">
            {gallery.map((src, i) => (
              <li key={`${src}-${i}`} className="group relative h-32 overflow-hidden rounded-lg border border-border bg-muted">
                <img src={resolveMediaUrl(src)} alt="" className="h-full w-full object-cover" />
                <button
                  type="button"
                  aria-label={p.remove}
                  title={p.remove}
                  onClick={() => onChange(gallery.filter((_, j) => j !== i))}
                  className="absolute right-1.5 top-1.5 rounded-full bg-black/60 p-1 text-white opacity-0 focus:opacity-100 group-hover:opacity-100"
                >
                  <X size={14} aria-hidden />
                </button>
              </li>
            ))}
          </ul>
        )}
        <p className="text-xs text-muted-foreground">{p.galleryNote}</p>
      </section>
      <section className="card flex flex-col gap-3 p-4">
        <div>
          <h2 className="font-semibold">{p.reviewPhotos}</h2>
          <p className="text-sm text-muted-foreground">{p.reviewPhotosHint}</p>
        </div>
        <ReadState read={photosRead} loadingText={p.reviewPhotosLoading} failedText={p.loadFailed}>
          {(photos) => {
            return photos.length === 0 ? (
              <p className="text-sm text-muted-foreground">{p.noReviewPhotos}</p>
            ) : (
              <ul className="grid grid-cols-3 gap-2 sm:grid-cols-4 md:grid-cols-6">
                {photos.map((ph, i) => (
                  <li key={`${ph.src}-${i}`} className="relative aspect-square overflow-hidden rounded-md bg-muted">
                    <img src={ph.src} alt={p.reviewPhotoAlt.replace('{n}', String(i + 1))} loading="lazy" className="h-full w-full object-cover" />
                    <span className="absolute bottom-1 left-1 rounded px-1.5 text-[10px] font-semibold text-white" style={{ background: ph.source === 'google' ? '#4285F4' : '#FC3F1D' }}>
                      {ph.source === 'google' ? 'Google' : 'Yandex'}
                    </span>
                  </li>
                ))}
              </ul>
            );
          }}
        </ReadState>
      </section>
    </div>
  );
}
