// The staff's order for a table: products of the branch into a cart, the
// order sent with an idempotency key (a retry is the same order), cash
// collected for every order of this sheet and the table freed, or a payment
// link handed out. The cart is locked while the order is sent, and the sheet
// (with the orders it made) closes only by its own buttons.
import { X } from '@/lib/frameIcons';
import { Minus, Plus, Trash2 } from '@/lib/pageIcons';
import { useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import ModalDialog from '@/components/ModalDialog';
import { apiErrorMessage, loadErrorText, toastApiError, type ApiRead } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { IdempotencyKeys } from '@/lib/idempotency';
import { ordersOf } from '@/lib/orders';
import { usePageTexts } from '@/lib/pageTexts';
import { hasServiceText, localName } from '@/lib/serviceText';
import { showToast } from '@/lib/toast';
import {
  addToCart,
  cartSubtotal,
  lowerLine,
  sheetMatches,
  staffOrderBody,
  staffOrderSignature,
  type CartLine,
  type QrTable,
  type SheetProduct,
} from '@/features/qr-menu/tables';
import { qrMenuTexts } from './texts';

export interface SheetProps {
  table: QrTable;
  businessId: string;
  branchId: string;
  /** The business read the catalogue and the table come from: orders are sent only while it is ok. */
  catalogueRead: ApiRead<unknown>;
  /** The branch's products from that read; null while it is not ok (the sheet keeps the last one it had). */
  catalogue: SheetProduct[] | null;
  /** The table's pending guest order, for the payment link. */
  pendingOrderId: string | null;
  onClose: () => void;
  /** Frees the table: a step of the sheet's own write, in that write's scope. */
  freeTable: (kit: WriteKit, table: QrTable) => Promise<void>;
  refetchBusiness: () => void;
  refetchOrders: () => void;
  /** The orders read of the business: each order is read afresh there before it is paid. */
  ordersPath: string | null;
}

export default function OrderSheet({ table, businessId, branchId, catalogueRead, catalogue, pendingOrderId, onClose, freeTable, refetchBusiness, refetchOrders, ordersPath }: SheetProps) {
  const { p, t, language } = usePageTexts(qrMenuTexts);
  const [search, setSearch] = useState('');
  const [cart, setCart] = useState<CartLine[]>([]);
  const [note, setNote] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [created, setCreated] = useState<string[]>([]);
  const [createdNotice, setCreatedNotice] = useState(false);
  const lastCatalogue = useRef<SheetProduct[]>(catalogue ?? []);
  const keys = useRef(new IdempotencyKeys());
  const write = useWrite({ needs: [catalogueRead] });
  // One step at a time; the cart stays as it was sent until the answer.
  const busy = write.anyBusy;

  // The last catalogue of an ok read stays while a re-read fails.
  if (catalogue !== null) lastCatalogue.current = catalogue;

  const shown = sheetMatches(lastCatalogue.current, search);
  const changeCart = (change: (c: CartLine[]) => CartLine[]) => {
    if (!busy) setCart(change);
  };

  /** Sends the cart as an order; its id. */
  const postOrder = async (kit: WriteKit, lines: CartLine[], key: string): Promise<string> => {
    const answer = await kit.send<{ orderId?: unknown } | null>('post', '/api/vendor/orders/qr', staffOrderBody({ businessId, branchId, table, note }, lines, key));
    const orderId = answer?.orderId;
    if (typeof orderId !== 'string' && typeof orderId !== 'number') throw new Error('no order id');
    return String(orderId);
  };

  /** The cart as an order to send: its lines and the idempotency key of that content. */
  const cartOrder = () => ({ lines: cart, key: keys.current.keyFor(staffOrderSignature({ businessId, branchId, table, note }, cart)) });

  /** The cart's order is stored: the sheet keeps its id and starts an empty cart. */
  const orderMade = (id: string) => {
    keys.current.forget();
    setCreated((list) => [...list, id]);
    setCart([]);
    setNote('');
  };

  const createOrder = () => {
    if (cart.length === 0) return;
    setError(null);
    setCreatedNotice(false);
    const { lines, key } = cartOrder();
    void write.run({
      row: 'order',
      work: (kit) => postOrder(kit, lines, key),
      done: (id) => {
        orderMade(id);
        setCreatedNotice(true);
        refetchBusiness();
        refetchOrders();
      },
      failed: (e) => setError(apiErrorMessage(e, p.orderFailed)),
    });
  };

  const cashAndClose = () => {
    const order = cart.length > 0 ? cartOrder() : null;
    const ids = created;
    let made: string | null = null;
    setError(null);
    setCreatedNotice(false);
    // One write of several steps: the cart's order, every order paid, then the table freed, all in
    // the sheet's own branch even after the user left it; a failed step leaves the ones before it stored.
    void write.run({
      row: 'cash',
      work: async (kit) => {
        if (!ordersPath) throw new Error('no orders');
        if (order) made = await postOrder(kit, order.lines, order.key);
        for (const orderId of made === null ? ids : [...ids, made]) {
          // Paid whatever its progress in the kitchen, never once it was cancelled elsewhere.
          await kit.changeStatus({
            path: ordersPath,
            record: { kind: 'order', id: orderId },
            status: (answer) => ordersOf(answer).find((o) => o.id === orderId)?.status,
            allows: (stored) => stored !== null && stored !== 'cancelled',
            request: () => ({ method: 'patch', path: '/api/vendor/orders', body: { orderId, paymentStatus: 'paid' } }),
          });
        }
        await freeTable(kit, table);
      },
      done: () => {
        if (made !== null) orderMade(made);
        refetchOrders();
        refetchBusiness();
        onClose();
      },
      failed: (e) => {
        // An order stored before the failure is the sheet's, never sent again as a new one.
        if (made !== null) orderMade(made);
        setError(apiErrorMessage(e, p.orderFailed));
        // What the steps before the failure stored is drawn from a fresh read.
        refetchOrders();
        refetchBusiness();
      },
    });
  };

  const paymentLink = (orderId: string) =>
    void write.run({
      row: 'link',
      work: async (kit) => {
        const answer = await kit.send<{ paymentLink?: unknown; rotated?: unknown } | null>('post', '/api/orders/generate-payment-link', { orderId });
        const link = answer?.paymentLink;
        if (typeof link !== 'string' || link === '') throw new Error('no link');
        return { link, rotated: answer?.rotated === true };
      },
      done: ({ link, rotated }) => {
        navigator.clipboard.writeText(link).then(
          () => showToast(`${p.linkToastTitle} ${rotated ? p.linkRotated : p.linkFresh}`, { tone: 'success' }),
          (e) => toastApiError(e, p.linkFailed),
        );
      },
      failed: (e) => toastApiError(e, p.linkFailed),
    });

  const linkOrder = created.length > 0 ? created[created.length - 1] : pendingOrderId;

  return (
    <ModalDialog open onClose={onClose} dismissible={false} testId="order-sheet" className="!max-w-4xl">
      <div className="flex items-start justify-between gap-3">
        <h2 className="min-w-0 break-words text-lg font-semibold">{p.sheetTitle({ table: localName(table.name, language) })}</h2>
        <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.close} onClick={onClose}>
          <X className="h-4 w-4" aria-hidden />
        </button>
      </div>
      <div className="mt-3 grid max-h-[70vh] gap-4 overflow-y-auto md:grid-cols-2">
        <div className="flex min-w-0 flex-col gap-2">
          <SearchBox value={search} onChange={setSearch} placeholder={p.search} testId="sheet-search" />
          {catalogueRead.status === 'error' && (
            <div role="alert" className="flex flex-wrap items-center justify-between gap-2 text-sm text-destructive" data-testid="sheet-read-error">
              <span>{loadErrorText(catalogueRead.error, t.common.connectionLost, t.common.loadFailed)}</span>
              <button type="button" className="btn-secondary !h-7 !px-2 text-xs" onClick={catalogueRead.retry}>
                {t.common.retry}
              </button>
            </div>
          )}
          {shown.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{p.noProducts}</p>
          ) : (
            <ul className="flex flex-col gap-1.5" data-testid="sheet-products">
              {shown.map((product) => (
                <li key={product.id} className="rounded-md border border-border p-2" data-product-id={product.id}>
                  <div className="flex items-center justify-between gap-2">
                    <span className="min-w-0 break-words text-sm font-medium">{localName(product.name, language)}</span>
                    {product.variants.length === 0 && (
                      <button type="button" className="btn-secondary !h-7 shrink-0 !px-2 !text-xs" disabled={busy} onClick={() => changeCart((c) => addToCart(c, product, null))}>
                        <Plus className="h-3.5 w-3.5" aria-hidden />
                        {`${p.add} · ${formatMoney(product.price, language)}`}
                      </button>
                    )}
                  </div>
                  {product.variants.length > 0 && (
                    <div className="mt-1.5 flex flex-wrap gap-1.5">
                      {product.variants.map((v) => (
                        <button key={v.id} type="button" className="btn-secondary !h-7 !px-2 !text-xs" disabled={busy} onClick={() => changeCart((c) => addToCart(c, product, v))}>
                          {`${localName(v.name, language)} · ${formatMoney(v.price, language)}`}
                        </button>
                      ))}
                    </div>
                  )}
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="flex min-w-0 flex-col gap-2">
          {cart.length === 0 ? (
            <p className="rounded-md border border-dashed border-border py-6 text-center text-sm text-muted-foreground">{p.cartEmpty}</p>
          ) : (
            <ul className="flex flex-col gap-1.5" data-testid="sheet-cart">
              {cart.map((line, i) => (
                <li key={`${line.productId}|${line.variantId ?? ''}`} className="flex items-center gap-2 rounded-md border border-border p-2 text-sm">
                  <span className="min-w-0 flex-1 break-words">{hasServiceText(line.variantName) ? `${localName(line.productName, language)} · ${localName(line.variantName, language)}` : localName(line.productName, language)}</span>
                  <span className="shrink-0 tabular-nums">{formatMoney(line.unitPrice * line.quantity, language)}</span>
                  <button type="button" className="btn-ghost !h-7 !px-1.5" aria-label={line.quantity === 1 ? p.remove : p.lower} disabled={busy} onClick={() => changeCart((c) => lowerLine(c, i))}>
                    {line.quantity === 1 ? <Trash2 className="h-3.5 w-3.5" aria-hidden /> : <Minus className="h-3.5 w-3.5" aria-hidden />}
                  </button>
                  <span className="w-6 text-center tabular-nums" data-testid="line-quantity">{line.quantity}</span>
                  <button type="button" className="btn-ghost !h-7 !px-1.5" aria-label={p.raise} disabled={busy} onClick={() => changeCart((c) => c.map((l, j) => (j === i ? { ...l, quantity: l.quantity + 1 } : l)))}>
                    <Plus className="h-3.5 w-3.5" aria-hidden />
                  </button>
                </li>
              ))}
            </ul>
          )}
          <textarea className="input !h-auto min-h-14 py-2" aria-label={p.note} placeholder={p.note} value={note} readOnly={busy} onChange={(e) => setNote(e.target.value)} />
          <div className="flex justify-between text-sm font-semibold">
            <span>{p.subtotal}</span>
            <span data-testid="sheet-subtotal">{formatMoney(cartSubtotal(cart), language)}</span>
          </div>
          {error && (
            <p role="alert" className="text-sm text-destructive" data-testid="sheet-error">
              {error}
            </p>
          )}
          <div className="flex flex-wrap gap-2">
            <ActionButton variant="primary" busy={write.isBusy('order')} disabled={busy || !write.ready || cart.length === 0} onClick={createOrder}>
              {p.createOrder}
            </ActionButton>
            <ActionButton busy={write.isBusy('cash')} disabled={busy || !write.ready || (cart.length === 0 && created.length === 0)} onClick={cashAndClose}>
              {p.cashClose}
            </ActionButton>
            {linkOrder && (
              <ActionButton busy={write.isBusy('link')} disabled={busy} onClick={() => paymentLink(linkOrder)}>
                {p.paymentLink}
              </ActionButton>
            )}
          </div>
          {createdNotice && <p className="text-sm text-green-700 dark:text-green-400" role="status">{p.orderCreated}</p>}
        </div>
      </div>
    </ModalDialog>
  );
}
