// A page's side of the door (lib/door.ts): the record it was asked to open
// from outside opens only from the page's own list, read for the business
// and branch selected now. A record that list lacks, even once read again,
// is not opened: the page says it was not found.
import { useEffect, useRef, useState } from 'react';
import { takeOpened } from '@/lib/door';
import { useStore, type PendingOpen } from '@/lib/store';

/** The page's own list read: whether its answer is the asked key's own, and how to read it again. */
export interface OwnList {
  ok: boolean;
  mutate: () => Promise<unknown>;
}

/**
 * `ids`: the ids of the page's list as that read answered. `open` is called
 * with the record once the list holds it. Returns the record still waiting,
 * so that the page holds back what it would open by itself meanwhile (its
 * first entry).
 */
export function useOpenedRecord(page: string, list: OwnList, ids: readonly string[], open: (id: string) => void): string | null {
  const pending = useStore((s) => s.pendingOpen);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const mine: PendingOpen | null =
    pending && pending.page === page && pending.business === businessId && (pending.branch === null || pending.branch === branchId)
      ? pending
      : null;
  // The opening whose missing record made the list be read again, and whether that read has answered.
  const [reread, setReread] = useState<{ nonce: number; done: boolean } | null>(null);
  const openRef = useRef(open);
  openRef.current = open;
  const mutate = list.mutate;
  const listed = mine !== null && ids.includes(mine.record);

  useEffect(() => {
    if (!mine || !list.ok) return;
    if (listed) {
      takeOpened(mine.nonce, true);
      openRef.current(mine.record);
      return;
    }
    // A list read before the record came to be (a new conversation) is read once more.
    if (reread?.nonce !== mine.nonce) {
      setReread({ nonce: mine.nonce, done: false });
      const settle = () => setReread((r) => (r?.nonce === mine.nonce ? { ...r, done: true } : r));
      void mutate().then(settle, settle);
      return;
    }
    if (reread.done) takeOpened(mine.nonce, false);
  }, [mine, list.ok, listed, reread, mutate]);

  return mine?.record ?? null;
}
