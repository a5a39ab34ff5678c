// The products page's rules: the branch view of shared and own entries,
// sales units and stock, the service and product forms and what they send,
// the shared-catalogue writes, option groups and categories.
import { amountText } from './amount';
import { amountProblem, amountValue, type AmountRules } from './amountField';
import { idText } from './business';
import type { Language } from './i18n';
import { editedText, hasServiceText, localName, SERVICE_LANGUAGE, type ServiceText } from './serviceText';
import { amountField, idField, listOf, maybe, nameField, parseAnswer, plainText, serviceText } from './schemas';
import { foldedFilter, foldedNeedle } from './text-fold';
import * as v from 'valibot';

// ---- records --------------------------------------------------------------

export interface Variant {
  name: ServiceText;
  price: number;
}

const StoredOption = v.looseObject({
  id: plainText(),
  name: nameField(),
  priceAdd: amountField(),
  isAvailable: v.optional(v.nullable(v.boolean(), true), true),
});

const StoredOptionGroup = v.looseObject({
  id: plainText(),
  name: nameField(),
  type: v.optional(v.nullable(v.string(), 'radio'), 'radio'),
  required: v.optional(v.nullable(v.boolean(), false), false),
  maxSelections: v.optional(v.nullable(v.number())),
  options: listOf(StoredOption),
  sourceItemName: v.optional(v.nullable(serviceText())),
});
/** An option group as the service keeps it: its names may be kept per language. */
export type StoredOptionGroup = v.InferOutput<typeof StoredOptionGroup>;

/** An option as the options dialog edits it: the name in the service's main language. */
export interface GroupOption {
  id: string;
  name: string;
  priceAdd: number;
  isAvailable: boolean;
  /** The name as stored: an edit keeps its other languages. */
  storedName?: ServiceText;
}

export interface OptionGroup {
  id: string;
  /** The name in the service's main language; `storedName` keeps the others. */
  name: string;
  type: 'radio' | 'checkbox';
  required: boolean;
  maxSelections?: number;
  options: GroupOption[];
  /** The entry a group read from the business's groups comes from. */
  sourceItemName?: ServiceText;
  /** The name as stored: an edit keeps its other languages. */
  storedName?: ServiceText;
}

// An entry's fields stay absent when the service sent none: an entry taken
// from the shared catalogue or copied into it is sent back as it was read.
const finite = v.pipe(v.number(), v.finite());
const entryText = maybe(v.union([v.string(), v.pipe(finite, v.transform(String))]));
/** A stored amount: a number or a numeric text (a blank one is none). */
const entryAmount = maybe(
  v.union([finite, v.pipe(v.string(), v.transform((s): number | null => (s.trim() === '' ? null : Number(s))), v.nullable(finite))]),
);
const entryTexts = maybe(v.array(v.string()));
const entryFlag = maybe(v.boolean());

const Entry = v.looseObject({
  id: idField(),
  name: v.optional(serviceText()),
  description: entryText,
  category: entryText,
  price: entryAmount,
  duration: entryAmount,
  depositAmount: entryAmount,
  pricingModel: entryText,
  serviceType: entryTexts,
  requiresAppointment: entryFlag,
  barcode: entryText,
  images: entryTexts,
  deliveryOptions: entryTexts,
  stock: entryAmount,
  unitType: entryText,
  isActive: entryFlag,
  isAvailable: entryFlag,
  ortakServiceId: maybe(idField()),
  ortakProductId: maybe(idField()),
  variants: maybe(v.array(v.looseObject({ name: nameField(), price: amountField() }))),
  optionGroups: maybe(v.array(StoredOptionGroup)),
});

/** A service or product as the service sends it; ids are kept as texts. */
export type Entry = v.InferOutput<typeof Entry>;

