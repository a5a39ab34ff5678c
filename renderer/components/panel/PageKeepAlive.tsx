import { Activity, Fragment, useEffect, useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';
import { revalidateAll } from '@/lib/cache';
import {
  COVER_CHECK_MS,
  COVER_CLEAN_CHECKS,
  COVER_MAX_MS,
  SAVE_IDLE_MAX_MS,
  TAB_INTERACTION_MS,
  needsRefresh,
  nextMounted,
  planSave,
  typingHold,
  type MountedPages,
} from '@/lib/keep-alive';
import { realtimeEvents } from '@/lib/realtime';
import { captureSnapshot, sanitizeSnapshot, showsPlaceholder, tabSignature } from '@/lib/snapshot-dom';
import { DEFAULT_TAB_SIGNATURE, readSnapshot, snapshotKey, writeSnapshot } from '@/lib/snapshots';

interface Props {
  page: string;
  userId: string | null;
  scope: string;
  /** The business the page's own state belongs to: a new one starts the page anew. */
  business: string;
  content: RefObject<HTMLElement | null>;
  render(page: string): ReactNode;
}

/** A layout-neutral wrapper that tells the container when its page mounts. */
function Slot({ id, onFirstMount, children }: { id: string; onFirstMount(id: string): void; children: ReactNode }) {
  // Effects run again each time a hidden page is shown; the mount is reported once.
  const reported = useRef(false);
  useLayoutEffect(() => {
    if (reported.current) return;
    reported.current = true;
    onFirstMount(id);
  }, [id, onFirstMount]);
  return (
    <div data-panel-slot={id} className="contents">
      {children}
    </div>
  );
}

type IdleWindow = {
  requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
};

/** Runs when the browser is idle, at once where it cannot tell; returns the cancel, null when it ran at once. */
function whenIdle(run: () => void): (() => void) | null {
  const w = window as IdleWindow;
  if (typeof w.requestIdleCallback !== 'function') {
    run();
    return null;
  }
  const id = w.requestIdleCallback(run, { timeout: SAVE_IDLE_MAX_MS });
  return () => w.cancelIdleCallback?.(id);
}

function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [aria-modal="true"]') !== null;
}

/**
 * Keeps the last pages mounted (hidden) so that going back to them is
 * instant, and covers a page that still loads with its last snapshot.
 */
