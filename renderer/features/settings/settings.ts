// The settings page's values: read from the business record, compared with
// their baselines, and turned into the requests that save them.
import * as v from 'valibot';
import { storedNumber } from '@/lib/amount';
import { idText } from '@/lib/business';
import { normalizeBusinessCategories } from '@/lib/categories';
import { applyListChange, applyRecordChange } from '@/lib/listWrite';
import { featureDependencies, unmetDependencies } from '@/lib/panel';
import { idField, listOf, nameField, parseAnswer, plainText } from '@/lib/schemas';
import { localName } from '@/lib/serviceText';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

// ---- the stored record ------------------------------------------------------

// The fields of a business or branch record that the forms read: names may
// be kept per language, the rest are plain texts. A field of another shape
// fails the settings read rather than becoming an empty field that a save
// would then write back.
// A stored day of opening hours: its ranges, or one open and close time.
const StoredDay = v.looseObject({
  day: plainText(),
  closed: v.optional(v.nullable(v.boolean())),
  timeRanges: v.optional(v.nullable(v.array(v.looseObject({ open: plainText(), close: plainText() })))),
  open: plainText(),
  close: plainText(),
});
const StoredWeek = v.optional(v.nullable(v.array(StoredDay), null), null);

const recordFields = {
  name: nameField(),
  description: nameField(),
  slug: plainText(),
  phone: plainText(),
  email: plainText(),
  whatsapp: plainText(),
  address: plainText(),
  website: plainText(),
  coverImage: plainText(),
  logo: plainText(),
  city: plainText(),
  district: plainText(),
  socialMedia: v.optional(v.nullable(v.looseObject({ instagram: plainText(), facebook: plainText() })), null),
  workingHours: StoredWeek,
  channelWorkingHours: v.optional(v.nullable(v.record(v.string(), StoredWeek))),
};
const RecordFields = v.looseObject(recordFields);
const BusinessFields = v.looseObject({ ...recordFields, branches: listOf(v.looseObject({ id: idField(), ...recordFields })) });

/**
 * The business the settings edit, from the business list answer (`{businesses}`
 * or a plain list): the first entry, kept as stored (a save lays its change
 * on it), once its own and its branches' fields read.
 */
export const SettingsBusinessAnswer = v.pipe(
  v.unknown(),
  v.transform((a) => (Array.isArray(a) ? { businesses: a } : a)),
  v.nullish(v.looseObject({ businesses: listOf(v.unknown()) })),
  v.transform((a): unknown => a?.businesses[0] ?? null),
  v.rawCheck(({ dataset, addIssue }) => {
    if (!dataset.typed || dataset.value === null || !isRec(dataset.value)) return;
    const read = v.safeParse(BusinessFields, dataset.value);
    if (!read.success) for (const issue of read.issues) addIssue({ message: `${v.getDotPath(issue) ?? ''}: ${issue.message}` });
  }),
  v.transform((b): Rec | null => (isRec(b) ? b : null)),
);

/** A record's form fields; one of another shape throws the read's failure. */
const fieldsOf = (record: Rec) => parseAnswer(RecordFields, record);

// ---- general form -----------------------------------------------------------

export const DEFAULT_POINT = { lat: 41.0082, lng: 28.9784 } as const;

export interface SettingsGeneralForm {
  name: string;
  slug: string;
  description: string;
  phone: string;
  email: string;
  whatsapp: string;
  address: string;
  website: string;
  instagram: string;
  facebook: string;
  primaryCategoryId: string;
  coverImage: string;
  logo: string;
  city: string;
  district: string;
  categoryIds: string[];
  locationLat: number;
  locationLng: number;
  locationSet: boolean;
}

function storedPoint(location: unknown): { lat: number; lng: number } | null {
  if (!isRec(location)) return null;
  const lat = storedNumber(location.lat);
  const lng = storedNumber(location.lng);
  if (lat === null || lng === null) return null;
  if (lat === 0 && lng === 0) return null;
  if (Math.abs(lat) > 90 || Math.abs(lng) > 180) return null;
  // The default point is what an unset location was saved as.
  if (Math.round(lat * 10_000) === 410082 && Math.round(lng * 10_000) === 289784) return null;
  return { lat, lng };
}

