// Writes to the shared catalogue. The service stores the whole list, so a
// write reads it afresh first and applies only this change: another
// window's edit made meanwhile survives.
import { writeListChange } from './listWrite';
import { clientIo, type ListWriteIo } from './listWriteIo';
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

export async function writeSharedCatalogue(businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null, io: ListWriteIo = clientIo): Promise<void> {
  await changeSharedCatalogue(io, businessId, kind, change);
}
