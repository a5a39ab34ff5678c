// The service tracking page's rules: statuses and their one-click next step,
// figures, tabs and search, phone links, the amounts typed in its dialogs,
// and the new-request body from picked items or a manual entry.
import * as v from 'valibot';
import { storedNumber } from '@/lib/amount';
import { readAmountField } from '@/lib/amountField';
import { amountField, idField, listOf, maybe, nameField, parseAnswer, plainText, serviceText as serviceTextSchema } from '@/lib/schemas';
import { localName, type ServiceText } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';

export const SERVICE_STATUSES = ['pending', 'confirmed', 'in-progress', 'waiting-parts', 'ready', 'completed', 'cancelled'] as const;
export type ServiceStatus = (typeof SERVICE_STATUSES)[number];

const text = maybe(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]));
const number = maybe(v.pipe(v.number(), v.finite()));

const StoredStatusEntry = v.looseObject({ status: plainText(), note: text, updatedAt: text });
export type StatusEntry = v.InferOutput<typeof StoredStatusEntry>;

const StoredServiceOrder = v.looseObject({
  id: idField(),
  orderNumber: text,
  customerName: text,
  customerPhone: text,
  isGuest: maybe(v.boolean()),
  serviceName: maybe(serviceTextSchema()),
  servicePrice: number,
  status: plainText(),
  createdAt: text,
  note: text,
  vendorNote: text,
  estimatedCompletionDate: text,
  statusHistory: maybe(v.array(StoredStatusEntry)),
  depositAmount: number,
  depositStatus: text,
  finalTotal: number,
  finalPriceNote: text,
});
export type ServiceOrder = v.InferOutput<typeof StoredServiceOrder>;

/** The service requests of an answer: `serviceOrders`, else `orders`. */
export const ServiceOrdersAnswer = v.pipe(
  v.nullish(v.looseObject({ serviceOrders: maybe(v.array(StoredServiceOrder)), orders: maybe(v.array(StoredServiceOrder)) })),
  v.transform((a) => a?.serviceOrders ?? a?.orders ?? []),
);

/** The service requests of an answer; one of another shape throws the read's failure. */
export function serviceOrdersOf(answer: unknown): ServiceOrder[] {
  return parseAnswer(ServiceOrdersAnswer, answer);
}

export type NextStepHint = 'confirm' | 'start' | 'markReady' | 'complete';

/** The one-click next status and its button text, or null. */
export function serviceNextStep(status: string): { status: ServiceStatus; hint: NextStepHint } | null {
  switch (status) {
    case 'pending':
      return { status: 'confirmed', hint: 'confirm' };
    case 'confirmed':
      return { status: 'in-progress', hint: 'start' };
    case 'in-progress':
      return { status: 'ready', hint: 'markReady' };
    case 'ready':
      return { status: 'completed', hint: 'complete' };
    default:
      return null;
  }
}

// ---- figures, tabs and search ------------------------------------------------------

export type ServiceFigures = Record<'total' | 'pending' | 'inProgress' | 'waitingParts' | 'ready' | 'completed', number>;

export function serviceFigures(list: ServiceOrder[]): ServiceFigures {
  const n = (s: string) => list.filter((o) => o.status === s).length;
  return { total: list.length, pending: n('pending'), inProgress: n('in-progress'), waitingParts: n('waiting-parts'), ready: n('ready'), completed: n('completed') };
}

export const SERVICE_TABS = ['all', 'pending', 'confirmed', 'in-progress', 'waiting-parts', 'ready', 'completed', 'cancelled'] as const;
export type ServiceTab = (typeof SERVICE_TABS)[number];

export function tabCount(list: ServiceOrder[], tab: ServiceTab): number {
  return tab === 'all' ? list.length : list.filter((o) => o.status === tab).length;
}

export function filterServiceOrders(list: ServiceOrder[], tab: ServiceTab, search: string): ServiceOrder[] {
  return list
    .filter((o) => tab === 'all' || o.status === tab)
    .filter((o) => !search || foldedContains(o.customerName, search) || foldedContains(o.orderNumber, search) || foldedContains(o.serviceName, search));
}

