import { Pin, PinOff, RotateCw } from 'lucide-react';
import { X } from '@/lib/frameIcons';
import { Component, useEffect, useMemo, useState, type ErrorInfo, type ReactNode } from 'react';
import { getDesktopBridge, type WidgetData } from '@/lib/desktop';
import { textsFor } from '@/lib/i18n';
import { STORE_KEY } from '@/lib/store';
import { buildWidgetView, readStoredLook, widgetLabel, type StoredLook } from '@/lib/widget';

const TICK_MS = 60_000;

function storedLook(): StoredLook {
  try {
    return readStoredLook(window.localStorage.getItem(STORE_KEY));
  } catch {
    return readStoredLook(null);
  }
}

/** A language the data names, when it names one as a text. */
function textLanguage(v: unknown): string | null {
  return typeof v === 'string' && v !== '' ? v : null;
}

function openMain(page: string) {
  getDesktopBridge()?.invoke('widget:open-main', page).catch(() => {});
}

/** The card that fills the window; pressing and moving on it moves the window. */
function Card({ children }: { children: ReactNode }) {
  return (
    <div
      data-drag-region
      data-testid="widget-card"
      className="flex h-screen select-none flex-col gap-2 rounded-xl border border-border bg-card p-3 text-card-foreground"
    >
      {children}
    </div>
  );
}

/** The pin and hide buttons: the page keeps them, whatever the summary does. */
function Controls({ language, pinned, onPin }: { language: string; pinned: boolean; onPin: () => void }) {
  const t = textsFor(language).widgetWindow;
  const pinLabel = pinned ? t.unpin : t.pin;
  return (
    <>
      <button
        type="button"
        aria-label={pinLabel}
        title={pinLabel}
        aria-pressed={pinned}
        onClick={onPin}
        className="rounded p-1 text-muted-foreground hover:bg-muted"
      >
        {pinned ? <PinOff className="size-3.5" aria-hidden /> : <Pin className="size-3.5" aria-hidden />}
      </button>
      <button
        type="button"
        aria-label={t.close}
        title={t.close}
        onClick={() => getDesktopBridge()?.invoke('widget:hide').catch(() => {})}
        className="rounded p-1 text-muted-foreground hover:bg-muted"
      >
        <X className="size-3.5" aria-hidden />
      </button>
    </>
  );
}

function SummaryCard({ data, now, language, controls }: { data: WidgetData | null; now: number; language: string; controls: ReactNode }) {
  const view = useMemo(() => buildWidgetView(data, now, language), [data, now, language]);
  return (
    <Card>
      <div data-drag-region className="flex items-center gap-2">
        <h1 data-drag-region className="min-w-0 flex-1 truncate text-sm font-semibold">
          {view.header}
        </h1>
        {view.stale && (
          <span className="rounded-full bg-muted px-2 py-0.5 text-[10px] text-muted-foreground">{view.stale}</span>
        )}
        {controls}
      </div>
      {view.message ? (
        <p data-drag-region className="flex flex-1 items-center justify-center text-center text-xs text-muted-foreground">
          {view.message}
        </p>
      ) : (
        <div className="flex flex-1 flex-col gap-1.5">
          <div className="grid grid-cols-3 gap-1.5">
            {view.counts.map((c) => (
              <button
                key={c.key}
                type="button"
                data-count={c.key}
                onClick={() => openMain(c.page)}
                className="flex flex-col items-center rounded-lg bg-muted px-1 py-1.5 hover:opacity-80"
              >
                <span className="text-lg font-bold leading-tight">{c.value}</span>
                <span className="text-[10px] leading-tight text-muted-foreground">{c.label}</span>
              </button>
            ))}
          </div>
          {view.next && (
            <p data-drag-region className="truncate text-xs">
              <span className="font-medium">{view.next.label}</span> · {view.next.text}
            </p>
          )}
          {view.revenue && <p className="truncate text-[11px] text-muted-foreground">{view.revenue}</p>}
        </div>
      )}
      <div className="flex justify-end">
        <button
          type="button"
          data-testid="widget-cta"
          onClick={() => openMain(view.cta.page)}
          className="btn-primary px-3 py-1 text-xs"
        >
          {view.cta.label}
        </button>
      </div>
    </Card>
  );
}

/** What the widget shows when its summary cannot be drawn: the pin and hide buttons, and a reload. */
function FailedCard({ language, controls }: { language: string; controls: ReactNode }) {
  const t = textsFor(language).errorBoundary;
  return (
    <Card>
      <div data-drag-region className="flex items-center gap-2">
        <h1 data-drag-region className="min-w-0 flex-1 truncate text-sm font-semibold">
          {widgetLabel(language)}
        </h1>
        {controls}
      </div>
      <p role="alert" data-drag-region data-testid="widget-error" className="flex flex-1 items-center justify-center text-center text-xs text-muted-foreground">
        {t.title}
      </p>
      <div className="flex justify-end">
        <button type="button" onClick={() => window.location.reload()} className="btn-secondary flex items-center gap-1 px-3 py-1 text-xs">
          <RotateCw className="size-3" aria-hidden />
          {t.reload}
        </button>
      </div>
    </Card>
  );
}

/** Catches a summary that cannot be drawn; the next summary is tried afresh (the page keys it). */
class SummaryBoundary extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('Widget render error', error, info.componentStack);
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

/** The widget window: the business summary the main page sends over "widget:data". */
export default function WidgetPage() {
  const [data, setData] = useState<WidgetData | null>(null);
  const [received, setReceived] = useState(0);
  const [look, setLook] = useState<StoredLook | null>(null);
  const [pinned, setPinned] = useState(false);
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    setLook(storedLook());
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    const bridge = getDesktopBridge();
    let off: (() => void) | undefined;
    if (bridge) {
      off = bridge.on('widget:data', (payload) => {
        setData(payload as WidgetData);
        setReceived((n) => n + 1);
      });
      bridge.emit('widget:request').catch(() => {});
      bridge
        .invoke('widget:status')
        .then((answer) => setPinned((answer as { pinned?: unknown } | null)?.pinned === true))
        .catch(() => {});
    }
    return () => {
      clearInterval(timer);
      off?.();
    };
  }, []);

  const language = textLanguage(data?.language) ?? look?.language ?? 'tr';
  const theme = data?.theme ?? look?.theme ?? 'light';
  useEffect(() => {
    document.documentElement.classList.toggle('dark', theme === 'dark');
    document.documentElement.lang = language;
  }, [language, theme]);

  const togglePin = () => {
    getDesktopBridge()
      ?.invoke('widget:set-pinned', !pinned)
      .then((answer) => setPinned((answer as { pinned?: unknown } | null)?.pinned === true))
      .catch(() => {});
  };
  const controls = <Controls language={language} pinned={pinned} onPin={togglePin} />;

  return (
    <SummaryBoundary key={received} fallback={<FailedCard language={language} controls={controls} />}>
      <SummaryCard data={data} now={now} language={language} controls={controls} />
    </SummaryBoundary>
  );
}
