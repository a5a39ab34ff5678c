// Reservations of rooms and time slots, read from the service's answer into
// the panel's records: each field its own type (an odd field is left out, not
// drawn as an object), a room's name possibly kept per language.
import { hasServiceText, serviceText, type ServiceText } from './serviceText';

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

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null);
const number = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** The reservations of an answer (`{reservations}`); one without an id is left out, it could not be changed. */
export function reservationsOf(answer: unknown): Reservation[] {
  const list = isObject(answer) ? answer.reservations : null;
  return (Array.isArray(list) ? list : []).filter(isObject).flatMap((r): Reservation[] => {
    const id = text(r.id);
    if (id === null || id === '') return [];
    const guest = isObject(r.primaryGuest) ? { phone: text(r.primaryGuest.phone), email: text(r.primaryGuest.email) } : null;
    return [{
      id,
      status: text(r.status) ?? '',
      startAt: text(r.startAt),
      endAt: text(r.endAt),
      slotType: text(r.slotType),
      resourceNames: (Array.isArray(r.resourceNames) ? r.resourceNames : []).filter(hasServiceText).map(serviceText),
      units: number(r.units),
      customerName: text(r.customerName),
      adults: number(r.adults),
      children: number(r.children),
      primaryGuest: guest,
      totalPrice: number(r.totalPrice),
      notes: text(r.notes),
      rejectReason: text(r.rejectReason),
    }];
  });
}
