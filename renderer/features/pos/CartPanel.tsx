// The till's right side: cart lines, payment method, coupons, totals and the sale button.
import { Banknote } from 'lucide-react';
import { CreditCard, ShoppingCart, X } from '@/lib/frameIcons';
import { Minus, Plus, Tag, Trash2 } from '@/lib/pageIcons';
import { ActionButton } from '@/components/kit/Button';
import { ReadFailureLine } from '@/components/kit/PageFrame';
import type { ReadFailure } from '@/components/kit/sectionReads';
import { formatMoney, formatPercent } from '@/lib/dates';
import { storedNumber } from '@/lib/amount';
import { usePageTexts } from '@/lib/pageTexts';
import { hasServiceText, localName } from '@/lib/serviceText';
import { quantityOf, type CartLine, type Coupon, type PaymentMethod } from '@/features/pos/pos';
import { posTexts } from './texts';

export interface CouponState {
  offered: Coupon[];
  offeredFailed: boolean;
  /** Reads the coupons on offer again. */
  retryOffered: () => void;
  applied: Coupon | null;
  code: string;
  error: string | null;
  checking: boolean;
}

export interface CartPanelProps {
  cart: CartLine[];
  onStep: (line: CartLine, step: number) => void;
  onRemove: (line: CartLine) => void;
  onClear: () => void;
  paymentMethod: PaymentMethod;
  onPaymentMethod: (m: PaymentMethod) => void;
  coupons: CouponState;
  onCode: (code: string) => void;
  onCheckCode: () => void;
  onToggleCoupon: (c: Coupon) => void;
  subtotal: number;
  discount: number;
  selling: boolean;
  /** The catalogue read the sale (and a coupon check) is built from is ok. */
  canSell: boolean;
  /** Why the sale waits: the failure of the read it is built from, with its retry. */
  waitsFor: ReadFailure | null;
  onComplete: () => void;
}

function couponValue(c: Coupon, language: string): string {
  if (c.discountType !== 'percentage') return formatMoney(c.discountValue, language);
  const percent = storedNumber(c.discountValue);
  return percent === null ? String(c.discountValue) : formatPercent(percent, language, 2);
}

