// The taxi calls page's rules: the read keys by business object id, drivers
// with their vehicles and availability, staff who can become drivers, the
// fare line of a request and the deposit setting.
import { amountText, storedNumber } from '@/lib/amount';
import { NUMBER_LOCALES } from '@/lib/dates';
import { readAmountField } from '@/lib/amountField';
import { applyRecordChange } from '@/lib/listWrite';
import { idField, listOf as listField, serviceText } from '@/lib/schemas';
import { localName } from '@/lib/serviceText';
import * as v from 'valibot';

export interface RideFare {
  distanceKm?: number | null;
  durationMinutes?: number | null;
  estimatedFareMin?: number | null;
  estimatedFareMax?: number | null;
  currency?: string | null;
}

export interface RideRequest {
  id: string;
  customerName?: string | null;
  status: string;
  fareSnapshot?: RideFare | null;
  pickupAddress?: string | null;
  pickupCity?: string | null;
  pickupDistrict?: string | null;
  dropoffAddress?: string | null;
  dropoffCity?: string | null;
  dropoffDistrict?: string | null;
}

const Person = v.looseObject({
  id: idField(),
  userId: v.optional(v.nullable(v.string())),
  displayName: v.optional(v.nullable(serviceText())),
  user: v.optional(v.nullable(v.looseObject({ name: v.optional(v.nullable(v.string())), email: v.optional(v.nullable(v.string())) }))),
});
type Person = v.InferOutput<typeof Person>;
export type DriverProfile = Person;
export type StaffMember = Person;

const Vehicle = v.looseObject({
  id: idField(),
  plate: v.optional(v.nullable(v.string())),
  brand: v.optional(v.nullable(v.string())),
  assignedDriverId: v.optional(v.nullable(v.string())),
});
export type Vehicle = v.InferOutput<typeof Vehicle>;

export interface Availability {
  profileId: string;
  status?: string | null;
  lastPingAt?: string | null;
}

const AvailabilitySchema = v.looseObject({
  profileId: idField(),
  status: v.optional(v.nullable(v.string())),
  lastPingAt: v.optional(v.nullable(v.string())),
});

/** The rank's drivers with their vehicles and availability, and the staff who could drive. */
export const DriversAnswer = v.pipe(
  v.nullish(
    v.looseObject({
      profiles: listField(Person),
      vehicles: listField(Vehicle),
      availability: listField(AvailabilitySchema),
      staff: listField(Person),
    }),
  ),
  v.transform((answer): Drivers => ({
    profiles: answer?.profiles ?? [],
    vehicles: answer?.vehicles ?? [],
    availability: answer?.availability ?? [],
    staff: answer?.staff ?? [],
  })),
);

export interface Drivers {
  profiles: DriverProfile[];
  vehicles: Vehicle[];
  availability: Availability[];
  staff: StaffMember[];
}

export type RideTab = 'active' | 'history';

const withBusiness = (objectId: string | null) => (objectId ? `businessId=${encodeURIComponent(objectId)}` : '');

/** The requests of a tab; without an object id the business query is left out. */
export function requestsKey(tab: RideTab, objectId: string | null): string {
  const business = withBusiness(objectId);
  return `/api/vendor/rides/requests?status=${tab}${business ? `&${business}` : ''}`;
}

export function driversKey(objectId: string | null): string {
  const business = withBusiness(objectId);
  return `/api/vendor/rides/drivers${business ? `?${business}` : ''}`;
}

const listOf = <T>(v: unknown): T[] => (Array.isArray(v) ? v : []).filter((e): e is T => !!e && typeof e === 'object');
const field = (answer: unknown, key: string) => (answer && typeof answer === 'object' ? (answer as Record<string, unknown>)[key] : undefined);

export const requestsOf = (answer: unknown) => listOf<RideRequest>(field(answer, 'requests'));

const filled = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/** The person's name in the page's language (their account's when they have none), or null for the caller's fallback. */
export function personName(p: Person, language: string): string | null {
  const own = localName(p.displayName, language);
  return filled(own) ? own : filled(p.user?.name) ? p.user.name : null;
}

/** Active staff who are not drivers yet. */
export function staffCandidates(staff: StaffMember[], profiles: DriverProfile[]): StaffMember[] {
  const drivers = new Set(profiles.map((p) => p.userId).filter(Boolean));
  return staff.filter((s) => !drivers.has(s.userId));
}

