// Branch managers: grouped by branch with their permission level, assigned
// by e-mail or phone at one of the six levels, and removed after a question.
// The groups are titled from the branch read and wait for it; assigning
// offers its branches, so the dialog's save waits for it; removing is built
// from the manager row alone.
import { UserPlus } from 'lucide-react';
import { Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FormDialog, SelectField, TextField } from '@/components/kit/Fields';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import { EmptyState } from '@/components/kit/PageFrame';
import { ReadGate } from '@/components/kit/ReadGate';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, toastApiError, useApi } from '@/lib/api';
import { useTexts } from '@/lib/texts';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { isKnownLevel, managerBody, managerGroups, managerPermissionLevels } from '@/lib/staff';
import { showToast } from '@/lib/toast';
import { ManagerBranchesAnswer, ManagersAnswer, type Manager, type ManagerBranch } from './managersAnswer';
import { staffTexts } from './texts';

type Texts = Record<string, string>;

const ASSIGN = 'assign';
const NONE_MANAGERS: Manager[] = [];
const NONE_BRANCHES: ManagerBranch[] = [];
// Managers are the business's: the form's values are kept for the business, whichever branch.
const ASSIGN_EDIT: EditKey = { page: 'calisanlar', record: 'yonetici-ata' };
const rowOf = (m: Manager) => `${m.branchId}:${m.userId}`;

