// The reservations answer of rooms and time slots, parsed into the page's
// records: a room's name may be kept per language, and a field of another
// shape fails the read instead of being drawn as an object or left out.
import * as v from 'valibot';
import { idField, listOf, serviceText } from '@/lib/schemas';
import { hasServiceText, type ServiceText } from '@/lib/serviceText';

export interface Reservation {
  id: string;
  status: string;
  startAt?: string | null;
  endAt?: string | null;
  slotType?: string | null;
  resourceNames: ServiceText[];
  units?: number | null;
  customerName?: string | null;
  adults?: number | null;
  children?: number | null;
  primaryGuest?: { phone?: string | null; email?: string | null } | null;
  totalPrice?: number | null;
  notes?: string | null;
  rejectReason?: string | null;
}

const text = v.optional(v.nullable(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]), null), null);
const number = v.optional(v.nullable(v.pipe(v.number(), v.finite()), null), null);

const StoredReservation = v.pipe(
  v.looseObject({
    id: idField(),
    status: v.optional(v.nullable(v.string(), ''), ''),
    startAt: text,
    endAt: text,
    slotType: text,
    // A room without a name is no name to draw.
    resourceNames: listOf(v.nullable(serviceText())),
    units: number,
    customerName: text,
    adults: number,
    children: number,
    primaryGuest: v.optional(v.nullable(v.looseObject({ phone: text, email: text }), null), null),
    totalPrice: number,
    notes: text,
    rejectReason: text,
  }),
  v.transform((r): Reservation => ({
    id: r.id,
    status: r.status,
    startAt: r.startAt,
    endAt: r.endAt,
    slotType: r.slotType,
    resourceNames: r.resourceNames.filter((n): n is ServiceText => hasServiceText(n)),
    units: r.units,
    customerName: r.customerName,
    adults: r.adults,
    children: r.children,
    primaryGuest: r.primaryGuest && { phone: r.primaryGuest.phone, email: r.primaryGuest.email },
    totalPrice: r.totalPrice,
    notes: r.notes,
    rejectReason: r.rejectReason,
  })),
);

/** The reservations of an answer (`{reservations}`). */
export const ReservationsAnswer = v.pipe(
  v.nullish(v.looseObject({ reservations: listOf(StoredReservation) })),
  v.transform((answer) => answer?.reservations ?? []),
);
