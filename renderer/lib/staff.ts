// The employees page's rules: staff roles and statuses, the edit and invite
// bodies, a member's services as the service keeps them (one whole list), a
// member's schedule (upcoming count, the 14-day strip, the day's timeline)
// and the branch managers with their permission levels.
import { storedNumber } from './amount';
import { readAmountField } from './amountField';
import { istanbulTodayKey } from './dates';
import { applyListChange, changedOnFresh } from './listWrite';
import { editedText, hasServiceText, localName, SERVICE_LANGUAGE, type ServiceText } from './serviceText';

export interface BlockedDate {
  id: string;
  date: string;
  note?: string | null;
}

export interface StaffMember {
  id: string;
  displayName?: ServiceText | null;
  profession?: string | null;
  experience?: number | null;
  bio?: string | null;
  phone?: string | null;
  phonePublic?: boolean;
  role?: string | null;
  status?: string | null;
  isActive?: boolean;
  joinedAt?: string | null;
  serviceIds?: string[] | null;
  blockedDates?: BlockedDate[] | null;
  avatar?: string | null;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const idOf = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : null);

function listOf<T extends { id: string }>(list: unknown): T[] {
  return (Array.isArray(list) ? list : []).filter(isObject).flatMap((e) => (idOf(e.id) === null ? [] : [{ ...e, id: idOf(e.id)! } as T]));
}

export function staffOf(answer: unknown): StaffMember[] {
  return listOf<StaffMember>(isObject(answer) ? answer.staff : null);
}

/** The business's staff list: also the fresh read of one member, which has no path of its own. */
export function staffListPath(businessId: string): string {
  return `/api/vendor/staff?businessId=${encodeURIComponent(businessId)}`;
}

export function staffMemberPath(businessId: string, memberId: string): string {
  return `/api/vendor/staff/${encodeURIComponent(memberId)}?businessId=${encodeURIComponent(businessId)}`;
}

/** The member as a staff list answer has it, or null when it is gone. */
export function memberIn(answer: unknown, memberId: string): StaffMember | null {
  return staffOf(answer).find((m) => m.id === memberId) ?? null;
}

const idList = (v: unknown): string[] => (Array.isArray(v) ? v.map(String) : []);

/**
 * The service ids to store: the user's choice (from `loaded` to `edited`)
 * put on the ids stored now, so a service assigned elsewhere meanwhile stays.
 */
export function serviceIdsChange(fresh: unknown, loaded: unknown, edited: readonly string[]): string[] {
  return applyListChange(idList(fresh), idList(loaded), edited, (id) => id);
}

export function blockedDatesOf(answer: unknown): BlockedDate[] {
  return listOf<BlockedDate>(isObject(answer) ? answer.blockedDates : null);
}

// ---- roles and statuses ---------------------------------------------------------

export type RoleKey = 'roleOwner' | 'roleAdmin' | 'roleStaff';

/** The text key of a role, or null when the role is shown as it came. */
export function roleKey(role: unknown): RoleKey | null {
  if (role === 'owner') return 'roleOwner';
  if (role === 'admin' || role === 'manager') return 'roleAdmin';
  if (role === 'staff') return 'roleStaff';
  return null;
}

/** The role offered in the edit form: a manager is edited as admin, anything else unknown as staff. */
export function editRole(role: unknown): 'staff' | 'admin' | 'owner' {
  if (role === 'owner') return 'owner';
  if (role === 'admin' || role === 'manager') return 'admin';
  return 'staff';
}

export const STATUS_KEYS = { active: 'statusActive', pending: 'statusPending', rejected: 'statusRejected', removed: 'statusRemoved' } as const;

export const isActiveMember = (m: StaffMember) => m.status === 'active' && m.isActive === true;

export function staffCounts(list: StaffMember[]): { active: number; pending: number } {
  return { active: list.filter(isActiveMember).length, pending: list.filter((m) => m.status === 'pending').length };
}

// ---- bodies ---------------------------------------------------------------------

/** Whole years (a fraction is cut); undefined for an empty field, null for text that is no number of years. */
export function experienceYears(text: string): number | undefined | null {
  const read = readAmountField(text, { blank: null });
  if (!read.ok) return null;
  return read.value === null ? undefined : Math.trunc(read.value);
}