/** A per-language name in the given language (Turkish by default), else any text. */
export const localText = (v: unknown, language = 'tr'): string => localName(v, language);

/**
 * The record's own texts (name, description) are edited in the service's
 * main language; a text stored per language keeps its other languages.
 */
export const FORM_LANGUAGE = 'tr';

/** The text to store for an edited one: only the edited language changes in a text kept per language. */
export function perLanguage(stored: unknown, typed: string, language = FORM_LANGUAGE): unknown {
  return isRec(stored) ? { ...stored, [language]: typed } : typed;
}

/** The general form of the edited record R of business B. */
export function formFromRecord(record: Rec, business: Rec): SettingsGeneralForm {
  const point = storedPoint(record.location);
  const categories = normalizeBusinessCategories(business);
  const r = fieldsOf(record);
  const b = fieldsOf(business);
  return {
    name: localText(r.name, FORM_LANGUAGE),
    slug: b.slug,
    description: localText(r.description, FORM_LANGUAGE),
    phone: r.phone,
    email: r.email || b.email,
    whatsapp: r.whatsapp,
    address: r.address,
    website: b.website,
    instagram: b.socialMedia?.instagram ?? '',
    facebook: b.socialMedia?.facebook ?? '',
    primaryCategoryId: categories.primaryCategoryId,
    coverImage: r.coverImage,
    logo: r.logo,
    city: r.city || b.city,
    district: r.district || b.district,
    categoryIds: categories.categoryIds,
    locationLat: point?.lat ?? DEFAULT_POINT.lat,
    locationLng: point?.lng ?? DEFAULT_POINT.lng,
    locationSet: point !== null,
  };
}

/** The record being edited: the selected branch of the business, else the business. */
export function editedRecord(business: Rec | null, branchId: string | null): Rec | null {
  if (!business) return null;
  if (!branchId) return business;
  const branches = Array.isArray(business.branches) ? business.branches : [];
  return (branches.find((b) => isRec(b) && idText(b.id) === branchId) as Rec | undefined) ?? null;
}

// ---- slug -------------------------------------------------------------------

const SLUG_LETTERS: Record<string, string> = { ş: 's', ç: 'c', ğ: 'g', ü: 'u', ö: 'o', ı: 'i' };

/** The address form of a typed slug: what is checked and, once changed, saved. */
export function cleanSlug(typed: string): string {
  return typed
    .split('?')[0]
    .toLowerCase()
    .replace(/[şçğüöı]/g, (c) => SLUG_LETTERS[c])
    .replace(/[^a-z0-9-]/g, '-')
    .replace(/-+/g, '-')
    .replace(/^-|-$/g, '');
}

/**
 * The address a general save asks the check about, and sends only when the
 * check says it is free: the cleaned text when the owner changed the slug to
 * another address. Null keeps the stored slug: untouched, emptied, or cleaned
 * to nothing ("???", the field says so) or to the stored one.
 */
export function slugToCheck(formSlug: string, baselineSlug: string, storedSlug: string): string | null {
  if (formSlug === baselineSlug) return null;
  const cleaned = cleanSlug(formSlug);
  return cleaned === '' || cleaned === storedSlug ? null : cleaned;
}

export type SlugState = 'idle' | 'checking' | 'available' | 'taken';

/** Whether a typed slug needs a check at all: not empty, not the stored one. */
export function slugNeedsCheck(typed: string, storedSlug: string): string | null {
  const cleaned = cleanSlug(typed);
  return cleaned === '' || cleaned === storedSlug ? null : cleaned;
}

// ---- dirty rules ------------------------------------------------------------

