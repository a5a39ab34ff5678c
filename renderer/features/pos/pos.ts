// The quick sale page's rules: the catalogue of a branch, filters, the cart,
// coupon discounts, the sale's signature and body, and the receipt lines.
import { storedNumber } from '@/lib/amount';
import { serviceText, type ServiceText } from '@/lib/serviceText';
import { idField, listOf, nameField, plainText } from '@/lib/schemas';
import { foldedContains } from '@/lib/text-fold';
import * as v from 'valibot';

export type ItemType = 'product' | 'service';

export interface Variant {
  id: string;
  name: ServiceText;
  price: number;
}

export interface CatalogItem {
  id: string;
  name: ServiceText;
  price: number;
  category: string;
  barcode: string;
  stock: number | null;
  unitType: string;
  images: string[];
  variants: Variant[];
  _type: ItemType;
}

export interface CartLine {
  productId: string;
  name: ServiceText;
  price: number;
  quantity: number;
  variantId: string;
  variantName: ServiceText;
  stock: number | null;
}

export interface Coupon {
  campaignId: string;
  name: ServiceText;
  discountType: string;
  discountValue: unknown;
  minOrderAmount: unknown;
  couponCode?: string | null;
}

export type PaymentMethod = 'cash' | 'online';

type Raw = Record<string, unknown>;

const isRecord = (v: unknown): v is Raw => typeof v === 'object' && v !== null && !Array.isArray(v);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const text = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');

const finiteOr = (v: unknown, fallback: number): number => storedNumber(v) ?? fallback;
const stockOf = (v: unknown): number | null => storedNumber(v);

/** A catalogue entry as the page uses it; its id is kept as text. */
export function toItem(raw: unknown, type: ItemType): CatalogItem | null {
  if (!isRecord(raw) || (typeof raw.id !== 'string' && typeof raw.id !== 'number')) return null;
  const images = list(raw.images).filter((i): i is string => typeof i === 'string' && i !== '');
  if (typeof raw.image === 'string' && raw.image !== '' && !images.includes(raw.image)) images.push(raw.image);
  return {
    id: String(raw.id),
    name: serviceText(raw.name),
    price: finiteOr(raw.price, 0),
    category: text(raw.category),
    barcode: text(raw.barcode),
    stock: type === 'product' ? stockOf(raw.stock) : null,
    unitType: text(raw.unitType),
    images,
    variants: list(raw.variants)
      .filter(isRecord)
      .map((v, i) => ({ id: text(v.id) || String(i), name: serviceText(v.name), price: finiteOr(v.price, 0) })),
    _type: type,
  };
}

/** The business of the answer whose id is the chosen one, else its first. */
export function businessOf(answer: unknown, businessId: string | null): Raw | null {
  const all = list(isRecord(answer) ? answer.businesses : answer).filter(isRecord);
  return all.find((b) => businessId !== null && String(b.id) === businessId) ?? all[0] ?? null;
}

export interface Branch {
  id: string;
  name: ServiceText;
}

export function branchesOf(business: Raw | null): Branch[] {
  return list(business?.branches)
    .filter(isRecord)
    .filter((b) => typeof b.id === 'string' || typeof b.id === 'number')
    .map((b) => ({ id: String(b.id), name: serviceText(b.name) }));
}

/** The page's own choice when it names a branch, else the first; null without branches. */
export function chosenBranch(branches: Branch[], choice: string | null): string | null {
  if (branches.length === 0) return null;
  return branches.some((b) => b.id === choice) ? choice : branches[0].id;
}

function branchEntry(business: Raw, key: string, branchId: string, field: string): unknown[] {
  const entry = list(business[key]).filter(isRecord).find((e) => String(e.branchId) === branchId);
  return list(entry?.[field]);
}

function itemsOf(rawList: unknown[], type: ItemType): CatalogItem[] {
  return rawList.map((r) => toItem(r, type)).filter((i): i is CatalogItem => i !== null);
}

