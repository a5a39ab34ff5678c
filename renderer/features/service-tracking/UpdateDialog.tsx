// The update dialog of a service request: status with a note, estimated
// date, the business note, the final amount and the deposit request.
import { useEffect, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { finalPriceNote, readDeposit, readFinalTotal, SERVICE_STATUSES, type ServiceOrder } from '@/features/service-tracking/service-tracking';
import { useStatusText } from './ServiceStatus';
import texts from './texts';

/** A saved amount as the field shows it: a decimal comma, as the user would type it. */
const amountText = (n: unknown) => (typeof n === 'number' && Number.isFinite(n) ? String(n).replace('.', ',') : '');

export default function UpdateDialog({
  order,
  onClose,
  onUpdate,
  onDeposit,
}: {
  order: ServiceOrder | null;
  onClose: () => void;
  /** True when written; the dialog then closes. */
  onUpdate: (order: ServiceOrder, body: Record<string, unknown>) => Promise<boolean>;
  onDeposit: (order: ServiceOrder, amount: number) => Promise<boolean>;
}) {
  const { p, language } = usePageTexts(texts);
  const statusText = useStatusText();
  const [status, setStatus] = useState('');
  const [statusNote, setStatusNote] = useState('');
  const [date, setDate] = useState('');
  const [vendorNote, setVendorNote] = useState('');
  const [finalAmount, setFinalAmount] = useState('');
  const [finalNote, setFinalNote] = useState('');
  const [deposit, setDeposit] = useState('');
  const [finalError, setFinalError] = useState<string | null>(null);
  const [depositError, setDepositError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!order) return;
    setStatus(order.status);
    setStatusNote('');
    setDate('');
    setVendorNote(order.vendorNote ?? '');
    setFinalAmount(amountText(order.finalTotal));
    setFinalNote(order.finalPriceNote ?? '');
    setDeposit('');
    setFinalError(null);
    setDepositError(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- filled once per opened request.
  }, [order?.id]);

  if (!order) return <FormDialog open={false} title="" onClose={onClose} onSubmit={() => {}} submitLabel="" />;

  const savedFinal = typeof order.finalTotal === 'number' ? order.finalTotal : null;

  const submit = async () => {
    const final = readFinalTotal(finalAmount, savedFinal);
    if (!final.send && final.invalid) {
      setFinalError(p.finalInvalid);
      return;
    }
    setFinalError(null);
    const body: Record<string, unknown> = { status };
    if (statusNote.trim() !== '') body.statusNote = statusNote;
    body.vendorNote = vendorNote;
    if (date !== '') body.estimatedCompletionDate = date;
    if (final.send) body.finalTotal = final.value;
    body.finalPriceNote = finalPriceNote(finalNote);
    setBusy(true);
    const ok = await onUpdate(order, body);
    setBusy(false);
    if (ok) onClose();
  };

  const askDeposit = async () => {
    const amount = readDeposit(deposit);
    if (amount === null) {
      setDepositError(p.depositInvalid);
      return;
    }
    setDepositError(null);
    setBusy(true);
    const ok = await onDeposit(order, amount);
    setBusy(false);
    if (ok) onClose();
  };

  const hasDeposit = typeof order.depositAmount === 'number' && order.depositAmount > 0;
  const history = order.statusHistory ?? [];

  return (
    <FormDialog
      open
      title={p.updateTitle}
      onClose={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      submitLabel={p.update}
      cancelLabel={p.close}
      testId="service-update-dialog"
      className="max-h-[90vh] max-w-xl overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{`${order.orderNumber ?? ''} — ${order.serviceName ?? ''}`}</p>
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
        onChange={(e) => setStatus(e.target.value)}
        options={SERVICE_STATUSES.map((s) => ({ value: s, label: statusText(s) }))}
      />
      <TextAreaField label={p.statusNote} placeholder={p.statusNotePlaceholder} rows={2} value={statusNote} onChange={(e) => setStatusNote(e.target.value)} />
      <TextField label={p.estimatedDate} type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      <TextAreaField label={p.vendorNote} placeholder={p.vendorNotePlaceholder} rows={2} value={vendorNote} onChange={(e) => setVendorNote(e.target.value)} />

      <section className="flex flex-col gap-3 rounded-md border border-border p-3" data-testid="final-section">
        <div>
          <h3 className="text-sm font-semibold">{p.finalTitle}</h3>
          <p className="text-xs text-muted-foreground">{p.finalHint}</p>
        </div>
        <TextField
          label={p.finalAmount}
          placeholder={p.finalAmountPlaceholder}
          inputMode="decimal"
          value={finalAmount}
          error={finalError}
          onChange={(e) => setFinalAmount(e.target.value)}
        />
        <TextField label={p.finalNote} placeholder={p.finalNotePlaceholder} value={finalNote} onChange={(e) => setFinalNote(e.target.value)} />
        {savedFinal !== null && <p className="text-xs text-muted-foreground">{p.finalClearHint}</p>}
      </section>

      <section className="flex flex-col gap-2 rounded-md border border-border p-3" data-testid="deposit-section">
        <h3 className="text-sm font-semibold">{p.depositTitle}</h3>
        {hasDeposit ? (
          <p className="text-sm" data-testid="deposit-state">
            {`${formatMoney(order.depositAmount, language)} - ${order.depositStatus === 'paid' ? p.depositPaid : p.depositWaiting}`}
          </p>
        ) : (
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <TextField label={p.depositAmount} inputMode="decimal" value={deposit} error={depositError} onChange={(e) => setDeposit(e.target.value)} />
            </div>
            <ActionButton disabled={busy} onClick={() => void askDeposit()}>
              {p.depositAsk}
            </ActionButton>
          </div>
        )}
        <p className="text-xs text-muted-foreground">{p.depositHint}</p>
      </section>
    </FormDialog>
  );
}