// ---- phone links -------------------------------------------------------------------

/** The phone as international digits (Turkish numbers get 90 in front), or null. */
export function internationalPhone(phone: unknown): string | null {
  if (typeof phone !== 'string') return null;
  const text = phone.trim();
  const digits = text.replace(/\D/g, '');
  if (digits === '') return null;
  if (text.startsWith('+')) return digits;
  if (text.startsWith('00')) return digits.length > 2 ? digits.slice(2) : null;
  if (digits.length === 11 && digits.startsWith('0')) return `90${digits.slice(1)}`;
  if (digits.length === 10 && /^[2345]/.test(digits)) return `90${digits}`;
  return digits;
}

export const callLink = (digits: string) => `tel:+${digits}`;
export const chatLink = (digits: string, chatHost: string) => `https://${chatHost}/${digits}`;

// ---- amounts of the dialogs ------------------------------------------------------------

export type FinalTotal = { send: true; value: number | null } | { send: false; invalid: boolean };

/**
 * The final amount to send: null clears a saved one, an empty field with none
 * saved sends nothing, anything the kit's amount reader refuses is invalid.
 */
export function readFinalTotal(text: string, saved: number | null | undefined): FinalTotal {
  if (text.trim() === '') return typeof saved === 'number' ? { send: true, value: null } : { send: false, invalid: false };
  const read = readAmountField(text);
  return read.ok && read.value !== null ? { send: true, value: read.value } : { send: false, invalid: true };
}

/** A deposit above 0, else null. */
export function readDeposit(text: string): number | null {
  const read = readAmountField(text, { blank: null });
  return read.ok && read.value !== null && read.value > 0 ? read.value : null;
}

export const FINAL_NOTE_LIMIT = 500;
export const finalPriceNote = (text: string) => text.trim().slice(0, FINAL_NOTE_LIMIT);

// ---- the update dialog's record ----------------------------------------------------

/** The stored fields the update dialog edits: its change is measured on these and laid on the stored request. */
export interface OrderFields {
  status: string;
  vendorNote: string;
  finalTotal: number | null;
  finalPriceNote: string;
}

export function orderFieldsOf(o: ServiceOrder): OrderFields {
  return { status: o.status, vendorNote: o.vendorNote ?? '', finalTotal: storedNumber(o.finalTotal), finalPriceNote: finalPriceNote(o.finalPriceNote ?? '') };
}

/** Whether a deposit was asked: its button is drawn only while none was. */
export const depositState = (o: ServiceOrder): 'asked' | 'none' => ((storedNumber(o.depositAmount) ?? 0) > 0 ? 'asked' : 'none');

/**
 * The dialog's whole body: the request's fields as they are to be stored
 * (`next`: what is stored now with the user's change on it) and what was
 * typed for this update only. An empty final amount clears one stored now.
 */
export function updateBody(next: OrderFields, stored: OrderFields, typed: { statusNote: string; date: string }): Record<string, unknown> {
  const body: Record<string, unknown> = { status: next.status };
  if (typed.statusNote.trim() !== '') body.statusNote = typed.statusNote;
  body.vendorNote = next.vendorNote;
  if (typed.date !== '') body.estimatedCompletionDate = typed.date;
  if (next.finalTotal !== null) body.finalTotal = next.finalTotal;
  else if (stored.finalTotal !== null) body.finalTotal = null;
  body.finalPriceNote = finalPriceNote(next.finalPriceNote);
  return body;
}

// ---- new request ----------------------------------------------------------------------

export interface CatalogueItem {
  id: string;
  name: ServiceText;
  price: number;
  category?: string | null;
}

export interface PickedItem extends CatalogueItem {
  quantity: number;
}

const StoredCatalogueItem = v.pipe(
  v.looseObject({ id: plainText(), name: nameField(), price: amountField(), category: text }),
  v.transform((e): CatalogueItem => ({ id: e.id, name: e.name, price: e.price, category: e.category ?? null })),
);

