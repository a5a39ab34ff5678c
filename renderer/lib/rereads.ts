// Reads a stored write changed. Until each is read again, what was read
// before the write is not handed to a page: the read shows as loading (or
// its failure), so that nothing is drawn, or pressed, on a copy the write
// has already made old.
import { useSyncExternalStore } from 'react';

interface Held {
  /** Writes whose re-read of the key has not settled yet. */
  writes: number;
  /** The answers shown when each write was stored; `ANY`: no answer from before the re-read is drawn. */
  old: unknown[];
}

const ANY = Symbol('any answer');
const awaiting = new Map<string, Held>();
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Holds the reads of `keys` until `reread` of each settles (answered or
 * failed). `shownNow(key)`, when given, is the answer the read holds as the
 * write is stored: only that answer is held back, so one the page lays in
 * from the write's own answer is drawn at once.
 */
export function holdUntilReadAgain(keys: readonly string[], reread: (key: string) => Promise<unknown>, shownNow?: (key: string) => unknown): void {
  if (keys.length === 0) return;
  for (const key of keys) {
    const held = awaiting.get(key) ?? { writes: 0, old: [] };
    held.writes += 1;
    held.old.push(shownNow ? shownNow(key) : ANY);
    awaiting.set(key, held);
  }
  changed();
  for (const key of keys) {
    const settle = () => {
      const held = awaiting.get(key);
      if (held && held.writes > 1) held.writes -= 1;
      else awaiting.delete(key);
      changed();
    };
    reread(key).then(settle, settle);
  }
}

/**
 * Whether a stored write changed the read of `key` and it has not been read
 * again since: with `shown`, whether that answer is one from before the write.
 */
export function awaitingReadAgain(key: string | null, shown: unknown = ANY): boolean {
  const held = key === null ? undefined : awaiting.get(key);
  if (!held) return false;
  return shown === ANY || held.old.some((old) => old === ANY || old === shown);
}

/** `awaitingReadAgain`, drawn anew when it changes. */
export function useAwaitingReadAgain(key: string | null, shown?: unknown): boolean {
  return useSyncExternalStore(
    subscribe,
    () => awaitingReadAgain(key, shown),
    () => false,
  );
}
