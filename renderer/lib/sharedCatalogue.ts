// Writes to the shared catalogue. The service stores the whole list, so a
// write reads it afresh first and applies only this change: another
// window's edit made meanwhile survives. Through the write kit's `fresh`, the
// read takes the turn of the business record that holds the catalogue: its
// writes and the suspended products' marks, which store the same products,
// run one after the other.
import { entryFields } from './entryChange';
import { applyRecordChange, writeListChange } from './listWrite';
import type { ListWriteIo } from './listWriteIo';
import { sharedOf, type Entry, type Kind } from './products';

export { ListEntryGone as SharedEntryGone } from './listWrite';

/** How a write reaches the service: the kit's write hook hands these to its work. */
export type CatalogueIo = ListWriteIo;

export function sharedCatalogueKey(businessId: string): string {
  return `/api/vendor/businesses/shared-catalog?businessId=${encodeURIComponent(businessId)}`;
}

/** Reads the kind's list afresh, applies `change` and stores it; throws SharedEntryGone without writing when the change no longer applies. */
export async function changeSharedCatalogue(io: ListWriteIo, businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null): Promise<Entry[]> {
  const field = kind === 'service' ? 'defaultServices' : 'defaultProducts';
  return writeListChange({
    read: async () => {
      const fresh = sharedOf(await io.fresh(sharedCatalogueKey(businessId)), null);
      return kind === 'service' ? fresh.defaultServices : fresh.defaultProducts;
    },
    change,
    write: (next) => io.send('put', '/api/vendor/businesses/shared-catalog', { businessId, [field]: next }),
  });
}

/**
 * An edit of one shared entry: the change from `loaded` (the fields as the
 * form opened on them) to `edited`, laid on the entry as stored now. Fields
 * the user left alone keep what is stored, whatever the form shows for them.
 * Null when the entry is gone.
 */
export function editSharedEntry(fresh: Entry[], id: string, loaded: Record<string, unknown>, edited: Record<string, unknown>): Entry[] | null {
  const at = fresh.findIndex((e) => e.id === id);
  if (at < 0) return null;
  const next = fresh.slice();
  next[at] = { ...applyRecordChange<Record<string, unknown>>(fresh[at], loaded, entryFields(fresh[at], loaded, edited)), id: fresh[at].id };
  return next;
}

export async function writeSharedCatalogue(businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null, io: ListWriteIo): Promise<void> {
  await changeSharedCatalogue(io, businessId, kind, change);
}
