// The branches page's rules: a branch's opening state, the branch form and
// what it sends, the authority levels of this page and a staff member's
// personal week.
import * as v from 'valibot';
import { storedNumber } from '@/lib/amount';
import { ISTANBUL_OFFSET_MS } from '@/lib/dates';
import { staffOf } from '@/lib/staff';
import { applyListChange, changedOnFresh } from '@/lib/listWrite';
import { idField, listOf, nameField, parseAnswer, plainText } from '@/lib/schemas';
import { editedText, localName, SERVICE_LANGUAGE } from '@/lib/serviceText';

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');

// ---- branches ---------------------------------------------------------------

const StoredBranch = v.pipe(
  v.looseObject({
    id: idField(),
    name: nameField(),
    address: plainText(),
    city: plainText(),
    district: plainText(),
    phone: plainText(),
    email: plainText(),
    isActive: v.optional(v.nullable(v.boolean())),
    isMain: v.optional(v.nullable(v.boolean())),
  }),
  v.transform((b) => ({
    id: b.id,
    name: b.name,
    address: b.address,
    city: b.city,
    district: b.district,
    phone: b.phone,
    email: b.email,
    isActive: b.isActive !== false,
    isMain: b.isMain === true,
    // The hours and the rest of the stored branch, for the opening state.
    raw: b as Record<string, unknown>,
  })),
);
export type Branch = v.InferOutput<typeof StoredBranch>;

/** The branches of an answer: {branches} or a plain list. */
export const BranchesAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { branches: a } : a)),
  v.nullish(v.looseObject({ branches: listOf(StoredBranch) })),
  v.transform((a) => a?.branches ?? []),
);

/** The branches of an answer; one of another shape throws the read's failure. */
export function branchesOf(answer: unknown): Branch[] {
  return parseAnswer(BranchesAnswer, answer);
}

/** The business list's entries as stored: the hours of each are read by the opening state. */
export const BusinessEntriesAnswer = v.pipe(
  v.nullish(v.looseObject({ businesses: listOf(v.looseObject({ id: idField() })) })),
  v.transform((a): Record<string, unknown>[] => a?.businesses ?? []),
);

/** The entry with the business's id, else the first. */
export function businessEntry(entries: Record<string, unknown>[], businessId: string | null): Record<string, unknown> | null {
  return entries.find((b) => b.id === businessId) ?? entries[0] ?? null;
}

export function branchAddress(b: Branch): string {
  return [b.address, b.district, b.city].filter((x) => x.trim() !== '').join(', ');
}

/** The main branch and the only branch stay. */
export function branchDeletable(b: Branch, count: number): boolean {
  return !b.isMain && count > 1;
}

export type BranchForm = {
  name: string;
  address: string;
  city: string;
  district: string;
  phone: string;
  email: string;
  isActive: boolean;
};

export function emptyBranchForm(): BranchForm {
  return { name: '', address: '', city: '', district: '', phone: '', email: '', isActive: true };
}

export function branchFormOf(b: Branch): BranchForm {
  return { name: localName(b.name, SERVICE_LANGUAGE), address: b.address, city: b.city, district: b.district, phone: b.phone, email: b.email, isActive: b.isActive };
}

export function trimmedBranch(f: BranchForm): BranchForm {
  return {
    name: f.name.trim(), address: f.address.trim(), city: f.city.trim(), district: f.district.trim(), phone: f.phone.trim(),
    email: f.email.trim(), isActive: f.isActive,
  };
}

export function addBranchBody(businessId: string, f: BranchForm) {
  return { businessId, quantity: 1, branch: trimmedBranch(f) };
}

/** The fields a branch edit sends, its name as stored. */
const branchFields = (b: Branch, f: BranchForm = branchFormOf(b)) => ({ ...trimmedBranch(f), name: editedText(b.name, f.name.trim()) });

/**
 * An edit sends only the fields the user changed from `branch` as the form
 * opened, laid on the branch as stored now (`fresh`): a phone or a name's
 * language changed elsewhere meanwhile stays.
 */
export function editBranchBody(businessId: string, branch: Branch, f: BranchForm, fresh: Branch = branch) {
  return { businessId, id: branch.id, ...changedOnFresh({ ...branchFields(fresh), name: fresh.name }, branchFields(branch), branchFields(branch, f)) };
}

// ---- opening state --------------------------------------------------------------

interface Range {
  open: number;
  close: number;
  openText: string;
  closeText: string;
}

interface Day {
  weekday: number | null;
  closed: boolean;
  ranges: Range[];
}

