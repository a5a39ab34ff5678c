// The delivery zones page's rules: neighbourhood ids from district and
// neighbourhood names, the city slug of the boundaries read, districts and
// neighbourhoods from the boundaries, the dirty test, the bulk setting and
// the body of a save.
import { amountValue } from './amountField';
import { foldedContains, foldTurkish } from './text-fold';

/**
 * The slug the service's neighbourhood ids are made of. Only lower-case
 * Turkish letters (and İ) are folded before lower-casing, so capital Ç, Ş,
 * Ö, Ü and Ğ are dropped: "Çankaya" is "ankaya". Stored ids depend on it.
 */
export function zoneSlug(name: string): string {
  return name
    .replace(/[İı]/g, 'i')
    .replace(/ö/g, 'o')
    .replace(/ü/g, 'u')
    .replace(/ş/g, 's')
    .replace(/ğ/g, 'g')
    .replace(/ç/g, 'c')
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/[^a-z0-9-]/g, '');
}

const CITY_FOLD: Record<string, string> = {
  İ: 'i', ı: 'i', Î: 'i', î: 'i', Ğ: 'g', ğ: 'g', Ü: 'u', ü: 'u', Û: 'u', û: 'u',
  Ş: 's', ş: 's', Ö: 'o', ö: 'o', Ç: 'c', ç: 'c', Â: 'a', â: 'a',
};

/** The city name as the boundaries read names it: "İzmir" is "izmir". */
export function citySlug(city: string): string {
  return city
    .replace(/[İıÎîĞğÜüÛûŞşÖöÇçÂâ]/g, (c) => CITY_FOLD[c])
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/[^a-z0-9-]/g, '');
}

export const neighbourhoodId = (district: string, name: string) => `${zoneSlug(district)}-${zoneSlug(name)}`;

// ---- boundaries ----------------------------------------------------------------------

/** A boundary as the page's answer schema reads it (features/delivery-zones/answer). */
export interface GeoFeature {
  type?: string;
  properties: { name?: string; cleanName?: string; district?: string };
  geometry?: { type: string; coordinates: unknown } | null;
}

export interface Neighbourhood {
  id: string;
  name: string;
  district: string;
}

const turkishOrder = (a: string, b: string) => a.localeCompare(b, 'tr');

/** The district names, in Turkish order. */
export function districtNames(districts: GeoFeature[]): string[] {
  return [...new Set(districts.map((f) => f.properties.name ?? '').filter((n) => n !== ''))].sort(turkishOrder);
}

export function neighbourhoodOf(f: GeoFeature): Neighbourhood {
  const name = f.properties.cleanName || f.properties.name || '';
  const district = f.properties.district ?? '';
  return { id: neighbourhoodId(district, name), name, district };
}

export interface DistrictGroup {
  district: string;
  items: Neighbourhood[];
}

/**
 * The neighbourhoods of the chosen districts, grouped by district; with a
 * search, those whose name or district matches, and no empty groups.
 */
export function listedGroups(all: Neighbourhood[], chosen: string[], search: string): DistrictGroup[] {
  return [...chosen]
    .sort(turkishOrder)
    .map((district) => ({
      district,
      items: all
        .filter((n) => n.district === district)
        .filter((n) => !search || foldedContains(n.name, search) || foldedContains(n.district, search))
        .sort((a, b) => turkishOrder(a.name, b.name)),
    }))
    .filter((g) => !search || g.items.length > 0);
}

const matchKey = (s: string) => foldTurkish(s).toLowerCase().trim();

/**
 * The listed neighbourhood an outline stands for: same district and name
 * (folded, lower case), else one name holding the other.
 */
export function outlineNeighbourhood(outline: { district: string; name: string }, list: Neighbourhood[]): Neighbourhood | null {
  const district = matchKey(outline.district);
  const name = matchKey(outline.name);
  const same = list.filter((n) => matchKey(n.district) === district);
  return (
    same.find((n) => matchKey(n.name) === name) ??
    same.find((n) => {
      const other = matchKey(n.name);
      return other !== '' && name !== '' && (other.includes(name) || name.includes(other));
    }) ??
    null
  );
}

export type TickState = 'all' | 'some' | 'none';

export function tickState(ids: string[], ticked: ReadonlySet<string>): TickState {
  const n = ids.filter((id) => ticked.has(id)).length;
  return n === 0 ? 'none' : n === ids.length ? 'all' : 'some';
}

// ---- amounts, dirty test and save -----------------------------------------------------------

export interface ZoneAmounts {
  minOrderAmount: number;
  deliveryFee: number;
}
export type AmountMap = Record<string, ZoneAmounts>;

const ZERO: ZoneAmounts = { minOrderAmount: 0, deliveryFee: 0 };
const amountOf = (map: AmountMap, id: string) => (Object.prototype.hasOwnProperty.call(map, id) ? map[id] : ZERO);

/** A typed amount: whole or decimal from 0, empty is 0; null when it is not an amount (the field names it). */
export const readZoneAmount = (typed: string) => amountValue(typed);

