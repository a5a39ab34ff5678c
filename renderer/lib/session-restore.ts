import { getDesktopBridge } from './desktop';
import { useStore, type StoredUser } from './store';

// The session the shell kept from the last run; no request to the service.
async function readStoredSession(): Promise<void> {
  const bridge = getDesktopBridge();
  if (!bridge) return;
  let answer: unknown;
  try {
    answer = await bridge.invoke('auth:get');
  } catch {
    return;
  }
  if (!answer || typeof answer !== 'object') return;
  const { user, token, canRefresh } = answer as { user?: unknown; token?: unknown; canRefresh?: unknown };
  const store = useStore.getState();
  if (typeof token === 'string' && token !== '') store.setToken(token);
  store.setCanRefresh(canRefresh === true);
  if (user && typeof user === 'object') store.setUser(user as StoredUser);
}

let restoring: Promise<void> | null = null;
let restored = false;

/**
 * Reads the kept session once per page load. The frame starts it as soon as
 * it has mounted, so the answer is in by the time the start-up check lets the
 * panel show; the panel page waits for the same promise.
 */
export function restoreSession(): Promise<void> {
  restoring ??= readStoredSession().finally(() => {
    restored = true;
  });
  return restoring;
}

export function sessionRestored(): boolean {
  return restored;
}
