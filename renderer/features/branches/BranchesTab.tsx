// The branch list with each branch's opening state, the branch form,
// reopening, publishing the shared catalogue in a branch and deleting. The
// list and its writes are built from the branch read; the business record
// only lends its hours to a branch without its own: while it fails, its
// failure shows above the list and such a branch shows no opening state.
// Each branch is busy only while its own request runs.
import { RotateCcw, Share2 } from 'lucide-react';
import { RefreshCw } from '@/lib/frameIcons';
import { Pencil, Plus, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog, TextField } from '@/components/kit/Fields';
import { EmptyState, ResultNotice } from '@/components/kit/PageFrame';
import { ReadFailureOf, ReadGate } from '@/components/kit/ReadGate';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, toastApiError, type ApiRead } from '@/lib/api';
import { ListEntryGone } from '@/lib/listWrite';
import type { Language } from '@/lib/i18n';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';
import {
  addBranchBody,
  branchAddress,
  branchDeletable,
  branchesOf,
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
  /** The branch read: the list is drawn, and written back, only once it answered. */
  branchesRead: ApiRead<unknown>;
  /** The business record: the hours of a branch without its own. */
  businessRead: ApiRead<unknown>;
  branches: Branch[];
  business: Record<string, unknown> | null;
  p: BranchTexts;
  language: Language;
  shortDays: string[];
  onRefresh: () => void;
  onPublished: () => void;
}

type Editing = { branch: Branch | null; form: BranchForm };

// The form's row; a branch's own requests use the branch's id.
const FORM = 'branch-form';