const Branch = v.looseObject({ id: idField(), name: nameField() });
const BranchServices = v.looseObject({ branchId: plainText(), services: listOf(Entry) });
const BranchProducts = v.looseObject({ branchId: plainText(), products: listOf(Entry) });
const BranchServiceIds = v.looseObject({ branchId: plainText(), serviceIds: listOf(idField()) });
const BranchProductIds = v.looseObject({ branchId: plainText(), productIds: listOf(idField()) });

const ProductsBusiness = v.looseObject({
  id: idField(),
  branches: listOf(Branch),
  branchServices: listOf(BranchServices),
  branchProducts: listOf(BranchProducts),
  branchOrtakServiceIds: listOf(BranchServiceIds),
  branchOrtakProductIds: listOf(BranchProductIds),
  services: listOf(Entry),
  products: listOf(Entry),
  defaultServices: listOf(Entry),
  defaultProducts: listOf(Entry),
  customCategories: listOf(nameField()),
  customProductCategories: listOf(nameField()),
  customServiceCategories: listOf(nameField()),
  features: maybe(v.looseObject({ cargo: entryFlag })),
});
export type ProductsBusiness = v.InferOutput<typeof ProductsBusiness>;

/** The business read (its `businesses`' first, or itself) with the entries and branches the page draws; null for none. */
export const ProductsBusinessAnswer = v.pipe(v.unknown(), v.transform(businessOf), v.nullable(ProductsBusiness));

/** The shared catalogue's answer; null leaves the business's own lists in its place. */
export const SharedCatalogueAnswer = v.nullish(v.looseObject({ defaultServices: listOf(Entry), defaultProducts: listOf(Entry) }), null);

/** The business's option groups, each with the entry it comes from (the options copy dialog). */
export const ModifierGroupsAnswer = v.pipe(
  v.nullish(v.looseObject({ groups: listOf(StoredOptionGroup) })),
  v.transform((answer) => (answer?.groups ?? []).map(groupForm)),
);

/** An entry of the page's lists: whether it comes from the shared catalogue. */
export interface ListEntry {
  item: Entry;
  shared: boolean;
  /** The shared catalogue's id this entry stands for. */
  sharedId: string | null;
}

export type Kind = 'service' | 'product';

function isObject(x: unknown): x is Record<string, unknown> {
  return typeof x === 'object' && x !== null && !Array.isArray(x);
}

export function sharedIdOf(item: Entry, kind: Kind): string | null {
  return (kind === 'service' ? item.ortakServiceId : item.ortakProductId) ?? null;
}

// ---- sales units and stock -----------------------------------------------

export const SALES_UNITS = ['piece', 'kg', 'g', 'm', 'cm', 'm2', 'L', 'hour', 'portion', 'box'] as const;
export type SalesUnit = (typeof SALES_UNITS)[number];
const WHOLE_UNITS: readonly SalesUnit[] = ['piece', 'box', 'portion'];

const SHORT_UNITS: Record<Language, Record<SalesUnit, string>> = {
  tr: { piece: 'adet', kg: 'kg', g: 'g', m: 'm', cm: 'cm', m2: 'm²', L: 'L', hour: 'saat', portion: 'porsiyon', box: 'koli' },
  en: { piece: 'pcs', kg: 'kg', g: 'g', m: 'm', cm: 'cm', m2: 'm²', L: 'L', hour: 'hr', portion: 'portion', box: 'box' },
  az: { piece: 'ədəd', kg: 'kq', g: 'q', m: 'm', cm: 'sm', m2: 'm²', L: 'L', hour: 'saat', portion: 'porsiya', box: 'qutu' },
};

export function normalizeUnit(unit: unknown): SalesUnit {
  return (SALES_UNITS as readonly unknown[]).includes(unit) ? (unit as SalesUnit) : 'piece';
}

export function isWholeUnit(unit: unknown): boolean {
  return WHOLE_UNITS.includes(normalizeUnit(unit));
}

export function unitShort(unit: unknown, language: Language): string {
  return (SHORT_UNITS[language] ?? SHORT_UNITS.tr)[normalizeUnit(unit)];
}

