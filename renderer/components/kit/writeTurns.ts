// Writes of one stored resource take turns across the whole panel. A write
// that reads a list or record afresh to change it holds that resource's turn
// until its answer: a second write of it (from this page or any other) reads
// only after the first has stored, so two changes made at once both stay.
// The turn comes from the resource itself (`turnOf`), never from a page.

const tails = new Map<string, Promise<void>>();

/** A stored record, named alike whichever page or list read it. */
export interface RecordRef {
  kind: string;
  id: string;
}

// Addresses that read or write one stored record under another name: the
// business record holds its products (the shared catalogue, the suspended
// marks' update) and its branches, so their writes wait for each other.
const RECORD_OF_PATH: Readonly<Record<string, string>> = {
  '/api/vendor/businesses/update': '/api/vendor/businesses',
  '/api/vendor/businesses/shared-catalog': '/api/vendor/businesses',
  '/api/vendor/businesses/branches': '/api/vendor/businesses',
};

/**
 * The turn of what a write reads afresh to change: the record it names (one
 * record of a list, the same key from every page and list it is read from),
 * else the stored value at `path`. Two spellings of one address (query order,
 * escapes, a trailing slash, another name of the same record) share a turn;
 * no page picks a turn of its own.
 */
export function turnOf(path: string, record?: RecordRef): string {
  if (record) return `record:${record.kind}#${record.id}`;
  const url = new URL(path, 'http://turn.invalid');
  const trimmed = url.pathname.replace(/\/{2,}/g, '/').replace(/(.)\/$/, '$1');
  const pathname = trimmed
    .split('/')
    .map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        return part;
      }
    })
    .join('/');
  const query = [...url.searchParams].sort(([a, x], [b, y]) => (a === b ? (x < y ? -1 : x > y ? 1 : 0) : a < b ? -1 : 1));
  const shown = query.map(([k, v]) => `${k}=${v}`).join('&');
  return `${RECORD_OF_PATH[pathname] ?? pathname}${shown ? `?${shown}` : ''}`;
}

/** Waits for the resource's turn; the returned function gives it up (once). */
export async function takeTurn(resource: string): Promise<() => void> {
  const before = tails.get(resource) ?? Promise.resolve();
  let release!: () => void;
  const mine = new Promise<void>((resolve) => {
    release = resolve;
  });
  const tail = before.then(() => mine);
  tails.set(resource, tail);
  void tail.then(() => {
    if (tails.get(resource) === tail) tails.delete(resource);
  });
  await before;
  return release;
}

/**
 * The turn one write holds. A write of several resources changes them one
 * after the other, each read and stored before the next is read: reading the
 * next gives up the turn of the one before, so two writes never hold a turn
 * each while they wait for the other's.
 */
export class HeldTurn {
  private resource: string | null = null;
  private release: (() => void) | null = null;

  async take(resource: string): Promise<void> {
    if (this.resource === resource) return;
    this.give();
    this.resource = resource;
    this.release = await takeTurn(resource);
  }

  give(): void {
    this.release?.();
    this.release = null;
    this.resource = null;
  }
}