function branchSide(business: Raw, branchId: string, type: ItemType): CatalogItem[] {
  const [shared, own, ortak, ortakField, ownField] =
    type === 'product'
      ? ['defaultProducts', 'branchProducts', 'branchOrtakProductIds', 'productIds', 'products']
      : ['defaultServices', 'branchServices', 'branchOrtakServiceIds', 'serviceIds', 'services'];
  const taken = new Set(branchEntry(business, ortak, branchId, ortakField).map((id) => String(id)));
  const sharedItems = itemsOf(list(business[shared]), type).filter((i) => taken.has(i.id));
  const ownItems = itemsOf(branchEntry(business, own, branchId, ownField), type).filter((i) => !taken.has(i.id));
  return [...sharedItems, ...ownItems];
}

/** Products then services of the branch, or of the business when it has no branch. */
export function branchCatalogue(business: Raw | null, branchId: string | null): CatalogItem[] {
  if (!business) return [];
  if (branchId !== null) return [...branchSide(business, branchId, 'product'), ...branchSide(business, branchId, 'service')];
  const pick = (own: string, shared: string) => (list(business[own]).length > 0 ? list(business[own]) : list(business[shared]));
  return [...itemsOf(pick('products', 'defaultProducts'), 'product'), ...itemsOf(pick('services', 'defaultServices'), 'service')];
}

export function categoriesOf(items: CatalogItem[]): string[] {
  return [...new Set(items.map((i) => i.category).filter((c) => c.trim() !== ''))].sort((a, b) => a.localeCompare(b, 'tr'));
}

export type TypeFilter = 'all' | ItemType;

export function filterItems(items: CatalogItem[], type: TypeFilter, category: string | null, search: string): CatalogItem[] {
  const s = search.trim();
  return items.filter(
    (i) =>
      (type === 'all' || i._type === type) &&
      (category === null || i.category === category) &&
      (s === '' || foldedContains(i.name, s) || foldedContains(i.barcode, s) || foldedContains(i.category, s)),
  );
}

/** The first item whose barcode is the typed text, ignoring case. */
export function findByBarcode(items: CatalogItem[], code: string): CatalogItem | null {
  const c = code.trim().toLocaleLowerCase('tr');
  if (c === '') return null;
  return items.find((i) => i.barcode.trim() !== '' && i.barcode.toLocaleLowerCase('tr') === c) ?? null;
}

/** Adds one of the item (in the variant) to the cart. */
export function addToCart(cart: CartLine[], item: CatalogItem, variant: Variant | null): CartLine[] {
  const variantId = variant?.id ?? '';
  const at = cart.findIndex((l) => l.productId === item.id && l.variantId === variantId);
  if (at >= 0) return cart.map((l, i) => (i === at ? { ...l, quantity: l.quantity + 1 } : l));
  return [
    ...cart,
    {
      productId: item.id,
      name: item.name,
      price: variant ? variant.price : item.price,
      quantity: 1,
      variantId,
      variantName: variant?.name ?? '',
      stock: item.stock,
    },
  ];
}

const sameLine = (a: CartLine, productId: string, variantId: string) => a.productId === productId && a.variantId === variantId;

/** Changes a line's quantity by `step`; a line at 0 leaves the cart. */
export function stepQuantity(cart: CartLine[], productId: string, variantId: string, step: number): CartLine[] {
  return cart
    .map((l) => (sameLine(l, productId, variantId) ? { ...l, quantity: l.quantity + step } : l))
    .filter((l) => l.quantity > 0);
}

export function removeLine(cart: CartLine[], productId: string, variantId: string): CartLine[] {
  return cart.filter((l) => !sameLine(l, productId, variantId));
}

export const subtotalOf = (cart: CartLine[]) => cart.reduce((sum, l) => sum + l.price * l.quantity, 0);
export const quantityOf = (cart: CartLine[]) => cart.reduce((sum, l) => sum + l.quantity, 0);

const toCents = (amount: number) => Math.round(amount * 100) / 100;

/** The coupon's discount on the subtotal: never more than the subtotal, nothing under the minimum. */
export function couponDiscount(coupon: Coupon | null, subtotal: number): number {
  if (!coupon) return 0;
  const v = storedNumber(coupon.discountValue) ?? 0;
  const value = v > 0 ? v : 0;
  const base = Number.isFinite(subtotal) && subtotal > 0 ? subtotal : 0;
  const minimum = storedNumber(coupon.minOrderAmount) ?? 0;
  if (minimum > 0 && base < minimum) return 0;
  const amount = coupon.discountType === 'percentage' ? Math.min((base * value) / 100, base) : Math.min(value, base);
  return toCents(amount);
}