/** Three decimals for fractional units, the whole part for whole units, never below 0. */
export function roundStock(value: number, unit: unknown): number {
  if (!Number.isFinite(value) || value <= 0) return 0;
  return isWholeUnit(unit) ? Math.trunc(value) : Math.round(value * 1000) / 1000;
}

/** A stock field: blank keeps no stock; the kit reader refuses "-5" and "12 adet". */
export const STOCK_RULES: AmountRules = { blank: null };

/**
 * The stock typed in the form: null for an empty field or one the reader
 * refuses, else the amount as a Turkish user types it ("1.250" is 1250,
 * "2,5" is 2.5), rounded for the unit.
 */
export function readStock(text: string, unit: unknown): number | null {
  const n = amountValue(text, STOCK_RULES);
  return n === null ? null : roundStock(n, unit);
}

/** "2,5 kg", "12 adet": the whole number or at most three decimals, a no-break space, the short unit. */
export function formatStock(quantity: number | null | undefined, unit: unknown, language: Language): string {
  const n = roundStock(quantity ?? 0, unit);
  const text = isWholeUnit(unit)
    ? String(n)
    : n.toLocaleString(language === 'en' ? 'en-US' : language === 'az' ? 'az-AZ' : 'tr-TR', { maximumFractionDigits: 3, useGrouping: false });
  return `${text}\u00a0${unitShort(unit, language)}`;
}

// ---- switches ---------------------------------------------------------------

/** A product is on unless the service marked it off by either field. */
export function productIsOn(item: Entry): boolean {
  return item.isActive !== false && item.isAvailable !== false;
}

export function serviceIsOn(item: Entry): boolean {
  return item.isActive !== false;
}

export function switchBody(kind: Kind, item: Entry): Record<string, unknown> {
  return kind === 'service'
    ? { serviceId: item.id, isActive: !serviceIsOn(item) }
    : { productId: item.id, isAvailable: !productIsOn(item) };
}

// ---- the business and its branch view ------------------------------------------

/** The first entry of the answer's `businesses`, else the answer itself when it is a business. */
export function businessOf(answer: unknown): Record<string, unknown> | null {
  if (!isObject(answer)) return null;
  const list = answer.businesses;
  if (Array.isArray(list)) return isObject(list[0]) ? list[0] : null;
  return idText(answer.id) !== null ? answer : null;
}

export interface SharedCatalogue {
  defaultServices: Entry[];
  defaultProducts: Entry[];
}

/**
 * A business record as the page reads it. Readers that hand over a record
 * not parsed by its schema (the branches page's) are checked here: a field of
 * another shape throws as a failed read; a parsed record reads the same again.
 */
function productsBusiness(business: ProductsBusiness | Record<string, unknown> | null): ProductsBusiness | null {
  return business === null ? null : parseAnswer(ProductsBusiness, business);
}

/** The shared catalogue's answer, else (none) the business's own lists; a catalogue of another shape throws as a failed read. */
export function sharedOf(answer: unknown, business: ProductsBusiness | Record<string, unknown> | null): SharedCatalogue {
  const shared = parseAnswer(SharedCatalogueAnswer, answer);
  if (shared) return { defaultServices: shared.defaultServices, defaultProducts: shared.defaultProducts };
  const b = productsBusiness(business);
  return { defaultServices: b?.defaultServices ?? [], defaultProducts: b?.defaultProducts ?? [] };
}

export interface BranchView {
  branches: { id: string; name: ServiceText }[];
  branchId: string | null;
  services: ListEntry[];
  products: ListEntry[];
  /** Shared ids the branch holds, by reference or as its own copy. */
  takenServiceIds: Set<string>;
  takenProductIds: Set<string>;
  customCategories: ServiceText[];
  cargo: boolean;
}

