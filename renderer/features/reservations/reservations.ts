// The reservations page's rules: which businesses take reservations, the
// buttons of each status, the date line in Istanbul time, and what a
// status change's answer tells the user.
import { apiErrorMessage, responseStatus } from '@/lib/api';
import { formatClock, formatDateTime, istanbulDateKey } from '@/lib/dates';
import type { Reservation } from '@/features/reservations/answer';

export const RESERVABLE_TYPES = ['hotel', 'apart', 'venue', 'coworking', 'service'];

/** Whether the business takes reservations: a reservable type with rooms or reservations switched on. */
export function reservationsOpen(type: string | null | undefined, modules: Record<string, unknown> | null | undefined): boolean {
  if (!type || !RESERVABLE_TYPES.includes(type)) return false;
  return modules?.rooms === true || modules?.reservation === true;
}

export type ReservationAction = 'confirm' | 'reject' | 'cancel';

export const ACTION_STATUS: Record<ReservationAction, string> = {
  confirm: 'confirmed',
  reject: 'rejected',
  cancel: 'cancelled',
};

export function reservationActions(status: string): ReservationAction[] {
  if (status === 'pending') return ['confirm', 'reject'];
  if (status === 'confirmed') return ['cancel'];
  return [];
}

export type StatusFilter = 'all' | 'pending' | 'confirmed' | 'cancelled' | 'rejected';
export type WhenFilter = 'upcoming' | 'today' | 'past' | 'all';

export function reservationsPath(businessId: string, when: WhenFilter, status: StatusFilter): string {
  const q = new URLSearchParams({ businessId, when });
  if (status !== 'all') q.set('status', status);
  return `/api/vendor/reservations?${q.toString()}`;
}

/** The body of a status change; a reason only goes with a rejection and only when not blank. */
export function changeBody(action: ReservationAction, reason = ''): { status: string; rejectReason?: string } {
  const body: { status: string; rejectReason?: string } = { status: ACTION_STATUS[action] };
  if (action === 'reject' && reason.trim() !== '') body.rejectReason = reason.trim();
  return body;
}

// ---- the date line ------------------------------------------------------------

function validDate(v: unknown): Date | null {
  if (typeof v !== 'string' && typeof v !== 'number') return null;
  if (v === '') return null;
  const d = new Date(v);
  return Number.isNaN(d.getTime()) ? null : d;
}

/**
 * The reservation's dates (and times for time slots) in Istanbul time and the
 * language's month names (date-fns's: a browser's locale data may lack
 * Azerbaijani and print "M3").
 */
export function reservationPeriod(r: Pick<Reservation, 'startAt' | 'endAt' | 'slotType'>, language: string): string {
  const start = validDate(r.startAt);
  const end = validDate(r.endAt);
  if (!start || !end) return '';
  const code = language === 'en' || language === 'az' ? language : 'tr';
  const day = (d: Date) => formatDateTime(d, 'd MMM yyyy', code);
  if (r.slotType !== 'time_slot') return `${day(start)} – ${day(end)}`;
  if (istanbulDateKey(start) === istanbulDateKey(end)) {
    return `${day(start)} · ${formatClock(start)}–${formatClock(end)}`;
  }
  return `${day(start)} ${formatClock(start)} – ${day(end)} ${formatClock(end)}`;
}

// ---- change results -----------------------------------------------------------

export interface ResultTexts {
  updated: string;
  failed: string;
  stale: string;
}

export interface ChangeResult {
  ok: boolean;
  text: string;
}

/** What a failed change tells the user: a resource conflict names itself, another 409 means the list was stale. */
export function changeFailure(error: unknown, texts: ResultTexts): ChangeResult {
  if (responseStatus(error) === 409) {
    const data = (error as { response?: { data?: { error?: unknown; message?: unknown } } }).response?.data;
    if (data?.error === 'resource_conflict') {
      const message = typeof data.message === 'string' && data.message.trim() !== '' ? data.message : texts.failed;
      return { ok: false, text: message };
    }
    return { ok: false, text: texts.stale };
  }
  return { ok: false, text: apiErrorMessage(error, texts.failed) };
}
