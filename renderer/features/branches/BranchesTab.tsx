// The branch list with each branch's opening state, the branch form,
// reopening, publishing the shared catalogue in a branch and deleting.
import { Pencil, Plus, RefreshCw, RotateCcw, Share2, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog, TextField } from '@/components/kit/Fields';
import { EmptyState, LoadingPlaceholder, ResultNotice } from '@/components/kit/PageFrame';
import { apiClient, apiErrorMessage, toastApiError } from '@/lib/api';
import {
  addBranchBody,
  branchAddress,
  branchDeletable,
  branchFormOf,
  editBranchBody,
  emptyBranchForm,
  hoursSourceOf,
  openStatusOf,
  type Branch,
  type BranchForm,
  type OpenStatus,
} from '@/features/branches/branches';
import { showToast } from '@/lib/toast';
import { useMinuteClock } from '@/lib/useNow';
import Toggle from '@/components/kit/Toggle';
import type { BranchTexts } from './texts';

function statusText(s: OpenStatus, p: BranchTexts, shortDays: string[]): string {
  switch (s.state) {
    case 'closingSoon':
      return p.closingSoon({ minutes: String(s.minutes) });
    case 'openUntil':
      return p.openUntil({ time: s.time });
    case 'opensToday':
      return p.opensToday({ time: s.time });
    case 'opensLater':
      return p.opensLater({ day: s.day === 'tomorrow' ? p.tomorrow : shortDays[s.day], time: s.time });
    default:
      return p.closed;
  }
}

interface Props {
  businessId: string;
  branches: Branch[];
  business: Record<string, unknown> | null;
  loading: boolean;
  /** The failed read's text; the list is then unknown, not empty. */
  loadError: string | null;
  p: BranchTexts;
  shortDays: string[];
  onRefresh: () => void;
  onPublished: () => void;
}

type Editing = { branch: Branch | null; form: BranchForm };

