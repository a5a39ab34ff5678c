// The appointment's detail, the new-appointment form and the block form.
import { useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import StatusBadge from '@/components/kit/StatusBadge';
import { LabelledTimeField } from '@/components/kit/TimeField';
import { AmountField } from '@/components/kit/AmountField';
import { ReadState } from '@/components/kit/ReadGate';
import type { Write } from '@/components/kit/useWrite';
import { apiErrorMessage, toastApiError, type ApiRead } from '@/lib/api';
import {
  DURATIONS,
  appointmentBody,
  blockBody,
  canBlock,
  canCreate,
  emptyAppointmentForm,
  emptyBlockForm,
  readWholeLira,
  serviceNamesIn,
  type Appointment,
  type AppointmentForm,
  type BlockForm,
} from '@/features/appointments/appointments';
import { formatMoney } from '@/lib/dates';
import { localName, type ServiceText } from '@/lib/serviceText';
import { useTexts } from '@/lib/texts';

function Line({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex justify-between gap-4 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <span className="text-right">{children}</span>
    </div>
  );
}

export function AppointmentDetail({ appointment: a, onClose }: { appointment: Appointment | null; onClose: () => void }) {
  const { t, language } = useTexts();
  const tx = t.appointments;
  const items = (Array.isArray(a?.items) ? a.items : []).filter((i) => localName(i?.serviceName, language) !== '');
  return (
    <ModalDialog open={a !== null} onClose={onClose} testId="appointment-detail">
      {a && (
        <div className="flex flex-col gap-3">
          <div>
            <h2 className="text-lg font-semibold">{tx.detailTitle}</h2>
            <p className="text-sm text-muted-foreground">{tx.detailSubtitle}</p>
          </div>
          <Line label={t.appointments.colCustomer}>{a.customerName || '-'}</Line>
          <Line label={tx.phone}>{a.customerPhone || '-'}</Line>
          {a.customerEmail && <Line label={tx.email}>{a.customerEmail}</Line>}
          <Line label={tx.colService}>
            <span>{localName(a.serviceName, language)}</span>
            {items.map((i, n) => (
              <span key={n} className="block text-xs text-muted-foreground">
                {localName(i.variantName, language) !== '' ? `${localName(i.serviceName, language)} - ${localName(i.variantName, language)}` : localName(i.serviceName, language)}
              </span>
            ))}
          </Line>
          <Line label={tx.dateTime}>{`${a.date ?? ''} - ${a.time ?? ''}`}</Line>
          <Line label={tx.fee}>{formatMoney(a.servicePrice ?? 0, language)}</Line>
          <Line label={tx.colStatus}>
            <StatusBadge status={a.status} cancelReason={a.cancelReason} />
          </Line>
          {a.note && <Line label={tx.note}>{a.note}</Line>}
          <div className="flex justify-end">
            <button type="button" className="btn-secondary" onClick={onClose}>
              {tx.close}
            </button>
          </div>
        </div>
      )}
    </ModalDialog>
  );
}

/** A time the form can't be sent without: an emptied one is named under the field. */
function RequiredTime({ label, value, onChange }: { label: string; value: string; onChange: (time: string) => void }) {
  const { t } = useTexts();
  return (
    <div className="flex flex-col gap-1">
      <LabelledTimeField label={label} value={value} onChange={onChange} aria-invalid={value === '' ? true : undefined} />
      {value === '' && (
        <p role="alert" className="text-xs text-destructive">
          {t.appointments.timeMissing}
        </p>
      )}
    </div>
  );
}

/** The new appointment's row while its save runs, and its mark when that save fails after the user left: the dialog opens again on the return. */
export const NEW_APPOINTMENT = 'new-appointment';
const NEW_BLOCK = 'new-block';
// Appointments are the business's: the forms' values are kept for the business, whichever branch.
const NEW_APPOINTMENT_EDIT: EditKey = { page: 'randevular', record: 'yeni-randevu' };
const NEW_BLOCK_EDIT: EditKey = { page: 'randevular', record: 'yeni-blok' };

export function NewAppointmentDialog({
  open,
  day,
  businessId,
  servicesRead,
  write,
  onClose,
  onCreated,
}: {
  open: boolean;
  day: string;
  businessId: string;
  /** The business's read: its services are offered only from its answer. */
  servicesRead: ApiRead<ServiceText[], unknown>;
  write: Write;
  onClose: () => void;
  onCreated: () => void;
}) {
  const { t, language } = useTexts();
  const tx = t.appointments;
  // An opening with nothing kept starts on the day shown.
  const edit = useDialogEdit<AppointmentForm>(open ? NEW_APPOINTMENT_EDIT : null, emptyAppointmentForm(day));
  const form = edit.form;
  const [error, setError] = useState<string | null>(null);

  const set = (field: keyof AppointmentForm) => (e: { target: { value: string } }) => edit.patch({ [field]: e.target.value });
  const price = readWholeLira(form.price);
  const priceError = price.ok ? null : price.reason === 'fraction' ? tx.priceWhole : tx.priceInvalid;

  const submit = () => {
    const body = appointmentBody(form, businessId);
    if (!body) return;
    setError(null);
    void edit.send(form, () =>
      write.run({
        row: NEW_APPOINTMENT,
        needs: [servicesRead],
        label: tx.newAppointmentLabel,
        // Its values wait in the edit store; the mark only reopens the dialog.
        keep: { name: NEW_APPOINTMENT, value: () => true },
        work: (kit) => kit.send('post', '/api/vendor/appointments', body),
        done: () => {
          onCreated();
          onClose();
        },
        failed: (e) => setError(apiErrorMessage(e, tx.createFailed)),
      }),
    );
  };

  return (
    <FormDialog
      open={open}
      title={tx.createTitle}
      onClose={() => {
        setError(null);
        onClose();
      }}
      onSubmit={submit}
      submitLabel={tx.create}
      busyLabel={tx.saving}
      cancelLabel={tx.dismiss}
      busy={write.isBusy(NEW_APPOINTMENT)}
      error={error}
      submitDisabled={!canCreate(form)}
      // The service is chosen from the business's read: while its re-read fails what was typed stays and the save waits for it.
      reads={[servicesRead]}
      edit={edit}
      testId="new-appointment"
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <TextField label={tx.customerName} placeholder={tx.customerNamePlaceholder} value={form.customerName} onChange={set('customerName')} />
        <TextField label={tx.phone} placeholder={tx.phonePlaceholder} value={form.phone} onChange={set('phone')} />
        <TextField label={tx.emailOptional} type="email" placeholder={tx.emailPlaceholder} value={form.customerEmail} onChange={set('customerEmail')} />
        {/* The business's own services, or a free name when it lists none; never a free name for a failed read. */}
        <ReadState read={servicesRead}>
          {(data) => {
            const services = serviceNamesIn(data, language);
            return services.length > 0 ? (
              <SelectField
                label={tx.service}
                value={form.serviceName}
                onChange={set('serviceName')}
                options={[{ value: '', label: tx.chooseService }, ...services.map((s) => ({ value: s, label: s }))]}
              />
            ) : (
              <TextField label={tx.service} value={form.serviceName} onChange={set('serviceName')} />
            );
          }}
        </ReadState>
        <SelectField
          label={tx.durationField}
          value={form.duration}
          onChange={set('duration')}
          options={DURATIONS.map((d) => ({ value: String(d), label: `${d} ${tx.minutes}` }))}
        />
        <AmountField
          label={tx.priceField}
          placeholder="0"
          rules={{ whole: true }}
          value={form.price}
          onChange={(price) => edit.patch({ price })}
          error={priceError}
        />
        <TextField label={tx.date} type="date" value={form.date} onChange={set('date')} />
        <RequiredTime label={tx.time} value={form.time} onChange={(time) => edit.patch({ time })} />
      </div>
      <TextAreaField label={tx.note} placeholder={tx.notePlaceholder} value={form.note} onChange={set('note')} />
    </FormDialog>
  );
}

export function BlockDialog({
  open,
  day,
  businessId,
  write,
  onClose,
  onBlocked,
}: {
  open: boolean;
  day: string;
  businessId: string;
  /** A block is a new record: the day's blocked times it joins are not read for it. */
  write: Write;
  onClose: () => void;
  onBlocked: () => void;
}) {
  const { t } = useTexts();
  const tx = t.appointments;
  const edit = useDialogEdit<BlockForm>(open ? NEW_BLOCK_EDIT : null, emptyBlockForm(day));
  const form = edit.form;

  const submit = () => {
    if (!canBlock(form)) return;
    const body = blockBody(form, businessId);
    void edit.send(form, () =>
      write.run({
        row: NEW_BLOCK,
        work: (kit) => kit.send('post', '/api/vendor/appointments/blocked', body),
        done: () => {
          onBlocked();
          onClose();
        },
        failed: (e) => toastApiError(e, t.common.actionFailed),
      }),
    );
  };

  return (
    <FormDialog
      open={open}
      title={tx.blockTitle}
      onClose={onClose}
      onSubmit={submit}
      submitLabel={tx.blockSubmit}
      cancelLabel={tx.dismiss}
      busy={write.isBusy(NEW_BLOCK)}
      submitDisabled={!canBlock(form)}
      edit={edit}
      testId="block-time"
    >
      <TextField label={tx.date} type="date" value={form.date} onChange={(e) => edit.patch({ date: e.target.value })} />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.allDay} onChange={(e) => edit.patch({ allDay: e.target.checked })} />
        {tx.allDay}
      </label>
      {!form.allDay && (
        <div className="grid grid-cols-2 gap-3">
          <RequiredTime label={tx.start} value={form.startTime} onChange={(startTime) => edit.patch({ startTime })} />
          <RequiredTime label={tx.end} value={form.endTime} onChange={(endTime) => edit.patch({ endTime })} />
        </div>
      )}
    </FormDialog>
  );
}
