import { useEffect, useState } from 'react';
import SignedOutScreens from './auth/SignedOutScreens';
import PanelShell from './panel/PanelShell';
import { getDesktopBridge } from '@/lib/desktop';
import { isPanelRole } from '@/lib/panel';
import { useStore, type StoredUser } from '@/lib/store';
import { exposeTestHooks } from '@/lib/test-hooks';

// The session the shell kept from the last run; no request to the service.
async function restoreSession(): Promise<void> {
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

let restoreStarted = false;

/** The panel, shown at "/" and "/home": signed-out screens or the signed-in frame. */
export default function PanelPage() {
  const [ready, setReady] = useState(false);
  const signedIn = useStore((s) => s.isAuthenticated);
  const user = useStore((s) => s.user);

  useEffect(() => {
    exposeTestHooks();
    if (restoreStarted) {
      setReady(true);
      return;
    }
    restoreStarted = true;
    void restoreSession().finally(() => setReady(true));
  }, []);

  if (!ready) {
    return (
      <div className="flex h-full items-center justify-center" data-testid="page-loading">
        <span className="h-8 w-8 animate-spin rounded-full border-2 border-muted border-t-primary" aria-hidden />
      </div>
    );
  }
  return signedIn && isPanelRole(user) ? <PanelShell /> : <SignedOutScreens />;
}
