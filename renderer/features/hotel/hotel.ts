// The hotel front desk's rules: where stay requests go, rooms from the
// business's resources, occupancy, the day's figures on Istanbul days, the
// request and guest lists, the new-stay form and the housekeeping cycle.
import * as v from 'valibot';
import { amountValue } from '@/lib/amountField';
import { istanbulDateKey, istanbulTodayKey } from '@/lib/dates';
import { moduleAvailable } from '@/lib/panel';
import { RoomsAnswer, type StoredRoom } from '@/lib/resources';
import { amountField, idField, listOf, parseAnswer, plainText } from '@/lib/schemas';
import { hasServiceText, serviceTextVariants, type ServiceText } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';

const nullableText = v.optional(v.nullable(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]), null), null);

const StoredStay = v.looseObject({
  id: idField(),
  roomId: nullableText,
  primaryGuest: v.optional(v.nullable(v.looseObject({ fullName: nullableText, phone: nullableText }), null), null),
  checkInDate: nullableText,
  checkOutDate: nullableText,
  status: plainText(),
  folioStatus: nullableText,
});
export type Stay = v.InferOutput<typeof StoredStay>;

/** The stays of an answer (`{stays}`). */
export const StaysAnswer = v.pipe(
  v.nullish(v.looseObject({ stays: listOf(StoredStay) })),
  v.transform((a) => a?.stays ?? []),
);

export interface Room {
  id: string;
  name: ServiceText;
  status?: string;
}

/** The module is offered for the business type and switched on for the business. */
export function moduleOn(module: string, type: string | null | undefined, modules: Record<string, unknown> | null | undefined): boolean {
  return moduleAvailable(module, type) && modules?.[module] === true;
}

/** Where the business's stays live; none without a slug, so nothing asks for "/null/stays". */
export function stayBase(slug: string | null | undefined): string | null {
  return typeof slug === 'string' && slug.trim() !== '' ? `/api/businesses/${encodeURIComponent(slug)}` : null;
}

export function stayPath(base: string, stayId: string, rest = ''): string {
  return `${base}/stays/${encodeURIComponent(stayId)}${rest}`;
}

/** Rooms named by name, else id, else the fallback (the page's word for a room), and identified by id, else a plain name. */
export function hotelRooms(stored: StoredRoom[], fallbackName = 'Oda'): Room[] {
  return stored.map((r) => ({
    id: r.id || (typeof r.name === 'string' ? r.name : ''),
    name: hasServiceText(r.name) ? r.name : r.id || fallbackName,
    status: r.status,
  }));
}

/** The rooms of a resources answer; one of another shape throws the read's failure. */
export function roomsOf(answer: unknown, fallbackName = 'Oda'): Room[] {
  return hotelRooms(parseAnswer(RoomsAnswer, answer), fallbackName);
}

/** The stays of an answer; one of another shape throws the read's failure. */
export function staysOf(answer: unknown): Stay[] {
  return parseAnswer(StaysAnswer, answer);
}

export function occupiedRoomIds(inHouse: Stay[]): Set<string> {
  return new Set(inHouse.map((s) => s.roomId).filter((id): id is string => typeof id === 'string' && id !== ''));
}

export interface HotelFigures {
  occupied: number;
  arrivals: number;
  departures: number;
}

const ARRIVED = ['reserved', 'checked_in', 'checked_out'];

/** The day's figures, days counted in Istanbul time. */
export function hotelFigures(stays: Stay[], now: Date = new Date()): HotelFigures {
  const today = istanbulTodayKey(0, now);
  return {
    occupied: stays.filter((s) => s.status === 'checked_in').length,
    arrivals: stays.filter((s) => ARRIVED.includes(s.status) && istanbulDateKey(s.checkInDate) === today).length,
    departures: stays.filter((s) => s.status === 'checked_in' && istanbulDateKey(s.checkOutDate) === today).length,
  };
}

export function roomName(rooms: Room[], roomId: string | null | undefined): ServiceText {
  return rooms.find((r) => r.id === roomId)?.name ?? roomId ?? '';
}