/** What a business read holds of its zones (parsed by the page's answer schema). */
export interface StoredZones {
  deliveryNeighborhoods: string[];
  deliveryZoneSettings: { neighborhoodId: string; minOrderAmount: number; deliveryFee: number }[];
}

export function zonesOf(business: StoredZones): { ticked: string[]; amounts: AmountMap } {
  const amounts: AmountMap = {};
  const atLeastZero = (n: number) => (n >= 0 ? n : 0);
  for (const s of business.deliveryZoneSettings) {
    amounts[s.neighborhoodId] = { minOrderAmount: atLeastZero(s.minOrderAmount), deliveryFee: atLeastZero(s.deliveryFee) };
  }
  return { ticked: business.deliveryNeighborhoods, amounts };
}

export function isDirty(ticked: string[], savedTicked: string[], amounts: AmountMap, savedAmounts: AmountMap): boolean {
  const a = [...ticked].sort();
  const b = [...savedTicked].sort();
  if (a.length !== b.length || a.some((id, i) => id !== b[i])) return true;
  const ids = new Set([...Object.keys(amounts), ...Object.keys(savedAmounts)]);
  for (const id of ids) {
    const x = amountOf(amounts, id);
    const y = amountOf(savedAmounts, id);
    if (x.minOrderAmount !== y.minOrderAmount || x.deliveryFee !== y.deliveryFee) return true;
  }
  return false;
}

/** The bulk setting: a non-empty field replaces that amount of every ticked neighbourhood, an empty or refused one leaves it. */
export function applyBulk(amounts: AmountMap, ticked: string[], minTyped: string, feeTyped: string): AmountMap {
  const next = { ...amounts };
  for (const id of ticked) {
    const current = amountOf(amounts, id);
    next[id] = {
      minOrderAmount: minTyped.trim() === '' ? current.minOrderAmount : (readZoneAmount(minTyped) ?? current.minOrderAmount),
      deliveryFee: feeTyped.trim() === '' ? current.deliveryFee : (readZoneAmount(feeTyped) ?? current.deliveryFee),
    };
  }
  return next;
}

export interface Zones {
  ticked: string[];
  amounts: AmountMap;
}

/**
 * The user's own edits (the edited zones against those the page loaded)
 * applied to the zones as the service has them now: neighbourhoods ticked or
 * unticked and amounts changed elsewhere meanwhile stay.
 */
export function applyZoneEdits(fresh: Zones, edited: Zones, loaded: Zones): Zones {
  const was = new Set(loaded.ticked);
  const now = new Set(edited.ticked);
  const removed = new Set(loaded.ticked.filter((id) => !now.has(id)));
  const kept = fresh.ticked.filter((id) => !removed.has(id));
  const ticked = [...kept, ...edited.ticked.filter((id) => !was.has(id) && !kept.includes(id))];
  const amounts: AmountMap = { ...fresh.amounts };
  for (const id of new Set([...Object.keys(edited.amounts), ...Object.keys(loaded.amounts)])) {
    const mine = amountOf(edited.amounts, id);
    const before = amountOf(loaded.amounts, id);
    const base = amountOf(fresh.amounts, id);
    const next = {
      minOrderAmount: mine.minOrderAmount !== before.minOrderAmount ? mine.minOrderAmount : base.minOrderAmount,
      deliveryFee: mine.deliveryFee !== before.deliveryFee ? mine.deliveryFee : base.deliveryFee,
    };
    if (next.minOrderAmount !== base.minOrderAmount || next.deliveryFee !== base.deliveryFee) amounts[id] = next;
  }
  return { ticked, amounts };
}

export function saveBody(ticked: string[], amounts: AmountMap) {
  return {
    deliveryNeighborhoods: ticked,
    deliveryZoneSettings: ticked.map((id) => ({ neighborhoodId: id, ...amountOf(amounts, id) })),
  };
}

// ---- map ----------------------------------------------------------------------------------

/** The tile address of the map-tile host; a loopback host serves tiles itself, without sub-domains. */
export function tileUrlTemplate(host: string): string {
  return host === 'localhost' || host.startsWith('127.') ? `https://${host}/{z}/{x}/{y}.png` : `https://{s}.${host}/{z}/{x}/{y}.png`;
}

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Text made safe to put into HTML (the map's tooltips are HTML). */
export const escapeHtml = (s: string) => s.replace(/[&<>"']/g, (c) => ESCAPES[c]);

/** The mean of the points of a feature's first outline, as [lat, lng]. */
export function labelPoint(geometry: GeoFeature['geometry']): [number, number] | null {
  if (!geometry) return null;
  const coords = geometry.coordinates as unknown;
  const ring = (geometry.type === 'MultiPolygon' ? (coords as unknown[][][][])?.[0]?.[0] : (coords as unknown[][][])?.[0]) as unknown;
  if (!Array.isArray(ring) || ring.length === 0) return null;
  let lat = 0;
  let lng = 0;
  for (const p of ring as [number, number][]) {
    lng += p[0];
    lat += p[1];
  }
  return [lat / ring.length, lng / ring.length];
}
