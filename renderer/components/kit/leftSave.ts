// A save the user left running ("Kaydet ve Devam Et" while it ran): its
// failure is told wherever the user is by then, naming the business and page
// it was for, and the typed change waits for the form when the user returns.
// The waiting changes are the panel's state (the store), so a sign-out takes
// them with the rest of the session.
import { useCallback, useEffect, useRef } from 'react';
import { knownBusinessName } from '@/lib/door';
import { fill, textsFor } from '@/lib/i18n';
import { entryOfPage } from '@/lib/navigation';
import { pageTitle, shownPage } from '@/lib/panel';
import { sessionGeneration } from '@/lib/session';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';

/** Where a form stood when the user left its running save. */
export interface LeftAt {
  businessId: string | null;
  branchId: string | null;
  page: string;
  session: number;
}

export function standingAt(): LeftAt {
  const s = useStore.getState();
  return { businessId: s.businessId, branchId: s.selectedBranchId, page: shownPage(s.activePage), session: sessionGeneration.current() };
}

export function reportLeftFailure(at: LeftAt): void {
  const language = useStore.getState().language;
  const t = textsFor(language);
  const business = knownBusinessName(at.businessId, language) ?? at.businessId ?? '';
  showToast(fill(t.unsavedChanges.leftSaveFailed, { business, page: pageTitle(t, at.page) }), { tone: 'error', durationMs: 8000 });
}

/** Whether the business or branch shown now is another than where the user left the save. */
export function scopeMoved(at: LeftAt): boolean {
  const now = standingAt();
  return now.businessId !== at.businessId || now.branchId !== at.branchId;
}

// The page is in the key: two pages may show forms of one name (the category editor), and a
// kept change goes back only to the one it was typed on.
const keyOf = (name: string, at: Omit<LeftAt, 'session'>) => `${name}|${entryOfPage(at.page)}|${at.businessId ?? ''}|${at.branchId ?? ''}`;

/** Keeps a form's typed change (with the copy its edit started from) for its return to that page, business and branch. */
export function keepEdit<E>(name: string, at: LeftAt, edit: E): void {
  // Another session never gets what was typed in this one.
  if (!sessionGeneration.isCurrent(at.session)) return;
  useStore.getState().keepEdit(keyOf(name, at), at.businessId, edit);
}

/** The change kept for a form of this name on the page, business and branch shown now, taken once. */
export function takeKeptEdit<E>(name: string): E | undefined {
  return useStore.getState().takeKeptEdit(keyOf(name, standingAt())) as E | undefined;
}

export interface LeftSave<E> {
  /** Told by the unsaved-changes guard when the user goes on while a save runs. */
  leave: () => void;
  /** A save starts. */
  started: () => void;
  /**
   * A save has its answer. Not stored and left by the user: its failure is
   * told where the user is, and `edit` (what the form holds) waits for the
   * form's return when its page is gone or shows another business or branch.
   */
  ended: (stored: boolean, edit?: () => E) => void;
}

/** The bookkeeping of saves a user may leave running, for one form (`name`: its unsaved source). */
export function useLeftSave<E>(name: string): LeftSave<E> {
  const left = useRef<LeftAt | null>(null);
  const running = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const leave = useCallback(() => {
    left.current = standingAt();
  }, []);
  const started = useCallback(() => {
    running.current += 1;
  }, []);
  const ended = useCallback(
    (stored: boolean, edit?: () => E) => {
      running.current = Math.max(0, running.current - 1);
      const at = left.current;
      // The user left every save running then: the mark goes with the last of them.
      if (running.current === 0) left.current = null;
      if (stored || !at) return;
      reportLeftFailure(at);
      if (edit && (!mounted.current || scopeMoved(at))) keepEdit(name, at, edit());
    },
    [name],
  );
  return { leave, started, ended };
}
