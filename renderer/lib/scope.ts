// The business and branch a piece of work belongs to. A write, a dialog or a
// question takes the scope when it starts and acts only while it still holds,
// so nothing begun for one business lands in another.
import { useStore } from './store';
import { sessionGeneration } from './session';

export interface Scope {
  businessId: string | null;
  branchId: string | null;
  /** The session the scope was taken in: a sign-out and sign-in is another scope. */
  session: number;
}

/**
 * What counts: a business-wide record outlives a branch change; an account's
 * own record (its signed-in devices) outlives a business change, not a new session.
 */
export type ScopeLevel = 'session' | 'business' | 'branch';

export function currentScope(): Scope {
  const s = useStore.getState();
  return { businessId: s.businessId, branchId: s.selectedBranchId, session: sessionGeneration.current() };
}

export function sameScope(a: Scope, b: Scope, level: ScopeLevel = 'branch'): boolean {
  if (a.session !== b.session) return false;
  if (level === 'session') return true;
  return a.businessId === b.businessId && (level === 'business' || a.branchId === b.branchId);
}

/** Whether the scope taken earlier is still the one the user is in. */
export function stillIn(scope: Scope, level: ScopeLevel = 'branch'): boolean {
  return sameScope(scope, currentScope(), level);
}

/** Calls `left` once the user leaves the scope; returns the unsubscribe. */
export function onScopeLeft(scope: Scope, left: () => void, level: ScopeLevel = 'branch'): () => void {
  let done = false;
  const check = () => {
    if (done || stillIn(scope, level)) return;
    done = true;
    unsubscribe();
    left();
  };
  const unsubscribe = useStore.subscribe(check);
  check();
  return () => {
    done = true;
    unsubscribe();
  };
}
