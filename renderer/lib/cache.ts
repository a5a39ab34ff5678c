// Whole-cache operations on the cached reads.
import { mutate } from 'swr';

/** Fetches every cached read again. */
export function revalidateAll(): void {
  void mutate(() => true);
}

/** Drops every cached read without fetching again. */
export function clearReadCache(): void {
  void mutate(() => true, undefined, { revalidate: false });
}