function mergeBranch(kind: Kind, shared: Entry[], taken: Set<string>, own: Entry[]): ListEntry[] {
  const first = shared.filter((e) => taken.has(e.id)).map((item) => ({ item, shared: true, sharedId: item.id }));
  const shown = new Set(first.map((e) => e.item.id));
  const rest = own
    .filter((e) => !shown.has(e.id))
    .map((item) => {
      const sharedId = sharedIdOf(item, kind);
      return { item, shared: sharedId !== null, sharedId };
    });
  return [...first, ...rest];
}

const sharedIds = (list: Entry[], kind: Kind) => list.map((e) => sharedIdOf(e, kind)).filter((x): x is string => x !== null);

export function branchView(business: ProductsBusiness | Record<string, unknown> | null, shared: SharedCatalogue, selected: string | null): BranchView {
  const b = productsBusiness(business);
  const branches = (b?.branches ?? []).map((x) => ({ id: x.id, name: hasServiceText(x.name) ? x.name : x.id }));
  const branchId = branches.some((x) => x.id === selected) ? selected : (branches[0]?.id ?? null);
  const categories = new Map<string, ServiceText>();
  for (const list of [b?.customCategories, b?.customProductCategories, b?.customServiceCategories]) {
    for (const c of list ?? []) {
      // One category by its Turkish name, in whichever list it is kept.
      const key = localName(c, SERVICE_LANGUAGE).trim();
      if (key && !categories.has(key)) categories.set(key, c);
    }
  }
  const cargo = b?.features?.cargo === true;
  let services: ListEntry[];
  let products: ListEntry[];
  let takenServiceIds = new Set<string>();
  let takenProductIds = new Set<string>();
  if (b && branchId !== null) {
    const ownServices = b.branchServices.find((x) => x.branchId === branchId)?.services ?? [];
    const ownProducts = b.branchProducts.find((x) => x.branchId === branchId)?.products ?? [];
    const svcRefs = new Set(b.branchOrtakServiceIds.find((x) => x.branchId === branchId)?.serviceIds ?? []);
    const prdRefs = new Set(b.branchOrtakProductIds.find((x) => x.branchId === branchId)?.productIds ?? []);
    services = mergeBranch('service', shared.defaultServices, svcRefs, ownServices);
    products = mergeBranch('product', shared.defaultProducts, prdRefs, ownProducts);
    takenServiceIds = new Set([...svcRefs, ...sharedIds(ownServices, 'service')]);
    takenProductIds = new Set([...prdRefs, ...sharedIds(ownProducts, 'product')]);
  } else {
    services = (b?.services ?? []).map((item) => ({ item, shared: false, sharedId: null }));
    products = (b?.products ?? []).map((item) => ({ item, shared: false, sharedId: null }));
  }
  return { branches, branchId, services, products, takenServiceIds, takenProductIds, customCategories: [...categories.values()], cargo };
}

/** Search by name, products also by barcode, ignoring Turkish letters and case. */
const byName = foldedFilter((e: ListEntry) => [e.item.name]);
const byNameOrBarcode = foldedFilter((e: ListEntry) => [e.item.name, e.item.barcode]);

export function searchEntries(list: ListEntry[], search: string, kind: Kind): ListEntry[] {
  const q = search.trim();
  if (!q) return list;
  return (kind === 'product' ? byNameOrBarcode : byName)(list, foldedNeedle(q));
}

export function lowestVariantPrice(item: Entry): number | null {
  const prices = (item.variants ?? []).map((x) => x.price);
  return prices.length ? Math.min(...prices) : null;
}

/** The category a pool entry is filed under when it has none. */
export function poolCategory(item: Entry, fallback: string): string {
  return item.category?.trim() ? item.category : fallback;
}

// ---- forms -------------------------------------------------------------------

export interface VariantRow {
  name: string;
  price: string;
  /** The name as stored: an edit keeps its other languages. */
  storedName?: ServiceText;
}

