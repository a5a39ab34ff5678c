// Writes to the shared catalogue. The service stores the whole list, so a
// write reads it afresh first and applies only this change: another
// window's edit made meanwhile survives.
import { apiClient, fetchJson } from './api';
import { writeListChange } from './listWrite';
import { sharedOf, type Entry, type Kind } from './products';

export { ListEntryGone as SharedEntryGone } from './listWrite';

export function sharedCatalogueKey(businessId: string): string {
  return `/api/vendor/businesses/shared-catalog?businessId=${encodeURIComponent(businessId)}`;
}

/** How a write reaches the service: the kit's write hook hands these to its work. */
export interface CatalogueIo {
  fresh: <T = unknown>(path: string) => Promise<T>;
  send: (method: 'put', path: string, body: unknown) => Promise<unknown>;
}

/** Reads the kind's list afresh, applies `change` and stores it; throws SharedEntryGone without writing when the change no longer applies. */
export async function changeSharedCatalogue(io: CatalogueIo, businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null): Promise<Entry[]> {
  const field = kind === 'service' ? 'defaultServices' : 'defaultProducts';
  return writeListChange({
    read: async () => {
      const fresh = sharedOf(await io.fresh<unknown>(sharedCatalogueKey(businessId)), null);
      return kind === 'service' ? fresh.defaultServices : fresh.defaultProducts;
    },
    change,
    write: (next) => io.send('put', '/api/vendor/businesses/shared-catalog', { businessId, [field]: next }),
  });
}

/** For pages not yet on the kit's write hook. */
export async function writeSharedCatalogue(businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null): Promise<void> {
  await changeSharedCatalogue({ fresh: fetchJson, send: (_method, path, body) => apiClient.put(path, body) }, businessId, kind, change);
}
