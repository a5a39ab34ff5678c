// The settings page: one strip of tabs over the selected business or branch,
// a save bar for the tabs that edit, and the unsaved-changes guard.
import { RefreshCw } from '@/lib/frameIcons';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import PageTabs, { tabPanelProps } from '@/components/PageTabs';
import { LoadError, LoadingPlaceholder, PageBody, ReadFailureLine } from '@/components/kit/PageFrame';
import { unreadTimeField } from '@/components/kit/TimeField';
import { fieldsRead, useUnsavedSource } from '@/components/kit/useDirtyForm';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, loadErrorText } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import {
  localText, tabDirty, uploadBatch, uploadFolder, visibleChannels, type EditableKey,
} from '@/features/settings/settings';
import { useStore } from '@/lib/store';
import PaymentForm from '@/components/kit/payment/PaymentForm';
import AboutTab from './AboutTab';
import DevicesTab from './DevicesTab';
import FeaturesTab from './FeaturesTab';
import GalleryTab from './GalleryTab';
import GeneralTab, { type MediaKind } from './GeneralTab';
import HoursTab from './HoursTab';
import ReviewsTab from './ReviewsTab';
import { savingTabs, settingsTabs, tabIcons, type SettingsTab } from './tabs';
import tabTexts from './tabTexts';
import texts from './texts';
import { SOURCE, useSettingsValues } from './useSettingsValues';

const ID_PREFIX = 'ayarlar';

function prefetchKeys(businessId: string | null): string[] {
  const keys = ['/api/auth/sessions'];
  if (!businessId) return keys;
  const id = encodeURIComponent(businessId);
  return [
    ...keys,
    `/api/reviews?businessId=${id}`,
    `/api/vendor/external-reviews/saved?businessId=${id}&source=google&limit=50`,
    `/api/vendor/external-reviews/saved?businessId=${id}&source=yandex&limit=50`,
    `/api/vendor/external-reviews/stats?businessId=${id}`,
    `/api/vendor/external-reviews/photos?businessId=${id}&limit=240`,
  ];
}

