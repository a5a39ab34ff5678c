// What the user typed or chose for a write, kept outside the component that
// shows it: by page, business, branch (where the record is a branch's) and
// record or dialog. A tab, a filter, a hidden row or a page mounted anew for
// a business takes nothing with it. The edits are the panel's session state
// (lib/store), so a sign-out takes them. The unsaved-changes question counts
// every edit: the component that shows it while it is there, the store once
// it is gone. "Geri Al" drops an edit for good; a stored save clears what it
// sent and keeps what was typed meanwhile. An edit out in a running write
// is that write's until it answers: neither counted nor sent again.
import { useCallback, useEffect, useRef } from 'react';
import { fill, textsFor } from '@/lib/i18n';
import { sameValue } from '@/lib/listWrite';
import { pageTitle } from '@/lib/panel';
import { registerUnsavedSource } from '@/lib/navigation';
import { useStore, type StoredEdit } from '@/lib/store';
import { showToast } from '@/lib/toast';
import { saveStored, wasStored, type SaveAnswer } from './useWrite';

/** A record's edit: its page, the record or dialog, and whether the record is a branch's. */
export interface EditKey {
  page: string;
  record: string;
  /** 'branch': the record is the selected branch's; by default it is the business's. */
  level?: 'business' | 'branch';
}

type SaveResult = SaveAnswer | Promise<SaveAnswer>;

/** The store's key of an edit in a business and branch. */
export function editKeyOf(key: EditKey, businessId: string | null, branchId: string | null): string {
  return [key.page, businessId ?? '', key.level === 'branch' ? (branchId ?? '') : '', key.record].join('|');
}

const anyDifference = (a: unknown, b: unknown) => !sameValue(a, b);

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * The edit once a save of `sent` was stored: what still holds what was sent
 * goes back to `initial`; what was typed since stays. A record is taken field
 * by field (the next staff member chosen while one is added stays).
 */
export function afterStored<T>(now: T, sent: T, initial: T): T {
  if (sameValue(now, sent)) return initial;
  if (!isRec(now) || !isRec(sent)) return now;
  const start: Rec = isRec(initial) ? initial : {};
  const next: Rec = {};
  for (const field of Object.keys(now)) {
    // A field of fields (quantities by product) is taken field by field too.
    const value = isRec(now[field]) && isRec(sent[field]) ? afterStored(now[field], sent[field], start[field]) : sameValue(now[field], sent[field]) ? start[field] : now[field];
    if (value !== undefined || field in start) next[field] = value;
  }
  return next as T;
}

// ---- who counts and saves an edit ----------------------------------------------

interface Holder {
  /** The shown component tells the guard about it itself (useSentField). */
  counts: boolean;
  /** The component can send it from the question. */
  canSave: () => boolean;
  save: (value: unknown) => SaveResult | undefined;
}

/** Components showing an edit now, by store key. */
const holders = new Map<string, Set<Holder>>();
/** Pages that can send any edit of theirs in a business (a conversation not open now), by `page|business|branch`. */
const pageSavers = new Map<string, Set<(record: string, value: unknown) => SaveResult | undefined>>();

function hold<V>(map: Map<string, Set<V>>, key: string, value: V): () => void {
  const set = map.get(key) ?? new Set<V>();
  set.add(value);
  map.set(key, set);
  return () => {
    set.delete(value);
    if (set.size === 0 && map.get(key) === set) map.delete(key);
  };
}

/** Edits out in a running write, by store key: what was sent, and whether the write stored it. */
const out = new Map<string, { value: unknown; answered: Promise<boolean> }>();

/** Nothing typed since the edit went out: the running write holds all of it. */
const heldByWrite = (key: string, edit: StoredEdit) => {
  const running = out.get(key);
  return running !== undefined && sameValue(edit.value, running.value);
};

/**
 * The edits the store counts: unsaved, of the business shown now (a move
 * toward another business's edit puts nothing at risk), no shown component
 * counts them itself, and no running write holds them (the write is counted
 * as it runs; leaving asks about it without offering its values again).
 */
function countedEdits(): [string, StoredEdit][] {
  const { edits, businessId } = useStore.getState();
  return Object.entries(edits).filter(
    ([key, e]) =>
      e.dirty && (e.businessId === null || e.businessId === businessId) && ![...(holders.get(key) ?? [])].some((h) => h.counts) && !heldByWrite(key, e),
  );
}