/** Named variants, trimmed, their price as a number or 0; sent only when there are at least two. */
export function variantsToSend(rows: VariantRow[]): Variant[] {
  const named = rows.filter((r) => r.name.trim() !== '').map((r) => ({ name: editedText(r.storedName, r.name.trim()), price: priceOf(r.price) }));
  return named.length >= 2 ? named : [];
}

export interface ServiceForm {
  name: string;
  /** The name as stored: an edit keeps its other languages. */
  storedName: ServiceText;
  description: string;
  duration: string;
  price: string;
  category: string;
  serviceType: string[];
  requiresAppointment: boolean;
  depositAmount: string;
  pricingModel: 'fixed' | 'deposit_then_final';
  variants: VariantRow[];
  optionGroups: OptionGroup[];
}

export interface ProductForm {
  name: string;
  /** The name as stored: an edit keeps its other languages. */
  storedName: ServiceText;
  description: string;
  price: string;
  category: string;
  barcode: string;
  images: string[];
  deliveryOptions: string[];
  stock: string;
  isAvailable: boolean;
  unitType: SalesUnit;
  variants: VariantRow[];
  optionGroups: OptionGroup[];
}

export function emptyServiceForm(requiresAppointment = false): ServiceForm {
  return {
    name: '', storedName: '', description: '', duration: '', price: '', category: '', serviceType: [], requiresAppointment,
    depositAmount: '', pricingModel: 'fixed', variants: [], optionGroups: [],
  };
}

export function emptyProductForm(): ProductForm {
  return {
    name: '', storedName: '', description: '', price: '', category: '', barcode: '', images: [], deliveryOptions: [], stock: '',
    isAvailable: false, unitType: 'piece', variants: [], optionGroups: [],
  };
}

/** A stored number as its field shows it, so that it reads back as the same number ("2,125", never "2.125"). */
const field = (n: number | null | undefined) => amountText(n);

function variantRows(variants: Entry['variants']): VariantRow[] {
  return (variants ?? []).map((x) => ({ price: field(x.price), ...formName(x.name) }));
}

/** The name in the form's language and, when it is kept per language, the stored one its edit keeps. */
function formName(name: ServiceText | null | undefined): { name: string; storedName?: ServiceText } {
  return { name: localName(name, SERVICE_LANGUAGE), ...(name !== null && typeof name === 'object' ? { storedName: name } : {}) };
}

/** A stored option group as the options dialog edits it. */
export function groupForm(g: StoredOptionGroup): OptionGroup {
  return {
    id: g.id,
    ...formName(g.name),
    type: g.type === 'checkbox' ? 'checkbox' : 'radio',
    required: g.required,
    ...(g.type === 'checkbox' && typeof g.maxSelections === 'number' ? { maxSelections: g.maxSelections } : {}),
    options: g.options.map((o) => ({ id: o.id, ...formName(o.name), priceAdd: o.priceAdd, isAvailable: o.isAvailable })),
    ...(g.sourceItemName !== undefined && g.sourceItemName !== null ? { sourceItemName: g.sourceItemName } : {}),
  };
}

/**
 * The groups as the options dialog edits them. Readers that hand over a
 * business record not parsed by its schema (the branches page's) are checked
 * here: a group of another shape throws as a failed read, never a blank.
 */
export function optionGroupsOf(groups: unknown): OptionGroup[] {
  return parseAnswer(listOf(StoredOptionGroup), groups).map(groupForm);
}

/** The groups as the service stores them: each name edited in the form's language, its other languages kept. */
export function groupsToSend(groups: OptionGroup[]): StoredOptionGroup[] {
  return groups.map(({ storedName, sourceItemName: _source, ...g }) => ({
    ...g,
    name: editedText(storedName, g.name),
    options: g.options.map(({ storedName: stored, ...o }) => ({ ...o, name: editedText(stored, o.name) })),
  }));
}

/** A group's or option's name in the page's language. */
export const groupText = (g: { name: string; storedName?: ServiceText }, language: string): string =>
  g.storedName !== undefined ? localName(g.storedName, language) || g.name : g.name;

