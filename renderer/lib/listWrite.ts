// Lists the service keeps whole (tables, rooms, the shared catalogue, zones,
// donatable marks): a write replaces the whole list, so writing the page's
// own copy would undo whatever another device changed since the page read
// it. Every such write reads the list afresh right before it and applies
// only the user's own change, by id, to what it read.

/** The change no longer applies: the entry it was about is gone. */
export class ListEntryGone extends Error {
  constructor() {
    super('list entry gone');
  }
}

export interface ListWrite<L> {
  /** The list as the service has it now (never a cached copy). */
  read: () => Promise<L>;
  /** The fresh list with the user's change applied; null when that change no longer applies. */
  change: (fresh: L) => L | null;
  write: (next: L) => Promise<unknown>;
}

/** Reads, applies and writes; resolves with the list written. Throws ListEntryGone without writing. */
export async function writeListChange<L>({ read, change, write }: ListWrite<L>): Promise<L> {
  const next = change(await read());
  if (next === null) throw new ListEntryGone();
  await write(next);
  return next;
}

/** The ids whose value the user changed, with the new value. */
export function changedById<V>(edited: Record<string, V>, loaded: Record<string, V>, same: (a: V | undefined, b: V | undefined) => boolean): Record<string, V> {
  return Object.fromEntries(Object.entries(edited).filter(([id, v]) => !same(v, loaded[id])));
}
