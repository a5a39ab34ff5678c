// Whole-cache operations on the cached reads.
import { mutate } from 'swr';

/** Fetches every cached read again; settles once each has its answer or failure. */
export function revalidateAll(): Promise<unknown> {
  return mutate(() => true);
}

/**
 * Drops every cached read without fetching again (nobody is signed in to
 * fetch). SWR still keeps each key's last request for its de-duplication
 * interval; `startReadSession` drops those when the next session begins.
 */
export function clearReadCache(): void {
  void mutate(() => true, undefined, { revalidate: false });
}

/**
 * A new session's reads ask the service anew. Without this, a key read in the
 * last session's final seconds is answered from that request's record, which
 * SWR then discards as older than the clear: the read stays empty, unasked.
 */
export function startReadSession(): void {
  void revalidateAll();
}

/**
 * Fetches again the shown reads of one key, or of every key `match` accepts
 * (all pages of a paged list), after a write changed what they show.
 */
export function revalidateReads(match: string | ((key: string) => boolean)): Promise<unknown> {
  return mutate(typeof match === 'string' ? match : (key: unknown) => typeof key === 'string' && match(key));
}

/**
 * Drops one read's cached answer, so that it is asked anew: at once where it
 * is shown, else when it is shown next. For an answer known to be old (a
 * reply was sent into a thread read before it).
 */
export function forgetRead(key: string): void {
  void mutate(key, undefined);
}

/** Drops the cached answers of every key holding `part`, each asked anew where it is shown next. */
export function forgetReads(part: string): Promise<unknown> {
  return mutate((key: unknown) => typeof key === 'string' && key.includes(part), undefined);
}
