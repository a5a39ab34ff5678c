// Service packages and the customers' requests for them: the package form
// and its body, the request states and the delivery links.
import { amountText, storedNumber } from './amount';
import { amountProblem, amountValue, type AmountRules } from './amountField';
import { isPlaceholderImage } from './api';
import { idText } from './business';
import { editedText, hasServiceText, localName, SERVICE_LANGUAGE, serviceText, type ServiceText } from './serviceText';

export type FulfillmentMode = 'remote' | 'onsite' | 'hybrid';

export interface JobCategory {
  id: string;
  name: ServiceText;
  group: 'remote' | 'onsite';
  defaultFulfillmentMode: FulfillmentMode;
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const str = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');

export function modeOf(v: unknown): FulfillmentMode {
  return v === 'remote' || v === 'hybrid' ? v : 'onsite';
}

export function isRemoteLike(mode: unknown): boolean {
  return mode === 'remote' || mode === 'hybrid';
}

export function jobCategoriesOf(answer: unknown): JobCategory[] {
  const list = isObject(answer) && Array.isArray(answer.categories) ? answer.categories : [];
  return list.filter(isObject).flatMap((c) => {
    const id = idText(c.id);
    if (id === null) return [];
    return [{
      id,
      name: hasServiceText(c.name) ? serviceText(c.name) : id,
      group: c.group === 'remote' ? 'remote' : 'onsite',
      defaultFulfillmentMode: c.defaultFulfillmentMode === undefined ? 'onsite' : modeOf(c.defaultFulfillmentMode),
    } as JobCategory];
  });
}

export type ServicePackage = Record<string, unknown> & { id: string; title?: ServiceText; categoryName?: ServiceText };

export function packagesOf(answer: unknown): ServicePackage[] {
  const list = isObject(answer) && Array.isArray(answer.packages) ? answer.packages : [];
  return list.filter(isObject).flatMap((p) => {
    const id = idText(p.id);
    return id === null ? [] : [{ ...p, id }];
  });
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
  const hints = isObject(p.remoteInputHints) ? p.remoteInputHints : {};
  const image = str(p.image);
  return {
    fulfillmentMode: modeOf(p.fulfillmentMode),
    category: str(p.category),
    title: localName(p.title, SERVICE_LANGUAGE),
    storedTitle: serviceText(p.title),
    description: str(p.description),
    fixedPrice: amountText(storedNumber(p.fixedPrice)),
    deliveryDays: amountText(storedNumber(p.deliveryDays)),
    revisionCount: amountText(storedNumber(p.revisionCount)),
    branchId: idText(p.branchId) ?? '',
    briefPlaceholder: str(hints.briefPlaceholder),
    referenceLabel: str(hints.referenceLabel),
    image: image && !isPlaceholderImage(image) ? image : '',
    staffAssignable: p.staffAssignable === true,
    assignedStaffIds: Array.isArray(p.assignedStaffIds) ? p.assignedStaffIds.map(idText).filter((x): x is string => x !== null) : [],
    isActive: p.isActive !== false,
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

export type Booking = Record<string, unknown> & { id: string; status: string };

export function bookingsOf(answer: unknown): Booking[] {
  const list = isObject(answer) && Array.isArray(answer.bookings) ? answer.bookings : [];
  return list.filter(isObject).flatMap((b) => {
    const id = idText(b.id);
    return id === null ? [] : [{ ...b, id, status: str(b.status) || 'pending' }];
  });
}

export function snapshotOf(b: Booking): Record<string, unknown> {
  return isObject(b.packageSnapshot) ? b.packageSnapshot : {};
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
  const city = str(b.city).trim();
  const district = str(b.district).trim();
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
