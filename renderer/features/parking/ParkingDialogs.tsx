// The parking page's three forms: setting up the spaces, a reservation and
// a block. A form that cannot be sent says which field is missing. An open
// form keeps what was typed when the Istanbul day turns; only its date moves
// on, and only while it is still the day's default. A form built from the
// car park's read keeps its spaces while a re-read fails; its save waits,
// the failure with its retry beside the fields.
import { Plus, Trash2 } from '@/lib/pageIcons';
import { useEffect, useRef, useState } from 'react';
import { AmountField } from '@/components/kit/AmountField';
import { FormDialog, SelectField, TextField } from '@/components/kit/Fields';
import type { GateRead } from '@/components/kit/ReadGate';
import { useKeptWhileOpen } from '@/components/kit/useKeptWhileOpen';
import { useBuiltForm } from '@/components/kit/useBuiltForm';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import { saveStored, type SaveAnswer } from '@/components/kit/useWrite';
import { usePageTexts } from '@/lib/pageTexts';
import {
  availableSlots,
  blockBody,
  defaultSetup,
  emptyBlock,
  emptyReservation,
  HALF_HOURS,
  hourlyRate,
  reservationBody,
  setupSlots,
  slotKind,
  type BlockForm,
  type ParkingSlot,
  type ReservationForm,
  type SetupRow,
} from '@/features/parking/parking';
import texts from './texts';

/** Sends the form's body; true once the answer came in the scope it was sent in. */
type Send = (body: Record<string, unknown>) => Promise<SaveAnswer>;

const NO_READS: readonly GateRead[] = [];

// The car park is the business's: its dialogs' values are kept for the business, whichever branch.
const SETUP: EditKey = { page: 'otopark', record: 'kurulum' };
const RESERVATION: EditKey = { page: 'otopark', record: 'yeni-rezervasyon' };
const BLOCK: EditKey = { page: 'otopark', record: 'yeni-blok' };

/** While the dialog stays open across the day's turn, a date still on the old day moves to the new one. */
function useDayDefault<F extends { date: string }>(day: string, update: (change: (form: F) => F) => void) {
  const shown = useRef(day);
  useEffect(() => {
    const was = shown.current;
    shown.current = day;
    if (was !== day) update((f) => (f.date === was ? { ...f, date: day } : f));
  }, [day, update]);
}