export default function CartPanel(props: CartPanelProps) {
  const { p, language } = usePageTexts(posTexts);
  const { cart, coupons, subtotal, discount } = props;
  const money = (n: number) => formatMoney(n, language);
  const methods: { value: PaymentMethod; label: string; icon: typeof Banknote }[] = [
    { value: 'cash', label: p.cash, icon: Banknote },
    { value: 'online', label: p.card, icon: CreditCard },
  ];
  return (
    <aside className="card flex flex-col gap-3 p-4 lg:sticky lg:top-4 lg:max-h-[calc(100vh-7rem)]" data-testid="cart">
      <div className="flex items-center justify-between gap-2">
        <h2 className="flex items-center gap-2 text-base font-semibold">
          <ShoppingCart className="h-4 w-4" aria-hidden />
          {p.cart}
          <span className="rounded-full bg-muted px-2 text-xs font-semibold leading-5 dark:bg-white/10" data-testid="cart-count">
            {quantityOf(cart)}
          </span>
        </h2>
        <button type="button" className="btn-ghost !h-8 !px-2 !text-xs" disabled={cart.length === 0 || props.selling} onClick={props.onClear}>
          {p.clear}
        </button>
      </div>

      {cart.length === 0 ? (
        <div className="flex flex-col items-center gap-1 py-8 text-center text-muted-foreground" data-testid="cart-empty">
          <ShoppingCart className="h-7 w-7" aria-hidden />
          <p className="text-sm font-medium">{p.cartEmpty}</p>
          <p className="text-xs">{p.cartHint}</p>
        </div>
      ) : (
        <ul className="-mx-1 flex min-h-0 flex-col divide-y divide-border overflow-y-auto px-1">
          {cart.map((l) => (
            <li key={`${l.productId}|${l.variantId}`} data-line={`${l.productId}|${l.variantId}`} className="flex items-center gap-2 py-2">
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm font-medium" title={localName(l.name, language)}>{localName(l.name, language)}</div>
                {hasServiceText(l.variantName) && <div className="truncate text-xs text-muted-foreground">{localName(l.variantName, language)}</div>}
                <div className="text-xs text-muted-foreground tabular-nums">{money(l.price)}</div>
              </div>
              <div className="flex items-center gap-1">
                <button type="button" className="btn-secondary !h-7 !w-7 !p-0" aria-label={p.decrease} disabled={props.selling} onClick={() => props.onStep(l, -1)}>
                  <Minus className="h-3.5 w-3.5" aria-hidden />
                </button>
                <span className="w-6 text-center text-sm tabular-nums" data-testid="line-quantity">{l.quantity}</span>
                <button type="button" className="btn-secondary !h-7 !w-7 !p-0" aria-label={p.increase} disabled={props.selling} onClick={() => props.onStep(l, 1)}>
                  <Plus className="h-3.5 w-3.5" aria-hidden />
                </button>
              </div>
              <span className="w-20 text-right text-sm font-medium tabular-nums" data-testid="line-total">{money(l.price * l.quantity)}</span>
              <button type="button" className="rounded p-1 text-muted-foreground hover:bg-muted hover:text-destructive" aria-label={p.remove} disabled={props.selling} onClick={() => props.onRemove(l)}>
                <Trash2 className="h-3.5 w-3.5" aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}

      <div className="grid grid-cols-2 gap-2" role="group" aria-label={p.payment}>
        {methods.map(({ value, label, icon: Icon }) => (
          <button
            key={value}
            type="button"
            aria-pressed={props.paymentMethod === value}
            className={props.paymentMethod === value ? 'btn-primary' : 'btn-secondary'}
            onClick={() => props.onPaymentMethod(value)}
          >
            <Icon className="h-4 w-4" aria-hidden />
            {label}
          </button>
        ))}
      </div>

      {cart.length > 0 && (
        <div className="flex flex-col gap-2 border-t border-border pt-3" data-testid="coupons">
          {coupons.applied ? (
            <div className="flex items-center justify-between gap-2 rounded-md border border-green-600/40 bg-green-50 px-3 py-2 text-sm dark:bg-green-950/40" data-testid="applied-coupon">
              <span className="flex min-w-0 items-center gap-2">
                <Tag className="h-4 w-4 shrink-0 text-green-700 dark:text-green-400" aria-hidden />
                <span className="truncate font-medium">{localName(coupons.applied.name, language)}</span>
                <span className="shrink-0 text-green-700 dark:text-green-400">{couponValue(coupons.applied, language)}</span>
              </span>
              <button type="button" className="btn-ghost !h-7 !px-2 !text-xs" onClick={() => props.onToggleCoupon(coupons.applied!)}>
                <X className="h-3.5 w-3.5" aria-hidden />
                {p.remove}
              </button>
            </div>
          ) : (
            <form
              className="flex gap-2"
              onSubmit={(e) => {
                e.preventDefault();
                if (coupons.code.trim() !== '' && !coupons.checking && props.canSell) props.onCheckCode();
              }}
            >
              <input
                className="input min-w-0 flex-1"
                value={coupons.code}
                placeholder={p.couponCode}
                aria-label={p.couponCode}
                aria-invalid={coupons.error ? true : undefined}
                onChange={(e) => props.onCode(e.target.value)}
              />
              <button type="submit" className="btn-secondary" disabled={coupons.code.trim() === '' || coupons.checking || !props.canSell}>
                {coupons.checking ? p.checking : p.apply}
              </button>
            </form>
          )}
          {coupons.error && (
            <p role="alert" className="text-xs text-destructive" data-testid="coupon-error">
              {coupons.error}
            </p>
          )}
          {(coupons.offeredFailed || coupons.offered.length > 0) && (
            <div className="flex flex-col gap-1">
              <span className="text-xs font-medium text-muted-foreground">{p.availableCoupons}</span>
              {coupons.offeredFailed ? (
                <ReadFailureLine text={p.couponsFailed} onRetry={coupons.retryOffered} testId="coupons-failure" />
              ) : (
                <div className="flex flex-wrap gap-1.5">
                  {coupons.offered.map((c) => {
                    const on = coupons.applied?.campaignId === c.campaignId;
                    return (
                      <button
                        key={c.campaignId}
                        type="button"
                        aria-pressed={on}
                        data-coupon={c.campaignId}
                        className={`inline-flex items-center gap-1 rounded-full border px-2.5 py-0.5 text-xs ${on ? 'border-green-600 bg-green-600 text-white' : 'border-border hover:bg-muted'}`}
                        onClick={() => props.onToggleCoupon(c)}
                      >
                        {localName(c.name, language)}
                        <span className="opacity-80">{couponValue(c, language)}</span>
                      </button>
                    );
                  })}
                </div>
              )}
            </div>
          )}
        </div>
      )}

      <div className="flex flex-col gap-1 border-t border-border pt-3">
        {discount > 0 && (
          <>
            <div className="flex justify-between text-sm" data-testid="subtotal">
              <span>{p.subtotal}</span>
              <span className="tabular-nums">{money(subtotal)}</span>
            </div>
            <div className="flex justify-between text-sm text-green-700 dark:text-green-400" data-testid="discount">
              <span>{p.discount}</span>
              <span className="tabular-nums">{`-${money(discount)}`}</span>
            </div>
          </>
        )}
        <div className="flex justify-between text-lg font-semibold" data-testid="total">
          <span>{p.total}</span>
          <span className="tabular-nums">{money(subtotal - discount)}</span>
        </div>
      </div>
      {!props.canSell && props.waitsFor && <ReadFailureLine text={props.waitsFor.text} onRetry={props.waitsFor.retry} />}
      <ActionButton variant="primary" className="w-full" busy={props.selling} disabled={cart.length === 0 || !props.canSell} onClick={props.onComplete}>
        {p.complete}
      </ActionButton>
    </aside>
  );
}
