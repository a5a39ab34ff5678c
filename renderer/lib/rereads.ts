// Reads a stored write changed. Until each is read again, what was read
// before the write is not handed to a page: the read shows as loading (or
// its failure), so that nothing is drawn, or pressed, on a copy the write
// has already made old.
import { useSyncExternalStore } from 'react';

const awaiting = new Map<string, number>();
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Holds the reads of `keys` until `reread` of each settles (answered or failed). */
export function holdUntilReadAgain(keys: readonly string[], reread: (key: string) => Promise<unknown>): void {
  if (keys.length === 0) return;
  for (const key of keys) awaiting.set(key, (awaiting.get(key) ?? 0) + 1);
  changed();
  for (const key of keys) {
    const settle = () => {
      const left = (awaiting.get(key) ?? 1) - 1;
      if (left > 0) awaiting.set(key, left);
      else awaiting.delete(key);
      changed();
    };
    reread(key).then(settle, settle);
  }
}

/** Whether a stored write changed the read of `key` and it has not been read again since. */
export function awaitingReadAgain(key: string | null): boolean {
  return key !== null && awaiting.has(key);
}

/** `awaitingReadAgain`, drawn anew when it changes. */
export function useAwaitingReadAgain(key: string | null): boolean {
  return useSyncExternalStore(
    subscribe,
    () => awaitingReadAgain(key),
    () => false,
  );
}
