// Moving between the panel's pages: the unsaved-changes guard every move
// asks first, the back-and-forward history, the routes of the service's web
// site, and links that leave for the user's browser.
import { create } from 'zustand';
import { getDesktopBridge } from './desktop';
import { shownPage, type PageId } from './panel';
import { useStore } from './store';

// ---- unsaved-changes guard ------------------------------------------------

export interface PendingAction {
  type: 'navigate';
  target: string;
  run: () => void;
}

interface UnsavedSource {
  name: string;
  dirty: boolean;
  /** A save of it is on its way: until its answer it counts as unsaved, and nothing of it can be taken back. */
  saving: boolean;
  /** Typing the form cannot read yet (a field's text that is no value): unsaved, though no value changed. */
  held?: () => boolean;
  /** The user went on while its save runs: the save's failure is the source's to tell wherever the user is. */
  leave?: () => void;
  /**
   * While its save runs, `dirty` counts only what was typed since: "Kaydet ve
   * Devam Et" waits for that save, then saves what was typed.
   */
  exact?: boolean;
  save: () => boolean | void | Promise<boolean | void>;
  revert: () => void;
}

interface GuardState {
  isDirty: boolean;
  /** Some source has a save on its way: leaving waits for it or stays. */
  isSaving: boolean;
  onSave: (() => Promise<boolean>) | null;
  onRevert: (() => void) | null;
  onProceed: (() => void) | null;
  /** The first action that waits for the user's choice. */
  pendingAction: PendingAction | null;
  /** Every action asked for while the dialog is open, in the order asked. */
  waitingActions: PendingAction[];
  dialogOpen: boolean;
  sources: Map<number, UnsavedSource>;
  /** Writes on their way, whatever started them (a form, a dialog, a press, a composer). */
  writes: Map<number, RunningWrite>;
}

/** A write the kit sent and has no answer for yet. */
export interface RunningWrite {
  businessId: string | null;
  branchId: string | null;
  page: string;
  /** What it writes, in the user's words (a reply, an appointment); empty: the page's changes. */
  label: string;
  /** The user went on while it ran ("Kaydet ve Devam Et"). */
  left: boolean;
}

export const useUnsavedGuard = create<GuardState>(() => ({
  isDirty: false,
  isSaving: false,
  onSave: null,
  onRevert: null,
  onProceed: null,
  pendingAction: null,
  waitingActions: [],
  dialogOpen: false,
  sources: new Map(),
  writes: new Map(),
}));

const unsaved = (s: UnsavedSource) => s.dirty || (s.held?.() ?? false);

function dirtySources(): UnsavedSource[] {
  return [...useUnsavedGuard.getState().sources.values()].filter(unsaved);
}

function recompute(): void {
  const { sources, writes } = useUnsavedGuard.getState();
  if (sources.size === 0) {
    useUnsavedGuard.setState({ isDirty: false, isSaving: writes.size > 0, onSave: null, onRevert: null, onProceed: null });
    return;
  }
  const dirty = dirtySources().length > 0;
  useUnsavedGuard.setState({
    isDirty: dirty,
    isSaving: writes.size > 0 || [...sources.values()].some((s) => s.saving),
    onSave: dirty
      ? async () => {
          for (const source of dirtySources()) {
            if ((await source.save()) === false) throw new Error(`save failed: ${source.name}`);
          }
          return true;
        }
      : null,
    onRevert: dirty ? () => dirtySources().forEach((s) => s.revert()) : null,
  });
}

let nextSourceId = 0;
let nextWriteId = 0;

export interface RunningWriteHandle {
  /** Whether the user went on while it ran. */
  left: () => boolean;
  /** Its answer came: it no longer holds the user back. */
  end: () => void;
}

/**
 * Counts a write from its start to its answer: while one runs, leaving asks
 * (a save is running: wait for it or stay), never offering "Geri Al" of
 * what was sent.
 */