export type OpenStatus =
  | { state: 'closingSoon'; minutes: number }
  | { state: 'openUntil'; time: string }
  | { state: 'opensToday'; time: string }
  | { state: 'opensLater'; day: 'tomorrow' | number; time: string }
  | { state: 'closed' };

const TURKISH_DAYS = ['pazar', 'pazartesi', 'sali', 'carsamba', 'persembe', 'cuma', 'cumartesi'];
const ENGLISH_DAYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
const LETTERS: Record<string, string> = { ı: 'i', ş: 's', ç: 'c', ğ: 'g', ü: 'u', ö: 'o' };

/** 0 Sunday … 6 Saturday; null for a name of no weekday. */
export function weekdayOf(name: string): number | null {
  const n = name.trim().toLowerCase().replace(/\u0307/g, '').replace(/[ışçğüö]/g, (c) => LETTERS[c]);
  const tr = TURKISH_DAYS.indexOf(n);
  if (tr >= 0) return tr;
  const en = ENGLISH_DAYS.indexOf(n);
  return en >= 0 ? en : null;
}

function minutesOf(v: unknown): number | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text(v).trim());
  if (!m) return null;
  // Stored hours are the service's own text: read as stored numbers, not as field text.
  const h = storedNumber(m[1]);
  const min = storedNumber(m[2]);
  return h !== null && min !== null && h <= 24 && min < 60 ? h * 60 + min : null;
}

function rangeOf(open: unknown, close: unknown): Range | null {
  const o = minutesOf(open);
  const c = minutesOf(close);
  return o === null || c === null ? null : { open: o, close: c, openText: text(open).trim(), closeText: text(close).trim() };
}

function normalisedDays(list: unknown[]): Day[] {
  return list.filter(isObject).filter((d) => typeof d.day === 'string' && d.day !== '').map((d) => {
    let ranges = (Array.isArray(d.timeRanges) ? d.timeRanges : [])
      .filter(isObject)
      .map((r) => rangeOf(r.open, r.close))
      .filter((r): r is Range => r !== null);
    if (ranges.length === 0 && d.open !== undefined && d.close !== undefined) {
      const single = rangeOf(d.open, d.close);
      ranges = single ? [single] : [];
    }
    return { weekday: weekdayOf(d.day as string), closed: d.closed === true || d.isClosed === true, ranges };
  });
}

const dayOpen = (d: Day | undefined) => !!d && !d.closed && d.ranges.length > 0;
const overnight = (r: Range) => r.close <= r.open;

/** The first non-empty hours list: the branch's, its general channel, the business's general channel, the business's. */
export function hoursSourceOf(branch: Record<string, unknown>, business: Record<string, unknown> | null): unknown[] {
  const general = (x: Record<string, unknown> | null) => (isObject(x?.channelWorkingHours) ? x.channelWorkingHours.general : undefined);
  for (const list of [branch.workingHours, general(branch), general(business), business?.workingHours]) {
    if (Array.isArray(list) && list.length > 0) return list;
  }
  return [];
}

/**
 * The opening state at `now` (Istanbul time), or null when no day opens.
 * A range closing at or before its opening runs from its opening to midnight
 * on its own day and from midnight to its closing on the next day.
 */
export function openStatusOf(hours: unknown[], now: Date = new Date()): OpenStatus | null {
  const days = normalisedDays(hours);
  if (!days.some(dayOpen)) return null;
  const wall = new Date(now.getTime() + ISTANBUL_OFFSET_MS);
  const weekday = wall.getUTCDay();
  const minute = wall.getUTCHours() * 60 + wall.getUTCMinutes();
  const entry = (wd: number) => days.find((d) => d.weekday === ((wd % 7) + 7) % 7);

  const left = (minutes: number, r: Range): OpenStatus =>
    minutes <= 60 ? { state: 'closingSoon', minutes } : { state: 'openUntil', time: r.closeText };

  const yesterday = entry(weekday - 1);
  if (dayOpen(yesterday)) {
    for (const r of yesterday!.ranges) if (overnight(r) && minute < r.close) return left(r.close - minute, r);
  }

  const today = entry(weekday);
  if (dayOpen(today)) {
    for (const r of today!.ranges) {
      if (overnight(r)) {
        if (minute >= r.open) return left(1440 - minute + r.close, r);
      } else if (r.close >= 1439 ? minute >= r.open && minute <= r.close : minute >= r.open && minute < r.close) {
        return left(r.close - minute, r);
      }
    }
    const later = today!.ranges.find((r) => r.open > minute);
    if (later) return { state: 'opensToday', time: later.openText };
  }

  for (let ahead = 1; ahead <= 7; ahead++) {
    const d = entry(weekday + ahead);
    if (dayOpen(d)) return { state: 'opensLater', day: ahead === 1 ? 'tomorrow' : (weekday + ahead) % 7, time: d!.ranges[0].openText };
  }
  return { state: 'closed' };
}