export function SetupDialog({
  open,
  storedRate,
  reads,
  onClose,
  onSave,
}: {
  open: boolean;
  /** The stored hourly rate; null while the car park is not read. */
  storedRate: number | null;
  /** The car park's read: the setup is laid on it. */
  reads: readonly GateRead[];
  onClose: () => void;
  onSave: (added: ParkingSlot[], rate: number) => Promise<SaveAnswer>;
}) {
  const { p } = usePageTexts(texts);
  // Filled from the stored rate when the dialog opens, not again while it is open.
  const openedRate = useRef(storedRate);
  if (!open) openedRate.current = storedRate;
  const edit = useDialogEdit(open ? SETUP : null, defaultSetup(openedRate.current ?? undefined));
  const { rate, rows } = edit.form;
  const [busy, setBusy] = useState(false);
  const setRate = (next: string) => edit.patch({ rate: next });
  const setRows = (change: (list: SetupRow[]) => SetupRow[]) => edit.update((f) => ({ ...f, rows: change(f.rows) }));
  const setRow = (i: number, row: Partial<SetupRow>) => setRows((list) => list.map((r, n) => (n === i ? { ...r, ...row } : r)));
  const submit = async () => {
    const parkingHourlyRate = hourlyRate(rate);
    if (parkingHourlyRate === null) return;
    setBusy(true);
    const ok = saveStored(await edit.send(edit.form, () => onSave(setupSlots(rows, Date.now()), parkingHourlyRate)));
    setBusy(false);
    if (ok) onClose();
  };
  return (
    <FormDialog
      open={open}
      title={p.setupTitle}
      onClose={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      busyLabel={p.saving}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      submitDisabled={rows.every((r) => r.name.trim() === '') || hourlyRate(rate) === null}
      reads={reads}
      edit={edit}
      testId="parking-setup-dialog"
      className="max-h-[90vh] max-w-lg overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{p.setupSubtitle}</p>
      <AmountField label={p.hourlyRate} value={rate} onChange={setRate} />
      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">{p.slots}</span>
        {rows.map((r, i) => (
          <div key={i} className="flex items-center gap-2" data-testid="setup-row">
            <input className="input flex-1" aria-label={p.slotNameLabel} placeholder={p.slotName} value={r.name} onChange={(e) => setRow(i, { name: e.target.value })} />
            <select className="input !w-36" aria-label={p.slotTypeLabel} value={r.type} onChange={(e) => setRow(i, { type: e.target.value })}>
              <option value="normal">{p.typeNormal}</option>
              <option value="disabled">{p.typeDisabled}</option>
              <option value="electric">{p.typeElectric}</option>
            </select>
            <button type="button" className="btn-ghost !h-9 !w-9 !p-0" aria-label={p.delete} onClick={() => setRows((list) => list.filter((_, n) => n !== i))}>
              <Trash2 className="h-4 w-4" aria-hidden />
            </button>
          </div>
        ))}
        <button type="button" className="btn-secondary self-start" onClick={() => setRows((list) => [...list, { name: '', type: 'normal' }])}>
          <Plus className="h-4 w-4" aria-hidden />
          {p.addSlot}
        </button>
      </div>
    </FormDialog>
  );
}

const timeOptions = (first: { value: string; label: string } | null) => [...(first ? [first] : []), ...HALF_HOURS.map((t) => ({ value: t, label: t }))];

export function ReservationDialog({
  open,
  day,
  slots: readSlots,
  businessId,
  reads,
  onClose,
  onSend,
}: {
  open: boolean;
  day: string;
  /** The car park's spaces; null while its read has not answered. */
  slots: ParkingSlot[] | null;
  businessId: string;
  /** The car park's read: the form is built from its spaces. */
  reads: readonly GateRead[];
  onClose: () => void;
  onSend: Send;
}) {
  const { p } = usePageTexts(texts);
  const slots = useKeptWhileOpen(readSlots, open) ?? [];
  const { form, set, update, missing, busy, submit, edit } = useBuiltForm<ReservationForm, 'slot' | 'name' | 'phone'>({
    open,
    edit: RESERVATION,
    fresh: () => emptyReservation(day),
    build: (f) => reservationBody(f, slots, day, businessId),
    missingText: (m) => ({ slot: p.missingSlot, name: p.missingName, phone: p.missingPhone })[m],
    send: onSend,
    onSent: onClose,
  });
  useDayDefault(day, update);
  const typeText = (t: unknown) => ({ normal: p.typeNormal, disabled: p.typeDisabled, electric: p.typeElectric })[slotKind(t)];
  return (
    <FormDialog
      open={open}
      title={p.reservationTitle}
      onClose={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      reads={reads}
      submitLabel={p.createReservation}
      cancelLabel={p.cancel}
      error={missing}
      edit={edit}
      testId="parking-reservation-dialog"
      className="max-h-[90vh] max-w-lg overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{p.reservationSubtitle}</p>
      <SelectField
        label={p.pickSlot}
        value={form.slotId}
        onChange={(e) => set('slotId', e.target.value)}
        options={[{ value: '', label: p.pickSlotFirst }, ...availableSlots(slots).map((s) => ({ value: s.id, label: `${s.name} — ${typeText(s.type)}` }))]}
      />
      <TextField label={p.customerName} placeholder={p.customerNamePlaceholder} value={form.customerName} onChange={(e) => set('customerName', e.target.value)} />
      <div className="grid gap-3 sm:grid-cols-2">
        <TextField label={p.phone} placeholder={p.phonePlaceholder} type="tel" value={form.customerPhone} onChange={(e) => set('customerPhone', e.target.value)} />
        <TextField label={p.plate} placeholder={p.platePlaceholder} value={form.plateNumber} onChange={(e) => set('plateNumber', e.target.value)} />
      </div>
      <div className="grid gap-3 sm:grid-cols-3">
        <TextField label={p.date} type="date" value={form.date} onChange={(e) => set('date', e.target.value)} />
        <SelectField label={p.start} value={form.startTime} onChange={(e) => set('startTime', e.target.value)} options={timeOptions(null)} />
        <SelectField label={p.end} value={form.endTime} onChange={(e) => set('endTime', e.target.value)} options={timeOptions(null)} />
      </div>
    </FormDialog>
  );
}

export function BlockDialog({
  open,
  day,
  slots: readSlots,
  businessId,
  reads,
  onClose,
  onSend,
}: {
  open: boolean;
  day: string;
  /** The car park's spaces; null while its read has not answered. */
  slots: ParkingSlot[] | null;
  businessId: string;
  /** The car park's read: a block of one space is built from its spaces, a block of every space is not. */
  reads: readonly GateRead[];
  onClose: () => void;
  /** `ofSlot`: the block names one space, chosen from the read. */
  onSend: (body: Record<string, unknown>, ofSlot: boolean) => Promise<SaveAnswer>;
}) {
  const { p } = usePageTexts(texts);
  const slots = useKeptWhileOpen(readSlots, open) ?? [];
  const { form, set, update, missing, busy, submit, edit } = useBuiltForm({
    open,
    edit: BLOCK,
    fresh: () => emptyBlock(day),
    build: (f: BlockForm) => blockBody(f, businessId),
    missingText: (m) => (m === 'date' ? p.missingDate : p.missingReason),
    send: (body) => onSend(body, body.allSlots !== true),
    onSent: onClose,
  });
  useDayDefault(day, update);
  return (
    <FormDialog
      open={open}
      title={p.blockTitle}
      onClose={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      reads={form.allSlots ? NO_READS : reads}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      error={missing}
      edit={edit}
      testId="parking-block-dialog"
      className="max-h-[90vh] max-w-lg overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{p.blockSubtitle}</p>
      <TextField label={p.date} type="date" value={form.date} onChange={(e) => set('date', e.target.value)} />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.allDay} onChange={(e) => set('allDay', e.target.checked)} />
        {p.allDay}
      </label>
      {!form.allDay && (
        <div className="grid gap-3 sm:grid-cols-2">
          <SelectField label={p.start} value={form.startTime} onChange={(e) => set('startTime', e.target.value)} options={timeOptions({ value: '', label: p.choose })} />
          <SelectField label={p.end} value={form.endTime} onChange={(e) => set('endTime', e.target.value)} options={timeOptions({ value: '', label: p.choose })} />
        </div>
      )}
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.allSlots} onChange={(e) => set('allSlots', e.target.checked)} />
        {p.allSlots}
      </label>
      {!form.allSlots && (
        <SelectField
          label={p.chooseSlot}
          value={form.slotId}
          onChange={(e) => set('slotId', e.target.value)}
          options={[{ value: '', label: p.choose }, ...slots.map((s) => ({ value: s.id, label: s.name }))]}
        />
      )}
      <TextField label={p.reason} placeholder={p.reasonPlaceholder} value={form.reason} onChange={(e) => set('reason', e.target.value)} />
    </FormDialog>
  );
}
