// The new-stay form: a free room, the guest, the dates and the rate. The
// free rooms come from the rooms and in-house reads; the save does not start
// while either of them is not in hand, and a re-read of them that fails
// keeps the rooms the form showed, its failure beside the fields. Its values
// are kept for the hotel while the user is away; an opening with nothing kept
// starts on today's dates.
import { useState } from 'react';
import { AmountField } from '@/components/kit/AmountField';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import type { GateRead } from '@/components/kit/ReadGate';
import type { EditKey } from '@/components/kit/editStore';
import { useKeptWhileOpen } from '@/components/kit/useKeptWhileOpen';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, responseStatus } from '@/lib/api';
import { newStayBody, newStayForm, type NewStayForm, type Room } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import texts from './texts';

// A stay is the hotel's, not a branch's.
const NEW_STAY: EditKey = { page: 'otel', record: 'yeni-konaklama' };

export default function NewStayDialog({
  open,
  base,
  rooms,
  needs,
  onClose,
  onSaved,
}: {
  open: boolean;
  base: string | null;
  /** The free rooms; null while a read they come from has not answered. */
  rooms: Room[] | null;
  needs: readonly GateRead[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const { p, language } = usePageTexts(texts);
  const shownRooms = useKeptWhileOpen(rooms, open) ?? [];
  const edit = useDialogEdit<NewStayForm>(open ? NEW_STAY : null, newStayForm());
  const form = edit.form;
  const [error, setError] = useState<string | null>(null);
  // A stay is the hotel's, not a branch's: a branch change keeps the save's answer.
  const write = useWrite({ needs, level: 'business' });
  const set = (key: keyof NewStayForm) => (e: { target: { value: string } }) => edit.patch({ [key]: e.target.value });

  const body = newStayBody(form);
  const submit = async () => {
    if (form.roomId === '' || form.fullName.trim() === '') {
      setError(p.required);
      return;
    }
    if (!base || !body) return;
    setError(null);
    await edit.send(form, () =>
      write.run({
        work: (kit) => kit.send('post', `${base}/stays`, body),
        done: onSaved,
        failed: (e) => setError(responseStatus(e) === 409 ? p.conflict : apiErrorMessage(e, p.saveFailed)),
      }),
    );
  };

  return (
    <FormDialog
      open={open}
      title={p.newStay}
      onClose={() => {
        setError(null);
        onClose();
      }}
      onSubmit={() => void submit()}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      busy={write.isBusy()}
      error={error}
      submitDisabled={!base || !body}
      reads={needs}
      edit={edit}
      testId="new-stay-dialog"
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <SelectField
          label={p.room}
          value={form.roomId}
          onChange={set('roomId')}
          options={[{ value: '', label: p.choose }, ...shownRooms.map((r) => ({ value: r.id, label: localName(r.name, language) }))]}
        />
        <TextField label={p.guestName} value={form.fullName} onChange={set('fullName')} />
        <TextField label={p.phoneLabel} type="tel" value={form.phone} onChange={set('phone')} />
        <AmountField label={p.roomRate} value={form.roomRate} onChange={(roomRate) => edit.patch({ roomRate })} />
        <TextField label={p.checkInDate} type="date" value={form.checkInDate} onChange={set('checkInDate')} />
        <TextField label={p.checkOutDate} type="date" value={form.checkOutDate} onChange={set('checkOutDate')} />
      </div>
      <TextAreaField label={p.notes} value={form.notes} onChange={set('notes')} />
    </FormDialog>
  );
}
