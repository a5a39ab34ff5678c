// The general tab: a live preview, the basic fields, contact and location.
import { Loader2, Star } from '@/lib/frameIcons';
import { Camera, Upload } from '@/lib/pageIcons';
import { useRef, useState } from 'react';
import { TextAreaField, TextField } from '@/components/kit/Fields';
import { resolveMediaUrl, type ApiRead } from '@/lib/api';
import { ReadState } from '@/components/kit/ReadGate';
import { categoryTree } from '@/lib/categories';
import { usePageTexts } from '@/lib/pageTexts';
import { categoryGroupsOf, localText, type PickerCategory, type SettingsGeneralForm } from '@/features/settings/settings';
import CategoryPicker from './CategoryPicker';
import MapPicker from './MapPicker';
import SlugField from './SlugField';
import texts from './texts';

export type MediaKind = 'logo' | 'cover';

interface Props {
  form: SettingsGeneralForm;
  onChange: (update: (f: SettingsGeneralForm) => SettingsGeneralForm) => void;
  business: Record<string, unknown>;
  businessId: string;
  branchName: string | null;
  isBranch: boolean;
  categoriesRead: ApiRead<PickerCategory[], unknown>;
  uploading: MediaKind | null;
  /** The record is not read: a picked picture could not be uploaded, so none is taken. */
  waiting: boolean;
  onUpload: (kind: MediaKind, file: File) => Promise<void>;
}