export default function BranchesTab({ businessId, branchesRead, businessRead, branches, business, p, language, shortDays, onRefresh, onPublished }: Props) {
  const [editing, setEditing] = useState<Editing | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<Branch | null>(null);
  // A new branch is built from the form alone; the writes of a listed branch from the reads it is drawn from.
  const write = useWrite({ level: 'business' });
  const q = encodeURIComponent(businessId);
  const now = useMinuteClock();
  const reads = [branchesRead];

  const added = (reopened: boolean) => {
    onRefresh();
    window.dispatchEvent(new Event('business-updated'));
    showToast(reopened ? p.reopened : p.added, { tone: 'success' });
  };

  const save = () => {
    if (!editing) return;
    const { branch, form } = editing;
    setFormError(null);
    void write.run({
      row: FORM,
      needs: branch ? reads : [],
      work: async (kit) => {
        if (!branch) return kit.send('post', '/api/payment/branch-add', addBranchBody(businessId, form));
        const fresh = branchesOf(await kit.fresh(`/api/vendor/businesses/branches?businessId=${q}`)).find((b) => b.id === branch.id);
        if (!fresh) throw new ListEntryGone();
        return kit.send('patch', `/api/vendor/businesses/branches?businessId=${q}`, editBranchBody(businessId, branch, form, fresh));
      },
      done: () => {
        if (branch) onRefresh();
        else added(false);
        setEditing(null);
      },
      failed: (err) => setFormError(apiErrorMessage(err, p.error)),
    });
  };

  const reopen = (b: Branch) => {
    setActionError(null);
    void write.run({
      row: b.id,
      needs: reads,
      work: (kit) => kit.send('post', '/api/payment/branch-add', { businessId, reactivateBranchId: b.id }),
      done: () => added(true),
      failed: (err) => toastApiError(err, p.actionFailed),
    });
  };

  const publish = (b: Branch) => {
    setActionError(null);
    setNotice(null);
    void write.run({
      row: b.id,
      needs: reads,
      work: (kit) => kit.send('post', `/api/vendor/businesses/shared-catalog/sync-branch?businessId=${q}`, { branchId: b.id, businessId }),
      done: () => {
        setNotice(`${p.published} — ${p.publishedHint}`);
        onPublished();
      },
      failed: (err) => setActionError(apiErrorMessage(err, p.loadFailed)),
    });
  };

  const remove = () => {
    if (!deleting) return;
    const b = deleting;
    void write.run({
      row: b.id,
      needs: reads,
      work: (kit) => kit.send('delete', `/api/vendor/businesses/branches?businessId=${q}`, { id: b.id, businessId }),
      done: () => {
        setDeleting(null);
        onRefresh();
      },
      failed: (err) => {
        toastApiError(err, p.actionFailed);
        setDeleting(null);
      },
    });
  };

  const field = (key: 'name' | 'address' | 'city' | 'district' | 'phone' | 'email') => ({
    value: editing?.form[key] ?? '',
    onChange: (e: { target: { value: string } }) => setEditing((s) => (s ? { ...s, form: { ...s.form, [key]: e.target.value } } : s)),
  });

  return (
    <section className="flex flex-col gap-4" data-testid="branches-tab">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="mr-auto text-lg font-semibold">{p.tabBranches}</h2>
        <ActionButton icon={RefreshCw} onClick={onRefresh}>
          {p.refresh}
        </ActionButton>
        <ActionButton variant="primary" icon={Plus} disabled={!write.ready} onClick={() => { setFormError(null); setEditing({ branch: null, form: emptyBranchForm() }); }}>
          {p.addBranch}
        </ActionButton>
      </div>
      {actionError && <p role="alert" className="text-sm text-destructive">{actionError}</p>}
      {notice && <ResultNotice ok text={notice} />}
      <ReadFailureOf reads={[businessRead]} failedText={p.loadFailed} testId="business-failure" />
      <ReadGate reads={reads} failedText={p.loadFailed} compact={false}>
        {branches.length === 0 ? (
          <EmptyState text={p.noBranches}>
            <p className="text-sm text-muted-foreground">{p.noBranchesHint}</p>
          </EmptyState>
        ) : (
          <>
            <ul className="flex flex-col gap-3" data-testid="branch-list">
              {branches.map((b) => {
                const status = openStatusOf(hoursSourceOf(b.raw, business), now);
                const open = status?.state === 'closingSoon' || status?.state === 'openUntil';
                const busy = write.isBusy(b.id);
                return (
                  <li key={b.id} className="card flex flex-wrap items-start gap-3 p-4" data-branch-id={b.id}>
                    <div className="min-w-0 flex-1">
                      <div className="flex flex-wrap items-center gap-2">
                        <span className="break-words font-semibold">{localName(b.name, language)}</span>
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
                        <ActionButton icon={RotateCcw} busy={busy} onClick={() => reopen(b)}>
                          {p.reopen}
                        </ActionButton>
                      )}
                      <ActionButton icon={Share2} title={p.publishTitle} busy={busy} onClick={() => publish(b)}>
                        {p.publish}
                      </ActionButton>
                      <ActionButton icon={Pencil} disabled={busy} onClick={() => { setFormError(null); setEditing({ branch: b, form: branchFormOf(b) }); }}>
                        {p.edit}
                      </ActionButton>
                      {branchDeletable(b, branches.length) && (
                        <ActionButton icon={Trash2} variant="danger" disabled={busy} aria-label={`${p.delete} ${localName(b.name, language)}`} onClick={() => setDeleting(b)}>
                          {p.delete}
                        </ActionButton>
                      )}
                    </div>
                  </li>
                );
              })}
            </ul>
            <p className="text-sm text-muted-foreground" data-testid="branch-count">{countText(language, branches.length, { one: p.branchUnitOne, other: p.branchUnit })}</p>
          </>
        )}
      </ReadGate>

      <FormDialog
        open={editing !== null}
        title={editing?.branch ? p.editBranch : p.addBranch}
        onClose={() => setEditing(null)}
        onSubmit={save}
        submitLabel={p.save}
        busyLabel={p.saving}
        cancelLabel={p.cancel}
        busy={write.isBusy(FORM)}
        error={formError}
        submitDisabled={!editing || editing.form.name.trim() === ''}
        testId="branch-form"
        reads={editing?.branch ? reads : []}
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
        onSubmit={remove}
        submitLabel={p.delete}
        busyLabel={p.deleting}
        cancelLabel={p.cancel}
        busy={deleting !== null && write.isBusy(deleting.id)}
        destructive
        testId="branch-delete"
        reads={reads}
      >
        <p className="text-sm">
          <strong>{localName(deleting?.name, language)}</strong> {p.deleteQuestion}
        </p>
      </FormDialog>
    </section>
  );
}
