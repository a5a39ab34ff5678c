// Rules of the tables and QR page: the branch's tables and their changes,
// auto-release, pending guest orders per table, the table link, the staff
// order sheet's cart and body, and the QR drawing's options.
import { amountValue } from '@/lib/amountField';
import { idText } from '@/lib/business';
import type { Order } from '@/lib/orders';
import { amountField, listOf, nameField, parseAnswer } from '@/lib/schemas';
import { hasServiceText, localName, SERVICE_LANGUAGE, type ServiceText } from '@/lib/serviceText';
import * as v from 'valibot';
import { foldedContains } from '@/lib/text-fold';

export interface QrTable {
  id: string;
  name: ServiceText;
  status: string;
  occupiedAt: string | null;
}

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);

export const isOccupied = (t: Pick<QrTable, 'status'>) => t.status === 'occupied';

// ---- business and branch -------------------------------------------------------

/** The business of the answer: the one with the store's id, else the first. */
export function pickBusiness(answer: unknown, businessId: string | null): Obj | null {
  const list = isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses.filter(isObject) : [];
  return list.find((b) => idText(b.id) === businessId) ?? list[0] ?? null;
}

export function branchOf(business: Obj | null, branchId: string | null): Obj | null {
  if (!business || !branchId || !Array.isArray(business.branches)) return null;
  return business.branches.filter(isObject).find((b) => idText(b.id) === branchId) ?? null;
}

/** The table service switch: the branch's own entry when it has one, else the business's. */
export function qrMenuOn(business: Obj | null, branch: Obj | null): boolean {
  const own = isObject(branch?.features) ? (branch!.features as Obj) : null;
  if (own && 'qrMenu' in own) return own.qrMenu === true;
  return isObject(business?.features) && (business!.features as Obj).qrMenu === true;
}

// A table as the service keeps it; one without an id is no table the page can change.
const StoredTable = v.looseObject({
  id: v.optional(v.nullable(v.union([v.string(), v.number()]))),
  name: nameField(),
  status: v.optional(v.unknown()),
  occupiedAt: v.optional(v.nullable(v.string())),
});
const StoredTables = listOf(StoredTable);

// A product of the staff order sheet; one without an id or a name is left out of it.
const maybeId = v.optional(v.nullable(v.union([v.string(), v.number()])));
const SheetEntry = v.looseObject({
  id: maybeId,
  name: nameField(),
  price: amountField(),
  variants: listOf(v.looseObject({ id: maybeId, name: nameField(), price: amountField() })),
});
const SheetBusiness = v.looseObject({
  products: listOf(SheetEntry),
  branchProducts: listOf(v.looseObject({ branchId: maybeId, products: listOf(SheetEntry) })),
});

/**
 * The business read with every branch's tables and the order sheet's
 * products checked: a name of the wrong shape fails the read.
 */
export const TablesBusinessAnswer = v.nullish(
  v.looseObject({
    businesses: listOf(v.looseObject({ ...SheetBusiness.entries, branches: listOf(v.looseObject({ qrTables: StoredTables })) })),
  }),
);

/** The branch's tables, each with text ids; entries without an id are left out. */
export function tablesOf(branch: Obj | null): QrTable[] {
  return parseAnswer(StoredTables, branch?.qrTables).flatMap((t) => {
    const id = idText(t.id);
    if (id === null) return [];
    return [{ id, name: t.name, status: t.status === 'occupied' ? 'occupied' : 'empty', occupiedAt: t.occupiedAt ?? null }];
  });
}

/** The cached business answer with one branch's tables replaced (a realtime table-status event). */
export function withBranchTables(answer: unknown, branchId: string, qrTables: unknown): unknown {
  if (!isObject(answer) || !Array.isArray(answer.businesses) || !Array.isArray(qrTables)) return answer;
  return {
    ...answer,
    businesses: answer.businesses.map((b) =>
      isObject(b) && Array.isArray(b.branches)
        ? { ...b, branches: b.branches.map((br) => (isObject(br) && idText(br.id) === branchId ? { ...br, qrTables } : br)) }
        : b,
    ),
  };
}

