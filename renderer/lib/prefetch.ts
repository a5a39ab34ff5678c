// Reads a page will probably need next, fetched while the browser is idle
// and put into the read cache as they are, so opening them later is instant.
import { useEffect } from 'react';
import { mutate, useSWRConfig, type Cache } from 'swr';
import { fetchJson } from './api';

export const IDLE_TIMEOUT_MS = 3_000;
export const NO_IDLE_DELAY_MS = 800;

type IdleWindow = {
  requestIdleCallback?: (cb: () => void, opts?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
};

/** Runs once the browser is idle (at the latest after 3 s); 800 ms later where idle callbacks are missing. */
export function whenIdle(run: () => void, target: IdleWindow & Pick<Window, 'setTimeout' | 'clearTimeout'> = window): () => void {
  if (typeof target.requestIdleCallback === 'function') {
    const id = target.requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    return () => target.cancelIdleCallback?.(id);
  }
  const timer = target.setTimeout(run, NO_IDLE_DELAY_MS);
  return () => target.clearTimeout(timer);
}

/** Fetches each key that is not cached yet into the cache, without revalidating anything. */
export function prefetchMissing(
  keys: readonly string[],
  cache: Pick<Cache, 'get'>,
  fetcher: (key: string) => Promise<unknown> = fetchJson,
  put: typeof mutate = mutate,
): void {
  for (const key of keys) {
    if (cache.get(key) !== undefined) continue;
    fetcher(key).then(
      (data) => {
        if (cache.get(key)?.data === undefined) void put(key, data, { revalidate: false });
      },
      () => {
        // A failed prefetch costs nothing: the page reads for itself when opened.
      },
    );
  }
}

/** Prefetches the keys when idle, once per set of keys; null waits. */
export function useIdlePrefetch(keys: readonly string[] | null): void {
  const { cache, mutate: put } = useSWRConfig();
  const signature = keys ? JSON.stringify(keys) : null;
  useEffect(() => {
    if (!signature) return;
    const list = JSON.parse(signature) as string[];
    return whenIdle(() => prefetchMissing(list, cache, fetchJson, put as typeof mutate));
  }, [signature, cache, put]);
}