export interface SaleInput {
  businessId: string;
  branchId: string | null;
  paymentMethod: PaymentMethod;
  coupon: Coupon | null;
  cart: CartLine[];
}

/** What makes two sale attempts the same sale: a retry of the same cart keeps its key. */
export function saleSignature({ businessId, branchId, paymentMethod, coupon, cart }: SaleInput): string {
  return JSON.stringify([
    businessId,
    branchId,
    paymentMethod,
    coupon?.campaignId ?? null,
    coupon?.couponCode ?? null,
    cart.map((l) => [l.productId, l.variantId, l.quantity]),
  ]);
}

export function saleBody(input: SaleInput, idempotencyKey: string): Record<string, unknown> {
  const body: Record<string, unknown> = { businessId: input.businessId };
  if (input.branchId !== null) body.branchId = input.branchId;
  body.items = input.cart.map((l) => (l.variantId ? { productId: l.productId, quantity: l.quantity, variantId: l.variantId } : { productId: l.productId, quantity: l.quantity }));
  body.paymentMethod = input.paymentMethod;
  body.idempotencyKey = idempotencyKey;
  if (input.coupon) {
    body.campaignId = input.coupon.campaignId;
    if (input.coupon.couponCode) body.couponCode = input.coupon.couponCode;
  }
  return body;
}

const CouponSchema = v.pipe(
  v.looseObject({
    campaignId: idField(),
    name: nameField(),
    discountType: plainText(),
    discountValue: v.optional(v.unknown()),
    minOrderAmount: v.optional(v.unknown()),
    couponCode: v.optional(v.nullable(v.string())),
  }),
  v.transform((c): Coupon => ({
    campaignId: c.campaignId,
    name: c.name,
    discountType: c.discountType,
    discountValue: c.discountValue,
    minOrderAmount: c.minOrderAmount,
    couponCode: c.couponCode ? c.couponCode : null,
  })),
);

/** The coupons on offer for the business. */
export const CouponsAnswer = v.pipe(
  v.nullish(v.looseObject({ coupons: listOf(CouponSchema) })),
  v.transform((answer) => answer?.coupons ?? []),
);

/** The coupon a typed code names (the check's answer), or null when it names none. */
export const CheckedCouponAnswer = v.pipe(
  v.nullish(v.looseObject({ coupon: v.nullish(CouponSchema) })),
  v.transform((answer) => answer?.coupon ?? null),
);

/** The lowest price of an item with variants ("… ve üzeri"), else null. */
export function lowestVariantPrice(item: CatalogItem): number | null {
  return item.variants.length === 0 ? null : Math.min(...item.variants.map((v) => v.price));
}

export const isSoldOut = (item: CatalogItem) => item._type === 'product' && item.stock !== null && item.stock <= 0;
export const inStock = (item: CatalogItem) => item._type === 'product' && item.stock !== null && item.stock > 0;

// ---- stock in its sales unit ------------------------------------------------

// One stock format for the till and the catalogue.
export { formatStock } from '@/lib/products';

// ---- receipt ----------------------------------------------------------------

export interface ReceiptItem {
  productName: ServiceText;
  variantName: ServiceText;
  quantity: number;
  lineTotal: number;
}

export interface Receipt {
  orderNumber: string;
  items: ReceiptItem[];
  subtotal: number | null;
  discount: number;
  couponCode: string;
  total: number;
  paymentMethod: string;
}

export function receiptOf(order: unknown): Receipt | null {
  if (!isRecord(order)) return null;
  return {
    orderNumber: text(order.orderNumber),
    items: list(order.items)
      .filter(isRecord)
      .map((i) => {
        const quantity = finiteOr(i.quantity, 0);
        return { productName: serviceText(i.productName), variantName: serviceText(i.variantName), quantity, lineTotal: finiteOr(i.price, 0) * quantity };
      }),
    subtotal: typeof order.subtotal === 'number' && Number.isFinite(order.subtotal) ? order.subtotal : null,
    discount: finiteOr(order.discount, 0),
    couponCode: text(order.couponCode),
    total: finiteOr(order.total, 0),
    paymentMethod: text(order.paymentMethod),
  };
}
