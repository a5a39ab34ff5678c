import { Component, type ErrorInfo, type ReactNode } from 'react';
import { textsFor } from '@/lib/i18n';
import { useStore } from '@/lib/store';

function ErrorScreen() {
  const t = textsFor(useStore((s) => s.language)).errorBoundary;
  return (
    <div role="alert" className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">
      <h2 className="text-lg font-semibold">{t.title}</h2>
      <p className="max-w-md text-sm text-muted-foreground">{t.description}</p>
      <button type="button" className="btn-primary" onClick={() => window.location.reload()}>
        {t.reload}
      </button>
    </div>
  );
}

/** Replaces the panel with a reload screen when rendering it fails. */
export default class ErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('Panel render error', error, info.componentStack);
  }

  render() {
    return this.state.failed ? <ErrorScreen /> : this.props.children;
  }
}
