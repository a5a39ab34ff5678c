// Records and lists the service keeps whole (a business's features, hours and
// gallery, tables, rooms, the shared catalogue, zones, staff services): a
// write replaces the whole value, so writing the page's own copy would undo
// whatever another device stored since the page read it. Every such write
// reads the value afresh right before it and applies only the user's own
// change to what it read: the fields the user changed, and list entries
// added, removed or changed by id.

import { changedText, isTextEdit } from './serviceText';

/** The change no longer applies: the entry it was about is gone. */
export class ListEntryGone extends Error {
  constructor() {
    super('list entry gone');
  }
}

export interface ListWrite<L> {
  /** The value as the service has it now (never a cached copy). */
  read: () => Promise<L>;
  /** The fresh value with the user's change applied; null when that change no longer applies. */
  change: (fresh: L) => L | null;
  write: (next: L) => Promise<unknown>;
}

/** Reads, applies and writes; resolves with the value written. Throws ListEntryGone without writing. */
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

type Plain = Record<string, unknown>;

function isPlain(v: unknown): v is Plain {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** Whether two stored values are the same (records compare by their fields, in any order). */
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => sameValue(v, b[i]));
  if (isPlain(a) && isPlain(b)) {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    for (const k of keys) if (!sameValue(a[k], b[k])) return false;
    return true;
  }
  return false;
}

/**
 * The fresh record with the user's change (from `loaded` to `edited`) put on
 * it: changed fields take the user's value, removed fields go, and fields the
 * user left alone keep what is stored now. Nested records merge the same way;
 * a list or a plain value the user changed is the user's as a whole.
 */
export function applyRecordChange<R>(fresh: R, loaded: R, edited: R): R {
  if (sameValue(loaded, edited)) return fresh;
  // A name is edited one language at a time: the others keep what is stored now.
  if (isTextEdit(fresh, loaded, edited)) return changedText(fresh, loaded, edited) as R;
  if (!isPlain(loaded) || !isPlain(edited)) return edited;
  const base: Plain = isPlain(fresh) ? { ...fresh } : {};
  for (const key of new Set([...Object.keys(loaded), ...Object.keys(edited)])) {
    if (!(key in edited)) delete base[key];
    else if (!(key in loaded)) base[key] = edited[key];
    else if (!sameValue(loaded[key], edited[key])) base[key] = applyRecordChange(base[key], loaded[key], edited[key]);
  }
  return base as R;
}

/** The fields of `edited` that differ from `loaded`: what a partial update sends. */
export function changedFields<R extends Plain>(loaded: R, edited: R): Partial<R> {
  const out: Plain = {};
  for (const key of Object.keys(edited)) if (!sameValue(loaded[key], edited[key])) out[key] = edited[key];
  return out as Partial<R>;
}

/**
 * What a partial update sends, laid on the record as stored now: each field
 * the user changed (from `loaded` to `edited`) with that change put on its
 * stored value, so a name edited in one language keeps the others as stored.
 */
export function changedOnFresh<R extends Plain>(fresh: Plain, loaded: R, edited: R): Partial<R> {
  const out: Plain = {};
  for (const [key, value] of Object.entries(changedFields(loaded, edited))) out[key] = applyRecordChange(fresh[key], loaded[key], value);
  return out as Partial<R>;
}

/**
 * The fresh list with the user's change applied by id: entries the user added
 * are appended, entries the user removed go, entries the user changed take
 * the change field by field; everything else is as stored now. An entry the
 * user changed that is gone from the fresh list stays gone. Entries without
 * an id (`idOf` null) count as added.
 */
export function applyListChange<E>(fresh: readonly E[], loaded: readonly E[], edited: readonly E[], idOf: (entry: E) => string | null): E[] {
  const loadedById = new Map<string, E>();
  for (const e of loaded) {
    const id = idOf(e);
    if (id !== null) loadedById.set(id, e);
  }
  const editedById = new Map<string, E>();
  const added: E[] = [];
  for (const e of edited) {
    const id = idOf(e);
    if (id === null || !loadedById.has(id)) added.push(e);
    else editedById.set(id, e);
  }
  const out: E[] = [];
  const seen = new Set<string>();
  for (const e of fresh) {
    const id = idOf(e);
    if (id !== null) seen.add(id);
    if (id === null || !loadedById.has(id)) {
      out.push(e);
      continue;
    }
    const mine = editedById.get(id);
    if (mine === undefined) continue; // the user removed it
    out.push(applyRecordChange(e, loadedById.get(id) as E, mine));
  }
  for (const e of added) {
    const id = idOf(e);
    if (id !== null && seen.has(id)) continue; // stored meanwhile by someone else
    out.push(e);
  }
  return out;
}
