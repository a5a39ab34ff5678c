// The quick sale page's rules: the catalogue of a branch, filters, the cart,
// coupon discounts, the sale's signature and body, and the receipt lines.
import { storedNumber } from '@/lib/amount';
import type { ServiceText } from '@/lib/serviceText';
import { amountField, idField, listOf, nameField, optionalAmount, plainText } from '@/lib/schemas';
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
  discountValue: number;
  minOrderAmount: number | null;
  couponCode?: string | null;
}

export type PaymentMethod = 'cash' | 'online';

// ---- the business read ------------------------------------------------------

const PosVariant = v.looseObject({ id: v.optional(v.nullable(v.union([v.string(), v.number()]))), name: nameField(), price: amountField() });

const PosEntry = v.looseObject({
  id: idField(),
  name: nameField(),
  price: amountField(),
  category: plainText(),
  barcode: plainText(),
  stock: optionalAmount(),
  unitType: plainText(),
  image: v.optional(v.nullable(v.string())),
  images: listOf(v.string()),
  variants: listOf(PosVariant),
});
type PosEntry = v.InferOutput<typeof PosEntry>;

const ids = listOf(idField());
const PosBusiness = v.looseObject({
  id: idField(),
  branches: listOf(v.looseObject({ id: idField(), name: nameField() })),
  products: listOf(PosEntry),
  services: listOf(PosEntry),
  defaultProducts: listOf(PosEntry),
  defaultServices: listOf(PosEntry),
  branchProducts: listOf(v.looseObject({ branchId: plainText(), products: listOf(PosEntry) })),
  branchServices: listOf(v.looseObject({ branchId: plainText(), services: listOf(PosEntry) })),
  branchOrtakProductIds: listOf(v.looseObject({ branchId: plainText(), productIds: ids })),
  branchOrtakServiceIds: listOf(v.looseObject({ branchId: plainText(), serviceIds: ids })),
});
export type PosBusiness = v.InferOutput<typeof PosBusiness>;

/** The businesses of the read (its `businesses`, or the list it is), each with its catalogue and branches. */
export const PosBusinessesAnswer = v.pipe(
  v.unknown(),
  v.transform((answer) => (typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? (answer as { businesses?: unknown }).businesses : answer)),
  listOf(PosBusiness),
);

/** A catalogue entry as the page uses it. */
export function toItem(entry: PosEntry, type: ItemType): CatalogItem {
  const images = entry.images.filter((i) => i !== '');
  if (entry.image && !images.includes(entry.image)) images.push(entry.image);
  return {
    id: entry.id,
    name: entry.name,
    price: entry.price,
    category: entry.category,
    barcode: entry.barcode,
    stock: type === 'product' ? entry.stock : null,
    unitType: entry.unitType,
    images,
    variants: entry.variants.map((x, i) => ({ id: x.id === null || x.id === undefined || x.id === '' ? String(i) : `${x.id}`, name: x.name, price: x.price })),
    _type: type,
  };
}

/** The business whose id is the chosen one, else the first. */
export function businessOf(businesses: PosBusiness[], businessId: string | null): PosBusiness | null {
  return businesses.find((b) => businessId !== null && b.id === businessId) ?? businesses[0] ?? null;
}

export interface Branch {
  id: string;
  name: ServiceText;
}

export function branchesOf(business: PosBusiness | null): Branch[] {
  return (business?.branches ?? []).map((b) => ({ id: b.id, name: b.name }));
}

/** The page's own choice when it names a branch, else the first; null without branches. */
export function chosenBranch(branches: Branch[], choice: string | null): string | null {
  if (branches.length === 0) return null;
  return branches.some((b) => b.id === choice) ? choice : branches[0].id;
}

const itemsOf = (entries: PosEntry[], type: ItemType): CatalogItem[] => entries.map((e) => toItem(e, type));

function branchSide(business: PosBusiness, branchId: string, type: ItemType): CatalogItem[] {
  const product = type === 'product';
  const mine = <T extends { branchId: string }>(list: T[]) => list.find((e) => e.branchId === branchId);
  const taken = new Set(product ? mine(business.branchOrtakProductIds)?.productIds : mine(business.branchOrtakServiceIds)?.serviceIds);
  const own = (product ? mine(business.branchProducts)?.products : mine(business.branchServices)?.services) ?? [];
  const sharedItems = itemsOf(product ? business.defaultProducts : business.defaultServices, type).filter((i) => taken.has(i.id));
  const ownItems = itemsOf(own, type).filter((i) => !taken.has(i.id));
  return [...sharedItems, ...ownItems];
}

/** Products then services of the branch, or of the business when it has no branch. */
export function branchCatalogue(business: PosBusiness | null, branchId: string | null): CatalogItem[] {
  if (!business) return [];
  if (branchId !== null) return [...branchSide(business, branchId, 'product'), ...branchSide(business, branchId, 'service')];
  const pick = (own: PosEntry[], shared: PosEntry[]) => (own.length > 0 ? own : shared);
  return [...itemsOf(pick(business.products, business.defaultProducts), 'product'), ...itemsOf(pick(business.services, business.defaultServices), 'service')];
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
    discountValue: amountField(),
    minOrderAmount: optionalAmount(),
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

const ReceiptOrder = v.pipe(
  v.looseObject({
    orderNumber: plainText(),
    items: listOf(v.looseObject({ productName: nameField(), variantName: nameField(), quantity: amountField(), price: amountField() })),
    subtotal: optionalAmount(),
    discount: amountField(),
    couponCode: plainText(),
    total: amountField(),
    paymentMethod: plainText(),
  }),
  v.transform((o): Receipt => ({
    orderNumber: o.orderNumber,
    items: o.items.map((i) => ({ productName: i.productName, variantName: i.variantName, quantity: i.quantity, lineTotal: i.price * i.quantity })),
    subtotal: o.subtotal,
    discount: o.discount,
    couponCode: o.couponCode,
    total: o.total,
    paymentMethod: o.paymentMethod,
  })),
);

/**
 * The receipt of a sale's answer; null when the answer holds none or one of
 * another shape: the sale is recorded all the same, so that is no failure.
 */
export function receiptOf(order: unknown): Receipt | null {
  const read = v.safeParse(ReceiptOrder, order);
  return read.success ? read.output : null;
}
