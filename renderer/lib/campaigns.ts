// Campaigns of a business, read from the service's answer with the products
// and services a discount may apply to, and the customers a personal coupon
// may be given to: names possibly kept per language.
import { hasServiceText, serviceText, type ServiceText } from './serviceText';

export interface Campaign {
  campaignId: string;
  name?: ServiceText;
  description?: string | null;
  discountType?: string | null;
  discountValue?: number | null;
  minOrderAmount?: number | null;
  startDate?: string | null;
  endDate?: string | null;
  appliesTo?: string | null;
  maxUsageCount?: number | null;
  usageCount?: number | null;
  couponType?: string | null;
  couponCode?: string | null;
  assignedToUserId?: string | null;
  assignedToUserName?: string | null;
  selectedCategories?: string[] | null;
  selectedProducts?: string[] | null;
  excludedProducts?: string[] | null;
  isActive?: boolean;
  /** The branch the campaign is of; null: the business's, listed in every branch. */
  branchId?: string | null;
}

export interface CatalogItem {
  id: string;
  name: ServiceText;
  category?: string | null;
}

export interface FoundUser {
  id: string;
  name?: string | null;
  phone?: string | null;
  email?: string | null;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const idOf = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : null);

function itemsOf(list: unknown): CatalogItem[] {
  return (Array.isArray(list) ? list : []).filter(isObject).flatMap((e) => {
    const id = idOf(e.id ?? e._id);
    if (id === null) return [];
    return [{ id, name: hasServiceText(e.name) ? serviceText(e.name) : id, category: typeof e.category === 'string' ? e.category : null }];
  });
}

/** The campaigns of an answer with the catalogue they choose from; records without an id are left out. */
export function campaignListOf(answer: unknown): { campaigns: Campaign[]; products: CatalogItem[]; services: CatalogItem[] } {
  const a = isObject(answer) ? answer : {};
  const campaigns = (Array.isArray(a.campaigns) ? a.campaigns : [])
    .filter(isObject)
    .flatMap((c) => (idOf(c.campaignId) === null ? [] : [{ ...c, campaignId: idOf(c.campaignId), name: serviceText(c.name) } as Campaign]));
  return { campaigns, products: itemsOf(a.products), services: itemsOf(a.services) };
}

/** The customers a search found; one without an id cannot be given a coupon. */
export function foundUsersOf(answer: unknown): FoundUser[] {
  const users = isObject(answer) ? answer.users : null;
  return (Array.isArray(users) ? users : [])
    .filter(isObject)
    .flatMap((u) => (idOf(u.id) === null ? [] : [{ ...u, id: idOf(u.id)! } as FoundUser]));
}
