// The rules of the appointments page: the day's list as the service answers
// it, status tabs and search, the row actions, the lines under a service and
// the bodies of the new-appointment and block forms.
import * as v from 'valibot';
import { readAmountField } from '@/lib/amountField';
import { formatMoney } from '@/lib/dates';
import { idField, listOf, maybe, nameField, optionalAmount, parseAnswer, plainText, serviceText } from '@/lib/schemas';
import { localName, type ServiceText } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';

const text = maybe(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]));
const number = maybe(v.pipe(v.number(), v.finite()));

const StoredItem = v.looseObject({
  serviceName: maybe(serviceText()),
  variantName: maybe(serviceText()),
  modifierSelections: maybe(v.array(v.looseObject({ optionName: maybe(serviceText()) }))),
  modifierTotal: v.optional(optionalAmount()),
});
export type AppointmentItem = v.InferOutput<typeof StoredItem>;

const StoredAppointment = v.looseObject({
  id: idField(),
  date: text,
  time: text,
  customerName: text,
  customerPhone: text,
  customerEmail: text,
  serviceName: maybe(serviceText()),
  items: maybe(v.array(StoredItem)),
  note: text,
  duration: number,
  servicePrice: number,
  paymentStatus: text,
  remainingAmount: number,
  status: plainText(),
  cancelReason: text,
});
export type Appointment = v.InferOutput<typeof StoredAppointment>;

/** A list of appointments, or {appointments: list}. */
export const AppointmentsAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { appointments: a } : a)),
  v.nullish(v.looseObject({ appointments: listOf(StoredAppointment) })),
  v.transform((a) => a?.appointments ?? []),
);

const StoredBlockedTime = v.looseObject({
  id: idField(),
  date: plainText(),
  allDay: v.optional(v.nullable(v.boolean(), false), false),
  startTime: v.optional(v.nullable(v.string(), null), null),
  endTime: v.optional(v.nullable(v.string(), null), null),
});
export type BlockedTime = v.InferOutput<typeof StoredBlockedTime>;

export const BlockedTimesAnswer = v.pipe(
  v.nullish(v.looseObject({ blockedTimes: listOf(StoredBlockedTime) })),
  v.transform((a) => a?.blockedTimes ?? []),
);

/** The services of the first business: texts or objects with a name (`{businesses}` or a plain list). */
export const BusinessServicesAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { businesses: a } : a)),
  v.nullish(v.looseObject({ businesses: listOf(v.unknown()) })),
  v.transform((a): unknown => a?.businesses[0]),
  v.nullish(v.looseObject({ services: listOf(v.union([v.string(), v.looseObject({ name: nameField() })])) })),
  v.transform((first): ServiceText[] => (first?.services ?? []).map((s) => (typeof s === 'string' ? s : s.name))),
);

export const APPOINTMENT_TABS = ['all', 'pending', 'confirmed', 'completed', 'cancelled'] as const;
export type AppointmentTab = (typeof APPOINTMENT_TABS)[number];
export const DURATIONS = [15, 20, 30, 45, 60] as const;


/** The appointments of an answer; one of another shape throws the read's failure. */
export function appointmentsOf(answer: unknown): Appointment[] {
  return parseAnswer(AppointmentsAnswer, answer);
}

/** The blocked times of an answer; one of another shape throws the read's failure. */
export function blockedTimesOf(answer: unknown): BlockedTime[] {
  return parseAnswer(BlockedTimesAnswer, answer);
}

/** The service names in the language, empty names dropped. */
export function serviceNamesIn(services: ServiceText[], language = 'tr'): string[] {
  return services.map((s) => localName(s, language)).filter((n) => n.trim() !== '');
}

/** The service names of an answer's first business; one of another shape throws the read's failure. */
export function serviceNamesOf(answer: unknown, language = 'tr'): string[] {
  return serviceNamesIn(parseAnswer(BusinessServicesAnswer, answer), language);
}

export function appointmentCounts(list: Appointment[]): Record<AppointmentTab, number> {
  const counts = { all: list.length, pending: 0, confirmed: 0, completed: 0, cancelled: 0 };
  for (const a of list) if (a.status in counts && a.status !== 'all') counts[a.status as Exclude<AppointmentTab, 'all'>] += 1;
  return counts;
}

