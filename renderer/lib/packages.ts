// Service packages and the customers' requests for them: the package form
// and its body, the request states and the delivery links.
import { amountText } from './amount';
import { amountProblem, amountValue, type AmountRules } from './amountField';
import * as v from 'valibot';
import { isPlaceholderImage } from './api';
import { idField, listOf, maybe, nameField, optionalAmount, parseAnswer, plainText, serviceText } from './schemas';
import { editedText, hasServiceText, localName, SERVICE_LANGUAGE, type ServiceText } from './serviceText';

export type FulfillmentMode = 'remote' | 'onsite' | 'hybrid';

export function modeOf(v: unknown): FulfillmentMode {
  return v === 'remote' || v === 'hybrid' ? v : 'onsite';
}

export function isRemoteLike(mode: unknown): boolean {
  return mode === 'remote' || mode === 'hybrid';
}


// A category's own name, else its id.
const StoredJobCategory = v.pipe(
  v.looseObject({
    id: idField(),
    name: maybe(serviceText()),
    group: plainText(),
    defaultFulfillmentMode: plainText(),
  }),
  v.transform((c) => ({
    id: c.id,
    name: hasServiceText(c.name) ? c.name! : c.id,
    group: c.group === 'remote' ? ('remote' as const) : ('onsite' as const),
    defaultFulfillmentMode: modeOf(c.defaultFulfillmentMode),
  })),
);
export type JobCategory = v.InferOutput<typeof StoredJobCategory>;

/** The job categories a package is filed under (`{categories}`). */
export const JobCategoriesAnswer = v.pipe(
  v.nullish(v.looseObject({ categories: listOf(StoredJobCategory) })),
  v.transform((a) => a?.categories ?? []),
);

const StoredPackage = v.looseObject({
  id: idField(),
  title: nameField(),
  category: plainText(),
  categoryName: nameField(),
  description: plainText(),
  fixedPrice: optionalAmount(),
  deliveryDays: optionalAmount(),
  revisionCount: optionalAmount(),
  branchId: plainText(),
  remoteInputHints: v.pipe(
    v.optional(v.nullable(v.looseObject({ briefPlaceholder: plainText(), referenceLabel: plainText() })), null),
    v.transform((h) => ({ briefPlaceholder: h?.briefPlaceholder ?? '', referenceLabel: h?.referenceLabel ?? '' })),
  ),
  image: plainText(),
  staffAssignable: v.optional(v.nullable(v.boolean(), false), false),
  assignedStaffIds: listOf(idField()),
  isActive: v.optional(v.nullable(v.boolean(), true), true),
  fulfillmentMode: v.pipe(plainText(), v.transform((mode: string) => modeOf(mode))),
});
/** A service package as the service keeps it: its title and category name may be kept per language. */
export type ServicePackage = v.InferOutput<typeof StoredPackage>;

/** The business's packages (`{packages}`). */
export const PackagesAnswer = v.pipe(
  v.nullish(v.looseObject({ packages: listOf(StoredPackage) })),
  v.transform((a) => a?.packages ?? []),
);

/** The packages of an answer read outside a schema read (a fresh read, the branches page): a package of another shape fails the read. */
export function packagesOf(answer: unknown): ServicePackage[] {
  return parseAnswer(PackagesAnswer, answer);
}

export interface PackageForm {
  fulfillmentMode: FulfillmentMode;
  category: string;
  title: string;
  /** The title as stored: an edit keeps its other languages. */
  storedTitle: ServiceText;
  description: string;
  fixedPrice: string;
  deliveryDays: string;
  revisionCount: string;
  branchId: string;
  briefPlaceholder: string;
  referenceLabel: string;
  image: string;
  staffAssignable: boolean;
  assignedStaffIds: string[];
  isActive: boolean;
}

export function emptyPackageForm(categories: JobCategory[]): PackageForm {
  const first = categories[0];
  return {
    fulfillmentMode: first ? first.defaultFulfillmentMode : 'remote',
    category: first ? first.id : 'grafik',
    title: '', storedTitle: '', description: '', fixedPrice: '', deliveryDays: '', revisionCount: '', branchId: '',
    briefPlaceholder: '', referenceLabel: '', image: '', staffAssignable: false, assignedStaffIds: [], isActive: true,
  };
}

export function packageFormOf(p: ServicePackage): PackageForm {
  return {
    fulfillmentMode: p.fulfillmentMode,
    category: p.category,
    title: localName(p.title, SERVICE_LANGUAGE),
    storedTitle: p.title,
    description: p.description,
    fixedPrice: amountText(p.fixedPrice),
    deliveryDays: amountText(p.deliveryDays),
    revisionCount: amountText(p.revisionCount),
    branchId: p.branchId,
    briefPlaceholder: p.remoteInputHints.briefPlaceholder,
    referenceLabel: p.remoteInputHints.referenceLabel,
    image: p.image && !isPlaceholderImage(p.image) ? p.image : '',
    staffAssignable: p.staffAssignable,
    assignedStaffIds: p.assignedStaffIds,
    isActive: p.isActive,
  };
}

/** Delivery days and revisions: whole numbers; a blank field sends none. */
export const COUNT_RULES: AmountRules = { whole: true, blank: null };

