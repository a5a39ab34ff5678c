// The orders page's rules: stages, the allowed next statuses, the buttons
// of an order card, added items against the last confirmation, and the
// item lists that the add and remove writes send.

import { storedNumber } from './amount';
import * as v from 'valibot';
import { amountField, idField, listOf, maybe, nameField, optionalAmount, parseAnswer, plainText, serviceText } from './schemas';
import { foldedContains, foldedNeedle, foldedTexts, holdsNeedle } from './text-fold';

export type OrderStatus = 'scheduled' | 'pending' | 'confirmed' | 'preparing' | 'ready' | 'delivering' | 'delivered' | 'cancelled';
export type DeliveryType = 'delivery' | 'takeaway' | 'cargo' | 'pickup_service';

const text = maybe(v.string());
const finite = v.pipe(v.number(), v.finite());
// Item amounts are sent back as they are stored (an item list is written whole): checked, not rewritten.
const keptAmount = v.optional(v.union([finite, v.pipe(v.string(), v.check((s) => s.trim() === '' || Number.isFinite(Number(s)), 'an amount'))]));

const StoredOrderItem = v.looseObject({
  productId: v.optional(idField()),
  productName: v.optional(serviceText()),
  quantity: keptAmount,
  price: keptAmount,
  unitPrice: keptAmount,
  variantId: v.optional(idField()),
  variantName: v.optional(serviceText()),
  addedAt: v.optional(v.string()),
});
export type OrderItem = v.InferOutput<typeof StoredOrderItem>;

const StoredOrder = v.looseObject({
  id: idField(),
  orderNumber: maybe(v.union([v.string(), finite])),
  status: plainText(),
  cancelReason: text,
  deliveryType: text,
  paymentStatus: text,
  paymentMethod: text,
  contextType: text,
  orderSource: text,
  /** A QR order carries the name of its table, which may be kept per language. */
  tableName: maybe(serviceText()),
  isScheduled: maybe(v.boolean()),
  scheduledFor: text,
  items: maybe(v.array(StoredOrderItem)),
  lastConfirmedAt: text,
  subtotal: v.optional(optionalAmount()),
  deliveryFee: v.optional(optionalAmount()),
  total: v.optional(optionalAmount()),
  createdAt: text,
  businessName: maybe(serviceText()),
  cargoTrackingCode: text,
  cargoCarrier: text,
});
export type Order = v.InferOutput<typeof StoredOrder>;

export function deliveryTypeOf(order: Pick<Order, 'deliveryType'>): DeliveryType {
  const d = order.deliveryType;
  return d === 'delivery' || d === 'cargo' || d === 'pickup_service' ? d : 'takeaway';
}

export type Stage = 'scheduled' | 'pending' | 'active' | 'closed';

export function stageOf(status: string): Stage | null {
  if (status === 'delivered' || status === 'cancelled') return 'closed';
  if (status === 'confirmed' || status === 'preparing' || status === 'ready' || status === 'delivering') return 'active';
  if (status === 'scheduled' || status === 'pending') return status;
  return null;
}

export function orderTransitions(status: string, deliveryType: string | null | undefined): OrderStatus[] {
  switch (status) {
    case 'scheduled':
      return ['pending', 'cancelled'];
    case 'pending':
      return ['preparing', 'cancelled'];
    case 'confirmed':
      return ['cancelled'];
    case 'preparing':
      return ['ready', 'cancelled'];
    case 'ready':
      return deliveryTypeOf({ deliveryType }) === 'takeaway' ? ['delivered', 'cancelled'] : ['delivering', 'cancelled'];
    case 'delivering':
      return ['delivered', 'cancelled'];
    default:
      return [];
  }
}

const num = (v: unknown) => storedNumber(v) ?? 0;

export function lineAmount(item: OrderItem): number {
  return num(item.price ?? item.unitPrice) * num(item.quantity);
}

export function orderNumberText(order: Pick<Order, 'id' | 'orderNumber'>): string {
  const n = order.orderNumber;
  return n !== undefined && n !== null && String(n) !== '' ? String(n) : String(order.id).slice(-4);
}

const time = (v: unknown) => (typeof v === 'string' && v !== '' ? Date.parse(v) : Number.NaN);

/** Items a guest added after the last confirmation. */
export function isAddedItem(item: OrderItem, lastConfirmedAt: string | null | undefined): boolean {
  if (!item.addedAt) return false;
  if (!lastConfirmedAt) return true;
  const added = time(item.addedAt);
  const confirmed = time(lastConfirmedAt);
  if (Number.isNaN(added) || Number.isNaN(confirmed)) return item.addedAt > lastConfirmedAt;
  return added > confirmed;
}

