import { useEffect, useRef, useState } from 'react';
import BrandLogo from './BrandLogo';
import { nativeWindow, type Unlisten } from '@/lib/native';
import { useTexts } from '@/lib/texts';

function call(op: 'minimize' | 'toggleMaximize' | 'close'): Promise<void> {
  const fn = nativeWindow()?.[op];
  return typeof fn === 'function' ? fn().catch(() => {}) : Promise.resolve();
}

/** The frameless main window's own title bar with its three window buttons. */
export default function TitleBar({ hydrated }: { hydrated: boolean }) {
  const { t } = useTexts();
  const [maximized, setMaximized] = useState(false);
  // A maximised window that already filled the screen sends no resize: the
  // toggle reads the state itself as well.
  const settle = useRef<() => void>(() => {});

  useEffect(() => {
    const win = nativeWindow();
    if (!win) return;
    let stopped = false;
    let unlisten: Unlisten | null = null;
    const read = () => {
      win.isMaximized?.().then(
        (v) => !stopped && setMaximized(v === true),
        () => {},
      );
    };
    // The window's state can settle just after its size does: ask again a moment later.
    let later: ReturnType<typeof setTimeout> | null = null;
    const onResize = () => {
      read();
      if (later) clearTimeout(later);
      later = setTimeout(read, 250);
    };
    settle.current = onResize;
    read();
    win.onResized?.(onResize).then(
      (fn) => {
        if (stopped) fn();
        else unlisten = fn;
      },
      () => {},
    );
    return () => {
      stopped = true;
      if (later) clearTimeout(later);
      unlisten?.();
    };
  }, []);

  const texts = hydrated ? t.windowTitleBar : null;
  const maxLabel = texts ? (maximized ? texts.restore : texts.maximize) : undefined;
  const button =
    'flex h-8 w-11 items-center justify-center text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-ring';

  // Above the dialog layer (200): the frameless window stays movable, and can be
  // minimised and closed, while a dialog is open.
  return (
    <div
      role="toolbar"
      aria-label="Movark"
      data-drag-region
      data-testid="title-bar"
      className="relative z-[210] flex h-8 shrink-0 select-none items-center border-b border-border bg-card"
    >
      <div data-drag-region className="pointer-events-none flex h-8 items-center pl-2.5">
        {hydrated ? <BrandLogo size={16} /> : <span className="inline-block h-4 w-4" />}
      </div>
      <span className="pointer-events-none absolute inset-x-0 text-center text-xs font-medium text-muted-foreground">
        Movark
      </span>
      <div data-drag-region className="h-8 flex-1" />
      <div className="relative flex h-8">
        <button
          type="button"
          className={`${button} hover:bg-muted`}
          aria-label={texts?.minimize}
          title={texts?.minimize}
          data-testid="window-minimize"
          onClick={() => call('minimize')}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden>
            <path d="M0 5.5h10" stroke="currentColor" strokeWidth="1" />
          </svg>
        </button>
        <button
          type="button"
          className={`${button} hover:bg-muted`}
          aria-label={maxLabel}
          title={maxLabel}
          data-testid="window-maximize"
          data-maximized={maximized || undefined}
          onClick={() => void call('toggleMaximize').then(() => settle.current())}
        >
          {maximized ? (
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden fill="none" stroke="currentColor">
              <path d="M2.5 2.5V0.5h7v7h-2" />
              <rect x="0.5" y="2.5" width="7" height="7" />
            </svg>
          ) : (
            <svg width="9" height="9" viewBox="0 0 9 9" aria-hidden fill="none" stroke="currentColor">
              <rect x="0.5" y="0.5" width="8" height="8" />
            </svg>
          )}
        </button>
        <button
          type="button"
          className={`${button} hover:bg-[#e40014] hover:text-white`}
          aria-label={texts?.close}
          title={texts?.close}
          data-testid="window-close"
          onClick={() => call('close')}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden stroke="currentColor">
            <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
          </svg>
        </button>
      </div>
    </div>
  );
}
