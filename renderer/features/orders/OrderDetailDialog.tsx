// The order dialog: items with their amounts, the total, the products that
// can be added to an open table order, and the cargo tracking line.
import { useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { SearchBox } from '@/components/kit/Filters';
import { ReadState, WaitingReadsFailure } from '@/components/kit/ReadGate';
import { useSectionReads } from '@/components/kit/sectionReads';
import { useApi } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import {
  canAddProducts,
  deliveryTypeOf,
  lineAmount,
  menuMatches,
  orderNumberText,
  variantChoices,
  MenuAnswer,
  type MenuProduct,
  type MenuVariant,
  type Order,
} from '@/lib/orders';
import { localName } from '@/lib/serviceText';
import { useTexts } from '@/lib/texts';

export interface OrderDetailProps {
  order: Order | null;
  businessSlug: string | null;
  adding: boolean;
  onClose: () => void;
  onAdd: (order: Order, product: MenuProduct, variant: MenuVariant | null) => void;
  onTrack: (order: Order) => void;
}

export default function OrderDetailDialog({ order, businessSlug, adding, onClose, onAdd, onTrack }: OrderDetailProps) {
  const { t, language } = useTexts();
  const [menuOpen, setMenuOpen] = useState(false);
  const [search, setSearch] = useState('');
  const canAdd = order !== null && canAddProducts(order);
  const menu = useApi(canAdd && menuOpen && businessSlug ? `/api/public/business/${encodeURIComponent(businessSlug)}/menu` : null, { schema: MenuAnswer });
  const close = () => {
    setMenuOpen(false);
    setSearch('');
    onClose();
  };
  const finished = order?.status === 'delivered' || order?.status === 'cancelled';
  // An addition is built from the open order list: while it is not read, the buttons wait and say why.
  const reads = useSectionReads();
  const waiting = adding || !reads.ok;

  return (
    <ModalDialog open={order !== null} onClose={close} testId="order-dialog" className="!max-w-lg">
      {order && (
        <div className="flex flex-col gap-3">
          <div>
            <h2 className="text-lg font-semibold">#{orderNumberText(order)}</h2>
            <p className="text-sm text-muted-foreground">{localName(order.businessName, language) || t.orders.orderFallback}</p>
          </div>
          <ul className="flex flex-col gap-1 text-sm" data-testid="order-items">
            {(order.items ?? []).map((i, n) => (
              <li key={`${i.productId ?? ''}-${n}`} className="flex justify-between gap-3">
                <span>{`${i.quantity ?? ''}× ${localName(i.productName, language)}${i.variantName ? ` (${localName(i.variantName, language)})` : ''}`}</span>
                <span className="tabular-nums">{formatMoney(lineAmount(i), language)}</span>
              </li>
            ))}
          </ul>
          <div className="flex justify-between border-t border-border pt-2 font-semibold">
            <span>{t.orders.total}</span>
            <span data-testid="order-total">{formatMoney(order.total, language)}</span>
          </div>
          {deliveryTypeOf(order) === 'cargo' &&
            (order.cargoTrackingCode ? (
              <p className="text-sm" data-testid="cargo-line">{`${order.cargoCarrier ?? ''}: ${order.cargoTrackingCode}`}</p>
            ) : (
              !finished && (
                <button type="button" className="self-start text-sm text-primary hover:underline" onClick={() => onTrack(order)}>
                  {t.orders.addTracking}
                </button>
              )
            ))}
          {canAdd && (
            <section className="flex flex-col gap-2 border-t border-border pt-3" data-testid="add-product">
              <button type="button" className="btn-secondary self-start" onClick={() => setMenuOpen((v) => !v)}>
                {menuOpen ? t.orders.close : t.orders.addProduct}
              </button>
              <WaitingReadsFailure />
              {menuOpen && (
                <>
                  <SearchBox value={search} onChange={setSearch} placeholder={t.orders.productSearch} />
                  {/* Its failure, with a retry, stands where the products would be; the order above stays. */}
                  <ReadState read={menu} failedText={t.orders.productsFailed}>
                    {(data) => (
                      <ul className="flex max-h-64 flex-col gap-1 overflow-y-auto">
                        {menuMatches(data, search).map((p) => {
                          const variants = variantChoices(p);
                          return (
                            <li key={p.id} data-product-id={p.id} className="flex flex-wrap items-center justify-between gap-2 text-sm">
                              <span>
                                {localName(p.name, language)}
                                {/* A product sold in variants has no price of its own: its variant buttons carry theirs. */}
                                {variants.length === 0 && <span className="text-muted-foreground">{` ${formatMoney(p.price, language)}`}</span>}
                              </span>
                              <span className="flex flex-wrap gap-1">
                                {variants.length > 0 ? (
                                  variants.map((v) => (
                                    <button key={v.id} type="button" className="btn-secondary !h-7 !px-2 !text-xs" disabled={waiting} onClick={() => onAdd(order, p, v)}>
                                      {`${localName(v.name, language)} (${formatMoney(v.price, language)})`}
                                    </button>
                                  ))
                                ) : (
                                  <button type="button" className="btn-secondary !h-7 !px-2 !text-xs" disabled={waiting} onClick={() => onAdd(order, p, null)}>
                                    {t.common.add}
                                  </button>
                                )}
                              </span>
                            </li>
                          );
                        })}
                      </ul>
                    )}
                  </ReadState>
                </>
              )}
            </section>
          )}
        </div>
      )}
    </ModalDialog>
  );
}
