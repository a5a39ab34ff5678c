// The rules of the appointments page: the day's list as the service answers
// it, status tabs and search, the row actions, the lines under a service and
// the bodies of the new-appointment and block forms.
import { storedNumber } from '@/lib/amount';
import { readAmountField } from '@/lib/amountField';
import { formatMoney } from '@/lib/dates';
import { localName, type ServiceText } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';

export interface ModifierSelection {
  optionName?: unknown;
}
export interface AppointmentItem {
  serviceName?: ServiceText;
  variantName?: ServiceText;
  modifierSelections?: ModifierSelection[] | null;
  modifierTotal?: unknown;
}
export interface Appointment {
  id: string;
  date?: string;
  time?: string;
  customerName?: string | null;
  customerPhone?: string | null;
  customerEmail?: string | null;
  serviceName?: ServiceText | null;
  items?: AppointmentItem[] | null;
  note?: string | null;
  duration?: number | null;
  servicePrice?: number | null;
  paymentStatus?: string | null;
  remainingAmount?: number | null;
  status: string;
  cancelReason?: unknown;
}
export interface BlockedTime {
  id: string;
  date: string;
  allDay: boolean;
  startTime: string | null;
  endTime: string | null;
}

export const APPOINTMENT_TABS = ['all', 'pending', 'confirmed', 'completed', 'cancelled'] as const;
export type AppointmentTab = (typeof APPOINTMENT_TABS)[number];
export const DURATIONS = [15, 20, 30, 45, 60] as const;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** A list of appointments, or {appointments: list}. */
export function appointmentsOf(answer: unknown): Appointment[] {
  const list = Array.isArray(answer) ? answer : isObject(answer) && Array.isArray(answer.appointments) ? answer.appointments : [];
  return list.filter((a): a is Appointment => isObject(a) && a.id !== undefined && a.id !== null);
}

export function blockedTimesOf(answer: unknown): BlockedTime[] {
  const list = isObject(answer) && Array.isArray(answer.blockedTimes) ? answer.blockedTimes : [];
  return list.filter((b): b is BlockedTime => isObject(b) && b.id !== undefined);
}

/** The service names of the first business in the language: texts or objects with a name; empty names dropped. */
export function serviceNamesOf(answer: unknown, language = 'tr'): string[] {
  const list = Array.isArray(answer) ? answer : isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses : [];
  const first = list[0];
  const services = isObject(first) && Array.isArray(first.services) ? first.services : [];
  return services.map((s) => (typeof s === 'string' ? s : isObject(s) ? localName(s.name, language) : '')).filter((n) => n.trim() !== '');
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
      foldedContains(text(a.customerName), typed) ||
      foldedContains(a.serviceName, typed) ||
      text(a.customerPhone).includes(typed)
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
export function itemLines(items: unknown, language?: string): string[] {
  if (!Array.isArray(items)) return [];
  const lines: string[] = [];
  for (const item of items) {
    if (!isObject(item)) continue;
    const name = localName(item.serviceName, language ?? 'tr');
    const options = (Array.isArray(item.modifierSelections) ? item.modifierSelections : [])
      .map((m) => (isObject(m) ? text(m.optionName) : ''))
      .filter((o) => o !== '');
    if (name === '' && options.length === 0) continue;
    let line = name;
    const variant = localName(item.variantName, language ?? 'tr');
    if (variant !== '') line += ` – ${variant}`;
    if (options.length > 0) line += ` + ${options.join(', ')}`;
    const extra = storedNumber(item.modifierTotal);
    if (extra !== null && extra > 0) line += ` (+${formatMoney(extra, language)})`;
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