export function startRunningWrite(write: Omit<RunningWrite, 'left'>): RunningWriteHandle {
  nextWriteId += 1;
  const id = nextWriteId;
  const writes = new Map(useUnsavedGuard.getState().writes);
  writes.set(id, { ...write, left: false });
  useUnsavedGuard.setState({ writes });
  recompute();
  return {
    left: () => useUnsavedGuard.getState().writes.get(id)?.left ?? false,
    end: () => {
      const map = new Map(useUnsavedGuard.getState().writes);
      if (!map.delete(id)) return;
      useUnsavedGuard.setState({ writes: map });
      recompute();
    },
  };
}

/** The writes running now, for the question to name. */
export function runningWrites(): RunningWrite[] {
  return [...useUnsavedGuard.getState().writes.values()];
}

function leaveRunningWrites(): void {
  const map = new Map(useUnsavedGuard.getState().writes);
  for (const [id, w] of map) map.set(id, { ...w, left: true });
  useUnsavedGuard.setState({ writes: map });
}

/** Kept edits a "Geri Al" gives up for good: the store drops those of these sources. */
let dropKept: (names: readonly string[]) => void = () => {};

export function onKeptEditsGivenUp(drop: (names: readonly string[]) => void): void {
  dropKept = drop;
}

export interface UnsavedHandle {
  update(dirty: boolean, save?: UnsavedSource['save'], revert?: UnsavedSource['revert']): void;
  /** A save of the source started (true) or has its answer (false). */
  setSaving(saving: boolean): void;
  remove(): void;
}

/** Registers a page's unsaved edits; the answer updates them, then removes them. */
export function registerUnsavedSource(
  dirty: boolean,
  save: UnsavedSource['save'],
  revert: UnsavedSource['revert'],
  name: string,
  { saving = false, held, leave, exact = false }: { saving?: boolean; held?: () => boolean; leave?: () => void; exact?: boolean } = {},
): UnsavedHandle {
  nextSourceId += 1;
  const id = nextSourceId;
  const sources = new Map(useUnsavedGuard.getState().sources);
  sources.set(id, { name, dirty, saving, held, leave, exact, save, revert });
  useUnsavedGuard.setState({ sources });
  recompute();
  const change = (next: (current: UnsavedSource) => UnsavedSource) => {
    const current = useUnsavedGuard.getState().sources.get(id);
    if (!current) return;
    const map = new Map(useUnsavedGuard.getState().sources);
    map.set(id, next(current));
    useUnsavedGuard.setState({ sources: map });
    recompute();
  };
  return {
    update(nextDirty, nextSave, nextRevert) {
      change((current) => ({ ...current, dirty: nextDirty, save: nextSave ?? current.save, revert: nextRevert ?? current.revert }));
    },
    setSaving(nextSaving) {
      change((current) => ({ ...current, saving: nextSaving }));
    },
    remove() {
      const map = new Map(useUnsavedGuard.getState().sources);
      if (!map.delete(id)) return;
      useUnsavedGuard.setState({ sources: map });
      recompute();
    },
  };
}

/**
 * True when the action may run now; otherwise it waits for the user's choice,
 * together with every other action asked for while the dialog is open (a
 * notification's business switch and its page move both wait, neither
 * replaces the other).
 */
export function tryAction(action: PendingAction): boolean {
  // Typing a field holds is asked about at the move, not at each key.
  recompute();
  const guard = useUnsavedGuard.getState();
  if (!guard.isDirty && !guard.isSaving) return true;
  const waitingActions = [...guard.waitingActions, action];
  const runAll = () => waitingActions.forEach((a) => a.run());
  useUnsavedGuard.setState({ pendingAction: waitingActions[0], waitingActions, dialogOpen: true, onProceed: runAll });
  return false;
}

