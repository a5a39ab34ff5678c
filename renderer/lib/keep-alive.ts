// Bookkeeping of the pages the panel keeps mounted while hidden, and the
// timing rules of the snapshot cycle. The container component applies them.
export const MAX_MOUNTED = 8;
export const COVER_MAX_MS = 5_000;
export const COVER_CHECK_MS = 100;
export const COVER_CLEAN_CHECKS = 2;
export const SAVE_QUIET_MS = 1_000;
export const SAVE_SPACING_MS = 4_000;
export const SAVE_BURST_MAX_MS = 8_000;
export const TAB_INTERACTION_MS = 700;
/** How long a save waits for the browser to be idle before it runs anyway. */
export const SAVE_IDLE_MAX_MS = 2_000;

export interface MountedPages {
  /** Page ids in the order they were first mounted. */
  order: string[];
  /** Page ids, most recently shown first. */
  mru: string[];
}

/** The mounted pages after showing `page`; the same object when nothing changes. */
export function nextMounted(state: MountedPages, page: string, scopeChanged: boolean): MountedPages {
  if (scopeChanged) return { order: [page], mru: [page] };
  if (state.mru[0] === page && state.order.includes(page)) return state;
  const mru = [page, ...state.mru.filter((p) => p !== page)];
  let order = state.order.includes(page) ? state.order : [...state.order, page];
  if (mru.length > MAX_MOUNTED) {
    const dropped = new Set(mru.slice(MAX_MOUNTED));
    order = order.filter((p) => !dropped.has(p));
    mru.length = MAX_MOUNTED;
  }
  return { order, mru };
}

/** When a page shown again must revalidate: an event came at or after it was hidden. */
export function needsRefresh(hiddenAt: number | undefined, lastEventAt: number | null): boolean {
  return hiddenAt !== undefined && lastEventAt !== null && lastEventAt >= hiddenAt;
}

export interface SaveTimerState {
  /** Whether a save timer is pending. */
  pending: boolean;
  /** Start of the current burst of changes. */
  burstStart: number;
  /** Time of the last save (0: none yet). */
  lastSave: number;
}

/**
 * Scheduling a save: null keeps the pending timer as it is; otherwise the
 * delay of a (re)started timer and the burst start that goes with it.
 */
export function planSave(state: SaveTimerState, now: number): { delay: number; burstStart: number } | null {
  if (state.pending && now - state.burstStart >= SAVE_BURST_MAX_MS) return null;
  const burstStart = state.pending ? state.burstStart : now;
  const delay = Math.max(SAVE_QUIET_MS, state.lastSave + SAVE_SPACING_MS - now);
  return { delay, burstStart };
}

/**
 * How much longer a due save waits because the user is typing: a save (page
 * capture and storage write) landing between two keystrokes delays the next
 * one's result. 0: save now.
 */
export function typingHold(typedAt: number | null, now: number): number {
  if (typedAt === null) return 0;
  const since = now - typedAt;
  return since >= 0 && since < SAVE_QUIET_MS ? SAVE_QUIET_MS - since : 0;
}
