import { useEffect, useRef, useState } from 'react';
import { revalidateAll } from '@/lib/cache';
import { useRealtimeStatus } from '@/lib/realtime';
import { useTexts } from '@/lib/texts';

export const RESTORED_BANNER_MS = 4000;

/** The banner below the title bar while the connection is lost and when it is back. */
export default function ConnectionBanner() {
  const { t } = useTexts();
  const realtime = useRealtimeStatus((s) => s.connected);
  const [browserOffline, setBrowserOffline] = useState(false);
  const [restored, setRestored] = useState(false);
  const lossSeen = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const offline = browserOffline || realtime === false;

  useEffect(() => {
    setBrowserOffline(navigator.onLine === false);
    const up = () => setBrowserOffline(false);
    const down = () => setBrowserOffline(true);
    window.addEventListener('online', up);
    window.addEventListener('offline', down);
    return () => {
      window.removeEventListener('online', up);
      window.removeEventListener('offline', down);
    };
  }, []);

  useEffect(() => {
    if (offline) {
      lossSeen.current = true;
      setRestored(false);
      if (timer.current) clearTimeout(timer.current);
      return;
    }
    if (!lossSeen.current) return;
    lossSeen.current = false;
    setRestored(true);
    void revalidateAll();
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setRestored(false), RESTORED_BANNER_MS);
  }, [offline]);

  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  return (
    <div role="status" aria-live="polite" data-testid="connection-banner">
      {offline ? (
        <div className="bg-destructive px-3 py-1.5 text-center text-sm text-destructive-foreground">
          {t.common.connectionLost}
        </div>
      ) : restored ? (
        <div className="flex items-center justify-center gap-3 bg-success px-3 py-1.5 text-sm text-success-foreground">
          <span>{t.common.connectionRestored}</span>
          <button type="button" className="underline" onClick={() => window.location.reload()}>
            {t.common.reload}
          </button>
        </div>
      ) : null}
    </div>
  );
}