function markClean(): void {
  const map = new Map(useUnsavedGuard.getState().sources);
  // A text a field still holds stays unsaved: it is asked about again at the next move.
  for (const [id, s] of map) map.set(id, { ...s, dirty: false });
  useUnsavedGuard.setState({ sources: map });
  recompute();
}

function finish(run: boolean): void {
  const { waitingActions } = useUnsavedGuard.getState();
  useUnsavedGuard.setState({ pendingAction: null, waitingActions: [], dialogOpen: false, onProceed: null });
  if (run) waitingActions.forEach((a) => a.run());
}

export function guardCancel(): void {
  pendingMove = null;
  finish(false);
}

export function guardRevert(): void {
  // What was sent cannot be taken back: while a save runs only waiting or staying is offered.
  if (useUnsavedGuard.getState().isSaving) return;
  // Given up for good: a change kept from a failed save of these does not come back either.
  dropKept(dirtySources().map((s) => s.name));
  useUnsavedGuard.getState().onRevert?.();
  markClean();
  finish(true);
}

/** Resolves once the source has no save on its way (or is gone). */
function sourceSaveEnded(id: number): Promise<void> {
  const running = () => useUnsavedGuard.getState().sources.get(id)?.saving ?? false;
  if (!running()) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useUnsavedGuard.subscribe(() => {
      if (running()) return;
      stop();
      resolve();
    });
  });
}

/**
 * Saves everything dirty, with every form's checks, then runs the waiting
 * action; a save that fails or a value a form refuses keeps the user. A
 * source whose save runs and that was typed into since waits for that save's
 * answer, then saves what was typed. Writes on their way with nothing typed
 * since are left to run: the user goes on, and the write kit tells a failure
 * wherever the user is then.
 */
export async function guardSaveAndContinue(): Promise<void> {
  const { sources } = useUnsavedGuard.getState();
  const running = [...sources.values()].filter((s) => s.saving);
  try {
    for (const [id, source] of [...sources.entries()].filter(([, s]) => unsaved(s))) {
      if (source.saving) {
        // A source that cannot tell what was typed since from what is sent is left to its save.
        if (!source.exact) continue;
        await sourceSaveEnded(id);
        const now = useUnsavedGuard.getState().sources.get(id);
        if (!now || !unsaved(now)) continue;
        if ((await now.save()) === false) throw new Error(`save failed: ${source.name}`);
        continue;
      }
      if ((await source.save()) === false) throw new Error(`save failed: ${source.name}`);
    }
  } catch {
    pendingMove = null;
    finish(false);
    return;
  }
  running.forEach((s) => s.leave?.());
  leaveRunningWrites();
  markClean();
  finish(true);
}

/** Resolves once no source has a save on its way. */
function savesEnded(): Promise<void> {
  if (!useUnsavedGuard.getState().isSaving) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useUnsavedGuard.subscribe((s) => {
      if (s.isSaving) return;
      stop();
      resolve();
    });
  });
}

/**
 * Waits for the running saves, then runs the waiting actions when nothing is
 * left unsaved. A failed save (or typing since) keeps the user on the page,
 * beside the failure; "İptal" meanwhile drops the actions.
 */
export async function guardWaitAndContinue(): Promise<void> {
  await savesEnded();
  // Answered meanwhile: İptal.
  if (!useUnsavedGuard.getState().dialogOpen) return;
  recompute();
  if (useUnsavedGuard.getState().isDirty) {
    pendingMove = null;
    finish(false);
    return;
  }
  finish(true);
}

// ---- moving between pages ---------------------------------------------------

/** The sidebar's click and every other move to a page: through the guard. */
export function navigateTo(page: string): void {
  const store = useStore.getState();
  if (page === store.activePage) return;
  const run = () => useStore.getState().setActivePage(page);
  if (tryAction({ type: 'navigate', target: page, run })) run();
}

// A page without a sidebar entry of its own is offered with the page that hosts it.
const ENTRY_OF_PAGE: Partial<Record<string, PageId>> = { 'otel-talepleri': 'otel' };

