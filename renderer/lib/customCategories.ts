// The business's own category names. The service keeps them in three lists
// (general, product and service names) and the page shows their union; a
// change is applied to the lists read afresh, list by list: a name removed
// goes from every list that holds it (else it would come back from another),
// a name added goes to the general list, and a name added or removed on
// another device meanwhile stays as it is.
import { applyListChange } from './listWrite';
import type { ListWriteIo } from './listWriteIo';
import { businessOf } from './products';

export const CATEGORY_LISTS = ['customCategories', 'customProductCategories', 'customServiceCategories'] as const;
export type CategoryList = (typeof CATEGORY_LISTS)[number];
export type CategoryLists = Record<CategoryList, string[]>;

export const businessPath = (businessId: string) => `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;

function names(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((c): c is string => typeof c === 'string') : [];
}

/** The three stored lists of a business read (the entry with the business's id, else the first). */
export function categoryListsOf(answer: unknown, businessId: string): CategoryLists {
  const list = answer && typeof answer === 'object' ? (answer as { businesses?: unknown }).businesses : undefined;
  const own = Array.isArray(list)
    ? list.find((b): b is Record<string, unknown> => !!b && typeof b === 'object' && String((b as { id?: unknown }).id) === businessId)
    : undefined;
  const b = own ?? businessOf(answer) ?? {};
  return { customCategories: names(b.customCategories), customProductCategories: names(b.customProductCategories), customServiceCategories: names(b.customServiceCategories) };
}

/** The names the page shows: every list's names once, blank ones left out. */
export function categoryUnion(lists: CategoryLists): string[] {
  return [...new Set(CATEGORY_LISTS.flatMap((l) => lists[l]).filter((c) => c.trim() !== ''))];
}

const same = (name: string) => name;

/**
 * The user's change of the shown names (from `loaded` to `edited`) applied to
 * the lists as stored now: only the lists that change, as the update sends them.
 */
export function categoryChange(fresh: CategoryLists, loaded: readonly string[], edited: readonly string[]): Partial<CategoryLists> {
  const kept = edited.filter((c) => loaded.includes(c));
  const stored = categoryUnion(fresh);
  const out: Partial<CategoryLists> = {};
  for (const list of CATEGORY_LISTS) {
    // Names are added to the general list only, and only when no list holds them yet.
    const mine = list === 'customCategories' ? edited.filter((c) => loaded.includes(c) || !stored.includes(c)) : kept;
    const next = applyListChange(fresh[list], loaded, mine, same);
    if (next.length !== fresh[list].length || next.some((c, i) => c !== fresh[list][i])) out[list] = next;
  }
  return out;
}

/**
 * Reads the lists afresh, applies `change` to the names shown now and writes
 * the lists that change. Resolves with the names stored afterwards. A page
 * passes its write's kit as `io`, so the write runs on the kit's write path.
 */
export async function writeCustomCategories(businessId: string, change: (fresh: string[]) => string[] | null, io: ListWriteIo): Promise<string[]> {
  const fresh = categoryListsOf(await io.fresh(businessPath(businessId)), businessId);
  const shown = categoryUnion(fresh);
  const body = categoryChange(fresh, shown, change(shown) ?? shown);
  if (Object.keys(body).length > 0) await io.send('put', businessPath(businessId), body);
  return categoryUnion({ ...fresh, ...body });
}
