// The campaigns page's rules: a campaign's state at a moment, who may edit,
// the form with its checks and the body it sends, and the choice of
// products and services a discount applies to, grouped by category.
import { amountText, storedNumber } from '@/lib/amount';
import { amountValue, readAmountField } from '@/lib/amountField';
import type { Campaign, CatalogItem, FoundUser } from '@/features/campaigns/answer';
import { ISTANBUL_OFFSET_MS, istanbulTodayKey } from '@/lib/dates';
import { applyRecordChange } from '@/lib/listWrite';
import type { ScopeLevel } from '@/lib/scope';
import { editedText, localName, SERVICE_LANGUAGE, type ServiceText } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';

export type DiscountType = 'percentage' | 'fixed';
export type CampaignScope = 'all' | 'products' | 'services';
export type CouponType = 'selectable' | 'code' | 'none';
export type CampaignState = 'active' | 'upcoming' | 'expired' | 'paused';

const idOf = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : null);

// ---- state --------------------------------------------------------------------

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 86_400_000;
// A date and time with no "Z" and no offset after it.
const LOCAL_STAMP = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?$/;

/**
 * The instant a campaign starts, or the first instant after it ends. A
 * date-only text names an Istanbul day: it starts at that day's midnight
 * and ends at the next; a time stamp without a zone is Istanbul time, one
 * with a zone is taken as it stands.
 */
export function campaignBoundary(value: unknown, edge: 'start' | 'end'): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const text = value.trim();
  if (DATE_ONLY.test(text)) {
    const midnight = Date.parse(`${text}T00:00:00Z`) - ISTANBUL_OFFSET_MS;
    return edge === 'start' ? midnight : midnight + DAY_MS;
  }
  const at = LOCAL_STAMP.test(text) ? Date.parse(`${text.replace(' ', 'T')}Z`) - ISTANBUL_OFFSET_MS : new Date(text).getTime();
  if (!Number.isFinite(at)) return null;
  return edge === 'start' ? at : at + 1;
}

export function campaignState(c: Pick<Campaign, 'isActive' | 'startDate' | 'endDate'>, now: Date = new Date()): CampaignState {
  if (!c.isActive) return 'paused';
  const t = now.getTime();
  const start = campaignBoundary(c.startDate, 'start');
  if (start !== null && t < start) return 'upcoming';
  const end = campaignBoundary(c.endDate, 'end');
  if (end !== null && t >= end) return 'expired';
  return 'active';
}

/** Only the business's owner and its administrators may change campaigns. */
export function canEditCampaigns(userRole: unknown): boolean {
  return userRole === 'owner' || userRole === 'businessAdmin';
}

// ---- selection groups -----------------------------------------------------------

export const NO_CATEGORY = 'Kategorisiz';
export const PRODUCT_PREFIX = '🛒 ';
export const SERVICE_PREFIX = '✂️ ';

export interface CategoryGroup {
  /** The category as the selection holds it: prefixed in the scope "all". */
  key: string;
  kind: 'product' | 'service';
  items: CatalogItem[];
}

function groupsOf(items: CatalogItem[], kind: CategoryGroup['kind'], prefix: string): CategoryGroup[] {
  const byName = new Map<string, CatalogItem[]>();
  for (const item of items) {
    const name = item.category && item.category.trim() !== '' ? item.category : NO_CATEGORY;
    byName.set(name, [...(byName.get(name) ?? []), item]);
  }
  return [...byName.entries()]
    .sort(([a], [b]) => a.localeCompare(b, 'tr'))
    .map(([name, list]) => ({ key: prefix + name, kind, items: list }));
}

/** Groups of a scope, by category in Turkish order; product groups before service groups. */
export function campaignCategoryGroups(scope: CampaignScope, products: CatalogItem[], services: CatalogItem[]): CategoryGroup[] {
  if (scope === 'products') return groupsOf(products, 'product', '');
  if (scope === 'services') return groupsOf(services, 'service', '');
  return [...groupsOf(products, 'product', PRODUCT_PREFIX), ...groupsOf(services, 'service', SERVICE_PREFIX)];
}

export function unprefixed(category: string): string {
  if (category.startsWith(PRODUCT_PREFIX)) return category.slice(PRODUCT_PREFIX.length);
  if (category.startsWith(SERVICE_PREFIX)) return category.slice(SERVICE_PREFIX.length);
  return category;
}

