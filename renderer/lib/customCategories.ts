// The business's own category names. The service keeps them in three lists
// (general, product and service names) and the page shows their union; a
// change is applied to the lists read afresh, list by list: a name removed
// goes from every list that holds it (else it would come back from another),
// a name added goes to the general list, and a name added or removed on
// another device meanwhile stays as it is. A name may be kept per language:
// one category is the same in every list by its Turkish text, and a rename
// changes only the language typed, the others kept as stored now.
import { applyListChange, applyRecordChange } from './listWrite';
import type { ListWriteIo } from './listWriteIo';
import { businessOf } from './products';
import { editedText, isLanguageTexts, localName, SERVICE_LANGUAGE, type ServiceText } from './serviceText';

export const CATEGORY_LISTS = ['customCategories', 'customProductCategories', 'customServiceCategories'] as const;
export type CategoryList = (typeof CATEGORY_LISTS)[number];
export type CategoryName = ServiceText;
export type CategoryLists = Record<CategoryList, CategoryName[]>;

/** What makes two entries one category, in any list and language: its Turkish text, trimmed. */
export function categoryKey(name: CategoryName): string {
  return localName(name, SERVICE_LANGUAGE).trim();
}

export const businessPath = (businessId: string) => `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;

function names(v: unknown): CategoryName[] {
  return Array.isArray(v) ? v.filter((c): c is CategoryName => typeof c === 'string' || isLanguageTexts(c)) : [];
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
export function categoryUnion(lists: CategoryLists): CategoryName[] {
  const seen = new Set<string>();
  return CATEGORY_LISTS.flatMap((l) => lists[l]).filter((c) => {
    const key = categoryKey(c);
    if (key === '' || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

function changedLists(fresh: CategoryLists, next: (list: CategoryList) => CategoryName[]): Partial<CategoryLists> {
  const out: Partial<CategoryLists> = {};
  for (const list of CATEGORY_LISTS) {
    const after = next(list);
    if (after.length !== fresh[list].length || after.some((c, i) => c !== fresh[list][i])) out[list] = after;
  }
  return out;
}

/**
 * The user's change of the shown names (from `loaded` to `edited`) applied to
 * the lists as stored now: only the lists that change, as the update sends them.
 */
export function categoryChange(fresh: CategoryLists, loaded: readonly CategoryName[], edited: readonly CategoryName[]): Partial<CategoryLists> {
  const had = new Set(loaded.map(categoryKey));
  const kept = edited.filter((c) => had.has(categoryKey(c)));
  const stored = new Set(categoryUnion(fresh).map(categoryKey));
  // Names are added to the general list only, and only when no list holds them yet.
  const added = edited.filter((c) => had.has(categoryKey(c)) || !stored.has(categoryKey(c)));
  return changedLists(fresh, (list) => applyListChange(fresh[list], loaded, list === 'customCategories' ? added : kept, categoryKey));
}

/**
 * The rename of the category shown as `from` to `typed` (its Turkish name)
 * applied to the lists as stored now: every list's entry of that category
 * takes the typed text, its other languages as stored now. Null when the
 * name is blank or another category's.
 */
export function categoryRename(fresh: CategoryLists, from: CategoryName, typed: string): Partial<CategoryLists> | null {
  const name = typed.trim();
  const key = categoryKey(from);
  if (name === '' || (name !== key && categoryUnion(fresh).some((c) => categoryKey(c) === name))) return null;
  const edited = editedText(from, name);
  // An entry kept as one text stays one text; one kept per language changes in the language typed.
  const renamed = (c: CategoryName): CategoryName => (typeof c === 'string' ? name : (applyRecordChange(c, from, edited) as CategoryName));
  return changedLists(fresh, (list) => fresh[list].map((c) => (categoryKey(c) === key ? renamed(c) : c)));
}

/**
 * Reads the lists afresh, applies `change` to the names shown now and writes
 * the lists that change. Resolves with the names stored afterwards. A page
 * passes its write's kit as `io`, so the write runs on the kit's write path.
 */
export async function writeCustomCategories(
  businessId: string,
  change: (fresh: CategoryName[]) => CategoryName[] | null,
  io: ListWriteIo,
): Promise<CategoryName[]> {
  return writeLists(businessId, io, (fresh) => {
    const shown = categoryUnion(fresh);
    return categoryChange(fresh, shown, change(shown) ?? shown);
  });
}

/** `writeCustomCategories` for a rename (`categoryRename`); nothing is sent when it is refused. */
export function writeCategoryRename(businessId: string, from: CategoryName, typed: string, io: ListWriteIo): Promise<CategoryName[]> {
  return writeLists(businessId, io, (fresh) => categoryRename(fresh, from, typed) ?? {});
}

async function writeLists(businessId: string, io: ListWriteIo, body: (fresh: CategoryLists) => Partial<CategoryLists>): Promise<CategoryName[]> {
  const fresh = categoryListsOf(await io.fresh(businessPath(businessId)), businessId);
  const changed = body(fresh);
  if (Object.keys(changed).length > 0) await io.send('put', businessPath(businessId), changed);
  return categoryUnion({ ...fresh, ...changed });
}
