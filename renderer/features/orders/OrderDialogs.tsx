// The small dialogs of an order: cancel, delivery, cargo tracking and the
// removal of items added after the last confirmation. Each is busy while
// its order's write runs and is closed by the page when that answer comes.
import { useEffect, useState } from 'react';
import { FormDialog, TextAreaField, TextField } from '@/components/kit/Fields';
import { fill } from '@/lib/i18n';
import { addedItems, orderNumberText, type Order } from '@/lib/orders';
import { localName } from '@/lib/serviceText';
import { useTexts } from '@/lib/texts';
import { countText } from '@/lib/plural';

interface DialogProps<A extends unknown[]> {
  order: Order | null;
  /** The order's write runs. */
  busy: boolean;
  onClose: () => void;
  onSubmit: (order: Order, ...args: A) => void;
}

export function CancelDialog({ order, busy, onClose, onSubmit }: DialogProps<[reason: string]>) {
  const { t } = useTexts();
  const [reason, setReason] = useState('');
  useEffect(() => setReason(''), [order?.id]);
  return (
    <FormDialog
      open={order !== null}
      title={t.orders.cancelTitle}
      onClose={onClose}
      busy={busy}
      cancelLabel={t.orders.dismiss}
      submitLabel={t.orders.cancelOrder}
      destructive
      testId="cancel-dialog"
      onSubmit={() => order && onSubmit(order, reason)}
    >
      <TextAreaField label={t.orders.cancelPrompt} rows={3} placeholder={t.orders.cancelPlaceholder} value={reason} onChange={(e) => setReason(e.target.value)} />
    </FormDialog>
  );
}

export function DeliveryDialog({ order, busy, onClose, onSubmit }: DialogProps<[]>) {
  const { t } = useTexts();
  return (
    <FormDialog
      open={order !== null}
      title={t.orders.deliveryTitle}
      onClose={onClose}
      busy={busy}
      cancelLabel={t.orders.dismiss}
      submitLabel={t.orders.markDelivered}
      testId="delivery-dialog"
      onSubmit={() => order && onSubmit(order)}
    >
      <p className="text-sm">{order ? fill(t.orders.deliveryPrompt, { 0: orderNumberText(order) }) : ''}</p>
    </FormDialog>
  );
}

export function CargoDialog({ order, busy, onClose, onSubmit }: DialogProps<[code: string, carrier: string]>) {
  const { t } = useTexts();
  const [code, setCode] = useState('');
  const [carrier, setCarrier] = useState('');
  useEffect(() => {
    setCode(order?.cargoTrackingCode ?? '');
    setCarrier(order?.cargoCarrier ?? '');
  }, [order?.id, order?.cargoTrackingCode, order?.cargoCarrier]);
  return (
    <FormDialog
      open={order !== null}
      title={t.orders.cargoTitle}
      onClose={onClose}
      busy={busy}
      busyLabel={t.orders.saving}
      cancelLabel={t.orders.dismiss}
      submitLabel={t.orders.update}
      submitDisabled={code.trim() === ''}
      testId="cargo-dialog"
      onSubmit={() => order && onSubmit(order, code.trim(), carrier.trim())}
    >
      <TextField label={t.orders.trackingCode} placeholder={t.orders.trackingPlaceholder} value={code} onChange={(e) => setCode(e.target.value)} />
      <TextField label={t.orders.carrier} placeholder={t.orders.carrierPlaceholder} value={carrier} onChange={(e) => setCarrier(e.target.value)} />
    </FormDialog>
  );
}

export function RemoveAddedDialog({
  order,
  notice,
  busy,
  onClose,
  onSubmit,
}: DialogProps<[note: string]> & {
  /** Set when the added items changed since the dialog opened. */
  notice: string | null;
}) {
  const { t, language } = useTexts();
  const [note, setNote] = useState('');
  useEffect(() => setNote(''), [order?.id]);
  const added = order ? addedItems(order) : [];
  return (
    <FormDialog
      open={order !== null}
      title={t.orders.removeTitle}
      onClose={onClose}
      busy={busy}
      busyLabel={t.orders.removing}
      cancelLabel={t.orders.dismiss}
      submitLabel={t.orders.cancelOrder}
      destructive
      error={notice}
      testId="remove-dialog"
      onSubmit={() => order && onSubmit(order, note)}
    >
      <p className="text-sm">{countText(language, added.length, { one: t.orders.removeCountOne, other: t.orders.removeCount })}</p>
      <ul className="flex flex-col gap-1 text-sm text-orange-600 dark:text-orange-400" data-testid="added-items">
        {added.map((i, n) => (
          <li key={`${i.productId ?? ''}-${i.addedAt ?? ''}-${n}`}>{`${i.quantity ?? ''}× ${localName(i.productName, language)}${i.variantName ? ` (${localName(i.variantName, language)})` : ''}`}</li>
        ))}
      </ul>
      <TextField label={t.orders.removeReason} value={note} onChange={(e) => setNote(e.target.value)} />
    </FormDialog>
  );
}