export function pricingModelOf(v: unknown): 'fixed' | 'deposit_then_final' {
  return v === 'deposit_then_final' ? v : 'fixed';
}

export function serviceFormOf(item: Entry): ServiceForm {
  return {
    name: localName(item.name, SERVICE_LANGUAGE), storedName: item.name ?? '', description: item.description ?? '', duration: field(item.duration), price: field(item.price),
    category: item.category ?? '', serviceType: item.serviceType ?? [], requiresAppointment: item.requiresAppointment === true,
    depositAmount: field(item.depositAmount), pricingModel: pricingModelOf(item.pricingModel), variants: variantRows(item.variants),
    optionGroups: optionGroupsOf(item.optionGroups),
  };
}

export function productFormOf(item: Entry): ProductForm {
  return {
    name: localName(item.name, SERVICE_LANGUAGE), storedName: item.name ?? '', description: item.description ?? '', price: field(item.price), category: item.category ?? '',
    barcode: item.barcode ?? '', images: item.images ?? [], deliveryOptions: item.deliveryOptions ?? [], stock: field(item.stock),
    isAvailable: productIsOn(item), unitType: normalizeUnit(item.unitType), variants: variantRows(item.variants),
    optionGroups: optionGroupsOf(item.optionGroups),
  };
}

/** A price as typed; a refused text counts 0 here, and the form is not valid while one stands. */
function priceOf(text: string): number {
  return amountValue(text) ?? 0;
}

const amountsRead = (texts: string[]) => texts.every((t) => amountValue(t) !== null);

/** Option prices go in steps of 0.5; a refused text is kept as NaN so no form sends it. */
export const OPTION_PRICE_RULES = { step: 0.5 } as const;
export const readOptionPrice = (text: string): number => amountValue(text, OPTION_PRICE_RULES) ?? Number.NaN;
// A stored price off the steps counts too: its field names it, so the save must not pass it on.
const optionPriceOk = (n: number) => Number.isFinite(n) && amountValue(amountText(n), OPTION_PRICE_RULES) !== null;
const optionPricesRead = (groups: OptionGroup[]) => groups.every((g) => g.options.every((o) => optionPriceOk(o.priceAdd)));

/** A group's most choices: a whole number; blank is no limit. */
export const MAX_SELECTIONS_RULES: AmountRules = { whole: true, blank: null };
/** The most choices as typed: undefined for no limit (blank or 0), NaN while the text is refused so no form sends it. */
export function readMaxSelections(text: string): number | undefined {
  const read = amountValue(text, MAX_SELECTIONS_RULES);
  if (read === null) return text.trim() === '' ? undefined : Number.NaN;
  return read >= 1 ? read : undefined;
}
const maxSelectionsOk = (g: OptionGroup) => g.maxSelections === undefined || (Number.isInteger(g.maxSelections) && g.maxSelections >= 1);
const groupsRead = (groups: OptionGroup[]) => optionPricesRead(groups) && groups.every(maxSelectionsOk);

/** A service's duration in minutes: a whole number; blank sends none. */
export const DURATION_RULES: AmountRules = { whole: true, blank: null };

export function serviceValid(f: ServiceForm): boolean {
  if (f.name.trim() === '') return false;
  if (!amountsRead([f.price, f.depositAmount, ...f.variants.map((v) => v.price)]) || !groupsRead(f.optionGroups)) return false;
  if (amountProblem(f.duration, DURATION_RULES)) return false;
  return f.pricingModel === 'deposit_then_final' || priceOf(f.price) > 0 || variantsToSend(f.variants).length >= 2;
}

export function productValid(f: ProductForm): boolean {
  if (f.name.trim() === '') return false;
  if (!amountsRead([f.price, ...f.variants.map((v) => v.price)]) || !groupsRead(f.optionGroups)) return false;
  if (amountProblem(f.stock, STOCK_RULES)) return false;
  return priceOf(f.price) > 0 || variantsToSend(f.variants).length >= 2;
}