export interface Selection {
  selectedCategories: string[];
  selectedProducts: string[];
  excludedProducts: string[];
}

const EMPTY_SELECTION: Selection = { selectedCategories: [], selectedProducts: [], excludedProducts: [] };

export function fullSelection(groups: CategoryGroup[]): Selection {
  return {
    selectedCategories: groups.map((g) => g.key),
    selectedProducts: groups.flatMap((g) => g.items.map((i) => i.id)),
    excludedProducts: [],
  };
}

export function emptySelection(): Selection {
  return { ...EMPTY_SELECTION };
}

export function itemChosen(sel: Selection, id: string): boolean {
  return sel.selectedProducts.includes(id) && !sel.excludedProducts.includes(id);
}

/** Items chosen (selected and not excluded) of all the scope's items. */
export function selectionCount(sel: Selection, groups: CategoryGroup[]): { chosen: number; total: number } {
  const items = groups.flatMap((g) => g.items);
  return { chosen: items.filter((i) => itemChosen(sel, i.id)).length, total: items.length };
}

const without = (list: string[], drop: string[]) => list.filter((x) => !drop.includes(x));
const withAll = (list: string[], add: string[]) => [...list, ...add.filter((x) => !list.includes(x))];

/** Ticking a group takes it with all its items and clears their exclusions; unticking drops all of it. */
export function toggleGroup(sel: Selection, group: CategoryGroup): Selection {
  const ids = group.items.map((i) => i.id);
  if (sel.selectedCategories.includes(group.key)) {
    return {
      selectedCategories: without(sel.selectedCategories, [group.key]),
      selectedProducts: without(sel.selectedProducts, ids),
      excludedProducts: without(sel.excludedProducts, ids),
    };
  }
  return {
    selectedCategories: withAll(sel.selectedCategories, [group.key]),
    selectedProducts: withAll(sel.selectedProducts, ids),
    excludedProducts: without(sel.excludedProducts, ids),
  };
}

/** Inside a selected group an item's box excludes it or takes it back; elsewhere it selects it or not. */
export function toggleItem(sel: Selection, group: CategoryGroup, id: string): Selection {
  if (sel.selectedCategories.includes(group.key)) {
    const excluded = sel.excludedProducts.includes(id) ? without(sel.excludedProducts, [id]) : [...sel.excludedProducts, id];
    const selected = withAll(sel.selectedProducts, [id]);
    return { ...sel, selectedProducts: selected, excludedProducts: excluded };
  }
  const selected = sel.selectedProducts.includes(id) ? without(sel.selectedProducts, [id]) : [...sel.selectedProducts, id];
  return { ...sel, selectedProducts: selected };
}

/** Groups whose name or an item's name holds the text; a group found by an item shows only the matching items. */
export function searchGroups(groups: CategoryGroup[], text: string): CategoryGroup[] {
  const q = text.trim();
  if (q === '') return groups;
  const has = (s: ServiceText) => foldedContains(s, q);
  return groups.flatMap((g) => {
    if (has(unprefixed(g.key))) return [g];
    const items = g.items.filter((i) => has(i.name));
    return items.length > 0 ? [{ ...g, items }] : [];
  });
}

// ---- the form -------------------------------------------------------------------

export interface CampaignForm {
  name: string;
  /** The name as stored: an edit keeps its other languages. */
  storedName: ServiceText;
  description: string;
  discountType: DiscountType;
  discountValue: string;
  minOrderAmount: string;
  startDate: string;
  endDate: string;
  appliesTo: CampaignScope;
  maxUsageCount: string;
  couponType: 'selectable' | 'code';
  couponCode: string;
  assignedToUserId: string | null;
  assignedToUserName: string | null;
  selection: Selection;
}

export function defaultCampaignForm(groups: CategoryGroup[], now: Date = new Date()): CampaignForm {
  return {
    name: '',
    storedName: '',
    description: '',
    discountType: 'percentage',
    discountValue: '',
    minOrderAmount: '',
    startDate: istanbulTodayKey(0, now),
    endDate: istanbulTodayKey(30, now),
    appliesTo: 'all',
    maxUsageCount: '',
    couponType: 'selectable',
    couponCode: '',
    assignedToUserId: null,
    assignedToUserName: null,
    selection: fullSelection(groups),
  };
}

