// The update dialog of a service request: status with a note, estimated
// date, the business note, the final amount and the deposit request.
import { useEffect, useState } from 'react';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { SaveAnswer } from '@/components/kit/useWrite';
import { AmountField } from '@/components/kit/AmountField';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import type { GateRead } from '@/components/kit/ReadGate';
import { amountText, storedNumber } from '@/lib/amount';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { finalPriceNote, readDeposit, readFinalTotal, SERVICE_STATUSES, type OrderFields, type ServiceOrder } from '@/features/service-tracking/service-tracking';
import { useStatusText } from './ServiceStatus';
import texts from './texts';

interface UpdateFields {
  status: string;
  statusNote: string;
  date: string;
  vendorNote: string;
  finalAmount: string;
  finalNote: string;
  deposit: string;
}

const fieldsOf = (order: ServiceOrder | null): UpdateFields => ({
  status: order?.status ?? '',
  statusNote: '',
  date: '',
  vendorNote: order?.vendorNote ?? '',
  finalAmount: amountText(order?.finalTotal),
  finalNote: order?.finalPriceNote ?? '',
  deposit: '',
});

export default function UpdateDialog({
  order,
  busy,
  ready,
  reads,
  onClose,
  onUpdate,
  onDeposit,
}: {
  order: ServiceOrder | null;
  /** The request's own write is running. */
  busy: boolean;
  /** The list the request comes from is read: a write may start. */
  ready: boolean;
  /** The list the request comes from: while its re-read fails, the dialog keeps what was typed and shows the failure with its retry. */
  reads: readonly GateRead[];
  onClose: () => void;
  /** Sends the update (the edited fields, and what was typed for this update only); its answer closes the dialog. */
  onUpdate: (order: ServiceOrder, edited: OrderFields, typed: { statusNote: string; date: string }) => Promise<SaveAnswer>;
  onDeposit: (order: ServiceOrder, amount: number) => Promise<SaveAnswer>;
}) {
  const { p, language } = usePageTexts(texts);
  const statusText = useStatusText();
  // The fields wait in the edit store, by request, while the user is away; an opening with nothing kept starts from the request.
  const edit = useDialogEdit<UpdateFields>(order ? { page: 'servis-takip', record: `guncelle:${order.id}` } : null, fieldsOf(order));
  const { status, statusNote, date, vendorNote, finalAmount, finalNote, deposit } = edit.form;
  const [finalError, setFinalError] = useState<string | null>(null);
  const [depositError, setDepositError] = useState<string | null>(null);

  useEffect(() => {
    setFinalError(null);
    setDepositError(null);
  }, [order?.id]);

  if (!order) return <FormDialog open={false} title="" onClose={onClose} onSubmit={() => {}} submitLabel="" />;

  const savedFinal = storedNumber(order.finalTotal);

  const submit = () => {
    const final = readFinalTotal(finalAmount, savedFinal);
    if (!final.send && final.invalid) {
      setFinalError(p.finalInvalid);
      return;
    }
    setFinalError(null);
    const edited: OrderFields = {
      status,
      vendorNote,
      finalTotal: final.send ? final.value : savedFinal,
      finalPriceNote: finalPriceNote(finalNote),
    };
    // The deposit is not part of the update: what was typed there stays.
    const { deposit: _notSent, ...sent } = edit.form;
    void edit.send(sent as UpdateFields, () => onUpdate(order, edited, { statusNote, date }));
  };

  const askDeposit = () => {
    const amount = readDeposit(deposit);
    if (amount === null) {
      setDepositError(p.depositInvalid);
      return;
    }
    setDepositError(null);
    // Only the deposit goes: the other fields stay as typed.
    void edit.send({ deposit } as UpdateFields, () => onDeposit(order, amount));
  };

  const depositAmount = storedNumber(order.depositAmount);
  const hasDeposit = depositAmount !== null && depositAmount > 0;
  const history = order.statusHistory ?? [];

  return (
    <FormDialog
      open
      title={p.updateTitle}
      onClose={onClose}
      onSubmit={submit}
      busy={busy}
      submitDisabled={!ready}
      reads={reads}
      submitLabel={p.update}
      cancelLabel={p.close}
      testId="service-update-dialog"
      edit={edit}
      className="max-h-[90vh] max-w-xl overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{`${order.orderNumber ?? ''} — ${localName(order.serviceName, language)}`}</p>
      <div className="rounded-md border border-border p-3 text-sm" data-testid="service-summary">
        <div className="font-medium break-words">{order.customerName || '-'}</div>
        {order.customerPhone && <div className="text-muted-foreground">{order.customerPhone}</div>}
        {order.note && <div className="mt-1 whitespace-pre-wrap break-words">{order.note}</div>}
      </div>
      {history.length > 0 && (
        <div>
          <h3 className="mb-1 text-sm font-medium">{p.history}</h3>
          <ol className="flex flex-col gap-1 text-xs" data-testid="status-history">
            {history.map((h, i) => (
              <li key={i} className="flex flex-wrap gap-x-2">
                <span className="font-medium">{statusText(h.status)}</span>
                {h.note && <span className="break-words">{`— ${h.note}`}</span>}
                <span className="text-muted-foreground">{formatDateTime(h.updatedAt, 'dd.MM.yyyy HH:mm', 'tr')}</span>
              </li>
            ))}
          </ol>
        </div>
      )}
      <SelectField
        label={p.newStatus}
        value={status}
        onChange={(e) => edit.patch({ status: e.target.value })}
        options={SERVICE_STATUSES.map((s) => ({ value: s, label: statusText(s) }))}
      />
      <TextAreaField label={p.statusNote} placeholder={p.statusNotePlaceholder} rows={2} value={statusNote} onChange={(e) => edit.patch({ statusNote: e.target.value })} />
      <TextField label={p.estimatedDate} type="date" value={date} onChange={(e) => edit.patch({ date: e.target.value })} />
      <TextAreaField label={p.vendorNote} placeholder={p.vendorNotePlaceholder} rows={2} value={vendorNote} onChange={(e) => edit.patch({ vendorNote: e.target.value })} />

      <section className="flex flex-col gap-3 rounded-md border border-border p-3" data-testid="final-section">
        <div>
          <h3 className="text-sm font-semibold">{p.finalTitle}</h3>
          <p className="text-xs text-muted-foreground">{p.finalHint}</p>
        </div>
        <AmountField label={p.finalAmount} placeholder={p.finalAmountPlaceholder} value={finalAmount} error={finalError} onChange={(v) => {
            edit.patch({ finalAmount: v });
            setFinalError(null);
          }} />
        <TextField label={p.finalNote} placeholder={p.finalNotePlaceholder} value={finalNote} onChange={(e) => edit.patch({ finalNote: e.target.value })} />
        {savedFinal !== null && <p className="text-xs text-muted-foreground">{p.finalClearHint}</p>}
      </section>

      <section className="flex flex-col gap-2 rounded-md border border-border p-3" data-testid="deposit-section">
        <h3 className="text-sm font-semibold">{p.depositTitle}</h3>
        {hasDeposit ? (
          <p className="text-sm" data-testid="deposit-state">
            {`${formatMoney(depositAmount, language)} - ${order.depositStatus === 'paid' ? p.depositPaid : p.depositWaiting}`}
          </p>
        ) : (
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <AmountField label={p.depositAmount} value={deposit} error={depositError} onChange={(v) => {
                edit.patch({ deposit: v });
                setDepositError(null);
              }} />
            </div>
            <ActionButton disabled={busy || !ready} onClick={askDeposit}>
              {p.depositAsk}
            </ActionButton>
          </div>
        )}
        <p className="text-xs text-muted-foreground">{p.depositHint}</p>
      </section>
    </FormDialog>
  );
}