/** The sidebar entry that offers a page. */
export function entryOfPage(page: string): string {
  return ENTRY_OF_PAGE[page] ?? page;
}

/** Whether the business offers a page: its own entry, or the entry of the page hosting it, is shown. */
export function pageOffered(page: string, entries: readonly string[]): boolean {
  return entries.includes(entryOfPage(page));
}

// ---- history ------------------------------------------------------------------

export const HISTORY_LIMIT = 50;

interface HistoryState {
  entries: string[];
  index: number;
}

export const useNavHistory = create<HistoryState>(() => ({ entries: ['dashboard'], index: 0 }));

let pendingMove: { index: number; page: string } | null = null;

/** Records a change of the shown page. */
export function recordPage(page: string): void {
  const { entries, index } = useNavHistory.getState();
  if (pendingMove && pendingMove.page === page) {
    const move = pendingMove;
    pendingMove = null;
    useNavHistory.setState({ index: move.index });
    return;
  }
  pendingMove = null;
  if (entries[index] === page) return;
  const next = [...entries.slice(0, index + 1), page].slice(-HISTORY_LIMIT);
  useNavHistory.setState({ entries: next, index: next.length - 1 });
}

export interface Scope {
  businessId: string | null;
  branchId: string | null;
}

/**
 * Whether going from `before` to `now` leaves a chosen business or branch. The
 * scope settling at start (a business chosen for the user once the list comes,
 * then its first branch) is no switch: the pages opened meanwhile stay in the history.
 */
export function leavesScope(before: Scope, now: Scope): boolean {
  if (before.businessId === null) return false;
  return before.businessId !== now.businessId || (before.branchId !== null && before.branchId !== now.branchId);
}

export function resetHistory(page: string): void {
  pendingMove = null;
  useNavHistory.setState({ entries: [page], index: 0 });
}

/** Back (-1) or forward (+1); nothing at the ends. */
export function moveInHistory(step: -1 | 1): void {
  const { entries, index } = useNavHistory.getState();
  const target = index + step;
  if (target < 0 || target >= entries.length) return;
  const page = entries[target];
  const store = useStore.getState();
  if (shownPage(page) === shownPage(store.activePage) && page === store.activePage) {
    useNavHistory.setState({ index: target });
    return;
  }
  const run = () => {
    pendingMove = { index: target, page };
    useStore.getState().setActivePage(page);
  };
  if (tryAction({ type: 'navigate', target: page, run })) run();
}

// ---- outside links -------------------------------------------------------------

export async function openExternal(url: string): Promise<void> {
  const bridge = getDesktopBridge();
  if (!bridge) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  try {
    const answer = (await bridge.invoke('shell:open-external', url)) as { ok?: unknown } | null;
    if (answer && answer.ok === false) console.warn('[openExternal] URL izin listesinde degil, acilmadi:', url);
  } catch (err) {
    console.error('[openExternal] IPC cagrisi basarisiz:', err);
  }
}

// ---- dialog Escape stack ----------------------------------------------------------

const escapeStack: Array<() => void> = [];

/**
 * Puts a close handler on top of the page-wide stack; Escape runs only the
 * topmost. A layer drawn under every dialog (the tour) goes to the bottom, so
 * a dialog opened before it still takes Escape first.
 */
export function pushEscape(close: () => void, { beneath = false }: { beneath?: boolean } = {}): () => void {
  const entry = () => close();
  if (beneath) escapeStack.unshift(entry);
  else escapeStack.push(entry);
  return () => {
    const at = escapeStack.lastIndexOf(entry);
    if (at >= 0) escapeStack.splice(at, 1);
  };
}

export function escapeDepth(): number {
  return escapeStack.length;
}

if (typeof window !== 'undefined') {
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented || escapeStack.length === 0) return;
    e.preventDefault();
    e.stopPropagation();
    escapeStack[escapeStack.length - 1]();
  });
}
