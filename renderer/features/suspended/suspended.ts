// Rules of the suspended products page: which product list carries the
// donatable marks and how they are written over a fresh copy, the feature
// switch written over the business as stored, the fund's figures, the
// hand-over form's checks and body, and the history's dates.
import { amountText, storedNumber } from '@/lib/amount';
import { amountProblem, amountValue, type AmountRules } from '@/lib/amountField';
import { businessBranches, idText, overlayBranch, withSavedFeatures } from '@/lib/business';
import { ISTANBUL_OFFSET_MS } from '@/lib/dates';
import { changedById } from '@/lib/listWrite';
import { serviceText, type ServiceText } from '@/lib/serviceText';
import type { BusinessEntry } from '@/lib/store';

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown) => storedNumber(v) ?? 0;

/** The business of a "businesses?businessId=" answer. */
export function firstBusiness(answer: unknown): BusinessEntry | null {
  const list = isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses.filter(isObject) : [];
  return (list[0] as BusinessEntry | undefined) ?? null;
}

const branchOf = (entry: BusinessEntry, branchId: string | null) => businessBranches(entry).find((b) => idText(b.id) === branchId) ?? null;

/** Whether the switch is on for the branch shown: its own value when it has one, else the business's. */
export const featureOn = (entry: BusinessEntry, branchId: string | null): boolean =>
  overlayBranch(entry, branchOf(entry, branchId)).suspendedProduct === true;

export interface FeatureWrite {
  method: 'put' | 'patch';
  path: string;
  body: Obj;
  /** The business as stored afterwards, for the panel's switches. */
  entry: BusinessEntry;
}

/**
 * The switch written over the business as stored now: into the branch when
 * the branch has its own value, else into the business; every other feature
 * stays as stored (the service keeps a feature record whole).
 */
export function featureWrite(businessId: string, stored: BusinessEntry, branchId: string | null, on: boolean): FeatureWrite {
  const q = encodeURIComponent(businessId);
  const branch = branchOf(stored, branchId);
  if (branch && isObject(branch.features) && 'suspendedProduct' in branch.features) {
    const features = { ...branch.features, suspendedProduct: on };
    return {
      method: 'patch',
      path: `/api/vendor/businesses/branches?businessId=${q}`,
      body: { id: idText(branch.id), features },
      entry: withSavedFeatures(stored, idText(branch.id), features),
    };
  }
  const features = { ...(isObject(stored.features) ? stored.features : {}), suspendedProduct: on };
  return {
    method: 'put',
    path: `/api/vendor/businesses/update?businessId=${q}`,
    body: { features },
    entry: withSavedFeatures(stored, null, features),
  };
}

export interface MarkableProduct {
  id: string;
  name: ServiceText;
  price: unknown;
  suspendable: boolean;
}

export type ProductField = 'defaultProducts' | 'products';

/** Shared default products when the business has some, else its own products. */
export function productFieldOf(business: Obj | null): ProductField {
  return business && Array.isArray(business.defaultProducts) && business.defaultProducts.length > 0 ? 'defaultProducts' : 'products';
}

export function rawProducts(business: Obj | null): Obj[] {
  if (!business) return [];
  const list = business[productFieldOf(business)];
  return (Array.isArray(list) ? list : []).filter(isObject);
}

export function markableProducts(business: Obj | null): MarkableProduct[] {
  return rawProducts(business).flatMap((p) => {
    const id = idText(p.id);
    return id === null ? [] : [{ id, name: serviceText(p.name), price: p.price, suspendable: p.suspendable === true }];
  });
}

export type Marks = Record<string, boolean>;

export const marksOf = (list: MarkableProduct[]): Marks => Object.fromEntries(list.map((p) => [p.id, p.suspendable]));

export function marksDiffer(edited: Marks, saved: Marks): boolean {
  const ids = new Set([...Object.keys(edited), ...Object.keys(saved)]);
  return [...ids].some((id) => (edited[id] ?? false) !== (saved[id] ?? false));
}

/** The marks the user changed against those the page loaded. */
export const changedMarks = (edited: Marks, loaded: Marks): Marks => changedById(edited, loaded, (a, b) => (a ?? false) === (b ?? false));

/**
 * The fresh entries with `suspendable` set from the marks by product id;
 * every other field, and every entry the page did not show, stays as the
 * service has it now.
 */
export function withMarks(fresh: Obj[], marks: Marks): Obj[] {
  return fresh.map((p) => {
    const id = idText(p.id);
    return id !== null && id in marks ? { ...p, suspendable: marks[id] } : p;
  });
}

// ---- fund -------------------------------------------------------------------------

export interface FundItem {
  productId: string;
  productName: ServiceText;
  donated: number;
  dispensed: number;
  available: number;
}
export interface Fund {
  frozenByAdmin: boolean;
  totalDonations: number;
  totalDispensed: number;
  items: FundItem[];
}

