import { useEffect, useState } from 'react';
import { getDesktopBridge, pickTrayPage, trayStatus, widgetTitle } from '@/lib/desktop';
import { textsFor } from '@/lib/i18n';
import { navigateTo } from '@/lib/navigation';
import { useRealtimeStatus } from '@/lib/realtime';
import { useStore } from '@/lib/store';

export function buildTrayRecord(language: string, theme: string, signedIn: boolean, connected: boolean) {
  const t = textsFor(language).tray;
  return {
    orders: t.orders,
    appointments: t.appointments,
    messages: t.messages,
    checkUpdates: t.checkUpdates,
    quit: t.quit,
    open: t.open,
    widget: t.widget,
    settings: t.settings,
    statusRunning: t.statusRunning,
    statusOffline: t.statusOffline,
    statusSignedOut: t.statusSignedOut,
    widgetTitle: widgetTitle(language),
    theme: theme === 'dark' ? 'dark' : 'light',
    status: trayStatus(signedIn, connected),
  };
}

/** Keeps the tray's texts, theme and status in step and follows its page events. */
export default function TraySync() {
  const language = useStore((s) => s.language);
  const theme = useStore((s) => s.theme);
  const signedIn = useStore((s) => s.isAuthenticated);
  const realtime = useRealtimeStatus((s) => s.connected);
  const [online, setOnline] = useState(() =>
    typeof navigator === 'undefined' || typeof navigator.onLine !== 'boolean' ? true : navigator.onLine,
  );

  useEffect(() => {
    const up = () => setOnline(true);
    const down = () => setOnline(false);
    window.addEventListener('online', up);
    window.addEventListener('offline', down);
    return () => {
      window.removeEventListener('online', up);
      window.removeEventListener('offline', down);
    };
  }, []);

  const connected = online && (!signedIn || realtime !== false);

  useEffect(() => {
    getDesktopBridge()
      ?.invoke('tray:set-labels', buildTrayRecord(language, theme, signedIn, connected))
      .catch(() => {});
  }, [language, theme, signedIn, connected]);

  useEffect(() => {
    const bridge = getDesktopBridge();
    if (!bridge) return;
    const offNavigate = bridge.on('desktop:navigate', (payload) => {
      const page = pickTrayPage(payload);
      const store = useStore.getState();
      if (page && store.isAuthenticated) navigateTo(page);
    });
    const offSettings = bridge.on('desktop:open-settings', () => {
      const store = useStore.getState();
      if (store.isAuthenticated) navigateTo('ayarlar');
    });
    return () => {
      offNavigate();
      offSettings();
    };
  }, []);

  return null;
}