export function stayRequests(stays: Stay[]): Stay[] {
  return stays.filter((s) => s.status === 'pending');
}

const GUEST_STATUSES = ['reserved', 'checked_in', 'checked_out', 'cancelled'];

export function stayGuests(stays: Stay[], rooms: Room[], search: string): Stay[] {
  return stays.filter((s) => {
    if (!GUEST_STATUSES.includes(s.status)) return false;
    const hay = [s.primaryGuest?.fullName ?? '', s.primaryGuest?.phone ?? '', ...serviceTextVariants(roomName(rooms, s.roomId))].join(' ');
    return foldedContains(hay, search);
  });
}

/** The first ten characters of a stay date. */
export const dayText = (v: unknown): string => (typeof v === 'string' ? v.slice(0, 10) : '');

/** The status a guest's button moves the stay to. */
export function guestStep(status: string): 'checked_in' | 'checked_out' | null {
  if (status === 'reserved') return 'checked_in';
  if (status === 'checked_in') return 'checked_out';
  return null;
}

// ---- new stay -----------------------------------------------------------------

export interface NewStayForm {
  roomId: string;
  fullName: string;
  phone: string;
  checkInDate: string;
  checkOutDate: string;
  roomRate: string;
  notes: string;
}

export function newStayForm(now: Date = new Date()): NewStayForm {
  return {
    roomId: '',
    fullName: '',
    phone: '',
    checkInDate: istanbulTodayKey(0, now),
    checkOutDate: istanbulTodayKey(1, now),
    roomRate: '0',
    notes: '',
  };
}

export function freeRooms(rooms: Room[], occupied: Set<string>): Room[] {
  return rooms.filter((r) => !occupied.has(r.id));
}

/** The stay the form saves, or null while the rate is not an amount. */
export function newStayBody(form: NewStayForm): Record<string, unknown> | null {
  const rate = amountValue(form.roomRate);
  if (rate === null) return null;
  const guest: Record<string, string> = { fullName: form.fullName };
  if (form.phone !== '') guest.phone = form.phone;
  const body: Record<string, unknown> = {
    roomId: form.roomId,
    primaryGuest: guest,
    checkInDate: form.checkInDate,
    checkOutDate: form.checkOutDate,
    roomRate: rate,
    status: 'reserved',
  };
  if (form.notes !== '') body.notes = form.notes;
  return body;
}

// ---- housekeeping (page state only) ----------------------------------------------

export type CleaningState = 'needs' | 'in_progress' | 'ready';

export function nextCleaning(state: CleaningState | undefined): CleaningState {
  if (state === 'needs' || state === undefined) return 'in_progress';
  if (state === 'in_progress') return 'ready';
  return 'needs';
}

// ---- folio ----------------------------------------------------------------------

const FolioOrder = v.looseObject({ orderNumber: plainText(), total: amountField() });

/** A stay's folio as the service answers it. */
export const FolioAnswer = v.pipe(
  v.nullish(
    v.looseObject({
      stay: v.optional(v.nullable(v.looseObject({ folioStatus: nullableText, primaryGuest: v.optional(v.nullable(v.looseObject({ fullName: plainText() }), null), null) }), null), null),
      folio: v.optional(v.nullable(v.looseObject({ total: amountField(), orders: listOf(FolioOrder) }), null), null),
    }),
  ),
  v.transform((a) => ({
    folioStatus: a?.stay?.folioStatus ?? null,
    guestName: a?.stay?.primaryGuest?.fullName ?? '',
    total: a?.folio?.total ?? 0,
    orders: (a?.folio?.orders ?? []).map((o) => ({ orderNumber: o.orderNumber, total: o.total })),
  })),
);
export type Folio = v.InferOutput<typeof FolioAnswer>;

/** The folio of an answer; one of another shape throws the read's failure. */
export function folioOf(answer: unknown): Folio {
  return parseAnswer(FolioAnswer, answer);
}
