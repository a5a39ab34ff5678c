// Rows with a request running: each row stays busy until its own request
// ends, so starting a second row never frees the first halfway.
import { useCallback, useRef, useState } from 'react';

export interface BusySet {
  isBusy: (id: string) => boolean;
  /** Some row is busy. */
  anyBusy: boolean;
  /** Runs the work with the row marked busy; the mark goes when this run (and any other of the row) ends. */
  run: <T>(id: string, work: () => Promise<T>) => Promise<T>;
}

export function useBusySet(): BusySet {
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const runs = useRef(new Map<string, number>());
  const run = useCallback(async <T,>(id: string, work: () => Promise<T>): Promise<T> => {
    runs.current.set(id, (runs.current.get(id) ?? 0) + 1);
    setBusy((s) => (s.has(id) ? s : new Set(s).add(id)));
    try {
      return await work();
    } finally {
      const left = (runs.current.get(id) ?? 1) - 1;
      if (left > 0) runs.current.set(id, left);
      else {
        runs.current.delete(id);
        setBusy((s) => {
          const next = new Set(s);
          next.delete(id);
          return next;
        });
      }
    }
  }, []);
  const isBusy = useCallback((id: string) => busy.has(id), [busy]);
  return { isBusy, anyBusy: busy.size > 0, run };
}
