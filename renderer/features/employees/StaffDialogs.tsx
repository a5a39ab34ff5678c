// The employees page's forms: inviting, editing a profile and choosing the
// services a member offers. Each is busy while its own write runs.
import { AmountField } from '@/components/kit/AmountField';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { ReadState } from '@/components/kit/ReadGate';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import type { SaveAnswer } from '@/components/kit/useWrite';
import type { ApiRead } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { hasServiceText, localName, serviceText, type ServiceText } from '@/lib/serviceText';
import { editFormOf, experienceYears, type StaffEditForm, type StaffMember } from '@/lib/staff';
import { staffTexts } from './texts';

// A member is the business's: the forms' values are kept for the business, by member.
const INVITE: EditKey = { page: 'calisanlar', record: 'davet' };
const memberKey = (form: string, member: StaffMember | null): EditKey | null => (member ? { page: 'calisanlar', record: `${form}:${member.id}` } : null);

/** The dialog's values in the edit store; a save clears them only once stored. */
function useFields<T extends object>(key: EditKey | null, initial: T) {
  const edit = useDialogEdit<T>(key, initial);
  return { f: edit.form, set: edit.patch, edit };
}

const NO_INVITE = { query: '', displayName: '', role: 'staff' as 'staff' | 'admin' };

export function InviteDialog({
  open,
  busy,
  onClose,
  onSubmit,
}: {
  open: boolean;
  busy: boolean;
  onClose: () => void;
  onSubmit: (query: string, displayName: string, role: 'staff' | 'admin') => Promise<SaveAnswer>;
}) {
  const { p } = usePageTexts(staffTexts);
  const { f, set, edit } = useFields(open ? INVITE : null, NO_INVITE);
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
      edit={edit}
      onSubmit={() => void edit.send(f, () => onSubmit(f.query, f.displayName, f.role))}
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
  busy,
  onClose,
  onSubmit,
}: {
  member: StaffMember | null;
  busy: boolean;
  onClose: () => void;
  onSubmit: (member: StaffMember, form: StaffEditForm) => Promise<SaveAnswer>;
}) {
  const { p } = usePageTexts(staffTexts);
  const { f, set, edit } = useFields<StaffEditForm>(memberKey('duzenle', member), member ? editFormOf(member) : editFormOf({ id: '' }));
  const yearsRefused = experienceYears(f.experience) === null;
  return (
    <FormDialog
      open={member !== null}
      title={p.editTitle}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      submitDisabled={f.displayName.trim() === '' || yearsRefused}
      testId="edit-dialog"
      edit={edit}
      onSubmit={() => {
        if (member && !yearsRefused) void edit.send(f, () => onSubmit(member, f));
      }}
    >
      <TextField label={p.displayName} value={f.displayName} onChange={(e) => set({ displayName: e.target.value })} />
      <TextField label={p.profession} value={f.profession} onChange={(e) => set({ profession: e.target.value })} />
      <AmountField
        label={p.experience}
        inputMode="numeric"
        value={f.experience}
        error={yearsRefused ? p.experienceInvalid : null}
        onChange={(experience) => set({ experience })}
      />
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
  name: ServiceText;
  category?: string | null;
}

/** The shared catalogue's services, the ones a member can offer. */
export function servicesOf(answer: unknown): ServiceChoice[] {
  const list = answer && typeof answer === 'object' ? (answer as { defaultServices?: unknown }).defaultServices : null;
  return (Array.isArray(list) ? list : []).flatMap((s) => {
    const id = s && typeof s === 'object' ? (s as { id?: unknown }).id : null;
    if (typeof id !== 'string' && typeof id !== 'number') return [];
    const e = s as { name?: unknown; category?: unknown };
    return [{ id: String(id), name: hasServiceText(e.name) ? serviceText(e.name) : String(id), category: typeof e.category === 'string' ? e.category : null }];
  });
}

export function ServicesDialog({
  member,
  catalogue,
  busy,
  onClose,
  onSubmit,
}: {
  member: StaffMember | null;
  /** The shared catalogue: the choice is drawn only from its answer, never from a failed read. */
  catalogue: ApiRead<unknown>;
  busy: boolean;
  onClose: () => void;
  onSubmit: (member: StaffMember, ids: string[]) => Promise<SaveAnswer>;
}) {
  const { p, language } = usePageTexts(staffTexts);
  const { f, set, edit } = useFields(memberKey('hizmetler', member), { ids: Array.isArray(member?.serviceIds) ? member.serviceIds.map(String) : [] });
  const toggle = (id: string) => set({ ids: f.ids.includes(id) ? f.ids.filter((x) => x !== id) : [...f.ids, id] });
  return (
    <FormDialog
      open={member !== null}
      title={`${p.services} · ${localName(member?.displayName, language)}`}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      submitDisabled={!catalogue.ok}
      testId="services-dialog"
      edit={edit}
      onSubmit={() => {
        if (member) void edit.send(f, () => onSubmit(member, f.ids));
      }}
    >
      <p className="-mt-2 text-sm text-muted-foreground">{p.servicesHint}</p>
      <ReadState read={catalogue} failedText={p.servicesFailed} emptyText={p.noServices} isEmpty={(data) => servicesOf(data).length === 0}>
        {(data) => (
          <ul className="flex max-h-72 flex-col divide-y divide-border overflow-y-auto rounded-md border border-border">
            {servicesOf(data).map((s) => (
              <li key={s.id}>
                <label className="flex items-center gap-2 px-3 py-2 text-sm" data-service-id={s.id}>
                  <input type="checkbox" checked={f.ids.includes(s.id)} onChange={() => toggle(s.id)} />
                  <span className="min-w-0 flex-1 truncate">{localName(s.name, language)}</span>
                  {s.category && <span className="text-xs text-muted-foreground">{s.category}</span>}
                </label>
              </li>
            ))}
          </ul>
        )}
      </ReadState>
    </FormDialog>
  );
}
