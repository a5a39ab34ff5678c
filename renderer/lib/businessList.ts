// The user's businesses as last read. A failed re-read of the list keeps the
// one read before it, so the sidebar and the palette go on offering the
// selected business's pages and its selects stay filled; the failure shows
// with its retry beside them.
import { useEffect, useMemo } from 'react';
import { dataOf, useApi, type ApiRead } from './api';
import { businessListOf } from './panel';
import { sessionGeneration } from './session';
import { useStore, type BusinessEntry } from './store';

export const BUSINESS_LIST_KEY = '/api/vendor/businesses';

// Kept per session: a sign-in, even the same user's again, reads its own.
let last: { session: number; list: BusinessEntry[] } | null = null;

export interface BusinessList {
  read: ApiRead<unknown>;
  /** The list of the last read that answered, or empty. */
  list: BusinessEntry[];
  /** A list has been read (now or before a failed re-read). */
  known: boolean;
}

export function useBusinessList(): BusinessList {
  const read = useApi<unknown>(BUSINESS_LIST_KEY);
  // A new session comes with a new user in the store, which draws the list again.
  useStore((s) => s.user?.id);
  const session = sessionGeneration.current();
  const data = read.ok ? dataOf(read) : undefined;
  const fresh = useMemo(() => (data === undefined ? null : businessListOf(data)), [data]);
  useEffect(() => {
    if (!fresh) return;
    last = { session, list: fresh };
    // A business gone from the list was taken away elsewhere: what was kept for its forms goes with it.
    useStore.getState().keepListedEdits(fresh);
  }, [fresh, session]);
  const kept = fresh ?? (last !== null && last.session === session ? last.list : null);
  return { read, list: kept ?? [], known: kept !== null };
}
