// The customers page's rules: the two answer shapes, the active and blocked
// tabs, the search, the three sorts and the block and unblock requests.
import { foldedMatcher, foldedNeedle, foldedTexts, holdsNeedle } from '@/lib/text-fold';

export { initialsOf } from '@/lib/messages';

export interface RecentOrder {
  id?: string | number;
  orderNumber?: string | number | null;
  date?: string | null;
  total?: number | null;
}

export interface Customer {
  id: string;
  userId?: string | number | null;
  name?: string | null;
  email?: string | null;
  phone?: string | null;
  avatar?: string | null;
  isVip?: boolean;
  isBlocked?: boolean;
  totalOrders?: number | null;
  totalSpent?: number | null;
  rating?: number | null;
  lastVisit?: string | null;
  joinedAt?: string | null;
  recentOrders?: RecentOrder[] | null;
}

export interface CustomerStats {
  total?: number;
  vip?: number;
  totalRevenue?: number;
  avgOrder?: number;
}

export type CustomerTab = 'active' | 'blocked';
export type CustomerSort = 'lastVisit' | 'spent' | 'orders';
export const CUSTOMER_SORTS: CustomerSort[] = ['lastVisit', 'spent', 'orders'];

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The list and, when the answer carries them, the stats; a plain list has none. */
export function customersOf(answer: unknown): { customers: Customer[]; stats: CustomerStats | null } {
  const wrapped = isObject(answer);
  const list = wrapped ? answer.customers : answer;
  const customers = (Array.isArray(list) ? list : [])
    .filter(isObject)
    .map((c, i) => ({ ...c, id: c.id == null ? `row-${i}` : String(c.id) }) as Customer);
  const stats = wrapped && isObject(answer.stats) ? (answer.stats as CustomerStats) : null;
  return { customers, stats };
}

export function tabCounts(list: Customer[]): Record<CustomerTab, number> {
  const blocked = list.filter((c) => c.isBlocked === true).length;
  return { active: list.length - blocked, blocked };
}

const byNameOrEmail = foldedMatcher((c: Customer) => [c.name, c.email]);

/** Name or e-mail with Turkish letters folded; the phone as typed. */
export function customerMatches(c: Customer, search: string): boolean {
  const s = search.trim();
  return matchesTrimmed(c, s, foldedNeedle(s));
}

const matchesTrimmed = (c: Customer, s: string, needle: string): boolean => s === '' || byNameOrEmail(c, needle) || phoneHolds(c, s);

const phoneHolds = (c: Customer, s: string): boolean => typeof c.phone === 'string' && c.phone.includes(s);

const visitTime = (c: Customer): number => {
  const t = c.lastVisit ? new Date(c.lastVisit).getTime() : Number.NaN;
  return Number.isFinite(t) ? t : 0;
};
const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

// Larger first.
const SORT_KEY: Record<CustomerSort, (c: Customer) => number> = {
  lastVisit: visitTime,
  spent: (c) => num(c.totalSpent),
  orders: (c) => num(c.totalOrders),
};

// Sorted once per list and sort, not at every keystroke: the search only takes from the sorted list.
const sortedLists = new WeakMap<Customer[], Map<CustomerSort, Customer[]>>();

function sortedOf(list: Customer[], sort: CustomerSort): Customer[] {
  let bySort = sortedLists.get(list);
  if (!bySort) {
    bySort = new Map();
    sortedLists.set(list, bySort);
  }
  let sorted = bySort.get(sort);
  if (!sorted) {
    const keys = list.map(SORT_KEY[sort]);
    // A stable sort over the positions: equal keys keep the list's order.
    sorted = list.map((_, i) => i).sort((a, b) => keys[b] - keys[a]).map((i) => list[i]);
    bySort.set(sort, sorted);
  }
  return sorted;
}

// Each sorted list's names and e-mails folded once, so that a keystroke is one pass over plain strings.
const namesAndEmails = foldedTexts((c: Customer) => [c.name, c.email]);

export function shownCustomers(list: Customer[], tab: CustomerTab, search: string, sort: CustomerSort): Customer[] {
  const s = search.trim();
  const needle = foldedNeedle(s);
  const blocked = tab === 'blocked';
  const sorted = sortedOf(list, sort);
  const texts = s === '' ? null : namesAndEmails(sorted);
  const found: Customer[] = [];
  for (let i = 0; i < sorted.length; i++) {
    const c = sorted[i];
    if ((c.isBlocked === true) !== blocked) continue;
    if (texts === null || holdsNeedle(texts[i], needle) || phoneHolds(c, s)) found.push(c);
  }
  return found;
}

export interface BlockRequest {
  method: 'post' | 'delete';
  url: string;
  body?: { scope: 'business' };
}

/**
 * Blocking bars the customer from this business only; unblocking lifts
 * every block the business may have set.
 */
export function blockRequest(userId: string | number, businessId: string, block: boolean): BlockRequest {
  const path = `/api/vendor/customers/${encodeURIComponent(String(userId))}/block`;
  const business = encodeURIComponent(businessId);
  return block
    ? { method: 'post', url: `${path}?businessId=${business}`, body: { scope: 'business' } }
    : { method: 'delete', url: `${path}?scope=all&businessId=${business}` };
}

/** Whether the customer has an account the business can block. */
export function canBlock(c: Customer): c is Customer & { userId: string | number } {
  return c.userId !== null && c.userId !== undefined && c.userId !== '';
}

/**
 * The read's answer, in its own shape, with one customer's block mark set:
 * shown at once while the list is read again.
 */
export function withBlocked(answer: unknown, id: string, blocked: boolean): unknown {
  const mark = (list: unknown) => {
    if (!Array.isArray(list)) return list;
    let index = -1;
    return list.map((c) => {
      if (!isObject(c)) return c;
      index += 1;
      return (c.id == null ? `row-${index}` : String(c.id)) === id ? { ...c, isBlocked: blocked } : c;
    });
  };
  return isObject(answer) ? { ...answer, customers: mark(answer.customers) } : mark(answer);
}