export interface StaffEditForm {
  displayName: string;
  profession: string;
  experience: string;
  bio: string;
  phone: string;
  phonePublic: boolean;
  role: 'staff' | 'admin' | 'owner';
}

export function editFormOf(m: StaffMember): StaffEditForm {
  const years = storedNumber(m.experience);
  return {
    displayName: localName(m.displayName, SERVICE_LANGUAGE),
    profession: m.profession ?? '',
    experience: years === null ? '' : String(Math.trunc(years)),
    bio: m.bio ?? '',
    phone: m.phone ?? '',
    phonePublic: m.phonePublic === true,
    role: editRole(m.role),
  };
}

/** The owner's role is never sent: the owner stays the owner. Years that do not read are left out (the form refuses them first). */
export function editBody(f: StaffEditForm, member: StaffMember): Record<string, unknown> {
  const body: Record<string, unknown> = {
    displayName: editedText(member.displayName, f.displayName.trim()),
    profession: f.profession.trim(),
    bio: f.bio.trim(),
    phone: f.phone.trim(),
    phonePublic: f.phonePublic,
  };
  const years = experienceYears(f.experience);
  if (typeof years === 'number') body.experience = years;
  if (member.role !== 'owner') body.role = f.role;
  return body;
}

/**
 * What a profile save sends: only the fields the user changed from `member`
 * as the dialog opened, laid on the member as stored now (`fresh`), so a field
 * or a name's language changed elsewhere meanwhile stays.
 */
export function editChange(f: StaffEditForm, member: StaffMember, fresh: StaffMember = member): Record<string, unknown> {
  return changedOnFresh(fresh as unknown as Record<string, unknown>, editBody(editFormOf(member), member), editBody(f, member));
}

export function inviteBody(businessId: string, query: string, displayName: string, role: 'staff' | 'admin') {
  const q = query.trim();
  return { businessId, query: q, displayName: displayName.trim() || q, role };
}

// ---- schedule -------------------------------------------------------------------

export interface StaffAppointment {
  id: string;
  date?: string | null;
  time?: string | null;
  duration?: number | null;
  serviceName?: ServiceText | null;
  customerName?: string | null;
  status?: string | null;
}

export function staffAppointmentsOf(answer: unknown): StaffAppointment[] {
  return listOf<StaffAppointment>(isObject(answer) ? answer.appointments : null);
}

export function staffAppointmentsPath(staffId: string, businessId: string): string {
  return `/api/vendor/staff/${encodeURIComponent(staffId)}/appointments?businessId=${encodeURIComponent(businessId)}&period=all&limit=200`;
}

/** An appointment's minutes, 0 when the service sent none. */
export function durationOf(a: StaffAppointment): number {
  return Math.max(0, storedNumber(a.duration) ?? 0);
}

export function upcomingCount(list: StaffAppointment[], todayKey: string): number {
  return list.filter((a) => typeof a.date === 'string' && a.date >= todayKey && a.status !== 'cancelled').length;
}

const DAY_MS = 86_400_000;