export function addedItems(order: Pick<Order, 'items' | 'lastConfirmedAt'>): OrderItem[] {
  return (order.items ?? []).filter((i) => isAddedItem(i, order.lastConfirmedAt));
}

/** The items that were there at the last confirmation. */
export function confirmedItems(order: Pick<Order, 'items' | 'lastConfirmedAt'>): OrderItem[] {
  return (order.items ?? []).filter((i) => !isAddedItem(i, order.lastConfirmedAt));
}

const itemKey = (i: OrderItem) => JSON.stringify([i.productId ?? null, i.variantId ?? null, num(i.quantity), i.addedAt ?? null, i.productName ?? null]);

/** Whether two lists hold the same items (order of the lists ignored). */
export function sameItems(a: OrderItem[], b: OrderItem[]): boolean {
  const ka = a.map(itemKey).sort();
  const kb = b.map(itemKey).sort();
  return ka.length === kb.length && ka.every((k, i) => k === kb[i]);
}

export const isQrOrder = (o: Pick<Order, 'orderSource'>) => o.orderSource === 'qr';
export const isPaid = (o: Pick<Order, 'paymentStatus'>) => o.paymentStatus === 'paid';
export const isRoomCharged = (o: Pick<Order, 'paymentMethod' | 'contextType'>) => o.paymentMethod === 'room_charge' || o.contextType === 'room';
const isFinished = (status: string) => status === 'delivered' || status === 'cancelled';

/** Whether products may be added to the order from the order dialog. */
export const canAddProducts = (o: Order) => isQrOrder(o) && !isFinished(o.status) && !isPaid(o);
export const needsTracking = (o: Order) => deliveryTypeOf(o) === 'cargo' && !o.cargoTrackingCode && !isFinished(o.status);

export type CardAction =
  | { kind: 'status'; label: 'accept' | 'approveBtn' | 'markReady' | 'onTheWay' | 'shipped' | 'pickedUp'; status: OrderStatus }
  | { kind: 'cancel'; label: 'cancelShort' | 'cancelOrder' }
  | { kind: 'deliver' }
  | { kind: 'payment' }
  | { kind: 'paymentLink' }
  | { kind: 'removeAdded'; count: number };

/** The buttons of an order card, in the order they show. */
export function cardActions(order: Order): CardAction[] {
  const next = orderTransitions(order.status, order.deliveryType);
  const actions: CardAction[] = [];
  const can = (s: OrderStatus) => next.includes(s);
  const delivery = deliveryTypeOf(order);
  switch (order.status) {
    case 'scheduled':
      if (can('pending')) actions.push({ kind: 'status', label: 'accept', status: 'pending' });
      if (can('cancelled')) actions.push({ kind: 'cancel', label: 'cancelShort' });
      break;
    case 'pending':
      if (can('preparing')) actions.push({ kind: 'status', label: 'approveBtn', status: 'preparing' });
      if (can('cancelled')) actions.push({ kind: 'cancel', label: 'cancelOrder' });
      break;
    case 'preparing':
      actions.push({ kind: 'status', label: 'markReady', status: 'ready' });
      break;
    case 'ready':
      if (can('delivered')) actions.push({ kind: 'deliver' });
      else if (delivery === 'delivery') actions.push({ kind: 'status', label: 'onTheWay', status: 'delivering' });
      else if (delivery === 'cargo') actions.push({ kind: 'status', label: 'shipped', status: 'delivering' });
      else actions.push({ kind: 'status', label: 'pickedUp', status: 'delivering' });
      break;
    case 'delivering':
      actions.push({ kind: 'deliver' });
      break;
    default:
      break;
  }
  if (stageOf(order.status) === 'active') {
    if (!isPaid(order)) actions.push({ kind: 'payment' });
    if (!isPaid(order) && isQrOrder(order)) actions.push({ kind: 'paymentLink' });
    if (can('cancelled')) actions.push({ kind: 'cancel', label: 'cancelOrder' });
  }
  const added = addedItems(order).length;
  if (added > 0 && !isFinished(order.status)) actions.push({ kind: 'removeAdded', count: added });
  return actions;
}

// ---- lists and counts --------------------------------------------------------

/** The orders of an answer: `{orders}` or a plain list. */
export const OrdersAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { orders: a } : a)),
  v.nullish(v.looseObject({ orders: listOf(StoredOrder) })),
  v.transform((a) => a?.orders ?? []),
);

