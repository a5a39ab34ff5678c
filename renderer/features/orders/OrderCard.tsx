// One order in the list: number, status, chips, items, time, total and the
// buttons its status allows.
import { Link2 } from 'lucide-react';
import { Check } from '@/lib/frameIcons';
import { memo } from 'react';
import { ActionButton } from '@/components/kit/Button';
import type { Dictionary } from '@/lib/i18n';
import { formatClock, formatDateTime, formatMoney } from '@/lib/dates';
import {
  addedItems,
  cardActions,
  deliveryTypeOf,
  isPaid,
  isQrOrder,
  isRoomCharged,
  orderNumberText,
  type CardAction,
  type Order,
} from '@/lib/orders';
import { statusTone, TONE_CLASSES, TONE_STRIPS } from '@/lib/status';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import texts from './texts';
import { countText } from '@/lib/plural';

const STATUS_KEYS: Record<string, keyof Dictionary['orders']> = {
  scheduled: 'statusScheduled',
  pending: 'statusPending',
  confirmed: 'statusConfirmed',
  preparing: 'statusPreparing',
  ready: 'statusReady',
  delivering: 'statusDelivering',
  delivered: 'statusDelivered',
  cancelled: 'statusCancelled',
};

const DELIVERY_KEYS = {
  delivery: 'deliveryDelivery',
  takeaway: 'deliveryTakeaway',
  cargo: 'deliveryCargo',
  pickup_service: 'deliveryPickup',
} as const;

export function orderStatusText(t: Dictionary, order: Pick<Order, 'status' | 'cancelReason'>): string {
  if (order.status === 'cancelled' && order.cancelReason === 'counterparty_unavailable') return t.orderStatus.cancelledCounterparty;
  const key = STATUS_KEYS[order.status];
  return key ? t.orders[key] : order.status;
}

function Chip({ children, className = '' }: { children: React.ReactNode; className?: string }) {
  return <span className={`rounded-full border border-border px-2 py-0.5 text-[11px] font-medium ${className}`}>{children}</span>;
}

export interface OrderCardProps {
  order: Order;
  busy: boolean;
  copied: boolean;
  onOpen: (order: Order) => void;
  onAction: (order: Order, action: CardAction) => void;
}

function OrderCard({ order, busy, copied, onOpen, onAction }: OrderCardProps) {
  const { p, t, language } = usePageTexts(texts);
  const tone = statusTone(order.status);
  const items = order.items ?? [];
  const added = addedItems(order).length;
  const label = (a: CardAction): string => {
    switch (a.kind) {
      case 'status':
        return t.orders[a.label];
      case 'cancel':
        return t.orders[a.label];
      case 'deliver':
        return t.orders.markDelivered;
      case 'payment':
        return t.orders.takePayment;
      case 'paymentLink':
        return copied ? t.orders.copied : t.orders.paymentLink;
      case 'removeAdded':
        return countText(language, a.count, { one: t.orders.removeAddedOne, other: t.orders.removeAdded });
    }
  };
  const variant = (a: CardAction) =>
    a.kind === 'cancel' || a.kind === 'removeAdded' ? 'ghost' : a.kind === 'status' || a.kind === 'deliver' ? 'primary' : 'secondary';

  return (
    <article
      data-order-id={order.id}
      data-status={order.status}
      className="card relative flex cursor-pointer flex-col gap-2 overflow-hidden p-4 pt-5 hover:shadow-md"
      onClick={() => onOpen(order)}
    >
      <span aria-hidden className={`absolute inset-x-0 top-0 h-1 ${TONE_STRIPS[tone]}`} />
      <div className="flex items-center justify-between gap-2">
        <h3 className="font-semibold">#{orderNumberText(order)}</h3>
        <span data-status-chip className={`rounded-full border px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[tone]}`}>
          {orderStatusText(t, order)}
        </span>
      </div>
      <div className="flex flex-wrap gap-1.5">
        {isQrOrder(order) && <Chip>{localName(order.tableName, language) || t.orders.table}</Chip>}
        {isRoomCharged(order) && <Chip>{t.orders.room}</Chip>}
        {added > 0 && (
          <Chip className="animate-pulse border-orange-300 text-orange-700 dark:text-orange-300">
            {`+${added}${t.orders.addedNew}`}
          </Chip>
        )}
        {order.isScheduled && order.scheduledFor && <Chip>{formatDateTime(order.scheduledFor, 'd MMM HH:mm', language)}</Chip>}
        <Chip>{t.orders[DELIVERY_KEYS[deliveryTypeOf(order)]]}</Chip>
        <Chip className={isPaid(order) ? 'text-green-700 dark:text-green-400' : 'text-amber-700 dark:text-amber-400'}>
          {isPaid(order) ? t.orders.paid : t.orders.unpaid}
        </Chip>
      </div>
      <p className="truncate text-sm text-muted-foreground">
        {countText(language, items.length, { one: p.itemOne, other: t.orders.items })}
        {items.length > 0 && ' · '}
        {items
          .slice(0, 2)
          .map((i) => `${i.quantity ?? ''}× ${localName(i.productName, language)}`)
          .join(', ')}
      </p>
      <div className="flex items-center justify-between text-sm">
        <span className="text-muted-foreground">{formatClock(order.createdAt)}</span>
        <span className="font-semibold">{formatMoney(order.total, language)}</span>
      </div>
      {cardActions(order).length > 0 && (
        <div className="flex flex-wrap gap-2 pt-1" onClick={(e) => e.stopPropagation()}>
          {cardActions(order).map((a) => (
            <ActionButton
              key={a.kind === 'status' ? a.label : a.kind}
              small
              variant={variant(a)}
              busy={busy}
              icon={a.kind === 'paymentLink' ? (copied ? Check : Link2) : undefined}
              data-action={a.kind === 'status' ? a.status : a.kind}
              onClick={() => onAction(order, a)}
            >
              {label(a)}
            </ActionButton>
          ))}
        </div>
      )}
    </article>
  );
}

// A long list redraws only the cards whose order or state changed.
export default memo(OrderCard);