/** The cached business answer with the branch list the release answered. */
export function withBranches(answer: unknown, businessId: string | null, branches: unknown): unknown {
  if (!isObject(answer) || !Array.isArray(answer.businesses) || !Array.isArray(branches)) return answer;
  const target = pickBusiness(answer, businessId);
  return { ...answer, businesses: answer.businesses.map((b) => (b === target ? { ...b, branches } : b)) };
}

/** The cached business answer with a branch field set. */
export function withBranchField(answer: unknown, branchId: string, field: string, value: unknown): unknown {
  if (!isObject(answer) || !Array.isArray(answer.businesses)) return answer;
  return {
    ...answer,
    businesses: answer.businesses.map((b) =>
      isObject(b) && Array.isArray(b.branches)
        ? { ...b, branches: b.branches.map((br) => (isObject(br) && idText(br.id) === branchId ? { ...br, [field]: value } : br)) }
        : b,
    ),
  };
}

// ---- table list changes ------------------------------------------------------------

export type TableChange =
  | { kind: 'add'; table: QrTable }
  | { kind: 'delete'; id: string }
  | { kind: 'status'; id: string; status: 'occupied' | 'empty'; occupiedAt: string | null };

export function newTable(name: string, now: Date, uuid: string): QrTable {
  return { id: `table_${now.getTime()}_${uuid.slice(0, 8)}`, name: name.trim(), status: 'empty', occupiedAt: null };
}

export function statusChange(id: string, occupy: boolean, now: Date): TableChange {
  return occupy
    ? { kind: 'status', id, status: 'occupied', occupiedAt: now.toISOString() }
    : { kind: 'status', id, status: 'empty', occupiedAt: null };
}

/**
 * The user's one change applied to the list as the service has it now (its
 * entries as stored, fields the page does not know included), so tables
 * changed elsewhere since the page read them are written back as they are.
 * A table deleted elsewhere is not brought back by a status change.
 */
export function applyTableChange(fresh: unknown, change: TableChange): Obj[] {
  const stored = Array.isArray(fresh) ? fresh.filter(isObject) : [];
  const isIt = (id: string) => (t: Obj) => idText(t.id) === id;
  switch (change.kind) {
    case 'add':
      return stored.some(isIt(change.table.id)) ? stored : [...stored, { ...change.table }];
    case 'delete':
      return stored.filter((t) => !isIt(change.id)(t));
    case 'status':
      return stored.map((t) => (isIt(change.id)(t) ? { ...t, status: change.status, occupiedAt: change.occupiedAt } : t));
  }
}

// ---- auto-release ----------------------------------------------------------------------

export const AUTO_RELEASE_DEFAULT = 60;
export const AUTO_RELEASE_MIN = 5;
export const AUTO_RELEASE_MAX = 480;

/** The field's whole minutes, kept within 5..480; null when the field does not read as whole minutes. */
export function autoReleaseValue(text: string): number | null {
  const n = amountValue(text, { whole: true, blank: null });
  return n === null ? null : Math.min(AUTO_RELEASE_MAX, Math.max(AUTO_RELEASE_MIN, n));
}

export function branchAutoRelease(branch: Obj | null): number {
  const v = branch?.qrAutoReleaseMinutes;
  return typeof v === 'number' && Number.isFinite(v) ? v : AUTO_RELEASE_DEFAULT;
}

/** Minutes until an occupied table frees itself; null when unknown. */
export function remainingMinutes(table: QrTable, autoMinutes: number, now: Date): number | null {
  if (!isOccupied(table) || !table.occupiedAt) return null;
  const since = Date.parse(table.occupiedAt);
  if (Number.isNaN(since)) return null;
  return Math.max(0, autoMinutes - Math.floor((now.getTime() - since) / 60_000));
}

// ---- pending guest orders ------------------------------------------------------------------

export type TableOrder = Order & { tableId?: string | number | null; branchId?: string | number | null };

