// The small dialogs of an order: cancel, delivery, cargo tracking and the
// removal of items added after the last confirmation.
import { useEffect, useState } from 'react';
import { FormDialog, TextAreaField, TextField } from '@/components/kit/Fields';
import { fill } from '@/lib/i18n';
import { addedItems, orderNumberText, type Order } from '@/lib/orders';
import { useTexts } from '@/lib/texts';
import { countText } from '@/lib/plural';

export function CancelDialog({ order, onClose, onSubmit }: { order: Order | null; onClose: () => void; onSubmit: (reason: string) => Promise<void> }) {
  const { t } = useTexts();
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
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
      onSubmit={() => {
        setBusy(true);
        void onSubmit(reason).finally(() => setBusy(false));
      }}
    >
      <TextAreaField label={t.orders.cancelPrompt} rows={3} placeholder={t.orders.cancelPlaceholder} value={reason} onChange={(e) => setReason(e.target.value)} />
    </FormDialog>
  );
}

export function DeliveryDialog({ order, onClose, onSubmit }: { order: Order | null; onClose: () => void; onSubmit: () => Promise<void> }) {
  const { t } = useTexts();
  const [busy, setBusy] = useState(false);
  return (
    <FormDialog
      open={order !== null}
      title={t.orders.deliveryTitle}
      onClose={onClose}
      busy={busy}
      cancelLabel={t.orders.dismiss}
      submitLabel={t.orders.markDelivered}
      testId="delivery-dialog"
      onSubmit={() => {
        setBusy(true);
        void onSubmit().finally(() => setBusy(false));
      }}
    >
      <p className="text-sm">{order ? fill(t.orders.deliveryPrompt, { 0: orderNumberText(order) }) : ''}</p>
    </FormDialog>
  );
}

export function CargoDialog({
  order,
  onClose,
  onSubmit,
}: {
  order: Order | null;
  onClose: () => void;
  onSubmit: (code: string, carrier: string) => Promise<void>;
}) {
  const { t } = useTexts();
  const [code, setCode] = useState('');
  const [carrier, setCarrier] = useState('');
  const [busy, setBusy] = useState(false);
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
      onSubmit={() => {
        setBusy(true);
        void onSubmit(code.trim(), carrier.trim()).finally(() => setBusy(false));
      }}
    >
      <TextField label={t.orders.trackingCode} placeholder={t.orders.trackingPlaceholder} value={code} onChange={(e) => setCode(e.target.value)} />
      <TextField label={t.orders.carrier} placeholder={t.orders.carrierPlaceholder} value={carrier} onChange={(e) => setCarrier(e.target.value)} />
    </FormDialog>
  );
}

export function RemoveAddedDialog({
  order,
  notice,
  onClose,
  onSubmit,
}: {
  order: Order | null;
  /** Set when the added items changed since the dialog opened. */
  notice: string | null;
  onClose: () => void;
  onSubmit: (note: string) => Promise<void>;
}) {
  const { t, language } = useTexts();
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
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
      onSubmit={() => {
        setBusy(true);
        void onSubmit(note).finally(() => setBusy(false));
      }}
    >
      <p className="text-sm">{countText(language, added.length, { one: t.orders.removeCountOne, other: t.orders.removeCount })}</p>
      <ul className="flex flex-col gap-1 text-sm text-orange-600 dark:text-orange-400" data-testid="added-items">
        {added.map((i, n) => (
          <li key={`${i.productId ?? ''}-${i.addedAt ?? ''}-${n}`}>{`${i.quantity ?? ''}× ${i.productName ?? ''}${i.variantName ? ` (${i.variantName})` : ''}`}</li>
        ))}
      </ul>
      <TextField label={t.orders.removeReason} value={note} onChange={(e) => setNote(e.target.value)} />
    </FormDialog>
  );
}