export default function ManagersSection({ businessId }: { businessId: string }) {
  const { p, language } = usePageTexts(staffTexts);
  const q = encodeURIComponent(businessId);
  const managersRead = useApi(`/api/vendor/businesses/managers?businessId=${q}`, { schema: ManagersAnswer });
  const branchesRead = useApi(`/api/vendor/businesses/branches?businessId=${q}`, { schema: ManagerBranchesAnswer });
  const branches = branchesRead.status === 'ok' ? branchesRead.data : NONE_BRANCHES;
  const managers = managersRead.status === 'ok' ? managersRead.data : NONE_MANAGERS;
  const nameOf = (m: Manager) => localName(m.name, language);
  const write = useWrite({ level: 'business' });
  const { t } = useTexts();
  const [open, setOpen] = useState(false);
  // An opening with nothing kept starts on the first branch.
  const edit = useDialogEdit(open ? ASSIGN_EDIT : null, { branchId: branches[0]?.id ?? '', mode: 'email' as 'email' | 'phone', contact: '', level: 'full' });
  const form = edit.form;
  const setForm = edit.patch;
  const levelKey = (role: unknown) => (isKnownLevel(role) ? String(role) : 'custom');
  const text = (key: string) => (p as unknown as Texts)[key] ?? key;

  const openDialog = () => setOpen(true);

  const add = () =>
    void edit.send(form, () =>
      write.run({
      row: ASSIGN,
      needs: [branchesRead],
      work: (kit) =>
        kit.send<{ message?: unknown }>('post', `/api/vendor/businesses/managers?businessId=${q}`, managerBody(businessId, form.branchId, form.level, form.mode, form.contact)),
      done: (answer) => {
        const message = answer?.message;
        showToast(typeof message === 'string' && message.trim() !== '' ? message : p.managerAdded, { tone: 'success' });
        setOpen(false);
        void managersRead.mutate();
      },
      failed: (error) => showToast(apiErrorMessage(error, p.managerFailed), { tone: 'error' }),
      }),
    );

  const remove = async (m: Manager) => {
    const yes = await confirmDialog({
      title: p.removeManagerTitle,
      description: `“${nameOf(m) || m.email || m.phone || m.userId}” ${p.removeManagerQuestion}`,
      confirmText: p.removeManager,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    const outcome = await write.run({
      row: rowOf(m),
      needs: [managersRead],
      work: (kit) => kit.send('delete', `/api/vendor/businesses/managers?businessId=${q}`, { branchId: m.branchId, userId: m.userId, businessId }),
      done: () => {
        showToast(p.managerRemoved, { tone: 'success' });
        void managersRead.mutate();
      },
      failed: (error) => toastApiError(error, p.actionFailed),
    });
    // The list it was drawn from failed while the question was open: nothing was sent.
    if (outcome.status === 'refused' && !write.isBusy(rowOf(m))) showToast(t.common.loadFailed, { tone: 'error' });
  };

  return (
    <section className="flex flex-col gap-3" data-testid="managers-section">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">
          {p.managersTitle}{' '}
          {managersRead.status === 'ok' && <span className="text-sm font-normal text-muted-foreground">{`(${managers.length})`}</span>}
        </h2>
        <ActionButton icon={UserPlus} onClick={openDialog}>
          {p.assignManager}
        </ActionButton>
      </div>
      <ReadGate reads={[managersRead, branchesRead]} failedText={p.managersFailed}>
        {managers.length === 0 ? (
          <EmptyState text={p.noManagers} />
        ) : (
          <div className="grid gap-3 lg:grid-cols-2">
            {managerGroups(managers, branches).map((g) => (
              <div key={g.branchId} className="card flex flex-col gap-2 p-4" data-branch={g.branchId}>
                <div className="flex items-center justify-between">
                  <h3 className="font-semibold">{localName(g.name, language)}</h3>
                  <span className="text-xs text-muted-foreground">{fill(p.managerCount, { n: g.managers.length })}</span>
                </div>
                <ul className="flex flex-col divide-y divide-border">
                  {g.managers.map((m) => (
                    <li key={m.userId} className="flex items-center gap-3 py-2" data-manager={m.userId}>
                      <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary">
                        {Array.from(nameOf(m).trim())[0]?.toLocaleUpperCase('tr') ?? '?'}
                      </span>
                      <div className="min-w-0 flex-1">
                        <div className="truncate text-sm font-medium">{nameOf(m)}</div>
                        <div className="truncate text-xs text-muted-foreground">{m.email || m.phone || ''}</div>
                      </div>
                      <span className="shrink-0 rounded-full bg-muted px-2 py-0.5 text-xs dark:bg-white/10" data-testid="manager-level">
                        {text(`level_${levelKey(m.role)}`)}
                      </span>
                      <button
                        type="button"
                        className="rounded p-1 text-destructive hover:bg-muted disabled:opacity-50"
                        aria-label={`${p.removeManager}: ${nameOf(m) || m.userId}`}
                        disabled={write.isBusy(rowOf(m))}
                        onClick={() => void remove(m)}
                      >
                        <Trash2 className="h-4 w-4" aria-hidden />
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            ))}
          </div>
        )}
      </ReadGate>
      <FormDialog
        open={open}
        title={p.managerDialogTitle}
        onClose={() => setOpen(false)}
        busy={write.isBusy(ASSIGN)}
        submitLabel={p.assign}
        cancelLabel={p.cancel}
        submitDisabled={form.branchId === '' || form.contact.trim() === ''}
        onSubmit={add}
        testId="manager-dialog"
        edit={edit}
        reads={[branchesRead]}
      >
        <p className="-mt-2 text-sm text-muted-foreground">{p.managerDialogHint}</p>
        <SelectField
          label={p.branch}
          value={form.branchId}
          onChange={(e) => setForm({ branchId: e.target.value })}
          options={[{ value: '', label: p.chooseBranch }, ...branches.map((b) => ({ value: b.id, label: localName(b.name, language) || b.id }))]}
        />
        <div role="radiogroup" className="flex gap-2">
          {(['email', 'phone'] as const).map((mode) => (
            <button
              key={mode}
              type="button"
              role="radio"
              aria-checked={form.mode === mode}
              onClick={() => setForm({ mode, contact: '' })}
              className={`rounded-full border px-3 py-1 text-sm ${form.mode === mode ? 'border-primary bg-primary text-primary-foreground' : 'border-border'}`}
            >
              {mode === 'email' ? p.byEmail : p.byPhone}
            </button>
          ))}
        </div>
        <TextField
          label={form.mode === 'email' ? p.byEmail : p.byPhone}
          type={form.mode === 'email' ? 'email' : 'tel'}
          placeholder={form.mode === 'email' ? p.emailPlaceholder : p.phonePlaceholder}
          value={form.contact}
          onChange={(e) => setForm({ contact: e.target.value })}
        />
        <SelectField
          label={p.level}
          value={form.level}
          onChange={(e) => setForm({ level: e.target.value })}
          hint={text(`levelDesc_${form.level}`)}
          options={managerPermissionLevels.map((l) => ({ value: l.id, label: text(`level_${l.id}`) }))}
        />
      </FormDialog>
    </section>
  );
}