/** Per table id, the newest unpaid pending QR order of the branch. */
export function pendingQrOrders(orders: Order[], branchId: string | null): Map<string, TableOrder> {
  const byTable = new Map<string, TableOrder>();
  if (!branchId) return byTable;
  for (const o of orders as TableOrder[]) {
    const tableId = idText(o.tableId);
    if (o.orderSource !== 'qr' || idText(o.branchId) !== branchId || tableId === null) continue;
    if (o.status !== 'pending' || o.paymentStatus === 'paid') continue;
    const have = byTable.get(tableId);
    if (!have || String(o.createdAt ?? '') > String(have.createdAt ?? '')) byTable.set(tableId, o);
  }
  return byTable;
}

// ---- table link ----------------------------------------------------------------------

/** The guest order page of a table; null while the business has no slug. */
export function tableLink(webBase: string, slug: unknown, branchId: string, table: Pick<QrTable, 'id' | 'name'>): string | null {
  if (typeof slug !== 'string' || slug === '') return null;
  const base = webBase.replace(/\/+$/, '');
  return `${base}/siparis/${encodeURIComponent(slug)}?branch=${branchId}&table=${encodeURIComponent(table.id)}&tableName=${encodeURIComponent(localName(table.name, SERVICE_LANGUAGE))}`;
}

export function qrFileName(tableName: string): string {
  return `qr-${tableName || 'table'}.png`;
}

// ---- order sheet --------------------------------------------------------------------------

export interface SheetVariant {
  id: string;
  name: ServiceText;
  price: number;
}
export interface SheetProduct {
  id: string;
  name: ServiceText;
  price: number;
  variants: SheetVariant[];
}
export interface CartLine {
  productId: string;
  productName: ServiceText;
  variantId: string | null;
  variantName: ServiceText | null;
  unitPrice: number;
  quantity: number;
}

/** The branch's products from `branchProducts` when it has some, else the business's; entries with id and name. */
export function sheetCatalogue(business: Obj | null, branchId: string | null): SheetProduct[] {
  if (!business) return [];
  const { branchProducts, products } = parseAnswer(SheetBusiness, business);
  const ofBranch = branchProducts.find((e) => idText(e.branchId) === branchId)?.products ?? [];
  return (ofBranch.length > 0 ? ofBranch : products).flatMap((p) => {
    const id = idText(p.id);
    if (id === null || !hasServiceText(p.name)) return [];
    const variants = p.variants.flatMap((x) => {
      const vid = idText(x.id);
      return vid === null ? [] : [{ id: vid, name: x.name, price: x.price }];
    });
    return [{ id, name: p.name, price: p.price, variants }];
  });
}

export const sheetMatches = (products: SheetProduct[], search: string) => products.filter((p) => foldedContains(p.name, search));

export function addToCart(cart: CartLine[], product: SheetProduct, variant: SheetVariant | null): CartLine[] {
  const variantId = variant?.id ?? null;
  const at = cart.findIndex((l) => l.productId === product.id && l.variantId === variantId);
  if (at >= 0) return cart.map((l, i) => (i === at ? { ...l, quantity: l.quantity + 1 } : l));
  return [...cart, {
    productId: product.id,
    productName: product.name,
    variantId,
    variantName: variant?.name ?? null,
    unitPrice: variant ? variant.price : product.price,
    quantity: 1,
  }];
}

/** One less of a line; the line goes at 0. */
export function lowerLine(cart: CartLine[], index: number): CartLine[] {
  return cart.flatMap((l, i) => (i !== index ? [l] : l.quantity > 1 ? [{ ...l, quantity: l.quantity - 1 }] : []));
}

export const cartSubtotal = (cart: CartLine[]) => cart.reduce((s, l) => s + l.unitPrice * l.quantity, 0);

export interface StaffOrderContext {
  businessId: string;
  branchId: string;
  table: Pick<QrTable, 'id' | 'name'>;
  note: string;
}

/** The same order of the same table keeps its idempotency key. */
export function staffOrderSignature(ctx: StaffOrderContext, cart: CartLine[]): string {
  return JSON.stringify([ctx.businessId, ctx.branchId, ctx.table.id, ctx.note, cart.map((l) => [l.productId, l.variantId, l.quantity])]);
}

