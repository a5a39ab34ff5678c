import { useEffect, useState } from 'react';
import SignedOutScreens from './auth/SignedOutScreens';
import PanelShell from './panel/PanelShell';
import { isPanelRole } from '@/lib/panel';
import { restoreSession, sessionRestored } from '@/lib/session-restore';
import { useStore } from '@/lib/store';
import { useTestHooks } from '@/lib/test-hooks';

/** The panel, shown at "/" and "/home": signed-out screens or the signed-in frame. */
export default function PanelPage() {
  const [ready, setReady] = useState(sessionRestored);
  const signedIn = useStore((s) => s.isAuthenticated);
  const user = useStore((s) => s.user);

  useTestHooks();
  useEffect(() => {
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