export function generalDirty(form: SettingsGeneralForm, baseline: SettingsGeneralForm): boolean {
  return (Object.keys(form) as (keyof SettingsGeneralForm)[]).some((key) => {
    const a = form[key];
    const b = baseline[key];
    if (Array.isArray(a) && Array.isArray(b)) return a.length !== b.length || a.some((x, i) => x !== b[i]);
    return a !== b;
  });
}

export const jsonDirty = (value: unknown, baseline: unknown): boolean => JSON.stringify(value) !== JSON.stringify(baseline);

export type EditableKey = 'general' | 'hours' | 'features' | 'gallery' | 'payment';
export type DirtyFlags = Record<EditableKey, boolean>;

/** Whether the save bar's tab has unsaved changes. */
export function tabDirty(tab: string, dirty: DirtyFlags): boolean {
  if (tab === 'payment') return dirty.payment || dirty.features;
  if (tab === 'general' || tab === 'hours' || tab === 'features' || tab === 'gallery') return dirty[tab];
  return false;
}

/** What the guard's save saves, in this order. */
export function saveAllOrder(dirty: DirtyFlags): EditableKey[] {
  const keys = (['general', 'hours', 'gallery', 'payment', 'features'] as const).filter((k) => dirty[k]);
  // The payment save writes the features too (they share a tab): once is enough.
  return dirty.payment ? keys.filter((k) => k !== 'features') : keys;
}

/** Runs the saves in order; the first failure ends the run with false. */
export async function saveAll(dirty: DirtyFlags, save: (key: EditableKey) => Promise<boolean>): Promise<boolean> {
  for (const key of saveAllOrder(dirty)) {
    if (!(await save(key))) return false;
  }
  return true;
}

// ---- general save -----------------------------------------------------------

export interface SaveRequest {
  method: 'PUT' | 'PATCH';
  path: string;
  body: Rec;
}