/** The orders of an answer; one of another shape throws the read's failure. */
export function ordersOf(answer: unknown): Order[] {
  return parseAnswer(OrdersAnswer, answer);
}

export interface PagedOrders {
  orders: Order[];
  total: number;
  totalPages: number;
}

/** A page of orders with its counts; null for an answer that holds no page. */
export const PagedOrdersAnswer = v.pipe(
  v.nullish(
    v.looseObject({
      orders: maybe(v.array(StoredOrder)),
      pagination: maybe(v.looseObject({ total: amountField(), totalPages: amountField() })),
    }),
  ),
  v.transform((a): PagedOrders | null =>
    a?.orders ? { orders: a.orders, total: a.pagination?.total ?? 0, totalPages: Math.max(1, a.pagination?.totalPages ?? 0) } : null,
  ),
);

export function pagedOf(answer: unknown): PagedOrders | null {
  return parseAnswer(PagedOrdersAnswer, answer);
}

export type OrderTab = 'scheduled' | 'pending' | 'active' | 'completed';
/** The tabs listed from the open read; the completed tab has a paged read of its own. */
export type OpenTab = Exclude<OrderTab, 'completed'>;

/**
 * Orders per tab; completed is the paged read's total, or, where that read
 * failed (`closedFallback`), the closed orders the open list holds; null
 * until one of them is known.
 */
export function orderCounts(open: Order[], paged: PagedOrders | null, closedFallback = false): Record<OpenTab, number> & { completed: number | null } {
  return {
    scheduled: open.filter((o) => o.status === 'scheduled').length,
    pending: open.filter((o) => o.status === 'pending').length,
    active: open.filter((o) => stageOf(o.status) === 'active').length,
    completed: paged ? paged.total : closedFallback ? open.filter((o) => stageOf(o.status) === 'closed').length : null,
  };
}

/** What an open tab lists, filtered by the search. */
// Each read's order numbers and ids folded once, so that a keystroke is one pass over plain strings.
const numbersAndIds = foldedTexts((o: Order) => [o.orderNumber, o.id]);

export function tabOrders(tab: OpenTab | 'closed', open: Order[], search: string): Order[] {
  const needle = foldedNeedle(search.trim());
  const texts = needle === '' ? null : numbersAndIds(open);
  const found: Order[] = [];
  for (let i = 0; i < open.length; i++) {
    if (stageOf(open[i].status) === tab && (texts === null || holdsNeedle(texts[i], needle))) found.push(open[i]);
  }
  return found;
}

// ---- adding a product ------------------------------------------------------------

// A variant may be stored without an id of its own.
const StoredMenuVariant = v.looseObject({ id: v.optional(idField()), name: nameField(), price: amountField() });
export type MenuVariant = v.InferOutput<typeof StoredMenuVariant>;

const StoredMenuProduct = v.looseObject({
  id: idField(),
  name: nameField(),
  price: amountField(),
  isActive: maybe(v.boolean()),
  variants: maybe(v.array(StoredMenuVariant)),
});
export type MenuProduct = v.InferOutput<typeof StoredMenuProduct>;

/** The products of a business's public menu, which an order may take more of. */
export const MenuAnswer = v.pipe(
  v.nullish(v.looseObject({ products: listOf(StoredMenuProduct) })),
  v.transform((a) => a?.products ?? []),
);

export const MENU_LIMIT = 20;

export function menuMatches(products: MenuProduct[], search: string): MenuProduct[] {
  return products.filter((p) => p.isActive !== false && foldedContains(p.name, search)).slice(0, MENU_LIMIT);
}

/** A product with two or more variants offers one button per variant. */
export const variantChoices = (p: MenuProduct): MenuVariant[] => (Array.isArray(p.variants) && p.variants.length >= 2 ? p.variants : []);

export function newItem(product: MenuProduct, variant: MenuVariant | null, now: Date): OrderItem {
  const item: OrderItem = {
    productId: product.id,
    productName: product.name,
    quantity: 1,
    price: variant ? variant.price : product.price,
    addedAt: now.toISOString(),
  };
  if (variant) {
    item.variantId = variant.id;
    item.variantName = variant.name;
  }
  return item;
}

/** The order as it reads after the item was added to its fresh item list. */
export function withItem(fresh: Order, item: OrderItem): Order {
  const items = [...(fresh.items ?? []), item];
  const subtotal = items.reduce((sum, i) => sum + lineAmount(i), 0);
  return { ...fresh, items, subtotal, total: subtotal + num(fresh.deliveryFee), status: 'pending' };
}
