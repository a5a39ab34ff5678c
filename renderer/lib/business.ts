// One entry of the service's business list as the store keeps it: ids as
// texts, the branch chosen and its feature overlay, the type the panel uses.
import { isHotelCategory } from './hotelCategory';
import type { BusinessBranch, BusinessEntry } from './store';

// Names are service texts; one function draws them all.
export { localName } from './serviceText';

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** An id as the store keeps it: a text, or null when missing or empty. */
export function idText(v: unknown): string | null {
  const text = typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
  return text === '' ? null : text;
}

/** The business type the panel works with for one entry of the business list. */
export function resolveBusinessType(entry: BusinessEntry): string {
  const type = entry.businessType || 'classic';
  if (type === 'hotel' || type === 'apart') return type;
  if (isHotelCategory(entry.categoryId) && isObject(entry.modules) && entry.modules.rooms === true) {
    return 'hotel';
  }
  return type;
}

export function businessBranches(entry: BusinessEntry | null | undefined): BusinessBranch[] {
  return (entry && Array.isArray(entry.branches) ? entry.branches : []).filter(
    (b) => isObject(b) && idText(b.id) !== null,
  );
}

/** The business's features with the branch's own laid over them. */
export function overlayBranch(entry: BusinessEntry, branch: BusinessBranch | null): Record<string, unknown> {
  const own = isObject(entry.features) ? entry.features : {};
  if (!branch || !isObject(branch.features)) return { ...own };
  return { ...own, ...branch.features };
}

/** The business as stored after `features` were written into the branch `branchId` (when it has one), else into the business. */
export function withSavedFeatures(entry: BusinessEntry, branchId: string | null, features: Record<string, unknown>): BusinessEntry {
  const branches = businessBranches(entry);
  if (branchId && branches.some((b) => idText(b.id) === branchId)) {
    return { ...entry, branches: branches.map((b) => (idText(b.id) === branchId ? { ...b, features } : b)) };
  }
  return { ...entry, features };
}

/**
 * The store fields for working with a business: the branch `branchId` when it
 * has one of that id, else its first branch, with that branch's overlay.
 */
export function businessSwitchFields(entry: BusinessEntry, branchId: string | null = null) {
  const branches = businessBranches(entry);
  const branch = branches.find((b) => idText(b.id) === branchId) ?? branches[0] ?? null;
  return {
    businessId: idText(entry.id) ?? idText(entry.uuid),
    businessObjectId: idText(entry.uuid) ?? idText(entry.id),
    businessSlug: typeof entry.slug === 'string' && entry.slug ? entry.slug : null,
    businessFeatures: overlayBranch(entry, branch),
    businessType: resolveBusinessType(entry),
    modules: isObject(entry.modules) ? { ...entry.modules } : {},
    selectedBranchId: branch ? idText(branch.id) : null,
  };
}

export function findBusiness(list: readonly BusinessEntry[], key: string | null): BusinessEntry | null {
  if (!key) return null;
  return list.find((e) => idText(e.id) === key || idText(e.uuid) === key || e.slug === key) ?? null;
}