export default function GeneralTab({ form, onChange, business, businessId, branchName, isBranch, categoriesRead, uploading, waiting, onUpload }: Props) {
  const { p, language } = usePageTexts(texts);
  const set = <K extends keyof SettingsGeneralForm>(key: K) => (value: SettingsGeneralForm[K]) => onChange((f) => ({ ...f, [key]: value }));
  const field = (key: 'name' | 'description' | 'phone' | 'email' | 'whatsapp' | 'address' | 'website' | 'instagram' | 'facebook' | 'city' | 'district') => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => set(key)(e.target.value),
    'data-testid': `field-${key}`,
  });
  const coverInput = useRef<HTMLInputElement>(null);
  const logoInput = useRef<HTMLInputElement>(null);
  const [coverBroken, setCoverBroken] = useState<string | null>(null);
  const pickFile = (kind: MediaKind) => async (e: React.ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    const input = e.target;
    if (file) await onUpload(kind, file);
    input.value = '';
  };

  const primaryName = (() => {
    for (const g of categoryGroupsOf(categoriesRead.status === 'ok' ? categoriesRead.data : [], categoryTree)) {
      const c = g.children.find((x) => x.categoryId === form.primaryCategoryId);
      if (c) return localText(c.name, language);
    }
    return isBranch ? p.branch : p.business;
  })();
  const cover = resolveMediaUrl(form.coverImage);
  const logo = resolveMediaUrl(form.logo);
  const rating = typeof business.rating === 'number' ? business.rating.toFixed(1) : '0.0';

  return (
    <div className="flex flex-col gap-4" data-testid="general-tab">
      {isBranch && (
        <p className="rounded-md border border-sky-200 bg-sky-50 px-3 py-2 text-sm text-sky-800 dark:border-sky-500/30 dark:bg-sky-500/10 dark:text-sky-200">
          {p.branchNotice.replace('{branch}', branchName || p.branch)}
        </p>
      )}

      <section className="card flex flex-col gap-3 p-4">
        <div>
          <h2 className="font-semibold">{p.preview}</h2>
          <p className="text-sm text-muted-foreground">{p.previewHint}</p>
        </div>
        <div className="overflow-hidden rounded-xl border border-border">
          <button
            type="button"
            data-testid="cover-button"
            data-onboarding-id="settings-cover-button"
            className="group relative block aspect-[2/1] max-h-64 min-h-[120px] w-full bg-gradient-to-br from-slate-200 to-slate-300 disabled:cursor-not-allowed dark:from-slate-700 dark:to-slate-800"
            disabled={waiting}
            onClick={() => coverInput.current?.click()}
          >
            {cover && coverBroken !== cover && (
              <img src={cover} alt="" className="absolute inset-0 h-full w-full object-cover" onError={() => setCoverBroken(cover)} />
            )}
            <span className="absolute left-3 top-3 rounded-full bg-black/60 px-2.5 py-0.5 text-xs font-medium text-white">{primaryName}</span>
            <span className={`absolute inset-0 flex items-center justify-center gap-2 bg-black/40 text-sm font-medium text-white ${uploading === 'cover' ? 'opacity-100' : 'opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100'}`}>
              {uploading === 'cover' ? <Loader2 size={16} className="animate-spin" aria-hidden /> : <Camera size={16} aria-hidden />}
              {uploading === 'cover' ? p.loading : p.changeCover}
            </span>
          </button>
          <div className="flex items-start gap-3 p-3">
            <button
              type="button"
              title={uploading === 'logo' ? p.loading : p.changeLogo}
              data-testid="logo-button"
              data-onboarding-id="settings-logo-button"
              disabled={waiting}
              onClick={() => logoInput.current?.click()}
              className="flex h-14 w-14 shrink-0 items-center justify-center overflow-hidden rounded-lg border border-border bg-muted text-xs text-muted-foreground"
            >
              {uploading === 'logo' ? (
                <Loader2 size={16} className="animate-spin" aria-label={p.loading} />
              ) : logo ? (
                <img src={logo} alt="" data-testid="logo-image" className="h-full w-full object-cover" />
              ) : (
                <span className="flex flex-col items-center gap-0.5">
                  <Upload size={14} aria-hidden />
                  {p.upload}
                </span>
              )}
            </button>
            <div className="min-w-0 flex-1">
              <div className="truncate font-semibold" data-testid="preview-name">{form.name || p.namePlaceholderShown}</div>
              <p className="line-clamp-2 text-sm text-muted-foreground">{form.description || p.descriptionShown}</p>
              <div className="mt-1 flex items-center gap-3 text-xs text-muted-foreground">
                <span className="inline-flex items-center gap-1">
                  <Star size={12} className="fill-amber-400 text-amber-400" aria-hidden />
                  {rating}
                </span>
                <span className="truncate">{form.address || p.addressShown}</span>
              </div>
            </div>
          </div>
        </div>
        <input ref={coverInput} type="file" accept="image/*" hidden disabled={waiting} data-testid="cover-file" onChange={pickFile('cover')} />
        <input ref={logoInput} type="file" accept="image/*" hidden disabled={waiting} data-testid="logo-file" onChange={pickFile('logo')} />
      </section>

      <section className="card flex flex-col gap-4 p-4">
        <div>
          <h2 className="font-semibold">{p.basics}</h2>
          <p className="text-sm text-muted-foreground">{isBranch ? p.basicsBranch : p.basicsBusiness}</p>
        </div>
        <TextField label={isBranch ? p.branchName : p.businessName} placeholder={isBranch ? p.branchNamePlaceholder : p.businessNamePlaceholder} {...field('name')} />
        {!isBranch && (
          <SlugField
            value={form.slug || (typeof business.slug === 'string' ? business.slug : '')}
            storedSlug={typeof business.slug === 'string' ? business.slug : ''}
            businessId={businessId}
            onChange={set('slug')}
          />
        )}
        {!isBranch && (
          // Categories are chosen only from the catalogue the service answered.
          <ReadState read={categoriesRead} failedText={p.loadFailed}>
            {(answer) => (
              <CategoryPicker
                answer={answer}
                categoryIds={form.categoryIds}
                primary={form.primaryCategoryId}
                onChange={(next) => onChange((f) => ({ ...f, ...next }))}
              />
            )}
          </ReadState>
        )}
        <TextAreaField label={p.description} rows={4} hint={p.descriptionHint} {...field('description')} />
      </section>

      <section className="card flex flex-col gap-4 p-4">
        <div>
          <h2 className="font-semibold">{p.contact}</h2>
          <p className="text-sm text-muted-foreground">{p.contactHint}</p>
        </div>
        <div className="grid gap-4 md:grid-cols-2">
          <TextField label={p.phone} placeholder={p.phonePlaceholder} {...field('phone')} />
          <TextField label={p.whatsapp} placeholder={p.phonePlaceholder} {...field('whatsapp')} />
          <TextField label={p.email} type="email" {...field('email')} />
          {!isBranch && <TextField label={p.website} {...field('website')} />}
          {!isBranch && <TextField label={p.instagram} {...field('instagram')} />}
          {!isBranch && <TextField label={p.facebook} {...field('facebook')} />}
        </div>
        <TextAreaField label={p.address} rows={2} {...field('address')} />
        <div className="grid gap-4 md:grid-cols-2">
          <TextField label={p.city} {...field('city')} />
          <TextField label={p.district} {...field('district')} />
        </div>
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">{p.mapLocation}</span>
          <MapPicker
            lat={form.locationLat}
            lng={form.locationLng}
            set={form.locationSet}
            onPick={(lat, lng) => onChange((f) => ({ ...f, locationLat: lat, locationLng: lng, locationSet: true }))}
          />
          {form.locationSet && (
            <p className="text-xs text-muted-foreground" data-testid="coordinates">
              {p.coordinates} {form.locationLat.toFixed(5)}, {form.locationLng.toFixed(5)}
            </p>
          )}
        </div>
      </section>
    </div>
  );
}
