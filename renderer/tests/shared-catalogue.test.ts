import { beforeEach, describe, expect, it, vi } from 'vitest';
import { replaceShared, serviceFields, serviceFormOf, type Entry } from '@/lib/products';
import { SharedEntryGone, writeSharedCatalogue } from '@/lib/sharedCatalogue';

// The service's stored catalogue, reached the way a write's kit reaches it.
const remote = { catalogue: {} as Record<string, unknown>, puts: [] as unknown[] };
const remoteIo = {
  fresh: async () => structuredClone(remote.catalogue),
  send: async (_method: 'put', _path: string, body: unknown) => { remote.puts.push(body); },
};

const groups = [{ id: 'g1', name: 'Boyut', type: 'radio', required: true, options: [{ id: 'o1', name: 'Büyük', priceAdd: 20, isAvailable: true }] }];

describe('writeSharedCatalogue', () => {
  beforeEach(() => {
    remote.puts = [];
    remote.catalogue = {
      defaultServices: [
        { id: 's1', name: 'Tadım', price: 350, optionGroups: groups, sortOrder: 4 },
        // Added by another window after this one read the catalogue.
        { id: 's2', name: 'Latte sanatı', price: 500 },
      ],
      defaultProducts: [{ id: 'p1', name: 'Kahve' }],
    };
  });

  it('edits one service on the fresh list, keeping its option groups and the others', async () => {
    const stale: Entry = { id: 's1', name: 'Tadım', price: 350 };
    const fields = serviceFields({ ...serviceFormOf(stale), price: '400' });
    await writeSharedCatalogue('b1', 'service', (fresh) => replaceShared(fresh, 's1', fields), remoteIo);
    expect(remote.puts).toHaveLength(1);
    const sent = remote.puts[0] as { businessId: string; defaultServices: Entry[]; defaultProducts?: unknown };
    expect(sent.businessId).toBe('b1');
    expect(sent.defaultProducts).toBeUndefined();
    expect(sent.defaultServices.map((s) => s.id)).toEqual(['s1', 's2']);
    expect(sent.defaultServices[0]).toMatchObject({ price: 400, optionGroups: groups, sortOrder: 4 });
  });

  it('writes nothing when the entry is gone meanwhile', async () => {
    await expect(writeSharedCatalogue('b1', 'product', (fresh) => replaceShared(fresh, 'p9', { name: 'x' }), remoteIo)).rejects.toBeInstanceOf(SharedEntryGone);
    expect(remote.puts).toEqual([]);
  });

  it('reads and sends through the write kit it is given, not the client', async () => {
    const sent: unknown[] = [];
    const io = { fresh: vi.fn(async () => ({ defaultServices: [{ id: 's1', name: 'Tadım' }] })), send: vi.fn(async (_m: 'put', _p: string, body: unknown) => sent.push(body)) };
    await writeSharedCatalogue('b1', 'service', (fresh) => fresh.filter((s) => s.id !== 's1'), io);
    expect(io.fresh).toHaveBeenCalledWith('/api/vendor/businesses/shared-catalog?businessId=b1');
    expect(sent).toEqual([{ businessId: 'b1', defaultServices: [] }]);
    expect(remote.puts).toEqual([]);
  });
});