/** The service fields every write sends (add, edit, the shared copy). */
export function serviceFields(f: ServiceForm): Record<string, unknown> {
  const variants = variantsToSend(f.variants);
  const out: Record<string, unknown> = {
    name: editedText(f.storedName, f.name.trim()),
    description: f.description.trim(),
    price: variants.length ? 0 : priceOf(f.price),
    category: f.category.trim() || 'Diger',
    serviceType: f.serviceType,
    requiresAppointment: f.requiresAppointment,
    pricingModel: f.pricingModel,
    depositAmount: Math.max(0, priceOf(f.depositAmount)),
    variants,
  };
  const duration = amountValue(f.duration, DURATION_RULES);
  if (duration !== null) out.duration = duration;
  return out;
}

export function serviceOverrides(f: ServiceForm): Record<string, unknown> {
  const s = serviceFields(f);
  return {
    name: s.name, description: s.description, price: s.price, category: s.category, variants: s.variants,
    duration: s.duration, requiresAppointment: s.requiresAppointment, depositAmount: s.depositAmount, pricingModel: s.pricingModel,
  };
}

/** The product fields of the shared copy; add and edit send these plus option groups. */
export function productFields(f: ProductForm): Record<string, unknown> {
  const variants = variantsToSend(f.variants);
  const unitType = normalizeUnit(f.unitType);
  const out: Record<string, unknown> = {
    name: editedText(f.storedName, f.name.trim()),
    description: f.description.trim(),
    price: variants.length ? 0 : priceOf(f.price),
    category: f.category.trim() || 'Genel',
    barcode: f.barcode.trim(),
    images: f.images,
    deliveryOptions: f.deliveryOptions,
    isAvailable: f.isAvailable,
    unitType,
    variants,
  };
  const stock = readStock(f.stock, unitType);
  if (stock !== null) out.stock = stock;
  return out;
}

export function productOverrides(f: ProductForm): Record<string, unknown> {
  const p = productFields(f);
  return {
    name: p.name, description: p.description, price: p.price, category: p.category, variants: p.variants,
    isActive: f.isAvailable, barcode: p.barcode, stock: p.stock, unitType: p.unitType, deliveryOptions: p.deliveryOptions,
  };
}

/** Typing a stock sets the availability: above 0 available, 0 not; an empty field changes nothing. */
export function withStockText(f: ProductForm, stockText: string): ProductForm {
  const stock = readStock(stockText, f.unitType);
  return { ...f, stock: stockText, ...(stock === null ? {} : { isAvailable: stock > 0 }) };
}

// ---- shared-catalogue writes ---------------------------------------------------

/**
 * The fresh shared list with one entry changed: it keeps its id and every
 * field the form does not carry. Null when the entry is gone meanwhile.
 */
export function replaceShared(fresh: Entry[], id: string, changes: Record<string, unknown>): Entry[] | null {
  const at = fresh.findIndex((e) => e.id === id);
  if (at < 0) return null;
  const next = fresh.slice();
  next[at] = { ...fresh[at], ...changes, id: fresh[at].id };
  return next;
}

export function newSharedService(item: Entry, now: number): Entry {
  return {
    id: `ortak_svc_${now}`,
    name: item.name ?? '',
    description: item.description ?? '',
    duration: item.duration,
    price: item.price,
    category: item.category || 'Diger',
    isActive: true,
    requiresAppointment: item.requiresAppointment === true,
    depositAmount: item.depositAmount,
    pricingModel: pricingModelOf(item.pricingModel),
    serviceType: item.serviceType ?? [],
    variants: item.variants ?? [],
  };
}

export function newSharedProduct(item: Entry, now: number): Entry {
  return {
    id: `ortak_${now}`,
    name: item.name ?? '',
    description: item.description ?? '',
    price: item.price,
    category: item.category || 'Genel',
    isActive: true,
    barcode: item.barcode,
    images: item.images ?? [],
    stock: item.stock,
    isAvailable: item.isAvailable,
    deliveryOptions: item.deliveryOptions ?? [],
    unitType: normalizeUnit(item.unitType),
    variants: item.variants ?? [],
  };
}

