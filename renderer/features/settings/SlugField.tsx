// The slug field with its availability mark for the address typed now.
import { Check, Loader2, X } from '@/lib/frameIcons';
import { useEffect, useState } from 'react';
import { useApi } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { cleanSlug, slugNeedsCheck, type SlugState } from '@/features/settings/settings';
import texts from './texts';

const CHECK_DELAY_MS = 500;

export default function SlugField({ value, storedSlug, businessId, onChange }: { value: string; storedSlug: string; businessId: string; onChange: (v: string) => void }) {
  const { p } = usePageTexts(texts);
  // The address asked about once typing paused; the mark is the answer for
  // the address asked now, so an older answer never shows.
  const wanted = slugNeedsCheck(value, storedSlug);
  const [asked, setAsked] = useState<string | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => setAsked(wanted), CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [wanted]);
  const check = useApi<{ available?: unknown }>(
    asked && asked === wanted ? `/api/vendor/businesses/check-slug?slug=${encodeURIComponent(asked)}&bizId=${encodeURIComponent(businessId)}` : null,
  );
  const state: SlugState = !wanted
    ? 'idle'
    : check.status === 'ok'
      ? check.data?.available === true
        ? 'available'
        : check.data?.available === false
          ? 'taken'
          : 'idle'
      : check.status === 'error'
        ? 'idle'
        : 'checking';
  const border = state === 'available' ? 'border-emerald-500' : state === 'taken' ? 'border-destructive' : '';
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor="settings-slug" className="text-sm font-medium">
        {p.slug}
      </label>
      <div className="flex items-center gap-2">
        <span className="shrink-0 text-sm text-muted-foreground">{p.slugPrefix}/</span>
        <div className="relative min-w-0 flex-1">
          <input
            id="settings-slug"
            data-testid="slug-input"
            data-slug-state={state}
            className={`input w-full pr-8 ${border}`}
            placeholder={p.slugPlaceholder}
            value={value}
            onChange={(e) => onChange(e.target.value)}
          />
          <span className="absolute right-2 top-1/2 -translate-y-1/2">
            {state === 'checking' && <Loader2 size={16} className="animate-spin text-muted-foreground" aria-hidden />}
            {state === 'available' && <Check size={16} className="text-emerald-600" aria-hidden />}
            {state === 'taken' && <X size={16} className="text-destructive" aria-hidden />}
          </span>
        </div>
      </div>
      {state === 'available' && <p className="text-xs text-emerald-600" data-testid="slug-note">{p.slugFree}</p>}
      {state === 'taken' && <p className="text-xs text-destructive" data-testid="slug-note">{p.slugTaken}</p>}
      {value.trim() !== '' && cleanSlug(value) === '' && (
        <p className="text-xs text-destructive" data-testid="slug-note">
          {p.slugKept}
        </p>
      )}
      <p className="text-xs text-muted-foreground">{p.slugHint}</p>
    </div>
  );
}
