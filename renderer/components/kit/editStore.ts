// What the user typed or chose for a write, kept outside the component that
// shows it: by page, business, branch (where the record is a branch's) and
// record or dialog. A tab, a filter, a hidden row or a page mounted anew for
// a business takes nothing with it. The edits are the panel's session state
// (lib/store), so a sign-out takes them. The unsaved-changes question counts
// every edit: the component that shows it while it is there, the store once
// it is gone. "Geri Al" drops an edit for good; a stored save clears what it
// sent and keeps what was typed meanwhile.
import { useCallback, useEffect, useRef } from 'react';
import { fill, textsFor } from '@/lib/i18n';
import { sameValue } from '@/lib/listWrite';
import { pageTitle } from '@/lib/panel';
import { registerUnsavedSource } from '@/lib/navigation';
import { useStore, type StoredEdit } from '@/lib/store';
import { showToast } from '@/lib/toast';
import { saveStored, type SaveAnswer } from './useWrite';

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

/**
 * The edits the store counts: unsaved, of the business shown now (a move
 * toward another business's edit puts nothing at risk), and no shown
 * component counts them itself.
 */
function countedEdits(): [string, StoredEdit][] {
  const { edits, businessId } = useStore.getState();
  return Object.entries(edits).filter(
    ([key, e]) => e.dirty && (e.businessId === null || e.businessId === businessId) && ![...(holders.get(key) ?? [])].some((h) => h.counts),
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
  for (const [key, edit] of countedEdits()) {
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

function settleAt<T>(at: string, what: T, rule: (a: T, b: T) => boolean): () => void {
  return () => {
    const stored = useStore.getState().edits[at];
    if (stored) writeEdit(at, stored.businessId, afterStored(stored.value as T, what, stored.initial as T), stored.initial as T, rule);
  };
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
