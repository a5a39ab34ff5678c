// The rooms page's rules: rooms read from the business's resources, usable
// images, amenity texts against the catalogue, the entry a room dialog
// saves, one room's change applied to a freshly read list, and the hotel
// settings form with its dirty test and the change it makes to the stored one.
import { readClock } from '@/components/kit/TimeField';
import { amountText } from '@/lib/amount';
import { amountValue, readAmountField } from '@/lib/amountField';
import { isPlaceholderImage } from '@/lib/api';
import { applyListChange, applyRecordChange } from '@/lib/listWrite';
import { StoredRoom, storedResources, type Resource } from '@/lib/resources';
import * as v from 'valibot';
import { listOf, optionalAmount, parseAnswer, plainText } from '@/lib/schemas';
import { editedText, localName, SERVICE_LANGUAGE, type ServiceText } from '@/lib/serviceText';
import { roomAmenities, type AmenityEntry } from './roomCatalogue';

export const ROOM_TYPES = ['single', 'double', 'suite', 'family', 'dorm'] as const;
export const ROOM_STATUSES = ['available', 'maintenance', 'inactive'] as const;
export const BED_TYPES = ['king', 'queen', 'double', 'twin', 'single', 'bunk', 'sofa_bed'] as const;
export const CANCELLATION_POLICIES = ['free', 'partial', 'non_refundable'] as const;
export const MAX_IMAGES = 10;
export const MAX_AMENITIES = 30;
export const CUSTOM_AMENITY_MAX = 60;

export type { Resource } from '@/lib/resources';
export type Room = StoredRoom;

/** The stored resources of an answer, whole, once they read as rooms (see storedResources). */
export const resourcesOf = storedResources;

/** One stored room read by its schema; a field of another shape throws the read's failure. */
export const roomOf = (r: unknown): Room => parseAnswer(StoredRoom, r);

/** The room's images without placeholders, else its single image unless that is one. */
export function usableImages(room: Pick<Room, 'image' | 'images'>): string[] {
  if (room.images.length > 0) return room.images.filter((i) => !isPlaceholderImage(i));
  return isPlaceholderImage(room.image) ? [] : [room.image];
}

// ---- amenities -----------------------------------------------------------------

/** Lower case, accents and dots removed, blanks collapsed. */
export function amenityKey(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/\s+/g, ' ');
}

const CATALOGUE_KEYS = new Map<string, AmenityEntry>();
for (const entry of roomAmenities) {
  for (const k of [entry.label, entry.id, ...entry.aliases]) {
    const key = amenityKey(k);
    if (!CATALOGUE_KEYS.has(key)) CATALOGUE_KEYS.set(key, entry);
  }
}

export function amenityEntry(text: string): AmenityEntry | null {
  return CATALOGUE_KEYS.get(amenityKey(text)) ?? null;
}

/** The catalogue label for a known amenity, else the trimmed text cut to 60 characters. */
export function amenityLabel(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  return amenityEntry(trimmed)?.label ?? Array.from(trimmed).slice(0, CUSTOM_AMENITY_MAX).join('');
}

export function normaliseAmenities(list: readonly unknown[]): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const item of list) {
    if (typeof item !== 'string') continue;
    const label = amenityLabel(item);
    const key = amenityKey(label);
    if (label === '' || seen.has(key)) continue;
    seen.add(key);
    out.push(label);
    if (out.length === MAX_AMENITIES) break;
  }
  return out;
}

/** Adds a typed amenity unless it is empty or already chosen. */
export function withAmenity(chosen: string[], text: string): string[] {
  const label = amenityLabel(text);
  if (label === '' || chosen.some((c) => amenityKey(c) === amenityKey(label))) return chosen;
  return [...chosen, label];
}

/** Removes every chosen entry with the same amenity text. */
export function withoutAmenity(chosen: string[], text: string): string[] {
  const key = amenityKey(amenityLabel(text));
  return chosen.filter((c) => amenityKey(amenityLabel(c)) !== key);
}

export function hasAmenity(chosen: string[], text: string): boolean {
  const key = amenityKey(amenityLabel(text));
  return chosen.some((c) => amenityKey(amenityLabel(c)) === key);
}

// ---- the room dialog ------------------------------------------------------------

export interface RoomForm {
  id: string;
  name: string;
  /** The name as stored: an edit keeps its other languages. */
  storedName: ServiceText;
  description: string;
  type: string;
  status: string;
  bedType: string;
  areaM2: string;
  capacity: string;
  price: string;
  floorNumber: string;
  cancellationPolicy: string;
  smokingAllowed: boolean;
  images: string[];
  amenities: string[];
  addons: unknown;
}

