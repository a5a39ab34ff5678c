// The employees page's forms: inviting, editing a profile and choosing the
// services a member offers.
import { useState } from 'react';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { usePageTexts } from '@/lib/pageTexts';
import { editFormOf, type StaffEditForm, type StaffMember } from '@/lib/staff';
import { staffTexts } from './texts';

/** Keeps a dialog's fields for one opening: they start afresh whenever the subject changes. */
function useFields<T>(subject: unknown, initial: () => T): [T, (patch: Partial<T>) => void] {
  const [state, setState] = useState<{ subject: unknown; value: T }>(() => ({ subject, value: initial() }));
  if (state.subject !== subject) {
    const fresh = { subject, value: initial() };
    setState(fresh);
    return [fresh.value, (patch) => setState((s) => ({ ...s, value: { ...s.value, ...patch } }))];
  }
  return [state.value, (patch) => setState((s) => ({ ...s, value: { ...s.value, ...patch } }))];
}

export function InviteDialog({
  open,
  onClose,
  onSubmit,
}: {
  open: boolean;
  onClose: () => void;
  onSubmit: (query: string, displayName: string, role: 'staff' | 'admin') => Promise<void>;
}) {
  const { p } = usePageTexts(staffTexts);
  const [f, set] = useFields(open, () => ({ query: '', displayName: '', role: 'staff' as 'staff' | 'admin' }));
  const [busy, setBusy] = useState(false);
  return (
    <FormDialog
      open={open}
      title={p.inviteTitle}
      onClose={onClose}
      busy={busy}
      submitLabel={p.sendInvite}
      cancelLabel={p.cancel}
      submitDisabled={f.query.trim() === ''}
      testId="invite-dialog"
      onSubmit={async () => {
        setBusy(true);
        await onSubmit(f.query, f.displayName, f.role);
        setBusy(false);
      }}
    >
      <p className="-mt-2 text-sm text-muted-foreground">{p.inviteHint}</p>
      <TextField label={p.inviteQuery} value={f.query} onChange={(e) => set({ query: e.target.value })} autoFocus />
      <TextField label={p.displayName} placeholder={p.displayNamePlaceholder} value={f.displayName} onChange={(e) => set({ displayName: e.target.value })} />
      <SelectField
        label={p.role}
        value={f.role}
        onChange={(e) => set({ role: e.target.value as 'staff' | 'admin' })}
        options={[
          { value: 'staff', label: p.roleStaff },
          { value: 'admin', label: p.roleAdmin },
        ]}
      />
    </FormDialog>
  );
}

export function EditDialog({
  member,
  onClose,
  onSubmit,
}: {
  member: StaffMember | null;
  onClose: () => void;
  onSubmit: (member: StaffMember, form: StaffEditForm) => Promise<void>;
}) {
  const { p } = usePageTexts(staffTexts);
  const [f, set] = useFields<StaffEditForm>(member, () => (member ? editFormOf(member) : editFormOf({ id: '' })));
  const [busy, setBusy] = useState(false);
  return (
    <FormDialog
      open={member !== null}
      title={p.editTitle}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      submitDisabled={f.displayName.trim() === ''}
      testId="edit-dialog"
      onSubmit={async () => {
        if (!member) return;
        setBusy(true);
        await onSubmit(member, f);
        setBusy(false);
      }}
    >
      <TextField label={p.displayName} value={f.displayName} onChange={(e) => set({ displayName: e.target.value })} />
      <TextField label={p.profession} value={f.profession} onChange={(e) => set({ profession: e.target.value })} />
      <TextField label={p.experience} type="number" min={0} step="any" value={f.experience} onChange={(e) => set({ experience: e.target.value })} />
      <TextAreaField label={p.bio} value={f.bio} onChange={(e) => set({ bio: e.target.value })} />
      <TextField label={p.phone} type="tel" value={f.phone} onChange={(e) => set({ phone: e.target.value })} />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={f.phonePublic} onChange={(e) => set({ phonePublic: e.target.checked })} />
        {p.phonePublic}
      </label>
      {member?.role !== 'owner' && (
        <SelectField
          label={p.role}
          value={f.role}
          onChange={(e) => set({ role: e.target.value as StaffEditForm['role'] })}
          options={[
            { value: 'staff', label: p.roleStaff },
            { value: 'admin', label: p.roleAdmin },
            { value: 'owner', label: p.roleOwner },
          ]}
        />
      )}
    </FormDialog>
  );
}

export interface ServiceChoice {
  id: string;
  name: string;
  category?: string | null;
}

export function ServicesDialog({
  member,
  services,
  onClose,
  onSubmit,
}: {
  member: StaffMember | null;
  services: ServiceChoice[];
  onClose: () => void;
  onSubmit: (member: StaffMember, ids: string[]) => Promise<void>;
}) {
  const { p } = usePageTexts(staffTexts);
  const [f, set] = useFields(member, () => ({ ids: Array.isArray(member?.serviceIds) ? member.serviceIds.map(String) : [] }));
  const [busy, setBusy] = useState(false);
  const toggle = (id: string) => set({ ids: f.ids.includes(id) ? f.ids.filter((x) => x !== id) : [...f.ids, id] });
  return (
    <FormDialog
      open={member !== null}
      title={`${p.services} · ${member?.displayName ?? ''}`}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      testId="services-dialog"
      onSubmit={async () => {
        if (!member) return;
        setBusy(true);
        await onSubmit(member, f.ids);
        setBusy(false);
      }}
    >
      <p className="-mt-2 text-sm text-muted-foreground">{p.servicesHint}</p>
      {services.length === 0 ? (
        <p className="text-sm text-muted-foreground">{p.noServices}</p>
      ) : (
        <ul className="flex max-h-72 flex-col divide-y divide-border overflow-y-auto rounded-md border border-border">
          {services.map((s) => (
            <li key={s.id}>
              <label className="flex items-center gap-2 px-3 py-2 text-sm" data-service-id={s.id}>
                <input type="checkbox" checked={f.ids.includes(s.id)} onChange={() => toggle(s.id)} />
                <span className="min-w-0 flex-1 truncate">{s.name}</span>
                {s.category && <span className="text-xs text-muted-foreground">{s.category}</span>}
              </label>
            </li>
          ))}
        </ul>
      )}
    </FormDialog>
  );
}
