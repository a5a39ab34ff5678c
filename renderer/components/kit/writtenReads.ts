// After a stored write, the reads of what it wrote are read again, and until
// then the answers they held before it are not drawn (lib/rereads): a page
// shows the write's answer or waits, never the copy the write made old. The
// reads come from where the write was sent (`changedByWrite`), besides those
// the write names itself, so no page has to ask for it. A read the page lays
// the write's answer into (in `done`) already shows it: it is left to the page.
import { revalidateReads, type ReadCache } from '@/lib/cache';
import { holdUntilReadAgain } from '@/lib/rereads';
import { changedByWrite } from './writeTurns';

export interface WrittenRead {
  key: string;
  /** The answer shown as the write was stored. */
  before: unknown;
}

/** The cached reads a write sent to `sent` changed, and `named`, as they are before its answer is applied. */
export function writtenReads(sent: readonly string[], named: readonly string[], cache: ReadCache): WrittenRead[] {
  const keys = new Set(named);
  if (sent.length > 0) {
    for (const key of cache.keys()) {
      if (key.startsWith('/') && sent.some((path) => changedByWrite(path, key))) keys.add(key);
    }
  }
  return [...keys].map((key) => ({ key, before: cache.get(key)?.data }));
}

/** Holds and reads again those of `reads` that still show the answer from before the write. */
export function holdWrittenReads(reads: readonly WrittenRead[], cache: ReadCache): void {
  const old = reads.filter((r) => cache.get(r.key)?.data === r.before);
  holdUntilReadAgain(
    old.map((r) => r.key),
    (key) => revalidateReads(key),
    (key) => cache.get(key)?.data,
  );
}