/** A shared entry's fields as the take-from-shared request sends them. */
export function takeFromSharedBody(kind: Kind, entry: Entry): Record<string, unknown> {
  const { id, ...fields } = entry;
  return kind === 'service' ? { ...fields, ortakServiceId: id } : { ...fields, ortakProductId: id };
}

// ---- option groups ------------------------------------------------------------

export type GroupProblem =
  | { kind: 'unnamedGroup' }
  | { kind: 'noOptions'; group: string }
  | { kind: 'unnamedOption'; group: string }
  | { kind: 'optionPrice'; group: string }
  | { kind: 'maxSelections'; group: string };

/** The first problem of the groups, checked group by group in order. */
export function checkOptionGroups(groups: OptionGroup[]): GroupProblem | null {
  for (const g of groups) {
    if (!hasServiceText(g.name)) return { kind: 'unnamedGroup' };
    const name = localName(g.name, SERVICE_LANGUAGE).trim();
    if (g.options.length === 0) return { kind: 'noOptions', group: name };
    if (g.options.some((o) => !hasServiceText(o.name))) return { kind: 'unnamedOption', group: name };
    if (!optionPricesRead([g])) return { kind: 'optionPrice', group: name };
    if (!maxSelectionsOk(g)) return { kind: 'maxSelections', group: name };
  }
  return null;
}

/** The first 12 characters of a random UUID. */
export function newGroupId(): string {
  return crypto.randomUUID().slice(0, 12);
}

export function newGroup(makeId: () => string = newGroupId): OptionGroup {
  return { id: makeId(), name: '', type: 'radio', required: false, options: [newOption(makeId)] };
}

export function newOption(makeId: () => string = newGroupId): GroupOption {
  return { id: makeId(), name: '', priceAdd: 0, isAvailable: true };
}

/** Copies with new ids for each group and option, without their source name. */
export function copyGroups(groups: OptionGroup[], makeId: () => string = newGroupId): OptionGroup[] {
  return groups.map(({ sourceItemName: _source, ...g }) => ({
    ...g,
    id: makeId(),
    options: g.options.map((o) => ({ ...o, id: makeId() })),
  }));
}

export function optionCount(groups: OptionGroup[]): number {
  return groups.reduce((sum, g) => sum + g.options.length, 0);
}

// ---- categories --------------------------------------------------------------

export const DEFAULT_CATEGORY_CHIPS = ['Sac', 'Sakal', 'Cilt Bakimi', 'Paketler', 'Sac Bakimi', 'Sakal Bakimi', 'Stil Urunleri', 'Aksesuarlar', 'genel', 'Diger'];

/** The custom list with the name added, or null when it is blank, a default chip or already there. */
export function addCategory(custom: ServiceText[], name: string): ServiceText[] | null {
  const n = name.trim();
  if (!n || DEFAULT_CATEGORY_CHIPS.includes(n) || custom.some((c) => localName(c, SERVICE_LANGUAGE).trim() === n)) return null;
  return [...custom, n];
}

/** The category an uncategorised shared entry is filed under, in the inline pool and in the dialog. */
export const POOL_FALLBACK: Record<Kind, string> = { service: 'Saç', product: 'genel' };
export const PICK_FALLBACK: Record<Kind, string> = { service: 'Diger', product: 'genel' };

/** The entry with this id as a business read has it now (the branch's own, else the business's), or null. */
export function entryIn(answer: unknown, kind: Kind, branchId: string | null, id: string): Entry | null {
  const view = branchView(parseAnswer(ProductsBusinessAnswer, answer), { defaultServices: [], defaultProducts: [] }, branchId);
  const list = kind === 'service' ? view.services : view.products;
  return list.find((e) => e.item.id === id)?.item ?? null;
}