/** `counts`: a delivery days or revisions text the reader refuses (its field names it). */
export type PackageProblem = 'title' | 'price' | 'counts';

export function checkPackage(f: PackageForm): PackageProblem | null {
  if (f.title.trim() === '') return 'title';
  const price = amountValue(f.fixedPrice, { blank: null });
  if (price === null || price < 1) return 'price';
  if (isRemoteLike(f.fulfillmentMode) && (amountProblem(f.deliveryDays, COUNT_RULES) || amountProblem(f.revisionCount, COUNT_RULES))) return 'counts';
  return null;
}

/** The quoted price: an amount of at least 1; null otherwise (blank too). */
export function quoteAmount(text: string): number | null {
  const n = amountValue(text, { blank: null });
  return n !== null && n >= 1 ? n : null;
}

function numberIfFilled(v: string): number | undefined {
  return amountValue(v, COUNT_RULES) ?? undefined;
}

/** The body of a create or update. Fields of remote work are left out for on-site packages. */
export function packageBody(f: PackageForm, businessId: string, categories: JobCategory[]): Record<string, unknown> {
  const remote = isRemoteLike(f.fulfillmentMode);
  const body: Record<string, unknown> = {
    businessId,
    category: f.category,
    categoryName: categories.find((c) => c.id === f.category)?.name ?? f.category,
    title: editedText(f.storedTitle, f.title.trim()),
    fixedPrice: amountValue(f.fixedPrice) ?? 0,
    isActive: f.isActive,
    fulfillmentMode: f.fulfillmentMode,
    staffAssignable: f.staffAssignable,
    assignedStaffIds: f.staffAssignable ? f.assignedStaffIds : [],
  };
  if (f.description.trim()) body.description = f.description.trim();
  if (f.image) body.image = f.image;
  if (remote) {
    const days = numberIfFilled(f.deliveryDays);
    const revisions = numberIfFilled(f.revisionCount);
    if (days !== undefined) body.deliveryDays = days;
    if (revisions !== undefined) body.revisionCount = revisions;
    const brief = f.briefPlaceholder.trim();
    const label = f.referenceLabel.trim();
    if (brief || label) body.remoteInputHints = { ...(brief ? { briefPlaceholder: brief } : {}), ...(label ? { referenceLabel: label } : {}) };
  }
  if (f.branchId) body.branchId = f.branchId;
  return body;
}

// ---- requests ------------------------------------------------------------------

const StoredBooking = v.looseObject({
  id: idField(),
  status: v.pipe(plainText(), v.transform((status: string) => status || 'pending')),
  fulfillmentMode: plainText(),
  deliveryStatus: plainText(),
  city: plainText(),
  district: plainText(),
  customerName: plainText(),
  quotedPrice: optionalAmount(),
  quoteStatus: plainText(),
  quoteNote: plainText(),
  inspectionDate: plainText(),
  inspectionTime: plainText(),
  revisionsUsed: optionalAmount(),
  brief: plainText(),
  createdAt: plainText(),
  conversationId: plainText(),
  /** The package as it was when the customer asked: its title may be kept per language. */
  packageSnapshot: v.pipe(
    v.optional(
      v.nullable(v.looseObject({ title: nameField(), image: plainText(), fixedPrice: optionalAmount(), revisionCount: optionalAmount() })),
      null,
    ),
    v.transform((snap) => snap ?? { title: '' as ServiceText, image: '', fixedPrice: null, revisionCount: null }),
  ),
});
/** A customer's request for a package. */
export type Booking = v.InferOutput<typeof StoredBooking>;

/** The requests of an answer (`{bookings}`). */
export const BookingsAnswer = v.pipe(
  v.nullish(v.looseObject({ bookings: listOf(StoredBooking) })),
  v.transform((a) => a?.bookings ?? []),
);

export function snapshotOf(b: Booking): Booking['packageSnapshot'] {
  return b.packageSnapshot;
}

/** What a request offers now. */
export function bookingActions(b: Booking): { pending: boolean; deliver: boolean; complete: boolean } {
  const remote = isRemoteLike(b.fulfillmentMode);
  const confirmed = b.status === 'confirmed';
  return {
    pending: b.status === 'pending',
    deliver: confirmed && remote && (b.deliveryStatus === 'in_progress' || b.deliveryStatus === 'revision_requested'),
    complete: confirmed && !remote,
  };
}

/** "İstanbul / Kadıköy" when both are known and the district is not a dash. */
export function placeOf(b: Booking): string | null {
  const city = b.city.trim();
  const district = b.district.trim();
  return city && district && district !== '—' ? `${city} / ${district}` : null;
}

/** Whether an address is one a customer may be sent to: http or https only. */
export function isWebAddress(address: string): boolean {
  try {
    const url = new URL(address);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/** The links split at line breaks and commas, trimmed, empty ones dropped; those that are not web addresses apart. */
export function splitDeliveryLinks(textValue: string): { links: string[]; refused: string[] } {
  const parts = textValue.split(/[\n,]/).map((s) => s.trim()).filter((s) => s !== '');
  return { links: parts.filter(isWebAddress), refused: parts.filter((s) => !isWebAddress(s)) };
}
