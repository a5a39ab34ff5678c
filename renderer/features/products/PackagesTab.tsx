// "Hizmet Paketleri": the business's fixed-price service packages.
import { AmountField } from '@/components/kit/AmountField';
import { ImageUp } from 'lucide-react';
import { Package, X } from '@/lib/frameIcons';
import { Pencil, Plus, Trash2 } from '@/lib/pageIcons';
import { useEffect, useRef, useState } from 'react';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import { EmptyState, ReadFailureLine } from '@/components/kit/PageFrame';
import { FormReads, ReadGate, ReadState } from '@/components/kit/ReadGate';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { useWrite, type ReadyRead, type Write } from '@/components/kit/useWrite';
import { apiErrorMessage, isPlaceholderImage, loadErrorText, resolveMediaUrl, useApi, type ApiRead } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { applyRecordChange, ListEntryGone } from '@/lib/listWrite';
import {
  checkPackage,
  COUNT_RULES,
  emptyPackageForm,
  isRemoteLike,
  JobCategoriesAnswer,
  packageBody,
  packageFormOf,
  PackagesAnswer,
  packagesOf,
  type FulfillmentMode,
  type JobCategory,
  type PackageForm,
  type ServicePackage,
} from '@/lib/packages';
import { countText } from '@/lib/plural';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import Toggle from '@/components/kit/Toggle';
import { packageReadKeys } from './packageKeys';
import { PackageBranchesAnswer, PackageStaffAnswer, type NamedChoice } from './packagesAnswer';
import { packageTexts, type PackageTexts } from '@/lib/packageTexts';

const NOTICE_MS = 3_500;

function modeText(mode: unknown, p: PackageTexts): string {
  return mode === 'remote' ? p.remote : mode === 'hybrid' ? p.hybrid : p.onsite;
}

const NONE: never[] = [];
const FORM_NEW = 'new';
const COVER_ROW = 'cover';