/** The appointments of a tab whose name or service holds the search (Turkish letters folded), or whose phone holds it as typed. */
export function filterAppointments(list: Appointment[], tab: AppointmentTab, search: string): Appointment[] {
  const typed = search.trim();
  return list.filter((a) => {
    if (tab !== 'all' && a.status !== tab) return false;
    if (typed === '') return true;
    return (
      foldedContains(a.customerName ?? '', typed) ||
      foldedContains(a.serviceName, typed) ||
      (a.customerPhone ?? '').includes(typed)
    );
  });
}

export type RowAction = { label: 'confirm' | 'complete' | 'cancel'; status: string };

/** The status buttons of a row beside its detail button. */
export function rowActions(status: string): RowAction[] {
  if (status === 'pending') return [{ label: 'confirm', status: 'confirmed' }, { label: 'cancel', status: 'cancelled' }];
  if (status === 'confirmed') return [{ label: 'complete', status: 'completed' }, { label: 'cancel', status: 'cancelled' }];
  return [];
}

/** The lines under a row's service, one per item that has a name or options. */
export function itemLines(items: AppointmentItem[] | null | undefined, language?: string): string[] {
  const lines: string[] = [];
  for (const item of items ?? []) {
    const name = localName(item.serviceName, language ?? 'tr');
    const options = (item.modifierSelections ?? []).map((m) => localName(m.optionName, language ?? 'tr')).filter((o) => o !== '');
    if (name === '' && options.length === 0) continue;
    let line = name;
    const variant = localName(item.variantName, language ?? 'tr');
    if (variant !== '') line += ` – ${variant}`;
    if (options.length > 0) line += ` + ${options.join(', ')}`;
    const extra = item.modifierTotal;
    if (extra != null && extra > 0) line += ` (+${formatMoney(extra, language)})`;
    lines.push(line);
  }
  return lines;
}

/** The day `days` after a "YYYY-MM-DD" day. */
export function shiftDay(day: string, days: number): string {
  const at = new Date(`${day}T00:00:00Z`);
  at.setUTCDate(at.getUTCDate() + days);
  return at.toISOString().slice(0, 10);
}

/**
 * The price field as whole lira: blank is 0; a fraction is refused rather
 * than cut, since the service keeps whole lira only.
 */
export function readWholeLira(input: string): { ok: true; value: number } | { ok: false; reason: 'fraction' | 'invalid' } {
  // "1.000" groups thousands; "149,90" and "149.90" are fractions.
  const read = readAmountField(input, { blank: 0, whole: true });
  if (read.ok) return { ok: true, value: read.value ?? 0 };
  return { ok: false, reason: read.problem === 'fraction' ? 'fraction' : 'invalid' };
}

export interface AppointmentForm {
  customerName: string;
  phone: string;
  customerEmail: string;
  serviceName: string;
  duration: string;
  price: string;
  date: string;
  time: string;
  note: string;
}

export function emptyAppointmentForm(date: string): AppointmentForm {
  return { customerName: '', phone: '', customerEmail: '', serviceName: '', duration: '30', price: '', date, time: '09:00', note: '' };
}

export function canCreate(form: AppointmentForm): boolean {
  return form.customerName.trim() !== '' && form.serviceName.trim() !== '' && form.time !== '' && readWholeLira(form.price).ok;
}

/** The new-appointment request body; null while the price is not whole lira or the time is missing. */
export function appointmentBody(form: AppointmentForm, businessId: string): Record<string, unknown> | null {
  const price = readWholeLira(form.price);
  if (!price.ok || form.time === '') return null;
  const body: Record<string, unknown> = {
    businessId,
    date: form.date,
    time: form.time,
    customerName: form.customerName.trim(),
    phone: form.phone.trim(),
    serviceName: form.serviceName.trim(),
    duration: DURATIONS.find((d) => String(d) === form.duration) ?? 30,
    price: price.value,
    status: 'confirmed',
  };
  if (form.customerEmail.trim() !== '') body.customerEmail = form.customerEmail.trim();
  if (form.note.trim() !== '') body.note = form.note.trim();
  return body;
}

export interface BlockForm {
  date: string;
  allDay: boolean;
  startTime: string;
  endTime: string;
}

export function emptyBlockForm(date: string): BlockForm {
  return { date, allDay: false, startTime: '09:00', endTime: '10:00' };
}

export function canBlock(form: BlockForm): boolean {
  return form.allDay || (form.startTime !== '' && form.endTime !== '');
}

export function blockBody(form: BlockForm, businessId: string): Record<string, unknown> {
  return {
    businessId,
    date: form.date,
    allDay: form.allDay,
    startTime: form.allDay ? null : form.startTime,
    endTime: form.allDay ? null : form.endTime,
  };
}