function saverOf(key: string, edit: StoredEdit): (() => SaveResult | undefined) | null {
  const shown = [...(holders.get(key) ?? [])].find((h) => h.canSave());
  if (shown) return () => shown.save(edit.value);
  const [page, business, branch, ...record] = key.split('|');
  const savers = [...(pageSavers.get([page, business, branch].join('|')) ?? []), ...(pageSavers.get([page, business, ''].join('|')) ?? [])];
  const saver = savers[0];
  return saver ? () => saver(record.join('|'), edit.value) : null;
}

/** "Kaydet": every counted edit through its page's save; an edit nothing shown can send stays and the move waits. */
async function saveCounted(): Promise<boolean> {
  for (const [key, counted] of countedEdits()) {
    let edit = counted;
    const running = out.get(key);
    if (running) {
      // Typed into since it went out: its row is busy until the answer, then what is left goes. A
      // refusal keeps the user beside it, the edit offered again.
      if (!(await running.answered)) return false;
      const now = useStore.getState().edits[key];
      if (!now || !now.dirty) continue;
      edit = now;
    }
    const answer = saverOf(key, edit)?.();
    if (answer === undefined) {
      tellNotSentHere(key);
      return false;
    }
    if (!saveStored(await answer)) return false;
  }
  return true;
}

// Said, not only refused: the question closes and the user stays, so the edit's page is named.
function tellNotSentHere(key: string): void {
  const t = textsFor(useStore.getState().language);
  showToast(fill(t.unsavedChanges.notSentHere, { page: pageTitle(t, key.split('|')[0]) }), { tone: 'error' });
}

function dropCounted(): void {
  for (const [key] of countedEdits()) useStore.getState().putEdit(key, null);
}

// One source for every edit whose component is gone: asked about at each move.
registerUnsavedSource(false, saveCounted, dropCounted, 'edits', { held: () => countedEdits().length > 0 });

function writeEdit<T>(at: string, business: string | null, next: T, from: T, rule: (a: T, b: T) => boolean): void {
  useStore.getState().putEdit(at, sameValue(next, from) ? null : { businessId: business, value: next, initial: from, dirty: rule(next, from) });
}

/** `whole`: the fields go out together, so a field typed into since keeps the others as they are. */
function settleAt<T>(at: string, what: T, rule: (a: T, b: T) => boolean, whole = false): () => void {
  return () => {
    const stored = useStore.getState().edits[at];
    if (!stored) return;
    const now = stored.value as T;
    const next = whole ? (sameValue(now, what) ? (stored.initial as T) : now) : afterStored(now, what, stored.initial as T);
    writeEdit(at, stored.businessId, next, stored.initial as T, rule);
  };
}

/** A save's answer that clears what it sent: stored, not merely sent without an answer. */
const cleared = (answer: SaveAnswer) => (typeof answer === 'object' ? wasStored(answer) : answer !== false);

/**
 * The edit at `at`, as `value`, is `write`'s until it answers: not counted,
 * not sent from the question (what is typed since is, once it has answered).
 * `stored` runs on an answer that stored it.
 */
async function heldWhile(at: string, value: unknown, write: () => Promise<SaveAnswer>, stored?: () => void): Promise<SaveAnswer> {
  let answered: (stored: boolean) => void = () => {};
  const running = { value, answered: new Promise<boolean>((resolve) => (answered = resolve)) };
  out.set(at, running);
  let took = false;
  try {
    const answer = await write();
    took = cleared(answer);
    if (took) stored?.();
    return answer;
  } finally {
    if (out.get(at) === running) out.delete(at);
    answered(took);
  }
}

/**
 * `sent` of the edit under `key` in the business and branch shown now goes
 * out: the returned call, once its save was stored, clears what still holds
 * it, wherever the user is by then (an edit without a shown component).
 */
export function editSent<T>(key: EditKey, sent: T, differs: (value: T, initial: T) => boolean = anyDifference): () => void {
  const s = useStore.getState();
  return settleAt(editKeyOf(key, s.businessId, s.selectedBranchId), sent, differs);
}

// ---- the hooks ---------------------------------------------------------------------

export interface EditOptions<T> {
  /** The page's rule for an edit worth asking about (by default any difference from `initial`). */
  differs?: (value: T, initial: T) => boolean;
  /** While shown, the component's own unsaved source counts it (useSentField); the store counts it once it is gone. */
  countedByComponent?: boolean;
  /** How the unsaved-changes question's "Kaydet" sends it while its component is shown. */
  save?: (value: T) => SaveResult;
}

export interface Edit<T> {
  value: T;
  set: (next: T | ((prev: T) => T)) => void;
  /** Differs from `initial` by the page's rule. */
  dirty: boolean;
  /** Gives the edit up for good. */
  drop: () => void;
  /** Call when `sent` goes out; the answer calls what it returns once stored: what still holds what was sent is cleared. */
  sent: (sent: T) => () => void;
}