export default function PackagesTab() {
  const { p, language } = usePageTexts(packageTexts);
  const businessId = useStore((s) => s.businessId) ?? '';
  const [categoriesKey, packagesKey, staffKey] = packageReadKeys(businessId);
  const businessKey = `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;
  const categoriesRead = useApi(businessId ? categoriesKey : null, { schema: JobCategoriesAnswer });
  const packagesRead = useApi(businessId ? packagesKey : null, { schema: PackagesAnswer });
  const businessRead = useApi(businessId ? businessKey : null, { schema: PackageBranchesAnswer });
  const staffRead = useApi(businessId ? staffKey : null, { schema: PackageStaffAnswer });
  // Packages belong to the business; a branch change does not leave their scope.
  const write = useWrite({ level: 'business' });
  // The form offers the category names, the branches and the staff; a package's body is built from the categories alone.
  const formReads = [categoriesRead, businessRead, staffRead];
  const formReady = categoriesRead.ok;
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);
  const [editing, setEditing] = useState<{ pkg: ServicePackage | null; initial: PackageForm } | null>(null);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => () => {
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
  }, []);

  const say = (text: string, error = false) => {
    setNotice({ text, error });
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(null), NOTICE_MS);
  };

  const categories = categoriesRead.status === 'ok' ? categoriesRead.data : NONE;
  const branches = (businessRead.status === 'ok' ? businessRead.data : NONE).map((b) => ({ id: b.id, name: localName(b.name, language) || b.id }));
  const staff = staffRead.status === 'ok' ? staffRead.data : NONE;

  const toggle = (pkg: ServicePackage) =>
    void write.run({
      row: pkg.id,
      needs: [packagesRead],
      work: (kit) =>
        kit.send('patch', `/api/vendor/business-service-packages/${encodeURIComponent(pkg.id)}?businessId=${encodeURIComponent(businessId)}`, {
          businessId,
          isActive: pkg.isActive === false,
        }),
      done: () => void packagesRead.mutate(),
      failed: () => {
        say(p.switchFailed, true);
        void packagesRead.mutate();
      },
    });

  const remove = async (pkg: ServicePackage) => {
    const yes = await confirmDialog({ title: p.deleteTitle, description: p.deleteText, confirmText: p.delete, cancelText: p.cancel, destructive: true });
    if (!yes) return;
    await write.run({
      row: pkg.id,
      needs: [packagesRead],
      work: (kit) => kit.send('delete', `/api/vendor/business-service-packages/${encodeURIComponent(pkg.id)}?businessId=${encodeURIComponent(businessId)}`),
      done: () => {
        say(p.deleted);
        void packagesRead.mutate();
      },
      failed: () => {
        say(p.deleteFailed, true);
        void packagesRead.mutate();
      },
    });
  };

  const openNew = () => setEditing({ pkg: null, initial: emptyPackageForm(categories) });
  const meta = (pkg: ServicePackage) => {
    const days = pkg.deliveryDays;
    const revisions = pkg.revisionCount;
    return [
      days ? countText(language, days, { one: p.daysOne, other: p.days }) : null,
      revisions ? countText(language, revisions, { one: p.revisionsOne, other: p.revisions }) : null,
    ].filter(Boolean);
  };
  const newButton = (label: string, className: string) => (
    <button type="button" className={className} disabled={!formReady} onClick={openNew}>
      {label}
    </button>
  );

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center justify-between gap-2">
        {notice ? (
          <p role={notice.error ? 'alert' : 'status'} className={`text-sm ${notice.error ? 'text-destructive' : 'text-emerald-600 dark:text-emerald-400'}`} data-testid="package-notice">
            {notice.text}
          </p>
        ) : (
          <span />
        )}
        <button type="button" className="btn-primary" disabled={!formReady} onClick={openNew}>
          <Plus className="h-4 w-4" aria-hidden />
          {p.newPackage}
        </button>
      </div>
      {/* What the form offers comes from these reads: while one failed, its failure and a retry stand in for the form. */}
      {packagesRead.ok && formReads.some((r) => r.status === 'error') && (
        <div data-testid="packages-error">
          <ReadGate reads={formReads}>{null}</ReadGate>
        </div>
      )}
      <ReadState read={packagesRead}>
        {(packages) => {
          if (packages.length === 0) {
            return (
              <EmptyState text={p.empty}>
                <p className="text-xs">{p.emptyHint}</p>
                {newButton(p.createFirst, 'btn-primary mt-2')}
              </EmptyState>
            );
          }
          return (
            <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3" data-testid="package-list">
              {packages.map((pkg) => {
                const image = pkg.image && !isPlaceholderImage(pkg.image) ? resolveMediaUrl(pkg.image) : '';
                const details = meta(pkg);
                const on = pkg.isActive !== false;
                const busy = write.isBusy(pkg.id);
                return (
                  <article key={pkg.id} className="card flex flex-col overflow-hidden" data-testid="package-card" data-package-id={pkg.id}>
                    <div className="flex h-28 items-center justify-center bg-muted">
                      {image ? <img src={image} alt="" className="h-full w-full object-cover" /> : <Package className="h-8 w-8 text-muted-foreground" aria-hidden />}
                    </div>
                    <div className="flex flex-1 flex-col gap-1.5 p-4">
                      <h3 className="line-clamp-2 break-words text-sm font-semibold" data-testid="package-title">
                        {localName(pkg.title, language)}
                      </h3>
                      <p className="text-base font-semibold tabular-nums">{formatMoney(pkg.fixedPrice, language)}</p>
                      <p className="text-xs text-muted-foreground">
                        {[modeText(pkg.fulfillmentMode, p), localName(pkg.categoryName, language)].filter(Boolean).join(' · ')}
                      </p>
                      {details.length > 0 && <p className="text-xs text-muted-foreground" data-testid="package-meta">{details.join(' · ')}</p>}
                      <div className="mt-auto flex items-center justify-between gap-2 border-t border-border pt-2">
                        <Toggle on={on} label={on ? p.active : p.passive} busy={busy} onChange={() => toggle(pkg)} testId="package-switch" />
                        <div className="flex gap-1">
                          <button
                            type="button"
                            className="btn-ghost !h-8 !px-2"
                            aria-label={p.edit}
                            title={p.edit}
                            disabled={busy || !formReady}
                            onClick={() => setEditing({ pkg, initial: packageFormOf(pkg) })}
                          >
                            <Pencil className="h-4 w-4" aria-hidden />
                          </button>
                          <button type="button" className="btn-ghost !h-8 !px-2 text-destructive" aria-label={p.delete} title={p.delete} disabled={busy} onClick={() => void remove(pkg)}>
                            <Trash2 className="h-4 w-4" aria-hidden />
                          </button>
                        </div>
                      </div>
                    </div>
                  </article>
                );
              })}
            </div>
          );
        }}
      </ReadState>
      {editing && (
        <FormReads reads={[categoriesRead]}>
          <PackageFormDialog
            pkg={editing.pkg}
            initial={editing.initial}
            businessId={businessId}
            packagesKey={packagesKey}
            categories={categories}
            branches={branches}
            branchesRead={businessRead}
            staff={staff}
            staffRead={staffRead}
            write={write}
            needs={[categoriesRead]}
            p={p}
            onClose={() => setEditing(null)}
            onSaved={(created) => {
              setEditing(null);
              say(created ? p.created : p.updated);
              void packagesRead.mutate();
            }}
          />
        </FormReads>
      )}
    </div>
  );
}

function PackageFormDialog({
  pkg,
  initial,
  businessId,
  packagesKey,
  categories,
  branches,
  branchesRead,
  staff,
  staffRead,
  write,
  needs,
  p,
  onClose,
  onSaved,
}: {
  pkg: ServicePackage | null;
  initial: PackageForm;
  businessId: string;
  packagesKey: string;
  categories: JobCategory[];
  branches: { id: string; name: string }[];
  /** The reads the branch choice and the staff are drawn from: the form waits for neither. */
  branchesRead: ApiRead<unknown, unknown>;
  staff: NamedChoice[];
  staffRead: ApiRead<unknown, unknown>;
  write: Write;
  needs: ReadyRead[];
  p: PackageTexts;
  onClose: () => void;
  onSaved: (created: boolean) => void;
}) {
  const { t, language } = usePageTexts(packageTexts);
  // The form waits in the edit store, by package, while the user is away.
  const edit = useDialogEdit<PackageForm>({ page: 'urunler', record: pkg ? `paket:${pkg.id}` : 'yeni-paket' }, initial);
  const f = edit.form;
  const [error, setError] = useState<string | null>(null);
  const set = edit.patch;
  const remote = isRemoteLike(f.fulfillmentMode);
  const row = pkg ? pkg.id : FORM_NEW;

  const save = async () => {
    const problem = checkPackage(f);
    // Delivery days and revisions name their own problem under the field.
    if (problem) {
      setError(problem === 'title' ? p.titleRequired : problem === 'price' ? p.priceInvalid : null);
      return;
    }
    setError(null);
    const q = `businessId=${encodeURIComponent(businessId)}`;
    const ended = await edit.send(f, () =>
      write.run({
      row,
      needs,
      work: async (kit) => {
        const body = packageBody(f, businessId, categories);
        if (!pkg) return kit.send('post', `/api/vendor/business-service-packages?${q}`, body);
        // An update replaces the whole package: the user's change goes onto the package as stored now.
        const fresh = packagesOf(await kit.fresh(packagesKey)).find((x) => x.id === pkg.id);
        if (!fresh) throw new ListEntryGone();
        const stored = packageBody(packageFormOf(fresh), businessId, categories);
        return kit.send('patch', `/api/vendor/business-service-packages/${encodeURIComponent(pkg.id)}?${q}`, applyRecordChange(stored, packageBody(initial, businessId, categories), body));
      },
      done: () => onSaved(pkg === null),
      failed: (err) => setError(apiErrorMessage(err, p.saveFailed)),
      }),
    );
    // Not started: a read the form is built from is not there now.
    if (ended.status === 'refused' && !write.isBusy(row)) setError(t.common.loadFailed);
  };

  const upload = (file: File | undefined) => {
    if (!file) return;
    const data = new FormData();
    data.append('file', file);
    data.append('folder', `biz_${businessId}/service-packages`);
    void write.run({
      row: COVER_ROW,
      work: async (kit) => {
        const url = (await kit.send<{ url?: unknown }>('post', '/api/upload', data))?.url;
        if (typeof url !== 'string' || !url) throw new Error('no url');
        return url;
      },
      done: (image) => set({ image }),
      failed: (err) => setError(apiErrorMessage(err, p.saveFailed)),
    });
  };
  const uploading = write.isBusy(COVER_ROW);

  const group = (g: 'remote' | 'onsite') => categories.filter((c) => c.group === g);
  const chooseCategory = (id: string) => {
    const c = categories.find((x) => x.id === id);
    set(c ? { category: id, fulfillmentMode: c.defaultFulfillmentMode } : { category: id });
  };

  return (
    <FormDialog
      open
      title={pkg ? p.editPackage : p.newPackage}
      onClose={onClose}
      onSubmit={() => void save()}
      submitLabel={pkg ? p.update : p.create}
      cancelLabel={p.cancel}
      busy={write.isBusy(row)}
      error={error}
      edit={edit}
      testId="package-form"
    >
      <div className="flex max-h-[65vh] flex-col gap-3 overflow-y-auto pr-1">
        <SelectField
          label={p.modeLabel}
          value={f.fulfillmentMode}
          onChange={(e) => set({ fulfillmentMode: e.target.value as FulfillmentMode })}
          options={[
            { value: 'remote', label: p.remote },
            { value: 'onsite', label: p.onsite },
            { value: 'hybrid', label: p.hybrid },
          ]}
        />
        <label className="flex flex-col gap-1 text-sm font-medium">
          {p.category}
          <select className="input font-normal" value={f.category} onChange={(e) => chooseCategory(e.target.value)}>
            {!categories.some((c) => c.id === f.category) && <option value={f.category}>{f.category}</option>}
            {(['remote', 'onsite'] as const).map((g) =>
              group(g).length ? (
                <optgroup key={g} label={g === 'remote' ? p.remote : p.onsite}>
                  {group(g).map((c) => (
                    <option key={c.id} value={c.id}>
                      {localName(c.name, language)}
                    </option>
                  ))}
                </optgroup>
              ) : null,
            )}
          </select>
        </label>
        <TextField label={p.titleLabel} value={f.title} onChange={(e) => set({ title: e.target.value })} data-autofocus />
        <TextAreaField label={p.description} value={f.description} onChange={(e) => set({ description: e.target.value })} />
        <AmountField label={p.price} value={f.fixedPrice} onChange={(fixedPrice) => set({ fixedPrice })} />
        {remote && (
          <div className="grid grid-cols-2 gap-3">
            <AmountField label={p.deliveryDays} inputMode="numeric" rules={COUNT_RULES} value={f.deliveryDays} onChange={(deliveryDays) => set({ deliveryDays })} />
            <AmountField label={p.revisionCount} inputMode="numeric" rules={COUNT_RULES} value={f.revisionCount} onChange={(revisionCount) => set({ revisionCount })} />
          </div>
        )}
        {branchesRead.status === 'error' && (
          <ReadFailureLine text={loadErrorText(branchesRead.error, t.common.offline, t.common.loadFailed)} onRetry={branchesRead.retry} testId="package-branches-failure" />
        )}
        {branches.length > 0 && (
          <SelectField
            label={p.branch}
            value={f.branchId}
            onChange={(e) => set({ branchId: e.target.value })}
            options={[{ value: '', label: p.allBranches }, ...branches.map((b) => ({ value: b.id, label: b.name }))]}
          />
        )}
        {remote && (
          <>
            <TextField label={p.briefPlaceholder} value={f.briefPlaceholder} onChange={(e) => set({ briefPlaceholder: e.target.value })} />
            <TextField label={p.referenceLabel} value={f.referenceLabel} onChange={(e) => set({ referenceLabel: e.target.value })} />
          </>
        )}
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium">{p.cover}</span>
          {f.image ? (
            <div className="relative w-40">
              <img src={resolveMediaUrl(f.image)} alt="" className="h-24 w-40 rounded-md border border-border object-cover" data-testid="package-cover" />
              <button type="button" className="absolute -right-2 -top-2 rounded-full bg-card p-1 shadow" aria-label={p.removeImage} onClick={() => set({ image: '' })}>
                <X className="h-3.5 w-3.5" aria-hidden />
              </button>
            </div>
          ) : (
            <label className={`btn-secondary w-fit cursor-pointer ${uploading ? 'pointer-events-none opacity-60' : ''}`}>
              <ImageUp className="h-4 w-4" aria-hidden />
              {p.uploadImage}
              <input
                type="file"
                accept="image/*"
                className="sr-only"
                data-testid="package-cover-file"
                disabled={uploading}
                onChange={(e) => {
                  const file = e.target.files?.[0];
                  e.target.value = '';
                  upload(file);
                }}
              />
            </label>
          )}
        </div>
        <Toggle on={f.staffAssignable} label={p.staffAssignable} onChange={(on) => set({ staffAssignable: on })} />
        {f.staffAssignable && staffRead.status === 'error' && (
          <ReadFailureLine text={loadErrorText(staffRead.error, t.common.offline, t.common.loadFailed)} onRetry={staffRead.retry} testId="package-staff-failure" />
        )}
        {f.staffAssignable && (
          <div className="flex flex-wrap gap-2">
            {staff.map((s) => {
              const on = f.assignedStaffIds.includes(s.id);
              return (
                <button
                  key={s.id}
                  type="button"
                  aria-pressed={on}
                  className={`rounded-full border px-3 py-1 text-xs ${on ? 'border-primary bg-primary text-primary-foreground' : 'border-border'}`}
                  onClick={() => set({ assignedStaffIds: on ? f.assignedStaffIds.filter((x) => x !== s.id) : [...f.assignedStaffIds, s.id] })}
                >
                  {localName(s.name, language)}
                </button>
              );
            })}
          </div>
        )}
        <Toggle on={f.isActive} label={p.published} onChange={(on) => set({ isActive: on })} />
      </div>
    </FormDialog>
  );
}
