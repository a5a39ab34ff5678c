// The rooms page's rules: rooms read from the business's resources, usable
// images, amenity texts against the catalogue, the entry a room dialog
// saves, one room's change applied to a freshly read list, and the hotel
// settings form with its dirty test.
import { amountValue } from '@/lib/amountField';
import { isPlaceholderImage } from '@/lib/api';
import { roomAmenities, type AmenityEntry } from './roomCatalogue';

export const ROOM_TYPES = ['single', 'double', 'suite', 'family', 'dorm'] as const;
export const ROOM_STATUSES = ['available', 'maintenance', 'inactive'] as const;
export const BED_TYPES = ['king', 'queen', 'double', 'twin', 'single', 'bunk', 'sofa_bed'] as const;
export const CANCELLATION_POLICIES = ['free', 'partial', 'non_refundable'] as const;
export const MAX_IMAGES = 10;
export const MAX_AMENITIES = 30;
export const CUSTOM_AMENITY_MAX = 60;

export type Resource = Record<string, unknown>;

export interface Room {
  id: string;
  name: string;
  type: string;
  capacity: number;
  pricePerUnit: number;
  image: string;
  images: string[];
  amenities: string[];
  status: string;
  addons: unknown;
  areaM2: number | null;
  bedType: string;
  description: string;
  cancellationPolicy: string;
  smokingAllowed: boolean;
  floorNumber: number | null;
}

const str = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
const finite = (v: unknown): number | null => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN;
  return Number.isFinite(n) ? n : null;
};

export function resourcesOf(answer: unknown): Resource[] {
  const list = (answer as { resources?: unknown } | null | undefined)?.resources;
  return Array.isArray(list) ? list.filter((r): r is Resource => typeof r === 'object' && r !== null && !Array.isArray(r)) : [];
}

export function roomOf(r: Resource): Room {
  return {
    id: str(r.id),
    name: str(r.name),
    type: str(r.type) || 'double',
    capacity: finite(r.capacity) ?? 2,
    pricePerUnit: finite(r.pricePerUnit) ?? finite(r.pricePerNight) ?? 0,
    image: str(r.image),
    images: Array.isArray(r.images) ? r.images.filter((i): i is string => typeof i === 'string') : [],
    amenities: Array.isArray(r.amenities) ? r.amenities.filter((i): i is string => typeof i === 'string') : [],
    status: str(r.status) || 'available',
    addons: r.addons,
    areaM2: finite(r.areaM2),
    bedType: str(r.bedType),
    description: str(r.description),
    cancellationPolicy: str(r.cancellationPolicy),
    smokingAllowed: r.smokingAllowed === true,
    floorNumber: finite(r.floorNumber),
  };
}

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

export function roomForm(room: Room): RoomForm {
  const n = (v: number | null) => (v === null ? '' : String(v));
  return {
    id: room.id,
    name: room.name,
    description: room.description,
    type: room.type,
    status: room.status,
    bedType: room.bedType,
    areaM2: n(room.areaM2),
    capacity: String(room.capacity),
    price: String(room.pricePerUnit),
    floorNumber: n(room.floorNumber),
    cancellationPolicy: room.cancellationPolicy,
    smokingAllowed: room.smokingAllowed,
    images: usableImages(room),
    amenities: normaliseAmenities(room.amenities),
    addons: room.addons,
  };
}

/** The room a dialog saves (a new room keeps the form's empty id); null while the price is not an amount. */
export function roomEntry(form: RoomForm, editedId: string | null): Resource | null {
  const capacity = finite(form.capacity);
  const price = amountValue(form.price);
  if (price === null) return null;
  const images = form.images.map((i) => i.trim()).filter((i) => i !== '').slice(0, MAX_IMAGES);
  const entry: Resource = {
    id: editedId ?? form.id,
    name: form.name.trim(),
    type: form.type,
    capacity: Math.max(1, capacity ?? 1),
    pricePerUnit: price,
    image: images[0] ?? '',
    images,
    amenities: normaliseAmenities(form.amenities),
    status: form.status,
    areaM2: finite(form.areaM2),
    bedType: form.bedType || null,
    description: form.description,
    cancellationPolicy: form.cancellationPolicy || null,
    smokingAllowed: form.smokingAllowed,
    floorNumber: finite(form.floorNumber),
  };
  if (form.addons !== undefined) entry.addons = form.addons;
  return entry;
}

export type RoomChange = { kind: 'save'; id: string | null; entry: Resource } | { kind: 'delete'; id: string };

/**
 * The list to write: the service's list as just read, with only this room
 * changed, so rooms added or changed elsewhere meanwhile are kept.
 */
export function applyRoomChange(fresh: Resource[], change: RoomChange): Resource[] {
  if (change.kind === 'delete') return fresh.filter((r) => str(r.id) !== change.id);
  const at = change.id === null || change.id === '' ? -1 : fresh.findIndex((r) => str(r.id) === change.id);
  if (at === -1) return [...fresh, change.entry];
  return fresh.map((r, i) => (i === at ? { ...r, ...change.entry, id: r.id } : r));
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

export function settingsForm(answer: unknown): SettingsForm {
  const a = (answer ?? {}) as Record<string, unknown>;
  const amount = finite(a.reservationDepositAmount) ?? 0;
  const percent = finite(a.reservationDepositPercent) ?? 0;
  const time = (v: unknown, fallback: string) => (typeof v === 'string' && v !== '' ? v : fallback);
  return {
    depositMode: amount > 0 ? 'fixed' : percent > 0 ? 'percent' : 'none',
    depositAmount: amount > 0 ? String(amount) : '0',
    depositPercent: amount <= 0 && percent > 0 ? String(percent) : '0',
    checkInTime: time(a.checkInTime, '14:00'),
    checkOutTime: time(a.checkOutTime, '11:00'),
    facilities: Array.isArray(a.facilities) ? a.facilities.filter((x): x is string => typeof x === 'string') : [],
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

/** The settings to send; null while a fixed deposit is not an amount. */
export function settingsBody(form: SettingsForm): Record<string, unknown> | null {
  const number = (v: string) => finite(v) ?? 0;
  const fixed = form.depositMode === 'fixed' ? amountValue(form.depositAmount) : 0;
  if (fixed === null) return null;
  return {
    reservationDepositAmount: fixed,
    reservationDepositPercent: form.depositMode === 'percent' ? number(form.depositPercent) : 0,
    checkInTime: form.checkInTime,
    checkOutTime: form.checkOutTime,
    facilities: form.facilities,
  };
}