/**
 * A value typed or chosen for a write, in place of useState: it lives in the
 * edit store under the page, the business (and branch) shown now and the
 * record, so unmounting the component keeps it. `key` null: nothing to edit yet.
 */
export function useEdit<T>(key: EditKey | null, initial: T, options: EditOptions<T> = {}): Edit<T> {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const full = key ? editKeyOf(key, businessId, branchId) : null;
  const entry = useStore((s) => (full ? s.edits[full] : undefined));
  const value = entry ? (entry.value as T) : initial;
  const differs = options.differs ?? anyDifference;
  const latest = useRef({ full, initial, differs, save: options.save, businessId });
  latest.current = { full, initial, differs, save: options.save, businessId };

  const counts = options.countedByComponent ?? false;
  useEffect(() => {
    if (!full) return;
    return hold(holders, full, {
      counts,
      canSave: () => latest.current.save !== undefined,
      save: (v: unknown) => latest.current.save?.(v as T),
    });
  }, [full, counts]);

  const set = useCallback(
    (next: T | ((prev: T) => T)) => {
      const { full: at, initial: from, differs: rule, businessId: business } = latest.current;
      if (!at) return;
      const stored = useStore.getState().edits[at];
      const prev = stored ? (stored.value as T) : from;
      writeEdit(at, business, typeof next === 'function' ? (next as (prev: T) => T)(prev) : next, from, rule);
    },
    [],
  );
  const drop = useCallback(() => {
    if (latest.current.full) useStore.getState().putEdit(latest.current.full, null);
  }, []);
  const sent = useCallback((what: T) => (latest.current.full ? settleAt(latest.current.full, what, latest.current.differs) : () => {}), []);
  return { value, set, dirty: entry ? differs(value, initial) : false, drop, sent };
}

/**
 * The page's save of any edit of its own in the business (and branch) shown
 * now, for edits without a shown component (a conversation not open): the
 * unsaved-changes question's "Kaydet" sends them through it. Answering
 * undefined: it cannot send that record.
 */
export function useEditSaver(page: string, save: (record: string, value: unknown) => SaveResult | undefined, level: EditKey['level'] = 'business'): void {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const latest = useRef(save);
  latest.current = save;
  useEffect(
    () => hold(pageSavers, [page, businessId ?? '', level === 'branch' ? (branchId ?? '') : ''].join('|'), (record: string, value: unknown) => latest.current(record, value)),
    [page, businessId, branchId, level],
  );
}

export interface EditMap<T> {
  /** The record's edit, or `initial` when nothing is typed for it. */
  get: (record: string, initial: T) => T;
  set: (record: string, initial: T, change: (now: T) => T) => void;
  drop: (record: string) => void;
  /** Something is typed for the record now (read afresh, not as drawn). */
  typed: (record: string) => boolean;
  /**
   * Sends `sent` of the record's edit through `write` (see heldWhile); `whole`:
   * its fields go out together, and what was typed into any since keeps them all.
   */
  send: (record: string, sent: T, write: () => Promise<SaveAnswer>, whole?: boolean) => Promise<SaveAnswer>;
  /**
   * The record's edit, `now`, waits for `write`, whose answer adds to it (a
   * file's address): sent from the question meanwhile, it would go without.
   */
  waitFor: (record: string, now: T, write: () => Promise<SaveAnswer>) => Promise<SaveAnswer>;
}

/**
 * The edits of many records of a page drawn without a component each (a
 * windowed list's rows), in the business (and branch) shown now. The store
 * counts them as unsaved.
 */
export function useEditMap<T>(page: string, level: EditKey['level'] = 'business'): EditMap<T> {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const edits = useStore((s) => s.edits);
  const at = (record: string) => editKeyOf({ page, record, level }, businessId, branchId);
  return {
    get: (record, initial) => {
      const stored = edits[at(record)];
      return stored ? (stored.value as T) : initial;
    },
    set: (record, initial, change) => {
      const key = at(record);
      const stored = useStore.getState().edits[key];
      writeEdit(key, businessId, change(stored ? (stored.value as T) : initial), stored ? (stored.initial as T) : initial, anyDifference);
    },
    drop: (record) => useStore.getState().putEdit(at(record), null),
    typed: (record) => at(record) in useStore.getState().edits,
    // Sent: stored, what still holds what was sent is cleared; refused or without an answer, it is an edit again.
    send: (record, what, write, whole = false) => heldWhile(at(record), what, write, settleAt(at(record), what, anyDifference, whole)),
    waitFor: (record, now, write) => heldWhile(at(record), now, write),
  };
}
