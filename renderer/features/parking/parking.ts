// The parking page's rules: half-hour times, the spaces a setup sends, the
// figures of a day, and the reservation and block bodies with the field
// that is missing when one cannot be sent.
import { amountText, storedNumber } from '@/lib/amount';
import { amountValue } from '@/lib/amountField';
import { applyListChange } from '@/lib/listWrite';

export interface ParkingSlot {
  id: string;
  name: string;
  type?: string | null;
  status?: string | null;
}

export interface ParkingReservation {
  id: string;
  slotName?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  plateNumber?: string | null;
  date?: string | null;
  startTime?: string | null;
  endTime?: string | null;
  status?: string | null;
}

export interface ParkingBlock {
  id: string;
  date?: string | null;
  startTime?: string | null;
  endTime?: string | null;
  allSlots?: boolean;
  slotId?: string | null;
  reason?: string | null;
}

export interface ParkingData {
  rate: number;
  slots: ParkingSlot[];
  reservations: ParkingReservation[];
  blocks: ParkingBlock[];
}

const listOf = <T>(v: unknown): T[] => (Array.isArray(v) ? v : []).filter((e): e is T => !!e && typeof e === 'object');

export function parkingOf(answer: unknown): ParkingData {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  return {
    rate: storedNumber(a.parkingHourlyRate) ?? 0,
    slots: listOf<ParkingSlot>(Array.isArray(a.parkingSlots) ? a.parkingSlots : a.slots),
    reservations: listOf<ParkingReservation>(a.reservations),
    blocks: listOf<ParkingBlock>(a.blocks),
  };
}

/** The 48 times of a day in half-hour steps: "00:00" … "23:30". */
export const HALF_HOURS: readonly string[] = Array.from({ length: 48 }, (_, i) => `${String(Math.floor(i / 2)).padStart(2, '0')}:${i % 2 ? '30' : '00'}`);

export type SlotType = 'normal' | 'disabled' | 'electric';

/** The type a slot is drawn and named as: accessible counts as disabled, ev as electric. */
export function slotKind(type: unknown): SlotType {
  if (type === 'disabled' || type === 'accessible') return 'disabled';
  if (type === 'electric' || type === 'ev') return 'electric';
  return 'normal';
}

// ---- setup ----------------------------------------------------------------------------

export interface SetupRow {
  name: string;
  type: string;
}

export const DEFAULT_RATE = 20;

/** The setup form: the stored hourly rate when there is one, else the default. */
export const defaultSetup = (storedRate = 0): { rate: string; rows: SetupRow[] } => ({
  rate: amountText(storedRate > 0 ? storedRate : DEFAULT_RATE),
  rows: [{ name: 'A-1', type: 'normal' }],
});

/** The hourly rate as a Turkish user types it; null when the text is not an amount (blank is 0). */
export function hourlyRate(text: string): number | null {
  return amountValue(text);
}

/** The spaces a setup sends: rows with a name, numbered among themselves. */
export function setupSlots(rows: SetupRow[], nowMs: number): { id: string; name: string; type: string; status: 'available' }[] {
  return rows
    .filter((r) => r.name.trim() !== '')
    .map((r, i) => ({ id: `slot_${nowMs}_${i}`, name: r.name.trim(), type: r.type || 'normal', status: 'available' as const }));
}

/**
 * What a setup writes over the car park as the service has it now: the
 * stored spaces with the ones the user added (a space stored elsewhere
 * meanwhile is kept), and the user's rate only when it is the user's change.
 */
export function setupChange(fresh: ParkingData, loaded: ParkingData, added: ParkingSlot[], rate: number): { parkingSlots: ParkingSlot[]; parkingHourlyRate: number } {
  return {
    parkingSlots: applyListChange(fresh.slots, loaded.slots, [...loaded.slots, ...added], (s) => s.id || null),
    parkingHourlyRate: rate === loaded.rate ? fresh.rate : rate,
  };
}

// ---- figures and lists ------------------------------------------------------------------

export function parkingFigures(data: ParkingData, day: string) {
  const n = (...statuses: string[]) => data.slots.filter((s) => statuses.includes(String(s.status))).length;
  return {
    available: n('available'),
    taken: n('occupied', 'reserved'),
    blocked: n('blocked'),
    dayReservations: data.reservations.filter((r) => r.date === day).length,
  };
}

/** The reservations of the day; an emptied day field shows them all. */
export const dayReservations = (list: ParkingReservation[], day: string) => (day ? list.filter((r) => r.date === day) : list);

export const availableSlots = (slots: ParkingSlot[]) => slots.filter((s) => s.status === 'available');

// ---- reservation and block ------------------------------------------------------------------

export interface ReservationForm {
  slotId: string;
  customerName: string;
  customerPhone: string;
  plateNumber: string;
  date: string;
  startTime: string;
  endTime: string;
}

export const emptyReservation = (day: string): ReservationForm => ({
  slotId: '',
  customerName: '',
  customerPhone: '',
  plateNumber: '',
  date: day,
  startTime: '09:00',
  endTime: '18:00',
});

export type Built<F extends string> = { body: Record<string, unknown> } | { missing: F };

/** The reservation to send, or the first required field that is empty. */
export function reservationBody(form: ReservationForm, slots: ParkingSlot[], day: string, businessId: string): Built<'slot' | 'name' | 'phone'> {
  if (!form.slotId) return { missing: 'slot' };
  if (!form.customerName) return { missing: 'name' };
  if (!form.customerPhone) return { missing: 'phone' };
  return {
    body: {
      businessId,
      type: 'reservation',
      slotId: form.slotId,
      slotName: slots.find((s) => s.id === form.slotId)?.name ?? form.slotId,
      customerName: form.customerName,
      customerPhone: form.customerPhone,
      plateNumber: form.plateNumber,
      date: form.date || day,
      startTime: form.startTime,
      endTime: form.endTime,
    },
  };
}

export interface BlockForm {
  date: string;
  startTime: string;
  endTime: string;
  reason: string;
  allDay: boolean;
  allSlots: boolean;
  slotId: string;
}

export const emptyBlock = (day: string): BlockForm => ({ date: day, startTime: '', endTime: '', reason: '', allDay: false, allSlots: true, slotId: '' });

/** The block to send, or the first required field that is empty; the service needs a reason. */
export function blockBody(form: BlockForm, businessId: string): Built<'date' | 'reason'> {
  if (!form.date) return { missing: 'date' };
  if (!form.reason) return { missing: 'reason' };
  return {
    body: {
      businessId,
      type: 'block',
      date: form.date,
      startTime: form.allDay ? null : form.startTime,
      endTime: form.allDay ? null : form.endTime,
      reason: form.reason,
      allSlots: form.allSlots,
      slotId: form.allSlots ? null : form.slotId,
    },
  };
}
