// The small dialogs of an order: cancel, delivery, cargo tracking and the
// removal of items added after the last confirmation. Each is busy while
// its order's write runs and is closed by the page when that answer comes.
// What is typed in them waits in the edit store, by order, while the user is
// away; "Vazgeç" gives it up.
import { FormDialog, TextAreaField, TextField } from '@/components/kit/Fields';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import type { SaveAnswer } from '@/components/kit/useWrite';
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
  onSubmit: (order: Order, ...args: A) => Promise<SaveAnswer>;
}

// An order is the business's: its dialogs' values are kept for the business, whichever branch.
const orderKey = (form: string, order: Order | null): EditKey | null => (order ? { page: 'siparisler', record: `${form}:${order.id}` } : null);

export function CancelDialog({ order, busy, onClose, onSubmit }: DialogProps<[reason: string]>) {
  const { t } = useTexts();
  const edit = useDialogEdit(orderKey('iptal', order), '');
  const reason = edit.form;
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
      edit={edit}
      onSubmit={() => order && void edit.send(reason, () => onSubmit(order, reason))}
    >
      <TextAreaField label={t.orders.cancelPrompt} rows={3} placeholder={t.orders.cancelPlaceholder} value={reason} onChange={(e) => edit.update(() => e.target.value)} />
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
  const edit = useDialogEdit(orderKey('kargo', order), { code: order?.cargoTrackingCode ?? '', carrier: order?.cargoCarrier ?? '' });
  const { code, carrier } = edit.form;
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
      edit={edit}
      onSubmit={() => order && void edit.send(edit.form, () => onSubmit(order, code.trim(), carrier.trim()))}
    >
      <TextField label={t.orders.trackingCode} placeholder={t.orders.trackingPlaceholder} value={code} onChange={(e) => edit.patch({ code: e.target.value })} />
      <TextField label={t.orders.carrier} placeholder={t.orders.carrierPlaceholder} value={carrier} onChange={(e) => edit.patch({ carrier: e.target.value })} />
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
  const edit = useDialogEdit(orderKey('eklenenleri-cikar', order), '');
  const note = edit.form;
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
      edit={edit}
      onSubmit={() => order && void edit.send(note, () => onSubmit(order, note))}
    >
      <p className="text-sm">{countText(language, added.length, { one: t.orders.removeCountOne, other: t.orders.removeCount })}</p>
      <ul className="flex flex-col gap-1 text-sm text-orange-600 dark:text-orange-400" data-testid="added-items">
        {added.map((i, n) => (
          <li key={`${i.productId ?? ''}-${i.addedAt ?? ''}-${n}`}>{`${i.quantity ?? ''}× ${localName(i.productName, language)}${i.variantName ? ` (${localName(i.variantName, language)})` : ''}`}</li>
        ))}
      </ul>
      <TextField label={t.orders.removeReason} value={note} onChange={(e) => edit.update(() => e.target.value)} />
    </FormDialog>
  );
}
