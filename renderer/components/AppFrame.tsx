import type { ReactNode } from 'react';
import ConnectionBanner from './ConnectionBanner';
import ErrorBoundary from './ErrorBoundary';
import FrameSettings from './FrameSettings';
import ToastViewer from './ToastViewer';
import ZoomHandler from './ZoomHandler';

// The application frame around every page but the widget. The title bar and
// the window buttons arrive with the frame's own issue.
export default function AppFrame({ children }: { children: ReactNode }) {
  return (
    <div className="flex h-full flex-col">
      <header className="flex h-8 items-center px-3">
        <h1 className="text-sm font-semibold">Movark</h1>
      </header>
      <ConnectionBanner />
      <main className="flex-1 overflow-auto">
        <ErrorBoundary>{children}</ErrorBoundary>
      </main>
      <ToastViewer />
      <ZoomHandler />
      <FrameSettings />
    </div>
  );
}