export default function PageKeepAlive({ page, userId, scope, business, content, render }: Props) {
  const mounted = useRef<MountedPages>({ order: [], mru: [] });
  const lastScope = useRef<string | null>(null);
  const scopeChanged = lastScope.current !== null && lastScope.current !== scope;
  mounted.current = nextMounted(mounted.current, page, scopeChanged);
  lastScope.current = scope;

  const root = useRef<HTMLDivElement>(null);
  const cover = useRef<HTMLDivElement>(null);
  const fresh = useRef(new Set<string>());
  const onFirstMount = useRef((id: string) => void fresh.current.add(id)).current;
  const scroll = useRef(new Map<string, number>());
  const hiddenAt = useRef(new Map<string, number>());
  const lastEventAt = useRef<number | null>(null);
  const lastSave = useRef(new Map<string, number>());
  const shown = useRef<string | null>(null);

  // Every realtime event marks the time; hidden pages compare against it.
  useEffect(() => {
    const mark = () => void (lastEventAt.current = Date.now());
    realtimeEvents.forEach((e) => window.addEventListener(`socket:${e}`, mark));
    return () => realtimeEvents.forEach((e) => window.removeEventListener(`socket:${e}`, mark));
  }, []);

  // Scroll position and refresh of the page shown now, before it is painted.
  useLayoutEffect(() => {
    const previous = shown.current;
    shown.current = page;
    if (previous !== null && previous !== page) hiddenAt.current.set(previous, Date.now());
    if (content.current) content.current.scrollTop = scroll.current.get(page) ?? 0;
    if (previous !== page && needsRefresh(hiddenAt.current.get(page), lastEventAt.current)) void revalidateAll();
    hiddenAt.current.delete(page);
  }, [page, content]);

  useEffect(() => {
    const area = content.current;
    if (!area) return;
    const onScroll = () => {
      if (shown.current) scroll.current.set(shown.current, area.scrollTop);
    };
    area.addEventListener('scroll', onScroll, { passive: true });
    return () => area.removeEventListener('scroll', onScroll);
  }, [content]);

  // The snapshot cycle of the shown page.
  useEffect(() => {
    const area = content.current;
    const coverEl = cover.current;
    const slot = Array.from(root.current?.querySelectorAll<HTMLElement>('[data-panel-slot]') ?? []).find(
      (el) => el.getAttribute('data-panel-slot') === page,
    );
    if (!userId || !area || !coverEl || !slot) return;
    const isFresh = fresh.current.delete(page);
    let defaultPending = isFresh;
    const keyFor = (signature: string) => snapshotKey(userId, scope, page, signature);
    let coverShown = false;
    let coverAt = 0;
    let cleanChecks = 0;
    let checkTimer: ReturnType<typeof setInterval> | null = null;
    let saveTimer: ReturnType<typeof setTimeout> | null = null;
    let cancelIdleSave: (() => void) | null = null;
    let burstStart = 0;
    let tabAt = Number.NEGATIVE_INFINITY;
    let typedAt: number | null = null;

    const find = (): string | null => {
      const signature = tabSignature(slot);
      const html = readSnapshot(keyFor(signature), page);
      if (html === null && signature === '-') return readSnapshot(keyFor(DEFAULT_TAB_SIGNATURE), page);
      return html;
    };
    const hideCover = () => {
      if (checkTimer) clearInterval(checkTimer);
      checkTimer = null;
      coverShown = false;
      coverEl.replaceChildren();
      coverEl.style.display = 'none';
    };
    const save = () => {
      saveTimer = null;
      cancelIdleSave = null;
      if (coverShown || dialogOpen()) return;
      const html = captureSnapshot(slot);
      const now = Date.now();
      if (html !== null) {
        writeSnapshot(keyFor(tabSignature(slot)), page, html, now);
        if (defaultPending) writeSnapshot(keyFor(DEFAULT_TAB_SIGNATURE), page, html, now);
        defaultPending = false;
      }
      lastSave.current.set(page, now);
    };
    // A due save waits for a pause in typing and then for an idle moment, so it never delays a keystroke.
    const saveWhenQuiet = () => {
      const hold = typingHold(typedAt, Date.now());
      if (hold > 0) {
        saveTimer = setTimeout(saveWhenQuiet, hold);
        return;
      }
      saveTimer = null;
      cancelIdleSave = whenIdle(save);
    };
    const cancelSave = () => {
      if (saveTimer) clearTimeout(saveTimer);
      saveTimer = null;
      cancelIdleSave?.();
      cancelIdleSave = null;
    };
    const scheduleSave = () => {
      const now = Date.now();
      const pending = saveTimer !== null || cancelIdleSave !== null;
      const plan = planSave({ pending, burstStart, lastSave: lastSave.current.get(page) ?? 0 }, now);
      if (!plan) return;
      burstStart = plan.burstStart;
      cancelSave();
      saveTimer = setTimeout(saveWhenQuiet, plan.delay);
    };
    const check = () => {
      if (Date.now() - coverAt >= COVER_MAX_MS) {
        hideCover();
        scheduleSave();
        return;
      }
      cleanChecks = showsPlaceholder(slot) ? 0 : cleanChecks + 1;
      if (cleanChecks >= COVER_CLEAN_CHECKS) {
        hideCover();
        scheduleSave();
      }
    };
    const showCover = (html: string) => {
      coverEl.replaceChildren(sanitizeSnapshot(html));
      coverEl.style.top = `${area.scrollTop}px`;
      coverEl.style.height = `${area.clientHeight}px`;
      coverEl.style.display = 'block';
      coverShown = true;
      coverAt = Date.now();
      cleanChecks = 0;
      if (checkTimer) clearInterval(checkTimer);
      checkTimer = setInterval(check, COVER_CHECK_MS);
    };

    if (isFresh || showsPlaceholder(slot)) {
      const html = find();
      if (html !== null) showCover(html);
    }
    if (!coverShown) scheduleSave();

    const onTab = (e: Event) => {
      if ((e.target as Element | null)?.closest?.('[role="tab"]')) tabAt = Date.now();
    };
    const onKey = () => void (typedAt = Date.now());
    area.addEventListener('click', onTab, true);
    area.addEventListener('keydown', onTab, true);
    area.addEventListener('keydown', onKey, true);
    const observer = new MutationObserver(() => {
      if (coverShown) return;
      if (Date.now() - tabAt < TAB_INTERACTION_MS && showsPlaceholder(slot)) {
        const html = find();
        if (html !== null) {
          showCover(html);
          return;
        }
      }
      scheduleSave();
    });
    observer.observe(slot, { childList: true, subtree: true, characterData: true });
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') {
        cancelSave();
        save();
      }
    };
    document.addEventListener('visibilitychange', onVisibility);

    return () => {
      cancelSave();
      observer.disconnect();
      area.removeEventListener('click', onTab, true);
      area.removeEventListener('keydown', onTab, true);
      area.removeEventListener('keydown', onKey, true);
      document.removeEventListener('visibilitychange', onVisibility);
      hideCover();
    };
  }, [page, scope, userId, content]);

  return (
    <div ref={root} className="contents">
      {mounted.current.order.map((id) => (
        <Activity key={id} mode={id === page ? 'visible' : 'hidden'}>
          <Slot id={id} onFirstMount={onFirstMount}>
            {/* Nothing a page holds for one business outlives it: its content starts anew. A branch
                change keeps the page (several pages pick the branch themselves); reads follow it. */}
            <Fragment key={business}>{render(id)}</Fragment>
          </Slot>
        </Activity>
      ))}
      <div
        ref={cover}
        data-panel-cover=""
        aria-hidden="true"
        inert
        className="pointer-events-none absolute inset-x-0 z-10 overflow-hidden bg-background"
        style={{ display: 'none' }}
      />
    </div>
  );
}