export function staffLabel(s: StaffMember, fallback: string, language: string): string {
  const email = s.user?.email;
  return `${personName(s, language) ?? fallback}${filled(email) ? ` · ${email}` : ''}`;
}

export const freeVehicles = (vehicles: Vehicle[]) => vehicles.filter((v) => !v.assignedDriverId);

export const vehicleLabel = (v: Vehicle) => `${v.plate ?? ''}${filled(v.brand) ? ` · ${v.brand}` : ''}`;

/** The vehicle driven by the profile's user. */
export const driverVehicle = (vehicles: Vehicle[], profile: DriverProfile) =>
  vehicles.find((v) => !!profile.userId && v.assignedDriverId === profile.userId) ?? null;

/** The vehicles offered when assigning the driver: theirs when they have any, else all. */
export function vehicleChoices(vehicles: Vehicle[], profile: DriverProfile | null): Vehicle[] {
  if (!profile?.userId) return vehicles;
  const own = vehicles.filter((v) => v.assignedDriverId === profile.userId);
  return own.length > 0 ? own : vehicles;
}

export type DriverState = 'online' | 'busy' | 'offline';

export function driverState(availability: Availability[], profileId: string): { state: DriverState; lastPingAt: string | null } {
  const a = availability.find((x) => x.profileId === profileId);
  const state: DriverState = a?.status === 'online' ? 'online' : a?.status === 'busy' ? 'busy' : 'offline';
  return { state, lastPingAt: filled(a?.lastPingAt) ? a.lastPingAt : null };
}

// ---- a request card ---------------------------------------------------------------------

/** `minutes` is the panel language's short word for minutes; figures are written in its notation. */
export function fareLine(fare: RideFare | null | undefined, minutes = 'dk', language = 'tr'): string | null {
  if (!fare) return null;
  const numbers = new Intl.NumberFormat(NUMBER_LOCALES[language] ?? NUMBER_LOCALES.tr);
  const figure = (n: unknown) => numbers.format(typeof n === 'number' && Number.isFinite(n) ? n : 0);
  return `${figure(fare.distanceKm)} km · ${fare.durationMinutes ?? 0} ${minutes} · ${figure(fare.estimatedFareMin)} - ${figure(fare.estimatedFareMax)} ${fare.currency ?? ''}`.trimEnd();
}

/** The address, else city and district, else null. */
export function placeText(address: unknown, city: unknown, district: unknown): string | null {
  if (filled(address)) return address;
  const parts = [city, district].filter(filled);
  return parts.length > 0 ? parts.join(' / ') : null;
}

// ---- new driver ---------------------------------------------------------------------------

export function newDriverBody(objectId: string, staffMemberId: string, vehicleId: string, plate: string): Record<string, unknown> {
  return vehicleId ? { businessId: objectId, staffMemberId, vehicleId } : { businessId: objectId, staffMemberId, plate: plate.trim() };
}

// ---- deposit ------------------------------------------------------------------------------

export function taxiSettingsOf(answer: unknown): Record<string, unknown> {
  const list = Array.isArray(answer) ? answer : field(answer, 'businesses');
  const first = Array.isArray(list) ? list[0] : undefined;
  const taxi = field(field(first, 'businessTypeConfig'), 'taxi');
  return taxi && typeof taxi === 'object' && !Array.isArray(taxi) ? (taxi as Record<string, unknown>) : {};
}

/** What the deposit field shows until edited: a stored amount above 0, in the notation the field reads back. */
export function depositFieldText(taxi: Record<string, unknown>): string {
  const n = storedNumber(taxi.depositAmount);
  return n !== null && n > 0 ? amountText(n) : '';
}

/** The deposit to save: 0 for a blank field, else the amount rounded to kuruş; null when refused. */
export function readTaxiDeposit(text: string): number | null {
  const read = readAmountField(text);
  return read.ok ? Math.round((read.value ?? 0) * 100) / 100 : null;
}

/**
 * The taxi settings to write: the ones stored now (`fresh`) with only the
 * user's deposit change put on them, so a setting changed elsewhere since the
 * page read them (`loaded`) stays.
 */
export function depositBody(fresh: Record<string, unknown>, loaded: Record<string, unknown>, depositAmount: number) {
  return { businessTypeConfig: { taxi: applyRecordChange(fresh, loaded, { ...loaded, depositAmount }) } };
}
