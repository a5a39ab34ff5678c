// The staff's order for a table: products of the branch into a cart, the
// order sent with an idempotency key (a retry is the same order), cash
// collected for every order of this sheet and the table freed, or a payment
// link handed out.
import { Minus, Plus, Trash2, X } from 'lucide-react';
import { useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import ModalDialog from '@/components/ModalDialog';
import { apiClient, apiErrorMessage } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { IdempotencyKeys } from '@/lib/idempotency';
import { usePageTexts } from '@/lib/pageTexts';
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
  catalogue: SheetProduct[];
  /** The table's pending guest order, for the payment link. */
  pendingOrderId: string | null;
  onClose: () => void;
  /** Frees the table; false when that failed. */
  freeTable: (table: QrTable) => Promise<boolean>;
  refetchBusiness: () => Promise<unknown>;
  refetchOrders: () => Promise<unknown>;
  paymentLink: (orderId: string) => Promise<void>;
}

type Answer = { status: number; data: unknown };
const errorText = (data: unknown) =>
  data && typeof data === 'object' && typeof (data as { error?: unknown }).error === 'string' && (data as { error: string }).error.trim() !== ''
    ? (data as { error: string }).error
    : null;

export default function OrderSheet({ table, businessId, branchId, catalogue, pendingOrderId, onClose, freeTable, refetchBusiness, refetchOrders, paymentLink }: SheetProps) {
  const { p, language } = usePageTexts(qrMenuTexts);
  const [search, setSearch] = useState('');
  const [cart, setCart] = useState<CartLine[]>([]);
  const [note, setNote] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [created, setCreated] = useState<string[]>([]);
  const [createdNotice, setCreatedNotice] = useState(false);
  const [busy, setBusy] = useState(false);
  const keys = useRef(new IdempotencyKeys());

  const shown = sheetMatches(catalogue, search);
  const ctx = { businessId, branchId, table, note };

  /** Sends the cart as an order; the new order id, or null after showing why not. */
  const createOrder = async (): Promise<string | null> => {
    if (cart.length === 0) return null;
    setError(null);
    setCreatedNotice(false);
    const key = keys.current.keyFor(staffOrderSignature(ctx, cart));
    let answer: Answer;
    try {
      answer = await apiClient.post('/api/vendor/orders/qr', staffOrderBody(ctx, cart, key), { validateStatus: () => true });
    } catch (e) {
      setError(apiErrorMessage(e, p.orderFailed));
      return null;
    }
    const orderId = (answer.data as { orderId?: unknown } | null)?.orderId;
    if (answer.status >= 400 || (typeof orderId !== 'string' && typeof orderId !== 'number')) {
      setError(errorText(answer.data) ?? p.orderFailed);
      return null;
    }
    keys.current.forget();
    const id = String(orderId);
    setCreated((list) => [...list, id]);
    setCart([]);
    setNote('');
    await refetchBusiness().catch(() => {});
    await refetchOrders().catch(() => {});
    setCreatedNotice(true);
    return id;
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };

  const cashAndClose = () =>
    run(async () => {
      const ids = [...created];
      if (cart.length > 0) {
        const id = await createOrder();
        if (!id) return;
        ids.push(id);
      }
      setError(null);
      for (const orderId of ids) {
        try {
          const answer = await apiClient.patch('/api/vendor/orders', { orderId, paymentStatus: 'paid' }, { validateStatus: () => true });
          if (answer.status >= 400) {
            setError(errorText(answer.data) ?? p.orderFailed);
            return;
          }
        } catch (e) {
          setError(apiErrorMessage(e, p.orderFailed));
          return;
        }
      }
      if (!(await freeTable(table))) return;
      onClose();
      await refetchOrders().catch(() => {});
    });

  const linkOrder = created.length > 0 ? created[created.length - 1] : pendingOrderId;

  return (
    <ModalDialog open onClose={onClose} dismissible={false} testId="order-sheet" className="!max-w-4xl">
      <div className="flex items-start justify-between gap-3">
        <h2 className="min-w-0 break-words text-lg font-semibold">{p.sheetTitle({ table: table.name })}</h2>
        <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.close} onClick={onClose}>
          <X className="h-4 w-4" aria-hidden />
        </button>
      </div>
      <div className="mt-3 grid max-h-[70vh] gap-4 overflow-y-auto md:grid-cols-2">
        <div className="flex min-w-0 flex-col gap-2">
          <SearchBox value={search} onChange={setSearch} placeholder={p.search} testId="sheet-search" />
          {shown.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{p.noProducts}</p>
          ) : (
            <ul className="flex flex-col gap-1.5" data-testid="sheet-products">
              {shown.map((product) => (
                <li key={product.id} className="rounded-md border border-border p-2" data-product-id={product.id}>
                  <div className="flex items-center justify-between gap-2">
                    <span className="min-w-0 break-words text-sm font-medium">{product.name}</span>
                    {product.variants.length === 0 && (
                      <button type="button" className="btn-secondary !h-7 shrink-0 !px-2 !text-xs" onClick={() => setCart((c) => addToCart(c, product, null))}>
                        <Plus className="h-3.5 w-3.5" aria-hidden />
                        {`${p.add} · ${formatMoney(product.price, language)}`}
                      </button>
                    )}
                  </div>
                  {product.variants.length > 0 && (
                    <div className="mt-1.5 flex flex-wrap gap-1.5">
                      {product.variants.map((v) => (
                        <button key={v.id} type="button" className="btn-secondary !h-7 !px-2 !text-xs" onClick={() => setCart((c) => addToCart(c, product, v))}>
                          {`${v.name} · ${formatMoney(v.price, language)}`}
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
                  <span className="min-w-0 flex-1 break-words">{line.variantName ? `${line.productName} · ${line.variantName}` : line.productName}</span>
                  <span className="shrink-0 tabular-nums">{formatMoney(line.unitPrice * line.quantity, language)}</span>
                  <button type="button" className="btn-ghost !h-7 !px-1.5" aria-label={line.quantity === 1 ? p.remove : p.lower} onClick={() => setCart((c) => lowerLine(c, i))}>
                    {line.quantity === 1 ? <Trash2 className="h-3.5 w-3.5" aria-hidden /> : <Minus className="h-3.5 w-3.5" aria-hidden />}
                  </button>
                  <span className="w-6 text-center tabular-nums" data-testid="line-quantity">{line.quantity}</span>
                  <button type="button" className="btn-ghost !h-7 !px-1.5" aria-label={p.raise} onClick={() => setCart((c) => c.map((l, j) => (j === i ? { ...l, quantity: l.quantity + 1 } : l)))}>
                    <Plus className="h-3.5 w-3.5" aria-hidden />
                  </button>
                </li>
              ))}
            </ul>
          )}
          <textarea className="input !h-auto min-h-14 py-2" aria-label={p.note} placeholder={p.note} value={note} onChange={(e) => setNote(e.target.value)} />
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
            <ActionButton variant="primary" busy={busy} disabled={cart.length === 0} onClick={() => void run(async () => void (await createOrder()))}>
              {p.createOrder}
            </ActionButton>
            <ActionButton busy={busy} disabled={cart.length === 0 && created.length === 0} onClick={() => void cashAndClose()}>
              {p.cashClose}
            </ActionButton>
            {linkOrder && (
              <ActionButton disabled={busy} onClick={() => void run(() => paymentLink(linkOrder))}>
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