export function fundOf(answer: unknown): Fund | null {
  const fund = isObject(answer) ? answer.fund : null;
  if (!isObject(fund)) return null;
  return {
    frozenByAdmin: fund.frozenByAdmin === true,
    totalDonations: num(fund.totalDonations),
    totalDispensed: num(fund.totalDispensed),
    items: (Array.isArray(fund.items) ? fund.items : []).filter(isObject).flatMap((i) => {
      const productId = idText(i.productId);
      return productId === null
        ? []
        : [{ productId, productName: serviceText(i.productName), donated: num(i.donated), dispensed: num(i.dispensed), available: num(i.available) }];
    }),
  };
}

export const availableTotal = (fund: Fund) => fund.items.reduce((s, i) => s + i.available, 0);

// ---- hand-over -----------------------------------------------------------------------

export interface HandoverLine {
  productId: string;
  productName: ServiceText;
  available: number;
  /** The quantity field's text; empty is none. */
  text: string;
}

export const NOTE_LIMIT = 500;

/** Hand-over quantities are whole numbers; an empty field hands nothing out. */
export const QUANTITY_RULES: AmountRules = { whole: true, blank: 0 };

export const handoverLines = (fund: Fund | null): HandoverLine[] =>
  (fund?.items ?? []).filter((i) => i.available > 0).map((i) => ({ productId: i.productId, productName: i.productName, available: i.available, text: '' }));

/** The field's text as typed, except that a quantity above what is available is kept at what is available. */
export function handoverText(text: string, available: number): string {
  const n = amountValue(text, QUANTITY_RULES);
  return n !== null && n > available ? amountText(Math.max(0, available)) : text;
}

/** Only web addresses are passed on as photos; anything else could run or mislead where it is shown. */
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

export type HandoverProblem = 'noQuantity' | 'noteRequired' | 'badPhoto';

export type HandoverCheck =
  /** A quantity field's text is refused; the field names why. */
  | { refused: true }
  | { problem: HandoverProblem }
  | { body: { items: { productId: string; quantity: number }[]; note: string; photoUrl?: string } };

export function handoverBody(lines: HandoverLine[], note: string, photo: string): HandoverCheck {
  if (lines.some((l) => amountProblem(l.text, QUANTITY_RULES) !== null)) return { refused: true };
  const items = lines
    .map((l) => ({ productId: l.productId, quantity: amountValue(l.text, QUANTITY_RULES) ?? 0 }))
    .filter((i) => i.quantity > 0);
  if (items.length === 0) return { problem: 'noQuantity' };
  if (note.trim() === '') return { problem: 'noteRequired' };
  const photoUrl = photo.trim();
  if (photoUrl !== '' && !isWebAddress(photoUrl)) return { problem: 'badPhoto' };
  return { body: { items, note: note.trim(), ...(photoUrl !== '' ? { photoUrl } : {}) } };
}

// ---- history --------------------------------------------------------------------------

const two = (n: number) => String(n).padStart(2, '0');

/** "dd.MM.yyyy HH:mm" in Istanbul time; the value itself when it is no date. */
export function historyDate(value: unknown): string {
  const text = typeof value === 'string' ? value : String(value ?? '');
  const at = typeof value === 'string' || typeof value === 'number' ? Date.parse(String(value)) : Number.NaN;
  if (Number.isNaN(at)) return text;
  const d = new Date(at + ISTANBUL_OFFSET_MS);
  return `${two(d.getUTCDate())}.${two(d.getUTCMonth() + 1)}.${d.getUTCFullYear()} ${two(d.getUTCHours())}:${two(d.getUTCMinutes())}`;
}

export interface HistoryPage {
  donations: { id: string; donorName: string | null; productName: ServiceText; quantity: number; createdAt: unknown }[];
  dispenses: { id: string; items: { productName: ServiceText; quantity: number }[]; note: string; photoUrl: string | null; createdAt: unknown }[];
  hasMore: boolean;
}

export function historyOf(answer: unknown): HistoryPage {
  const a = isObject(answer) ? answer : {};
  const list = (v: unknown) => (Array.isArray(v) ? v.filter(isObject) : []);
  return {
    donations: list(a.donations).map((d, i) => ({
      id: idText(d.id) ?? `d${i}`,
      donorName: typeof d.donorName === 'string' && d.donorName.trim() !== '' ? d.donorName : null,
      productName: serviceText(d.productName),
      quantity: num(d.quantity),
      createdAt: d.createdAt,
    })),
    dispenses: list(a.dispenses).map((d, i) => ({
      id: idText(d.id) ?? `s${i}`,
      items: list(d.items).map((it) => ({ productName: serviceText(it.productName), quantity: num(it.quantity) })),
      note: typeof d.note === 'string' ? d.note : '',
      photoUrl: typeof d.photoUrl === 'string' && d.photoUrl !== '' ? d.photoUrl : null,
      createdAt: d.createdAt,
    })),
    hasMore: a.hasMore === true,
  };
}
