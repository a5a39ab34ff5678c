// After a stored write, the reads of what it wrote are read again, and until
// then the answers they held before it are not drawn (lib/rereads): a page
// shows the write's answer or waits, never the copy the write made old. The
// reads come from where the write was sent (`changedByWrite`), besides those
// the write names itself, so no page has to ask for it.
import { revalidateReads, type ReadCache } from '@/lib/cache';
import { holdUntilReadAgain } from '@/lib/rereads';
import { changedByWrite } from './writeTurns';

/** Holds and reads again the cached reads a write sent to `sent` changed, and `named`. */
export function holdWrittenReads(sent: readonly string[], named: readonly string[], cache: ReadCache): void {
  const keys = new Set(named);
  if (sent.length > 0) {
    for (const key of cache.keys()) {
      if (key.startsWith('/') && sent.some((path) => changedByWrite(path, key))) keys.add(key);
    }
  }
  holdUntilReadAgain([...keys], (key) => revalidateReads(key), (key) => cache.get(key)?.data);
}