const SCOPES: CampaignScope[] = ['all', 'products', 'services'];
/** A stored number in the field's own notation (2.125 → "2,125"), so that it is read back as the same value. */
const fieldText = (v: unknown) => amountText(storedNumber(v));
const list = (v: unknown): string[] => (Array.isArray(v) ? v.flatMap((x) => (idOf(x) === null ? [] : [idOf(x)!])) : []);

/** A stored campaign in the form; `groupsFor` gives the selection groups of a scope. */
export function formFromCampaign(c: Campaign, groupsFor: (scope: CampaignScope) => CategoryGroup[]): CampaignForm {
  const appliesTo = SCOPES.includes(c.appliesTo as CampaignScope) ? (c.appliesTo as CampaignScope) : 'all';
  const groups = groupsFor(appliesTo);
  let selection = fullSelection(groups);
  const storedItems = list(c.selectedProducts);
  const storedGroups = list(c.selectedCategories);
  if (storedItems.length > 0 || storedGroups.length > 0) {
    const items = groups.flatMap((g) => g.items.map((i) => i.id));
    const excluded = list(c.excludedProducts);
    selection = {
      selectedCategories: groups.filter((g) => storedGroups.includes(unprefixed(g.key))).map((g) => g.key),
      selectedProducts: items.filter((id) => storedItems.includes(id)),
      excludedProducts: items.filter((id) => excluded.includes(id)),
    };
  }
  return {
    name: localName(c.name, SERVICE_LANGUAGE),
    storedName: c.name ?? '',
    description: c.description ?? '',
    discountType: c.discountType === 'fixed' ? 'fixed' : 'percentage',
    discountValue: fieldText(c.discountValue),
    minOrderAmount: (storedNumber(c.minOrderAmount) ?? 0) > 0 ? fieldText(c.minOrderAmount) : '',
    startDate: (c.startDate ?? '').slice(0, 10),
    endDate: (c.endDate ?? '').slice(0, 10),
    appliesTo,
    maxUsageCount: fieldText(c.maxUsageCount),
    couponType: c.couponType === 'code' ? 'code' : 'selectable',
    couponCode: c.couponCode ?? '',
    assignedToUserId: c.assignedToUserId ?? null,
    assignedToUserName: c.assignedToUserName ?? null,
    selection,
  };
}

export type CampaignError = 'nameRequired' | 'invalidValue' | 'percentTooHigh' | 'invalidMinOrder' | 'invalidMaxUsage' | 'datesRequired' | 'endBeforeStart';

const numberOf = (text: string) => amountValue(text, { blank: null }) ?? Number.NaN;
const minOrderOf = (text: string) => amountValue(text, { blank: 0 });
/** The usage limit: blank is no limit (null), else a whole number from 1; undefined when refused. */
const maxUsageOf = (text: string): number | null | undefined => {
  const read = readAmountField(text, { blank: null, whole: true });
  if (!read.ok) return undefined;
  return read.value === null || read.value >= 1 ? read.value : undefined;
};

/** The first failed check, in the order the form tells them. */
export function campaignError(f: CampaignForm): CampaignError | null {
  if (f.name.trim() === '') return 'nameRequired';
  const value = numberOf(f.discountValue);
  if (!Number.isFinite(value) || value <= 0) return 'invalidValue';
  if (f.discountType === 'percentage' && value > 100) return 'percentTooHigh';
  if (minOrderOf(f.minOrderAmount) === null) return 'invalidMinOrder';
  if (maxUsageOf(f.maxUsageCount) === undefined) return 'invalidMaxUsage';
  if (f.startDate === '' || f.endDate === '') return 'datesRequired';
  if (f.startDate >= f.endDate) return 'endBeforeStart';
  return null;
}

/**
 * The branch a stored campaign is of: its own, or none for the business's.
 * A campaign that does not say is taken as of the branch it is listed under.
 */
export function campaignBranch(c: Campaign, selected: string | null): string | null {
  if (!('branchId' in c)) return selected;
  return idOf(c.branchId);
}

/** A business-wide campaign is written in the business's scope, a branch's in that branch's. */
export const campaignLevel = (c: Campaign, selected: string | null): ScopeLevel => (campaignBranch(c, selected) === null ? 'business' : 'branch');