export function emptyRoomForm(): RoomForm {
  return {
    id: '',
    name: '',
    storedName: '',
    description: '',
    type: 'double',
    status: 'available',
    bedType: '',
    areaM2: '',
    capacity: '2',
    price: '0',
    floorNumber: '',
    cancellationPolicy: '',
    smokingAllowed: false,
    images: [],
    amenities: [],
    addons: undefined,
  };
}

/** A stored floor as its field shows it: a floor below the ground keeps its minus. */
const floorText = (v: number | null) => (v === null ? '' : v < 0 ? `-${amountText(-v)}` : amountText(v));

export function roomForm(room: Room): RoomForm {
  const n = (v: number | null) => (v === null ? '' : amountText(v));
  return {
    id: room.id,
    name: localName(room.name, SERVICE_LANGUAGE),
    storedName: room.name,
    description: room.description,
    type: room.type,
    status: room.status,
    bedType: room.bedType,
    areaM2: n(room.areaM2),
    capacity: amountText(room.capacity),
    price: amountText(room.pricePerUnit),
    floorNumber: floorText(room.floorNumber),
    cancellationPolicy: room.cancellationPolicy,
    smokingAllowed: room.smokingAllowed,
    images: usableImages(room),
    amenities: normaliseAmenities(room.amenities),
    addons: room.addons,
  };
}

/** How the room's number fields read: each field names its own refusal. */
export const AREA_RULES = { blank: null };
export const CAPACITY_RULES = { whole: true, blank: null };

/** A floor number: a whole number, below the ground with a minus; blank is none. */
export function readFloor(text: string): { ok: true; value: number | null } | { ok: false } {
  const s = text.trim();
  const below = s.startsWith('-');
  const read = readAmountField(below ? s.slice(1) : s, { whole: true, blank: null });
  if (!read.ok || (below && read.value === null)) return { ok: false };
  return { ok: true, value: read.value === null ? null : below && read.value !== 0 ? -read.value : read.value };
}

/** The room a dialog saves (a new room keeps the form's empty id); null while a number field does not read. */
export function roomEntry(form: RoomForm, editedId: string | null): Resource | null {
  const price = amountValue(form.price);
  const capacityRead = readAmountField(form.capacity, CAPACITY_RULES);
  const areaRead = readAmountField(form.areaM2, AREA_RULES);
  const floorRead = readFloor(form.floorNumber);
  if (price === null || !capacityRead.ok || !areaRead.ok || !floorRead.ok) return null;
  const capacity = capacityRead.value;
  const images = form.images.map((i) => i.trim()).filter((i) => i !== '').slice(0, MAX_IMAGES);
  const entry: Resource = {
    id: editedId ?? form.id,
    name: editedText(form.storedName, form.name.trim()),
    type: form.type,
    capacity: Math.max(1, capacity ?? 1),
    pricePerUnit: price,
    image: images[0] ?? '',
    images,
    amenities: normaliseAmenities(form.amenities),
    status: form.status,
    areaM2: areaRead.value,
    bedType: form.bedType || null,
    description: form.description,
    cancellationPolicy: form.cancellationPolicy || null,
    smokingAllowed: form.smokingAllowed,
    floorNumber: floorRead.value,
  };
  if (form.addons !== undefined) entry.addons = form.addons;
  return entry;
}

/**
 * One room's change: a new room (`loaded` null), an edit (`loaded`: the
 * entry the dialog opened with, so only the fields the user changed count)
 * or a delete.
 */
export type RoomChange = { kind: 'save'; loaded: Resource | null; entry: Resource } | { kind: 'delete'; id: string };

// The stored list was read by the rooms' schema: its ids are texts or numbers.
const idOf = (r: Resource) => parseAnswer(plainText(), r.id);
const roomId = (r: Resource) => idOf(r) || null;

/**
 * The list to write: the service's list as just read, with only this room
 * changed (only the fields the user changed), so rooms and fields changed
 * elsewhere meanwhile are kept. Null when the edited room is gone from it.
 */
export function applyRoomChange(fresh: Resource[], change: RoomChange): Resource[] | null {
  if (change.kind === 'delete') return fresh.filter((r) => idOf(r) !== change.id);
  if (change.loaded === null) return [...fresh, change.entry];
  const id = idOf(change.loaded);
  if (!fresh.some((r) => idOf(r) === id)) return null;
  return applyListChange(fresh, [change.loaded], [{ ...change.entry, id }], roomId);
}

// ---- hotel settings ------------------------------------------------------------

export type DepositMode = 'none' | 'fixed' | 'percent';