export default function BranchesTab({ businessId, branches, business, loading, loadError, p, shortDays, onRefresh, onPublished }: Props) {
  const [editing, setEditing] = useState<Editing | null>(null);
  const [busy, setBusy] = useState(false);
  const [formError, setFormError] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<Branch | null>(null);
  const q = encodeURIComponent(businessId);
  const now = useMinuteClock();

  const added = (reopened: boolean) => {
    onRefresh();
    window.dispatchEvent(new Event('business-updated'));
    showToast(reopened ? p.reopened : p.added, { tone: 'success' });
  };

  const save = async () => {
    if (!editing) return;
    setBusy(true);
    setFormError(null);
    try {
      if (editing.branch) {
        await apiClient.patch(`/api/vendor/businesses/branches?businessId=${q}`, editBranchBody(businessId, editing.branch.id, editing.form));
        onRefresh();
      } else {
        await apiClient.post('/api/payment/branch-add', addBranchBody(businessId, editing.form));
        added(false);
      }
      setEditing(null);
    } catch (err) {
      setFormError(apiErrorMessage(err, p.error));
    } finally {
      setBusy(false);
    }
  };

  const reopen = async (b: Branch) => {
    setBusyId(b.id);
    setActionError(null);
    try {
      await apiClient.post('/api/payment/branch-add', { businessId, reactivateBranchId: b.id });
      added(true);
    } catch (err) {
      toastApiError(err, p.actionFailed);
    } finally {
      setBusyId(null);
    }
  };

  const publish = async (b: Branch) => {
    setBusyId(b.id);
    setActionError(null);
    setNotice(null);
    try {
      const res = await apiClient.post(`/api/vendor/businesses/shared-catalog/sync-branch?businessId=${q}`, { branchId: b.id, businessId }, { validateStatus: () => true });
      if (res.status >= 400) throw Object.assign(new Error('failed'), { response: res });
      setNotice(`${p.published} — ${p.publishedHint}`);
      onPublished();
    } catch (err) {
      setActionError(apiErrorMessage(err, p.loadFailed));
    } finally {
      setBusyId(null);
    }
  };

  const remove = async () => {
    if (!deleting) return;
    setBusy(true);
    try {
      await apiClient.delete(`/api/vendor/businesses/branches?businessId=${q}`, { data: { id: deleting.id, businessId } });
      setDeleting(null);
      onRefresh();
    } catch (err) {
      toastApiError(err, p.actionFailed);
      setDeleting(null);
    } finally {
      setBusy(false);
    }
  };

  const field = (key: 'name' | 'address' | 'city' | 'district' | 'phone' | 'email') => ({
    value: editing?.form[key] ?? '',
    onChange: (e: { target: { value: string } }) => setEditing((s) => (s ? { ...s, form: { ...s.form, [key]: e.target.value } } : s)),
  });

  const errorLine = actionError ?? loadError;
  return (
    <section className="flex flex-col gap-4" data-testid="branches-tab">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="mr-auto text-lg font-semibold">{p.tabBranches}</h2>
        <ActionButton icon={RefreshCw} onClick={onRefresh}>
          {p.refresh}
        </ActionButton>
        <ActionButton variant="primary" icon={Plus} onClick={() => { setFormError(null); setEditing({ branch: null, form: emptyBranchForm() }); }}>
          {p.addBranch}
        </ActionButton>
      </div>
      {errorLine && <p role="alert" className="text-sm text-destructive">{errorLine}</p>}
      {notice && <ResultNotice ok text={notice} />}
      {loading ? (
        <LoadingPlaceholder />
      ) : branches.length === 0 ? (
        !loadError && <EmptyState text={p.noBranches}>
          <p className="text-sm text-muted-foreground">{p.noBranchesHint}</p>
        </EmptyState>
      ) : (
        <ul className="flex flex-col gap-3" data-testid="branch-list">
          {branches.map((b) => {
            const status = openStatusOf(hoursSourceOf(b.raw, business), now);
            const open = status?.state === 'closingSoon' || status?.state === 'openUntil';
            return (
              <li key={b.id} className="card flex flex-wrap items-start gap-3 p-4" data-branch-id={b.id}>
                <div className="min-w-0 flex-1">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="break-words font-semibold">{b.name}</span>
                    {b.isMain && <span className="rounded-full bg-primary/10 px-2 py-0.5 text-xs text-primary" data-testid="main-badge">{p.main}</span>}
                    {!b.isActive && <span className="rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">{p.passive}</span>}
                  </div>
                  {branchAddress(b) && <p className="break-words text-sm text-muted-foreground">{branchAddress(b)}</p>}
                  {b.phone && <p className="text-sm text-muted-foreground">{b.phone}</p>}
                  {status && (
                    <p className={`text-sm ${open ? 'text-green-700 dark:text-green-400' : 'text-muted-foreground'}`} data-testid="open-status">
                      {statusText(status, p, shortDays)}
                    </p>
                  )}
                </div>
                <div className="flex flex-wrap gap-2">
                  {!b.isActive && (
                    <ActionButton icon={RotateCcw} busy={busyId === b.id} onClick={() => void reopen(b)}>
                      {p.reopen}
                    </ActionButton>
                  )}
                  <ActionButton icon={Share2} title={p.publishTitle} busy={busyId === b.id} onClick={() => void publish(b)}>
                    {p.publish}
                  </ActionButton>
                  <ActionButton icon={Pencil} onClick={() => { setFormError(null); setEditing({ branch: b, form: branchFormOf(b) }); }}>
                    {p.edit}
                  </ActionButton>
                  {branchDeletable(b, branches.length) && (
                    <ActionButton icon={Trash2} variant="danger" aria-label={`${p.delete} ${b.name}`} onClick={() => setDeleting(b)}>
                      {p.delete}
                    </ActionButton>
                  )}
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {!loading && branches.length > 0 && <p className="text-sm text-muted-foreground" data-testid="branch-count">{`${branches.length} ${p.branchUnit}`}</p>}

      <FormDialog
        open={editing !== null}
        title={editing?.branch ? p.editBranch : p.addBranch}
        onClose={() => setEditing(null)}
        onSubmit={() => void save()}
        submitLabel={p.save}
        busyLabel={p.saving}
        cancelLabel={p.cancel}
        busy={busy}
        error={formError}
        submitDisabled={!editing || editing.form.name.trim() === ''}
        testId="branch-form"
      >
        <TextField label={p.name} required {...field('name')} />
        <TextField label={p.address} placeholder={p.addressPh} {...field('address')} />
        <div className="grid grid-cols-2 gap-3">
          <TextField label={p.city} {...field('city')} />
          <TextField label={p.district} {...field('district')} />
        </div>
        <div className="grid grid-cols-2 gap-3">
          <TextField label={p.phone} placeholder={p.phonePh} type="tel" {...field('phone')} />
          <TextField label={p.email} type="email" {...field('email')} />
        </div>
        <Toggle
          on={editing?.form.isActive ?? true}
          onChange={(v) => setEditing((s) => (s ? { ...s, form: { ...s.form, isActive: v } } : s))}
          label={editing?.form.isActive ? p.active : p.passive}
          testId="branch-active"
        />
      </FormDialog>

      <FormDialog
        open={deleting !== null}
        title={p.deleteTitle}
        onClose={() => setDeleting(null)}
        onSubmit={() => void remove()}
        submitLabel={p.delete}
        busyLabel={p.deleting}
        cancelLabel={p.cancel}
        busy={busy}
        destructive
        testId="branch-delete"
      >
        <p className="text-sm">
          <strong>{deleting?.name}</strong> {p.deleteQuestion}
        </p>
      </FormDialog>
    </section>
  );
}