export function campaignBody(f: CampaignForm, businessId: string, branchId: string | null) {
  return {
    businessId,
    branchId,
    name: editedText(f.storedName, f.name.trim()),
    description: f.description.trim(),
    discountType: f.discountType,
    discountValue: numberOf(f.discountValue),
    minOrderAmount: minOrderOf(f.minOrderAmount) ?? 0,
    startDate: f.startDate,
    endDate: f.endDate,
    appliesTo: f.appliesTo,
    maxUsageCount: maxUsageOf(f.maxUsageCount) ?? null,
    couponType: f.couponType,
    ...(f.couponType === 'code' ? { couponCode: f.couponCode.trim() } : {}),
    assignedToUserId: f.assignedToUserId ?? null,
    assignedToUserName: f.assignedToUserName ?? null,
    selectedCategories: f.selection.selectedCategories.map(unprefixed),
    selectedProducts: f.selection.selectedProducts,
    excludedProducts: f.selection.excludedProducts,
  };
}

export type CampaignBody = ReturnType<typeof campaignBody>;

const BODY_FIELDS = [
  'name', 'description', 'discountType', 'discountValue', 'minOrderAmount', 'startDate', 'endDate', 'appliesTo', 'maxUsageCount',
  'couponType', 'couponCode', 'assignedToUserId', 'assignedToUserName', 'selectedCategories', 'selectedProducts', 'excludedProducts',
] as const;

/**
 * Choices the form can only show as one of its own: a stored value it does not
 * offer ("none" for the coupon type) is shown as its default, and saving the
 * form stores what it shows.
 */
const CHOICE_FIELDS = ['discountType', 'appliesTo', 'couponType'] as const;

/**
 * The body of an edit: the campaign as it is stored now with only the fields
 * the user changed (from the campaign as it was read when the edit started,
 * `read`, shown in the form as `loaded`, to `edited`), so that a change made
 * elsewhere since the form opened (a usage limit, a description) stays.
 * The campaign stays under the branch it is of (`campaignBranch`), whichever
 * branch it is edited in.
 */
export function editedCampaignBody(
  stored: Campaign,
  read: Campaign,
  loaded: CampaignForm,
  edited: CampaignForm,
  businessId: string,
  selected: string | null,
): Partial<CampaignBody> {
  const branchId = campaignBranch(stored, selected);
  const fresh: Record<string, unknown> = {};
  for (const key of BODY_FIELDS) if (key in stored) fresh[key] = stored[key];
  const before: Record<string, unknown> = campaignBody(loaded, businessId, branchId);
  // Measured against the stored choice as read, not the form's stand-in for it.
  for (const key of CHOICE_FIELDS) if (read[key] != null) before[key] = read[key];
  const after: Record<string, unknown> = campaignBody(edited, businessId, branchId);
  return { ...applyRecordChange(fresh, before, after), businessId, branchId } as Partial<CampaignBody>;
}

// ---- personal coupons -----------------------------------------------------------

export const USER_SEARCH_DELAY_MS = 300;
export const USER_SEARCH_MIN = 2;

export function userSearchPath(text: string): string | null {
  const q = text.trim();
  return q.length >= USER_SEARCH_MIN ? `/api/vendor/user-search?q=${encodeURIComponent(q)}` : null;
}

/** "OZEL" and a random 32-bit number in base 36, in capitals. */
export function personalCode(random32: number): string {
  return `OZEL${(random32 >>> 0).toString(36).toUpperCase()}`;
}

/** Assigning a customer makes the coupon a code, one use unless a limit was set. */
export function assignUser(f: CampaignForm, user: FoundUser, random32: number): CampaignForm {
  return {
    ...f,
    assignedToUserId: user.id,
    assignedToUserName: user.name ?? null,
    couponType: 'code',
    couponCode: f.couponCode.trim() === '' ? personalCode(random32) : f.couponCode,
    maxUsageCount: f.maxUsageCount.trim() === '' ? '1' : f.maxUsageCount,
  };
}

/** "dd.mm.yyyy" of a date key or time stamp's first ten characters. */
export function dottedDate(value: unknown): string {
  const m = typeof value === 'string' ? DATE_ONLY.exec(value.slice(0, 10)) : null;
  return m ? `${m[3]}.${m[2]}.${m[1]}` : '';
}

/** A percentage as each language writes it: the sign before the number in Turkish, after it elsewhere. */
export function percentText(value: unknown, language: string): string {
  const shown = storedNumber(value) ?? 0;
  return language === 'en' || language === 'az' ? `${shown}%` : `%${shown}`;
}