/** A date key moved by whole days. */
export function shiftDateKey(key: string, days: number): string {
  return new Date(Date.parse(`${key}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
}

/** The strip's 14 days, from 3 days before today. */
export function dayStrip(todayKey: string = istanbulTodayKey()): string[] {
  return Array.from({ length: 14 }, (_, i) => shiftDateKey(todayKey, i - 3));
}

export function minutesOf(time: unknown): number | null {
  const m = typeof time === 'string' ? /^(\d{1,2}):(\d{2})/.exec(time) : null;
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

export function clockOf(minutes: number): string {
  const h = Math.floor(minutes / 60) % 24;
  return `${String(h).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
}

export const PX_PER_MINUTE = 1.5;
export const MIN_BLOCK_PX = 40;
const DAY_START = 9 * 60;
const DAY_END = 19 * 60;

export interface TimelineBlock {
  appointment: StaffAppointment;
  start: string;
  end: string;
  duration: number;
  top: number;
  height: number;
}

export interface Timeline {
  startMinute: number;
  endMinute: number;
  height: number;
  /** Minutes of the full hours inside the span, for the hour lines. */
  hours: number[];
  blocks: TimelineBlock[];
}

/** The day's appointments that are not cancelled, on a span from 09:00 (or earlier) to 19:00 (or later). */
export function timelineOf(list: StaffAppointment[], dayKey: string): Timeline {
  const day = list
    .filter((a) => a.date === dayKey && a.status !== 'cancelled' && minutesOf(a.time) !== null)
    .map((a) => ({ a, start: minutesOf(a.time)!, duration: durationOf(a) }))
    .sort((x, y) => x.start - y.start);
  const startMinute = Math.min(DAY_START, ...day.map((d) => d.start));
  const endMinute = Math.max(DAY_END, ...day.map((d) => d.start + d.duration));
  const hours: number[] = [];
  for (let m = Math.ceil(startMinute / 60) * 60; m <= endMinute; m += 60) hours.push(m);
  return {
    startMinute,
    endMinute,
    height: (endMinute - startMinute) * PX_PER_MINUTE,
    hours,
    blocks: day.map(({ a, start, duration }) => ({
      appointment: a,
      start: clockOf(start),
      end: clockOf(start + duration),
      duration,
      top: (start - startMinute) * PX_PER_MINUTE,
      height: Math.max(MIN_BLOCK_PX, duration * PX_PER_MINUTE),
    })),
  };
}

// ---- branch managers ------------------------------------------------------------

export const MANAGER_PERMISSIONS = [
  'canAddBranchProducts',
  'canAddSharedProducts',
  'canEditBranchSettings',
  'canEditWorkingHours',
  'canManageYetkililer',
  'canEditSharedCatalog',
  'canEditGeneralInfo',
  'canEditContact',
  'canEditLogo',
  'canEditBanner',
  'canEditLocation',
] as const;
export type ManagerPermission = (typeof MANAGER_PERMISSIONS)[number];

export const managerPermissionLevels: { id: string; on: readonly ManagerPermission[] }[] = [
  { id: 'full', on: MANAGER_PERMISSIONS },
  { id: 'products_full', on: ['canAddBranchProducts', 'canAddSharedProducts'] },
  { id: 'products_branch_only', on: ['canAddBranchProducts'] },
  {
    id: 'branch_settings',
    on: ['canEditBranchSettings', 'canEditWorkingHours', 'canEditGeneralInfo', 'canEditContact', 'canEditLogo', 'canEditBanner', 'canEditLocation'],
  },
  { id: 'working_hours_only', on: ['canEditWorkingHours'] },
  { id: 'view_only', on: [] },
];

export function isKnownLevel(id: unknown): boolean {
  return managerPermissionLevels.some((l) => l.id === id);
}

/** Every switch of a level; a level the table does not know gets view_only's. */
export function permissionsFor(levelId: string): Record<ManagerPermission, boolean> {
  const level = managerPermissionLevels.find((l) => l.id === levelId) ?? managerPermissionLevels.find((l) => l.id === 'view_only')!;
  return Object.fromEntries(MANAGER_PERMISSIONS.map((p) => [p, level.on.includes(p)])) as Record<ManagerPermission, boolean>;
}

/** A manager as the managers' answer is read (features/employees). */
export interface Manager {
  branchId: string;
  userId: string;
}

export interface Branch {
  id: string;
  name?: ServiceText | null;
}

/** Managers by branch, in the order their branches first appear; a branch without a name shows its id. */
export function managerGroups<M extends Manager>(managers: M[], branches: Branch[]): { branchId: string; name: ServiceText; managers: M[] }[] {
  const groups: { branchId: string; name: ServiceText; managers: M[] }[] = [];
  for (const m of managers) {
    let g = groups.find((x) => x.branchId === m.branchId);
    if (!g) {
      const name = branches.find((b) => b.id === m.branchId)?.name;
      g = { branchId: m.branchId, name: name && hasServiceText(name) ? name : m.branchId, managers: [] };
      groups.push(g);
    }
    g.managers.push(m);
  }
  return groups;
}

export function managerBody(businessId: string, branchId: string, levelId: string, mode: 'email' | 'phone', contact: string) {
  return {
    businessId,
    branchId,
    permissions: permissionsFor(levelId),
    role: levelId,
    [mode]: contact.trim(),
  };
}
