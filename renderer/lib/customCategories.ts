// The business's own category names are stored as one list: a change is
// applied to the list read afresh, so a name added on another device stays.
import { writeListChange } from './listWrite';
import { clientIo, type ListWriteIo } from './listWriteIo';
import { branchView, businessOf } from './products';

const businessPath = (businessId: string) => `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;

function categoriesOf(answer: unknown, businessId: string): string[] {
  const list = answer && typeof answer === 'object' && Array.isArray((answer as { businesses?: unknown }).businesses) ? (answer as { businesses: unknown[] }).businesses : [];
  const own = list.find((b): b is Record<string, unknown> => !!b && typeof b === 'object' && String((b as { id?: unknown }).id) === businessId);
  return branchView(own ?? businessOf(answer), { defaultServices: [], defaultProducts: [] }, null).customCategories;
}

/** Resolves with the list written; a change that no longer applies (name already there, or gone) writes nothing new. */
export function writeCustomCategories(businessId: string, change: (fresh: string[]) => string[] | null, io: ListWriteIo = clientIo): Promise<string[]> {
  return writeListChange({
    read: async () => categoriesOf(await io.fresh(businessPath(businessId)), businessId),
    change: (fresh) => change(fresh) ?? fresh,
    write: (customCategories) => io.send('put', businessPath(businessId), { customCategories }),
  });
}