export interface SettingsForm {
  depositMode: DepositMode;
  depositAmount: string;
  depositPercent: string;
  checkInTime: string;
  checkOutTime: string;
  facilities: string[];
}

/** The hotel's reservation settings as the service answers them. */
export const HotelSettingsAnswer = v.pipe(
  v.nullish(
    v.looseObject({
      reservationDepositAmount: optionalAmount(),
      reservationDepositPercent: optionalAmount(),
      checkInTime: plainText(),
      checkOutTime: plainText(),
      facilities: listOf(v.string()),
    }),
  ),
  v.transform((a) => ({
    reservationDepositAmount: a?.reservationDepositAmount ?? null,
    reservationDepositPercent: a?.reservationDepositPercent ?? null,
    checkInTime: a?.checkInTime ?? '',
    checkOutTime: a?.checkOutTime ?? '',
    facilities: a?.facilities ?? [],
  })),
);

/** The form of a settings answer; one of another shape throws the read's failure. */
export function settingsForm(answer: unknown): SettingsForm {
  const a = parseAnswer(HotelSettingsAnswer, answer);
  const amount = a.reservationDepositAmount ?? 0;
  const percent = a.reservationDepositPercent ?? 0;
  return {
    depositMode: amount > 0 ? 'fixed' : percent > 0 ? 'percent' : 'none',
    depositAmount: amount > 0 ? amountText(amount) : '0',
    depositPercent: amount <= 0 && percent > 0 ? amountText(percent) : '0',
    checkInTime: a.checkInTime || '14:00',
    checkOutTime: a.checkOutTime || '11:00',
    facilities: a.facilities,
  };
}

const sorted = (list: string[]) => [...list].sort().join('\n');

export function settingsDirty(form: SettingsForm, stored: SettingsForm): boolean {
  if (form.depositMode !== stored.depositMode) return true;
  if (form.depositMode === 'fixed' && form.depositAmount !== stored.depositAmount) return true;
  if (form.depositMode === 'percent' && form.depositPercent !== stored.depositPercent) return true;
  if (form.checkInTime !== stored.checkInTime || form.checkOutTime !== stored.checkOutTime) return true;
  return sorted(form.facilities) !== sorted(stored.facilities);
}

export const MAX_PERCENT = 100;

/** Whether the percentage field's text is over 100 (the reader names every other refusal). */
export function percentOver(text: string): boolean {
  const n = amountValue(text);
  return n !== null && n > MAX_PERCENT;
}

/** The settings to send; null while the chosen deposit's field or a time does not read. */
export function settingsBody(form: SettingsForm): Record<string, unknown> | null {
  const fixed = form.depositMode === 'fixed' ? amountValue(form.depositAmount) : 0;
  const percent = form.depositMode === 'percent' ? amountValue(form.depositPercent) : 0;
  if (fixed === null || percent === null || percent > MAX_PERCENT) return null;
  // A cleared time, or a text that reads as no time, is refused (its field says so), never sent in its place.
  const checkIn = readClock(form.checkInTime);
  const checkOut = readClock(form.checkOutTime);
  if (checkIn === null || checkOut === null) return null;
  return {
    reservationDepositAmount: fixed,
    reservationDepositPercent: percent,
    checkInTime: checkIn,
    checkOutTime: checkOut,
    facilities: form.facilities,
  };
}

/**
 * The settings to write: the stored record as just read with only the user's
 * change (from the form as it was filled to the form as it is) put on it.
 * Facilities are a set: the ones the user ticked are added and the ones the
 * user cleared are taken out, so one ticked elsewhere meanwhile stays.
 */
export function settingsChange(fresh: unknown, loaded: SettingsForm, edited: SettingsForm): Record<string, unknown> | null {
  const after = settingsBody(edited);
  if (after === null) return null;
  const record = (fresh && typeof fresh === 'object' ? fresh : {}) as Record<string, unknown>;
  const stored: Record<string, unknown> = { ...settingsBody(settingsForm(fresh)) };
  for (const key of Object.keys(after)) if (key in record) stored[key] = record[key];
  const { facilities: _loaded, ...before } = settingsBody(loaded) ?? {};
  const { facilities: _edited, ...changed } = after;
  const storedFacilities = settingsForm(fresh).facilities;
  const added = edited.facilities.filter((f) => !loaded.facilities.includes(f) && !storedFacilities.includes(f));
  const cleared = new Set(loaded.facilities.filter((f) => !edited.facilities.includes(f)));
  return { ...applyRecordChange(stored, before, changed), facilities: [...storedFacilities.filter((f) => !cleared.has(f)), ...added] };
}
