// Writes to the shared catalogue. The service stores the whole list, so a
// write reads it afresh first and applies only this change: another
// window's edit made meanwhile survives.
import { apiClient, fetchJson } from './api';
import { sharedOf, type Entry, type Kind } from './products';

export class SharedEntryGone extends Error {
  constructor() {
    super('shared entry gone');
  }
}

export function sharedCatalogueKey(businessId: string): string {
  return `/api/vendor/businesses/shared-catalog?businessId=${encodeURIComponent(businessId)}`;
}

export async function writeSharedCatalogue(businessId: string, kind: Kind, change: (fresh: Entry[]) => Entry[] | null): Promise<void> {
  const fresh = sharedOf(await fetchJson<unknown>(sharedCatalogueKey(businessId)), null);
  const next = change(kind === 'service' ? fresh.defaultServices : fresh.defaultProducts);
  if (!next) throw new SharedEntryGone();
  await apiClient.put('/api/vendor/businesses/shared-catalog', {
    businessId,
    [kind === 'service' ? 'defaultServices' : 'defaultProducts']: next,
  });
}