export default function SettingsPage() {
  const { p, language } = usePageTexts(texts);
  const { p: labels } = usePageTexts(tabTexts);
  // The hours are saved from the bar, not a form's submit: a time that reads as none stops the save here.
  const hoursPanel = useRef<HTMLDivElement>(null);
  const hoursUnread = () => !fieldsRead(hoursPanel.current);
  const hoursHeld = () => unreadTimeField(hoursPanel.current) !== null;
  const s = useSettingsValues(p, hoursUnread);
  const { businessId, branchId, values } = s;
  // Only the first read of a record may replace the page: once drawn, a failed
  // re-read shows beside the tabs, which stay with what is being typed.
  const drawnKey = `${s.businessRead.key ?? ''}|${branchId ?? ''}`;
  const drawn = useRef<{ key: string; business: NonNullable<typeof s.business>; record: NonNullable<typeof s.record> } | null>(null);
  if (s.business && s.record) drawn.current = { key: drawnKey, business: s.business, record: s.record };
  else if (drawn.current?.key !== drawnKey) drawn.current = null;
  // What was drawn stands in only while the record is not read: a read that answered without it says so.
  const kept = s.businessRead.status === 'ok' ? null : drawn.current;
  const business = s.business ?? kept?.business;
  const record = s.record ?? kept?.record;
  const rereadFailed = s.businessRead.status === 'error' && kept !== null;
  const modules = useStore((st) => st.modules) as Record<string, unknown>;

  // Pending tab: only "active-devices" switches; any request is then cleared.
  const pending = useStore((st) => st.pendingSettingsTab);
  const [tab, setTab] = useState<SettingsTab>(pending === 'active-devices' ? 'active-devices' : 'general');
  const [opened, setOpened] = useState<ReadonlySet<SettingsTab>>(() => new Set([tab]));
  const choose = useCallback((next: string) => {
    const key = next as SettingsTab;
    setTab(key);
    setOpened((o) => (o.has(key) ? o : new Set(o).add(key)));
  }, []);
  useEffect(() => {
    if (pending === null) return;
    if (pending === 'active-devices') choose('active-devices');
    useStore.getState().setPendingSettingsTab(null);
  }, [pending, choose]);

  useIdlePrefetch(prefetchKeys(businessId));

  const anyDirty = Object.values(s.dirty).some(Boolean);
  useUnsavedSource(anyDirty, s.saveEverything, s.revertAll, SOURCE, { saving: s.saveRunning, held: hoursHeld, leave: s.leave, exact: true });

  // Pictures are uploaded for the record being edited: one picked for one
  // branch never lands in the next branch's form.
  const upload = useWrite({ needs: [s.businessRead] });
  const uploadingMedia: MediaKind | null = upload.isBusy('logo') ? 'logo' : upload.isBusy('cover') ? 'cover' : null;
  const galleryUploading = upload.isBusy('gallery');
  const uploadFiles = (row: MediaKind | 'gallery', files: File[], took: (urls: string[]) => void) => {
    if (!businessId) return Promise.resolve();
    s.setPageError(null);
    const folder = uploadFolder(businessId, branchId, row);
    return upload
      .run({
        row,
        // The gallery is the business's: its pictures land in whichever branch is shown then.
        ...(row === 'gallery' ? { level: 'business' as const } : {}),
        work: (kit) =>
          uploadBatch(files, async (file) => {
            const body = new FormData();
            body.append('file', file);
            body.append('folder', folder);
            return (await kit.send<{ url?: unknown }>('post', '/api/upload', body))?.url;
          }),
        done: took,
        failed: (error) => s.setPageError(apiErrorMessage(error, p.uploadFailed)),
      })
      .then(() => undefined);
  };
  const uploadMedia = (kind: MediaKind, file: File) =>
    uploadFiles(kind, [file], ([url]) => {
      if (url) s.edit('general', (f) => ({ ...f, [kind === 'logo' ? 'logo' : 'coverImage']: url }));
    });
  const uploadGallery = (files: File[]) => uploadFiles('gallery', files, (urls) => s.edit('gallery', (g) => [...g, ...urls]));

  if (!businessId) {
    return (
      <PageBody testId="settings-page">
        <div className="card p-6 text-center text-sm text-muted-foreground" data-testid="settings-no-business">{p.pickBusiness}</div>
        <DevicesTab />
      </PageBody>
    );
  }
  if (s.businessRead.status === 'error' && !rereadFailed) {
    return (
      <PageBody testId="settings-page">
        <LoadError text={loadErrorText(s.businessRead.error, p.offline, p.loadFailed)} onRetry={s.businessRead.retry} />
        <DevicesTab />
      </PageBody>
    );
  }
  if ((s.businessRead.status !== 'ok' && !kept) || !values) {
    if (s.businessRead.status === 'ok' && (!business || !record)) {
      return (
        <PageBody testId="settings-page">
          <div className="card p-6 text-center text-sm text-muted-foreground" data-testid="settings-no-record">{p.notFound}</div>
          <DevicesTab />
        </PageBody>
      );
    }
    return (
      <PageBody testId="settings-page">
        <LoadingPlaceholder text={p.loading} />
      </PageBody>
    );
  }
  if (!business || !record) return null;

  const branchName = branchId ? localText(record.name, language) : null;
  const heading = branchName ? `${branchName} — ${p.title}` : localText(business.name, language) || p.title;
  const saves = savingTabs.has(tab);
  const dirtyHere = tabDirty(tab, s.dirty);
  const paymentUnread = tab === 'payment' && !s.payment;
  // Every save and upload is built from the business record: while it is not read they cannot act, and say why.
  const recordWaits = !s.businessRead.ok;
  const saving = saves && s.isSaving(tab);
  // What was typed while a save ran is still unsaved: the saved mark gives way to it.
  const barText = !saves
    ? p.noSaving
    : s.savedTab === tab && !dirtyHere
      ? p.saved
      : saving
        ? p.saving
        : dirtyHere
          ? p.dirty
          : p.clean;
  const notice = s.pageError;
  const switches = values.features;

  const panel = (key: SettingsTab): ReactNode => {
    switch (key) {
      case 'general':
        return (
          <GeneralTab
            form={values.general}
            onChange={(update) => s.edit('general', update)}
            business={business}
            businessId={businessId}
            branchName={branchName}
            isBranch={!!branchId}
            categoriesRead={s.categoriesRead}
            uploading={uploadingMedia}
            waiting={recordWaits}
            onUpload={uploadMedia}
          />
        );
      case 'hours':
        return <HoursTab hours={values.hours} channels={visibleChannels(business, switches, modules ?? {})} onChange={(h) => s.edit('hours', h)} />;
      case 'features':
        return <FeaturesTab features={values.features} onChange={(f) => s.edit('features', f)} />;
      case 'payment':
        return (
          <>
            {s.paymentRead.status === 'error' && (
              <LoadError text={loadErrorText(s.paymentRead.error, p.offline, p.loadFailed)} onRetry={s.paymentRead.retry} />
            )}
            <PaymentForm
              paymentSettings={s.payment}
              features={values.features}
              onPaymentSettingsChange={s.setPayment}
              onFeaturesChange={(f) => s.edit('features', f)}
              providerStatus={s.providerStatus}
              loading={s.paymentRead.status === 'loading'}
            />
          </>
        );
      case 'gallery':
        return <GalleryTab gallery={values.gallery} onChange={(g) => s.edit('gallery', g)} businessId={businessId} uploading={galleryUploading} waiting={recordWaits} onUpload={uploadGallery} />;
      case 'reviews':
        return (
          <ReviewsTab
            googleMapsUrl={typeof business.googleMapsUrl === 'string' ? business.googleMapsUrl : ''}
            linkReads={[s.businessRead]}
            onPageError={s.setPageError}
          />
        );
      case 'active-devices':
        return <DevicesTab />;
      case 'about':
        return <AboutTab />;
    }
  };

  return (
    <div className="flex min-h-full flex-col">
      <PageBody testId="settings-page" className="flex-1">
        {rereadFailed && s.businessRead.status === 'error' && (
          <ReadFailureLine text={loadErrorText(s.businessRead.error, p.offline, p.loadFailed)} onRetry={s.businessRead.retry} testId="settings-read-failure" />
        )}
        {notice && (
          <p role="alert" data-testid="settings-error" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-300">
            {notice}
          </p>
        )}
        <h1 className="sr-only">{heading}</h1>
        <div className="flex justify-end">
          <button
            type="button"
            className="btn-secondary inline-flex items-center gap-1.5"
            data-testid="settings-refresh"
            disabled={s.businessRead.isValidating}
            onClick={() => void s.refresh()}
          >
            <RefreshCw size={14} aria-hidden />
            {p.refresh}
          </button>
        </div>
        <PageTabs
          items={settingsTabs.map((key) => ({ value: key, label: labels[key], icon: tabIcons[key], onboardingId: `settings-tab-${key}` }))}
          value={tab}
          onValueChange={choose}
          idPrefix={ID_PREFIX}
          sticky
          stickyVariant="panel"
          fullBleed
          onboardingId="settings-tabs-list"
        />
        <div data-onboarding-id="settings-tab-panel">
          {settingsTabs.filter((key) => opened.has(key)).map((key) => (
            <div key={key} ref={key === 'hours' ? hoursPanel : undefined} {...tabPanelProps(ID_PREFIX, key)} hidden={key !== tab} data-onboarding-id={`settings-panel-${key}`}>
              {panel(key)}
            </div>
          ))}
        </div>
      </PageBody>
      <div
        role="region"
        aria-label={p.save}
        data-testid="settings-save-bar"
        data-onboarding-id="settings-save-bar"
        className="sticky bottom-0 z-10 flex items-center justify-between gap-3 border-t border-border bg-card px-4 py-3 shadow-[0_-2px_8px_rgb(0_0_0/0.06)]"
      >
        {rereadFailed && s.businessRead.status === 'error' && saves ? (
          <ReadFailureLine text={loadErrorText(s.businessRead.error, p.offline, p.loadFailed)} onRetry={s.businessRead.retry} testId="save-bar-failure" />
        ) : (
          <span className="text-sm text-muted-foreground" data-testid="save-bar-text" aria-live="polite">{barText}</span>
        )}
        <div className="flex gap-2">
          <button type="button" className="btn-secondary" data-testid="settings-revert" disabled={saving || !dirtyHere || !saves} onClick={() => s.revertTab(tab as EditableKey)}>
            {p.revert}
          </button>
          <button
            type="button"
            className="btn-primary"
            data-testid="settings-save"
            disabled={saving || galleryUploading || !dirtyHere || !saves || paymentUnread || recordWaits}
            onClick={() => void s.saveTab(tab as EditableKey)}
          >
            {saving ? p.saving : p.save}
          </button>
        </div>
      </div>
    </div>
  );
}