export function staffOrderBody(ctx: StaffOrderContext, cart: CartLine[], idempotencyKey: string) {
  const note = ctx.note.trim();
  return {
    businessId: ctx.businessId,
    branchId: ctx.branchId,
    tableId: ctx.table.id,
    tableName: ctx.table.name,
    items: cart.map((l) => ({
      productId: l.productId,
      quantity: l.quantity,
      ...(l.variantId !== null ? { variantId: l.variantId } : {}),
      ...(note !== '' ? { note: ctx.note } : {}),
    })),
    paymentMethod: 'cash',
    idempotencyKey,
  };
}

// ---- QR drawing ------------------------------------------------------------------------------

export type LogoSource = 'none' | 'business' | 'branch';

export interface QrStyle {
  width: number;
  height: number;
  margin: number;
  dotType: string;
  dotColor: string;
  cornerSquareType: string;
  cornerSquareColor: string;
  cornerDotType: string;
  cornerDotColor: string;
  background: string;
  hideBackgroundDots: boolean;
  logoSize: number;
  logoMargin: number;
  errorCorrection: 'L' | 'M' | 'Q' | 'H';
}

export const DEFAULT_QR_STYLE: QrStyle = {
  width: 280,
  height: 280,
  margin: 8,
  dotType: 'rounded',
  dotColor: '#0f172a',
  cornerSquareType: 'extra-rounded',
  cornerSquareColor: '#0f172a',
  cornerDotType: 'dot',
  cornerDotColor: '#0f172a',
  background: '#ffffff',
  hideBackgroundDots: true,
  logoSize: 0.4,
  logoMargin: 4,
  errorCorrection: 'H',
};

export const DOT_TYPES = ['square', 'rounded', 'dots', 'classy', 'classy-rounded', 'extra-rounded'] as const;
export const CORNER_SQUARE_TYPES = ['square', 'dot', 'extra-rounded'] as const;
export const CORNER_DOT_TYPES = ['square', 'dot'] as const;
export const ERROR_LEVELS = ['L', 'M', 'Q', 'H'] as const;

/** A size field: the whole number typed, kept in range, the default when the text is no whole number. */
export function wholeInRange(text: string, min: number, max: number, fallback: number): number {
  const n = amountValue(text, { whole: true, blank: null });
  return n === null ? fallback : Math.min(max, Math.max(min, n));
}

/** The logo's share of the code from its slider, kept within 0.2..0.5. */
export function logoSizeValue(n: number): number {
  return Number.isFinite(n) ? Math.min(0.5, Math.max(0.2, n)) : DEFAULT_QR_STYLE.logoSize;
}

/** The colour picker's value: black unless the text is "#" and six hex digits. */
export const pickerColour = (text: string) => (/^#[0-9a-fA-F]{6}$/.test(text) ? text : '#000000');

export const LOGO_TIMEOUT_MS = 6_000;

/** The options of the QR library for a link, styled or plain; `logo` is a loaded image address. */
export function qrOptions(link: string, styled: boolean, style: QrStyle, logo: string | null) {
  if (!styled) {
    return {
      type: 'canvas' as const,
      width: 300,
      height: 300,
      margin: 10,
      data: link,
      qrOptions: { errorCorrectionLevel: 'Q' as const },
      dotsOptions: { type: 'square' as const, color: '#000000' },
      cornersSquareOptions: { type: 'square' as const, color: '#000000' },
      cornersDotOptions: { type: 'square' as const, color: '#000000' },
      backgroundOptions: { color: '#ffffff' },
    };
  }
  return {
    type: 'canvas' as const,
    width: style.width,
    height: style.height,
    margin: style.margin,
    data: link,
    qrOptions: { errorCorrectionLevel: style.errorCorrection },
    dotsOptions: { type: style.dotType, color: style.dotColor },
    cornersSquareOptions: { type: style.cornerSquareType, color: style.cornerSquareColor },
    cornersDotOptions: { type: style.cornerDotType, color: style.cornerDotColor },
    backgroundOptions: { color: style.background },
    ...(logo
      ? {
          image: logo,
          imageOptions: { crossOrigin: 'anonymous', hideBackgroundDots: style.hideBackgroundDots, imageSize: style.logoSize, margin: style.logoMargin },
        }
      : {}),
  };
}