const branchPath = (businessId: string) => `/api/vendor/businesses/branches?businessId=${encodeURIComponent(businessId)}`;
const businessPath = (businessId: string) => `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

const sameField = (a: unknown, b: unknown) =>
  Array.isArray(a) && Array.isArray(b) ? sameList(a as string[], b as string[]) : a === b;

/**
 * The general save: the whole record, built from the record as stored now
 * (`fresh`) with the owner's change (from `loaded` to `edited`) laid on it,
 * so a field saved elsewhere since the page read it is not written back and
 * a service that replaces the record keeps the rest. Untouched fields go as
 * the record stores them: a text kept per language whole, and the e-mail,
 * city and district the record's own, not the business's a branch shows. A
 * changed text kept per language changes only its edited language. Empty
 * pictures are left out, as are a city or district the record has none of;
 * one the owner emptied is sent empty so it is cleared. `checkedSlug`: the
 * changed address the check said is free; without it the stored slug goes.
 */
export function generalSaveRequest(
  edited: SettingsGeneralForm,
  loaded: SettingsGeneralForm,
  fresh: { business: Rec; record: Rec },
  businessId: string,
  branchId: string | null,
  categories: { categoryIds: string[]; primaryCategoryId: string },
  checkedSlug: string | null = null,
): SaveRequest {
  const changed = (key: keyof SettingsGeneralForm) => !sameField(edited[key], loaded[key]);
  const now = applyRecordChange(formFromRecord(fresh.record, fresh.business), loaded, edited);
  const body: Rec = {};
  for (const key of ['name', 'description'] as const) body[key] = changed(key) ? perLanguage(fresh.record[key], edited[key]) : (fresh.record[key] ?? '');
  for (const key of ['phone', 'whatsapp', 'address'] as const) body[key] = now[key];
  const stored = fieldsOf(fresh.record);
  body.email = changed('email') ? edited.email : stored.email;
  for (const key of ['coverImage', 'logo'] as const) if (now[key]) body[key] = now[key];
  for (const key of ['city', 'district'] as const) {
    const value = changed(key) ? edited[key] : stored[key];
    if (value !== '' || changed(key)) body[key] = value;
  }
  if (now.locationSet) body.location = { lat: now.locationLat, lng: now.locationLng };
  if (branchId) return { method: 'PATCH', path: branchPath(businessId), body: { id: branchId, ...body } };

  const slug = checkedSlug ?? fieldsOf(fresh.business).slug;
  if (slug !== '') body.slug = slug;
  // Categories the owner did not touch go back as stored, so a catalogue that
  // does not know them never rewrites them.
  if (changed('categoryIds') || changed('primaryCategoryId')) {
    Object.assign(body, { categoryId: categories.primaryCategoryId, categoryIds: categories.categoryIds, primaryCategoryId: categories.primaryCategoryId });
  } else {
    for (const key of ['categoryId', 'categoryIds', 'primaryCategoryId'] as const) if (fresh.business[key] !== undefined) body[key] = fresh.business[key];
  }
  body.website = now.website;
  const social = isRec(fresh.business.socialMedia) ? fresh.business.socialMedia : {};
  body.socialMedia = { ...social, instagram: now.instagram, facebook: now.facebook };
  return { method: 'PUT', path: businessPath(businessId), body };
}

/** Hours, features: the branch endpoint with a branch selected, else the business. */
export function recordSaveRequest(businessId: string, branchId: string | null, fields: Rec): SaveRequest {
  return branchId
    ? { method: 'PATCH', path: branchPath(businessId), body: { id: branchId, ...fields } }
    : { method: 'PUT', path: businessPath(businessId), body: fields };
}

// ---- gallery ----------------------------------------------------------------

/**
 * The gallery the tab edits. The save writes the business's gallery, also
 * with a branch selected, so that is the one shown.
 */
export function galleryFrom(business: Rec): string[] {
  return Array.isArray(business.gallery) ? business.gallery.filter((x): x is string => typeof x === 'string') : [];
}

/** Uploads the files one after another; any failure adds none of the batch. */
export async function uploadBatch(files: readonly File[], upload: (file: File) => Promise<unknown>): Promise<string[]> {
  const urls: string[] = [];
  for (const file of files) {
    const url = await upload(file);
    if (typeof url === 'string' && url !== '') urls.push(url);
  }
  return urls;
}

/** The upload folder: business, branch when selected, then the kind. */
export function uploadFolder(businessId: string, branchId: string | null, kind: string): string {
  return branchId ? `${businessId}/${branchId}/${kind}` : `${businessId}/${kind}`;
}

// ---- hours ------------------------------------------------------------------

export const DAYS = ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'] as const;
export const CHANNELS = ['general', 'menu', 'services', 'rooms', 'parking'] as const;
export type Channel = (typeof CHANNELS)[number];

export interface TimeRange {
  open: string;
  close: string;
}
export interface DayHours {
  day: string;
  closed: boolean;
  timeRanges: TimeRange[];
}
export type Week = DayHours[];
export type ChannelHours = Partial<Record<Channel, Week>>;

const DAY_FOLD: Record<string, string> = { ı: 'i', ş: 's', ç: 'c', ğ: 'g', ü: 'u', ö: 'o' };
function foldDay(name: string): string {
  return name
    .toLowerCase()
    .normalize('NFD')
    .replace(/\u0307/g, '')
    .normalize('NFC')
    .replace(/[ışçğüö]/g, (c) => DAY_FOLD[c])
    .trim();
}
const DAY_BY_FOLD = new Map(DAYS.map((d) => [foldDay(d), d]));

/** The first open day (0 = Monday) with a time left empty, and its channel; null when every open day has its times. */
export function incompleteDay(hours: ChannelHours): { channel: Channel; day: number } | null {
  let first: { channel: Channel; day: number } | null = null;
  for (const channel of CHANNELS) {
    const day = (hours[channel] ?? []).findIndex((d) => !d.closed && d.timeRanges.some((r) => r.open === '' || r.close === ''));
    if (day >= 0 && (first === null || day < first.day)) first = { channel, day };
  }
  return first;
}

/**
 * The hours to store: the stored hours as read now with the owner's change
 * laid on them, channel by channel and day by day, so a day changed
 * elsewhere since the page read the hours is kept.
 */
export function hoursToSave(fresh: ChannelHours, loaded: ChannelHours, edited: ChannelHours): ChannelHours {
  const out: ChannelHours = { ...fresh };
  for (const channel of CHANNELS) {
    const mine = edited[channel];
    if (mine === undefined || JSON.stringify(mine) === JSON.stringify(loaded[channel])) continue;
    out[channel] = applyListChange(fresh[channel] ?? closedWeek(), loaded[channel] ?? closedWeek(), mine, (d) => d.day);
  }
  return out;
}

export const closedWeek = (): Week => DAYS.map((day) => ({ day, closed: true, timeRanges: [] }));

/** A stored week, every day named once; a week of another shape throws the read's failure. */
export function normalizeWeek(list: unknown): Week {
  const found = new Map<string, DayHours>();
  for (const entry of parseAnswer(StoredWeek, list) ?? []) {
    const day = DAY_BY_FOLD.get(foldDay(entry.day));
    if (!day) continue;
    const ranges = entry.timeRanges
      ? entry.timeRanges.map((r) => ({ open: r.open, close: r.close })).filter((r) => r.open !== '' && r.close !== '')
      : entry.open && entry.close
        ? [{ open: entry.open, close: entry.close }]
        : [];
    found.set(day, { day, closed: entry.closed === true || ranges.length === 0, timeRanges: ranges });
  }
  return DAYS.map((day) => found.get(day) ?? { day, closed: true, timeRanges: [] });
}

const nonEmptyList = (v: unknown): v is unknown[] => Array.isArray(v) && v.length > 0;

export function channelHoursFrom(record: Rec, business: Rec): ChannelHours {
  const source = isRec(record.channelWorkingHours)
    ? record.channelWorkingHours
    : isRec(business.channelWorkingHours)
      ? business.channelWorkingHours
      : {};
  const out: ChannelHours = {};
  const general = nonEmptyList(source.general) ? source.general : record.workingHours;
  if (nonEmptyList(general)) out.general = normalizeWeek(general);
  for (const channel of CHANNELS) {
    if (channel !== 'general' && nonEmptyList(source[channel])) out[channel] = normalizeWeek(source[channel]);
  }
  return out;
}

const dayOpen = (day: string, open: string, close: string): DayHours => ({ day, closed: false, timeRanges: [{ open, close }] });

export const HOUR_PRESETS = {
  weekdays8: () => DAYS.map((d) => (d === 'Pazar' ? { day: d, closed: true, timeRanges: [] } : dayOpen(d, '08:00', '17:00'))),
  weekdays9: () => DAYS.map((d) => (d === 'Pazar' ? { day: d, closed: true, timeRanges: [] } : dayOpen(d, '09:00', '18:00'))),
  everyDay9: () => DAYS.map((d) => dayOpen(d, '09:00', '18:00')),
  allDay: () => DAYS.map((d) => dayOpen(d, '00:00', '23:59')),
} satisfies Record<string, () => Week>;

const hasList = (v: unknown) => Array.isArray(v) && v.length > 0;

/** The channels whose hours the tab offers, by the business's content and the switches being edited. */
export function visibleChannels(business: Rec, switches: Rec, modules: Rec): Channel[] {
  const out: Channel[] = ['general'];
  if (hasList(business.products) || switches.order === true) out.push('menu');
  if (hasList(business.services) || switches.appointment === true) out.push('services');
  if (modules.rooms === true) out.push('rooms');
  if (switches.parking === true) out.push('parking');
  return out;
}

// ---- features ---------------------------------------------------------------

/** The keys a switch still needs, read over the store's modules with the edited switches laid on top. */
export function missingFor(key: string, switches: Rec, modules: Rec, type: string | null): string[] {
  return unmetDependencies(key, { ...modules, ...switches } as Record<string, boolean>, type);
}

/** "Önce {parent} açılmalı" style reason, or null when the key may be switched on. */
export function dependencyReason(
  key: string,
  switches: Rec,
  modules: Rec,
  type: string | null,
  nameOf: (key: string) => string,
  template: string,
): string | null {
  const missing = missingFor(key, switches, modules, type);
  return missing.length ? template.replace('{parent}', missing.map(nameOf).join(' / ')) : null;
}

/** The switched-on keys that need `key` and would lose their requirement without it. */
export function dependantsOf(key: string, switches: Rec, type: string | null): string[] {
  return Object.entries(featureDependencies)
    .filter(([dependant, rule]) => {
      if (switches[dependant] !== true) return false;
      if (rule.types && !(type && rule.types.includes(type))) return false;
      if (rule.all?.includes(key)) return true;
      return !!rule.oneOf?.includes(key) && !rule.oneOf.some((other) => other !== key && switches[other] === true);
    })
    .map(([dependant]) => dependant);
}

/**
 * Switching `key` off in the edited switches: the dependants the question
 * names and the switches after it. Only dependants the record holds are named,
 * since only those are written here (the modules are saved on their own page).
 */
export function switchOffPlan(key: string, switches: Rec, modules: Rec, type: string | null): { dependants: string[]; next: Rec } {
  const dependants = dependantsOf(key, { ...modules, ...switches }, type).filter((d) => d in switches);
  const next: Rec = { ...switches, [key]: false };
  for (const d of dependants) next[d] = false;
  return { dependants, next };
}

// ---- payment ----------------------------------------------------------------

export const DEFAULT_PAYMENT = { cash: { enabled: true }, online: { enabled: false } };

// ---- category picker --------------------------------------------------------

const StoredCategory = v.pipe(
  v.looseObject({
    categoryId: idField(),
    parentCategoryId: v.optional(v.nullable(idField(), null), null),
    name: nameField(),
    icon: plainText(),
    isSelectable: v.optional(v.nullable(v.boolean())),
  }),
  v.transform((c) => ({
    categoryId: c.categoryId,
    parentCategoryId: c.parentCategoryId,
    name: c.name,
    icon: c.icon,
    isSelectable: c.isSelectable !== false,
  })),
);
export type PickerCategory = v.InferOutput<typeof StoredCategory>;
export interface PickerGroup extends PickerCategory {
  children: PickerCategory[];
}

/** The service's business categories (`{categories}`). */
export const CategoriesAnswer = v.pipe(
  v.nullish(v.looseObject({ categories: listOf(StoredCategory) })),
  v.transform((a) => a?.categories ?? []),
);

/** The categories as groups with their children; the built-in tree when there are none. */
export function categoryGroupsOf(all: PickerCategory[], builtIn: readonly PickerGroup[]): PickerGroup[] {
  const groups = all.filter((c) => !c.parentCategoryId).map((g) => ({ ...g, children: all.filter((c) => c.parentCategoryId === g.categoryId) }));
  return groups.length ? groups : [...builtIn];
}

/** The groups of a categories answer; one of another shape throws the read's failure. */
export function categoryGroupsFrom(answer: unknown, builtIn: readonly PickerGroup[]): PickerGroup[] {
  return categoryGroupsOf(parseAnswer(CategoriesAnswer, answer), builtIn);
}

/**
 * Choosing a category: a selected one is removed; another replaces any
 * selected category of its group. The primary stays while selected.
 */
export function toggleCategory(
  selected: readonly string[],
  primary: string,
  id: string,
  groupOf: (id: string) => string | null,
): { categoryIds: string[]; primaryCategoryId: string } {
  let next: string[];
  if (selected.includes(id)) next = selected.filter((x) => x !== id);
  else {
    const group = groupOf(id);
    next = [...selected.filter((x) => group === null || groupOf(x) !== group), id];
  }
  return { categoryIds: next, primaryCategoryId: next.includes(primary) ? primary : next[0] ?? '' };
}