// ---- authorities -----------------------------------------------------------------

export const AUTHORITY_LEVELS = ['full', 'products_full', 'products_branch_only', 'branch_settings', 'readonly', 'custom'] as const;
export type AuthorityLevel = (typeof AUTHORITY_LEVELS)[number];
/** Custom levels are set elsewhere; adding offers the rest. */
export const ADDABLE_LEVELS = AUTHORITY_LEVELS.filter((l) => l !== 'custom');

export function addAuthorityBody(businessId: string, email: string, branchId: string, role: AuthorityLevel, allBranches: boolean) {
  return { email: email.trim(), branchId, role, allBranches, businessId };
}

export interface Authority {
  userId: string;
  branchId: string;
  name: string;
  email: string;
  role: string;
}

const StoredAuthority = v.pipe(
  v.looseObject({ userId: plainText(), branchId: plainText(), name: plainText(), email: plainText(), phone: plainText(), role: plainText() }),
  v.transform((m): Authority => ({
    userId: m.userId,
    branchId: m.branchId,
    name: m.name.trim() || m.email || m.phone,
    email: m.email,
    role: m.role,
  })),
);

/** The branch managers of an answer: {managers} or a plain list. */
export const AuthoritiesAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { managers: a } : a)),
  v.nullish(v.looseObject({ managers: listOf(StoredAuthority) })),
  v.transform((a) => a?.managers ?? []),
);

/** The managers of an answer; one of another shape throws the read's failure. */
export function authoritiesOf(answer: unknown): Authority[] {
  return parseAnswer(AuthoritiesAnswer, answer);
}

// ---- staff services and hours ------------------------------------------------------

/** A shared service's key: its id (the catalogue's reader keeps every id as a text). */
export function serviceKey(s: { id: string }): string {
  return s.id;
}

export const WEEK = ['monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday', 'sunday'] as const;

export interface StaffDay {
  day: (typeof WEEK)[number];
  timeRanges: { start: string; end: string }[];
  closed: boolean;
}

export function defaultWeek(): StaffDay[] {
  return WEEK.map((day) => ({ day, timeRanges: [{ start: '09:00', end: '18:00' }], closed: day === 'sunday' }));
}

/** A member's personal week as stored: null or absent for the branch's hours. */
const StoredWeek = v.optional(
  v.nullable(
    v.array(
      v.looseObject({
        day: plainText(),
        timeRanges: listOf(v.looseObject({ start: plainText(), end: plainText() })),
        closed: v.optional(v.nullable(v.boolean())),
      }),
    ),
    null,
  ),
  null,
);

/** The staff list with each member's personal week checked, so the hours dialog opens only on a week it can read. */
export const BranchStaffAnswer = v.pipe(
  v.nullish(v.looseObject({ staff: listOf(v.looseObject({ workingHours: StoredWeek })) })),
  v.transform((a) => staffOf(a)),
);

/** The member's stored days replace the default ones by name; a week of another shape throws the read's failure. */
export function staffWeekOf(stored: unknown): StaffDay[] {
  const list = parseAnswer(StoredWeek, stored) ?? [];
  return defaultWeek().map((d) => {
    const own = list.find((x) => x.day === d.day);
    if (!own) return d;
    const ranges = own.timeRanges.map((r) => ({ start: r.start, end: r.end }));
    return { day: d.day, timeRanges: ranges.length ? ranges : d.timeRanges, closed: own.closed === true };
  });
}

/** The first open day with a range missing its start or end (a cleared field), else null. */
export function dayMissingTime(custom: boolean, week: StaffDay[]): number | null {
  if (!custom) return null;
  const at = week.findIndex((d) => !d.closed && d.timeRanges.some((r) => r.start.trim() === '' || r.end.trim() === ''));
  return at < 0 ? null : at;
}

/**
 * The personal week to store when switched on, else null (the branch's hours
 * apply). The service keeps the week whole, so the days the user changed (from
 * `loaded`, the member as the dialog opened) go onto the week stored now
 * (`fresh`): a day changed elsewhere meanwhile stays.
 */
export function staffHoursBody(custom: boolean, week: StaffDay[], loaded: unknown = null, fresh: unknown = loaded) {
  if (!custom) return { workingHours: null };
  return { workingHours: applyListChange(staffWeekOf(fresh), staffWeekOf(loaded), week, (d) => d.day) };
}