/** The services and products of the first business of the answer (`{businesses}` or a plain list). */
export const CatalogueAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { businesses: a } : a)),
  v.nullish(v.looseObject({ businesses: listOf(v.unknown()) })),
  v.transform((a): unknown => a?.businesses[0]),
  v.nullish(v.looseObject({ services: listOf(StoredCatalogueItem), products: listOf(StoredCatalogueItem) })),
  v.transform((first) => ({ services: first?.services ?? [], products: first?.products ?? [] })),
);

/** The catalogue of an answer; one of another shape throws the read's failure. */
export function catalogueOf(answer: unknown): { services: CatalogueItem[]; products: CatalogueItem[] } {
  return parseAnswer(CatalogueAnswer, answer);
}

export function pickedName(items: PickedItem[], language = 'tr'): string {
  return items.map((i) => (i.quantity > 1 ? `${localName(i.name, language)} x${i.quantity}` : localName(i.name, language))).join(', ');
}

export function pickedPrice(items: PickedItem[]): number {
  return items.reduce((sum, i) => sum + i.price * i.quantity, 0);
}

/** The picked list after one more (or one less) of the item; at 0 it is removed. */
export function changePicked(items: PickedItem[], item: CatalogueItem, step: 1 | -1): PickedItem[] {
  const at = items.findIndex((i) => i.id === item.id);
  if (at < 0) return step > 0 ? [...items, { ...item, quantity: 1 }] : items;
  const quantity = items[at].quantity + step;
  if (quantity <= 0) return items.filter((_, n) => n !== at);
  return items.map((i, n) => (n === at ? { ...i, quantity } : i));
}

export interface NewRequestForm {
  customerType: 'guest' | 'registered';
  customerSearch: string;
  guestCustomerName: string;
  guestCustomerPhone: string;
  guestCustomerEmail: string;
  serviceName: string;
  servicePrice: string;
  note: string;
  estimatedCompletionDate: string;
  initialStatus: string;
}

export const emptyNewRequest = (): NewRequestForm => ({
  customerType: 'guest',
  customerSearch: '',
  guestCustomerName: '',
  guestCustomerPhone: '',
  guestCustomerEmail: '',
  serviceName: '',
  servicePrice: '',
  note: '',
  estimatedCompletionDate: '',
  initialStatus: 'confirmed',
});

export type NewRequestField = 'service' | 'price' | 'guestName';

/** The first field the new request can't be sent without, or null when it can be sent. */
export function newRequestMissing(form: NewRequestForm, picked: PickedItem[]): NewRequestField | null {
  if (picked.length === 0 && form.serviceName.trim() === '') return 'service';
  if (picked.length === 0 && !readAmountField(form.servicePrice).ok) return 'price';
  if (form.customerType === 'guest' && form.guestCustomerName.trim() === '') return 'guestName';
  return null;
}

/** The body of a new request, or null while a field it needs is missing or refused. */
export function newRequestBody(form: NewRequestForm, picked: PickedItem[], businessId: string, language = 'tr'): Record<string, unknown> | null {
  if (newRequestMissing(form, picked) !== null) return null;
  const manualPrice = readAmountField(form.servicePrice);
  const serviceName = picked.length > 0 ? pickedName(picked, language) : form.serviceName.trim();
  const servicePrice = picked.length > 0 ? pickedPrice(picked) : manualPrice.ok ? (manualPrice.value ?? 0) : 0;
  return {
    customerType: form.customerType,
    customerSearch: form.customerSearch,
    guestCustomerName: form.guestCustomerName,
    guestCustomerPhone: form.guestCustomerPhone,
    guestCustomerEmail: form.guestCustomerEmail,
    note: form.note,
    estimatedCompletionDate: form.estimatedCompletionDate,
    initialStatus: form.initialStatus,
    serviceName,
    servicePrice,
    businessId,
  };
}
