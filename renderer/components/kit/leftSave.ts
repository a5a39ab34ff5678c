// A save the user left running ("Kaydet ve Devam Et" while it ran): the
// write kit tells its failure wherever the user is by then, naming where it
// was sent from, and the typed change waits here for the form when the user
// returns: at the record's level (a whole-business form's in every branch of
// the business), taken once. The waiting changes are the panel's state (the
// store), so a sign-out takes them with the rest of the session, and a
// "Geri Al" of their form gives them up for good.
import { useCallback, useEffect, useRef } from 'react';
import { entryOfPage, onKeptEditsGivenUp } from '@/lib/navigation';
import { shownPage } from '@/lib/panel';
import type { ScopeLevel } from '@/lib/scope';
import { sessionGeneration } from '@/lib/session';
import { useStore } from '@/lib/store';

/** Where a form stood when the user left its running save (`branchId` null: the record is the business's). */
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

/** The change kept for a form of this name on the page and business shown now (its branch's, else the business's), taken once. */
export function takeKeptEdit<E>(name: string): E | undefined {
  const at = standingAt();
  const store = useStore.getState();
  return (store.takeKeptEdit(keyOf(name, at)) ?? (at.branchId !== null ? store.takeKeptEdit(keyOf(name, { ...at, branchId: null })) : undefined)) as E | undefined;
}

// "Geri Al" of a source gives up what was kept of it in its business, whichever branch.
onKeptEditsGivenUp((names) => {
  const { businessId } = useStore.getState();
  useStore.getState().dropKeptEdits((key, kept) => kept.businessId === businessId && names.some((n) => key.startsWith(`${n}|`)));
});

export interface LeftSave<E> {
  /** Told by the unsaved-changes guard when the user goes on while a save runs. */
  leave: () => void;
  /** A save starts. */
  started: () => void;
  /**
   * A save has its answer. Not stored and left by the user: `edit` (what the
   * form holds, typing since included) waits for the form's return when its
   * page is gone or shows another business or branch. It is given what the
   * form held as the user left (`holds`), when the form shows another scope now.
   */
  ended: (stored: boolean, edit?: (asLeft: E | undefined) => E) => void;
}

/**
 * The bookkeeping of saves a user may leave running, for one form (`name`:
 * its unsaved source). `holds`: what the form holds now, read as the user
 * leaves: a form that stays mounted follows the scope it moves to, so by the
 * save's answer it may hold another business's or branch's values.
 */
export function useLeftSave<E>(name: string, level: ScopeLevel = 'branch', holds?: () => E): LeftSave<E> {
  const left = useRef<LeftAt | null>(null);
  const asLeft = useRef<{ edit: E } | null>(null);
  const holdsNow = useRef(holds);
  holdsNow.current = holds;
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
    const read = holdsNow.current;
    asLeft.current = read ? { edit: read() } : null;
  }, []);
  const started = useCallback(() => {
    running.current += 1;
  }, []);
  const ended = useCallback(
    (stored: boolean, edit?: (asLeft: E | undefined) => E) => {
      running.current = Math.max(0, running.current - 1);
      const at = left.current;
      const held = asLeft.current;
      // The user left every save running then: the mark goes with the last of them.
      if (running.current === 0) {
        left.current = null;
        asLeft.current = null;
      }
      // The failure itself is told by the write kit, where the user is.
      if (stored || !at) return;
      const moved = scopeMoved(at);
      if (edit && (!mounted.current || moved)) keepEdit(name, level === 'business' ? { ...at, branchId: null } : at, edit(moved ? held?.edit : undefined));
    },
    [name, level],
  );
  return { leave, started, ended };
}
