// Rules of the suspended products page: which product list carries the
// donatable marks and how they are written over a fresh copy, the fund's
// figures, the hand-over form's checks and body, and the history's dates.
import { idText } from '@/lib/business';
import { ISTANBUL_OFFSET_MS } from '@/lib/dates';
import { changedById } from '@/lib/listWrite';

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);

export interface MarkableProduct {
  id: string;
  name: string;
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
    return id === null ? [] : [{ id, name: String(p.name ?? ''), price: p.price, suspendable: p.suspendable === true }];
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
  productName: string;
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
        : [{ productId, productName: String(i.productName ?? ''), donated: num(i.donated), dispensed: num(i.dispensed), available: num(i.available) }];
    }),
  };
}

export const availableTotal = (fund: Fund) => fund.items.reduce((s, i) => s + i.available, 0);

// ---- hand-over -----------------------------------------------------------------------

export interface HandoverLine {
  productId: string;
  productName: string;
  available: number;
  quantity: number;
}

export const NOTE_LIMIT = 500;

export const handoverLines = (fund: Fund | null): HandoverLine[] =>
  (fund?.items ?? []).filter((i) => i.available > 0).map((i) => ({ productId: i.productId, productName: i.productName, available: i.available, quantity: 0 }));

/** The quantity typed, as a whole number kept between 0 and what is available. */
export function handoverQuantity(text: string, available: number): number {
  const n = Number.parseInt(text, 10);
  if (!Number.isFinite(n)) return 0;
  return Math.min(Math.max(0, available), Math.max(0, n));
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

export function handoverBody(
  lines: HandoverLine[],
  note: string,
  photo: string,
): { problem: HandoverProblem } | { body: { items: { productId: string; quantity: number }[]; note: string; photoUrl?: string } } {
  const items = lines.filter((l) => l.quantity > 0).map((l) => ({ productId: l.productId, quantity: l.quantity }));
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
  donations: { id: string; donorName: string | null; productName: string; quantity: number; createdAt: unknown }[];
  dispenses: { id: string; items: { productName: string; quantity: number }[]; note: string; photoUrl: string | null; createdAt: unknown }[];
  hasMore: boolean;
}

export function historyOf(answer: unknown): HistoryPage {
  const a = isObject(answer) ? answer : {};
  const list = (v: unknown) => (Array.isArray(v) ? v.filter(isObject) : []);
  return {
    donations: list(a.donations).map((d, i) => ({
      id: idText(d.id) ?? `d${i}`,
      donorName: typeof d.donorName === 'string' && d.donorName.trim() !== '' ? d.donorName : null,
      productName: String(d.productName ?? ''),
      quantity: num(d.quantity),
      createdAt: d.createdAt,
    })),
    dispenses: list(a.dispenses).map((d, i) => ({
      id: idText(d.id) ?? `s${i}`,
      items: list(d.items).map((it) => ({ productName: String(it.productName ?? ''), quantity: num(it.quantity) })),
      note: typeof d.note === 'string' ? d.note : '',
      photoUrl: typeof d.photoUrl === 'string' && d.photoUrl !== '' ? d.photoUrl : null,
      createdAt: d.createdAt,
    })),
    hasMore: a.hasMore === true,
  };
}
