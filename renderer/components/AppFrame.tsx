import { useEffect, useState, type ReactNode } from 'react';
import ConnectionBanner from './ConnectionBanner';
import ErrorBoundary from './ErrorBoundary';
import FrameSettings from './FrameSettings';
import RealtimeBridge, { ChatMessageNotifier } from './RealtimeBridge';
import StartupSplash from './StartupSplash';
import TextMenu from './TextMenu';
import TitleBar from './TitleBar';
import ToastViewer from './ToastViewer';
import TraySync from './TraySync';
import WidgetFeed from './WidgetFeed';
import ZoomHandler from './ZoomHandler';
import { restoreSession } from '@/lib/session-restore';

// The application frame around every page but the widget: the window's own
// title bar, the page area, and the pieces that follow the page from outside.
// The realtime connection and its alerts belong to the page area: they start
// only once the start-up splash lets the panel show, and a render error there
// gets the error screen.
export default function AppFrame({ children }: { children: ReactNode }) {
  const [hydrated, setHydrated] = useState(false);
  useEffect(() => {
    setHydrated(true);
    // Beside the start-up check, not after it: the panel shows sooner.
    void restoreSession();
  }, []);
  return (
    <div className="flex h-full flex-col overflow-hidden bg-background text-foreground">
      <TitleBar hydrated={hydrated} />
      <div className="min-h-0 flex-1 overflow-hidden">
        {hydrated && (
          <ErrorBoundary>
            <StartupSplash>
              <div className="flex h-full flex-col">
                <ConnectionBanner />
                <div className="min-h-0 flex-1 overflow-auto">{children}</div>
                <WidgetFeed />
                <RealtimeBridge />
                <ChatMessageNotifier />
              </div>
            </StartupSplash>
          </ErrorBoundary>
        )}
      </div>
      {hydrated && (
        <>
          <TraySync />
          <ToastViewer />
          <ZoomHandler />
        </>
      )}
      <FrameSettings />
      <TextMenu />
    </div>
  );
}
