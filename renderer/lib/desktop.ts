// The page's adapter to the desktop shell: colon-style channels mapped to the
// shell's commands, and the shell's events. Absent outside the desktop program.
import { hasNative, nativeEmit, nativeInvoke, nativeListen, type Unlisten } from './native';
import { widgetLabel, type WidgetData, type WidgetSummary } from './widget';

export type { WidgetData, WidgetSummary };

export const CHANNELS = {
  'app:version': 'app_version',
  'app:platform': 'app_platform',
  'app:set-zoom': 'app_set_zoom',
  'auth:get': 'auth_get',
  'auth:set': 'auth_set',
  'auth:refresh': 'auth_refresh',
  'auth:logout': 'auth_logout',
  'device:label': 'device_label',
  'shell:open-external': 'shell_open_external',
  'tray:set-labels': 'tray_set_labels',
  'widget:toggle': 'widget_toggle',
  'widget:hide': 'widget_hide',
  'widget:status': 'widget_status',
  'widget:set-pinned': 'widget_set_pinned',
  'widget:open-main': 'widget_open_main',
  'app:set-badge': 'app_set_badge',
} as const;

export type Channel = keyof typeof CHANNELS;

export interface DesktopBridge {
  invoke(channel: string, ...args: unknown[]): Promise<unknown>;
  on(event: string, handler: (payload: unknown) => void): () => void;
  emit(event: string, payload?: unknown): Promise<void>;
}

function invoke(channel: string, ...args: unknown[]): Promise<unknown> {
  if (!Object.prototype.hasOwnProperty.call(CHANNELS, channel)) {
    return Promise.reject(new Error(`Desktop IPC channel not allowed: ${channel}`));
  }
  const command = CHANNELS[channel as Channel];
  if (args.length === 0) return nativeInvoke(command);
  const key = channel === 'shell:open-external' ? 'url' : 'payload';
  return nativeInvoke(command, { [key]: args[0] });
}

function on(event: string, handler: (payload: unknown) => void): () => void {
  let cancelled = false;
  let unlisten: Unlisten | null = null;
  nativeListen(event, (payload) => {
    if (!cancelled) handler(payload);
  }).then(
    (fn) => {
      unlisten = fn;
      if (cancelled) fn();
    },
    () => {
      // A listener that could not be registered stays silent.
    },
  );
  return () => {
    if (cancelled) return;
    cancelled = true;
    if (unlisten) unlisten();
  };
}

const bridge: DesktopBridge = { invoke, on, emit: nativeEmit };

/** The bridge inside the desktop program, else null. Call it at each use. */
export function getDesktopBridge(): DesktopBridge | null {
  return hasNative() ? bridge : null;
}

export type TrayStatus = 'running' | 'offline' | 'signedOut';

export function trayStatus(signedIn: boolean, connected: boolean): TrayStatus {
  if (!signedIn) return 'signedOut';
  return connected ? 'running' : 'offline';
}

const TRAY_PAGES = ['siparisler', 'randevular', 'mesajlar'] as const;
const WIDGET_PAGES = ['dashboard', 'siparisler', 'randevular', 'mesajlar'] as const;

export function pickTrayPage(value: unknown): string | null {
  return typeof value === 'string' && (TRAY_PAGES as readonly string[]).includes(value) ? value : null;
}

export function pickWidgetPage(value: unknown): string | null {
  return typeof value === 'string' && (WIDGET_PAGES as readonly string[]).includes(value) ? value : null;
}


// The badge is a whole number of things waiting; anything else counts as none.
function wholeCount(value: unknown): number {
  const n = typeof value === 'number' ? value : Number.NaN;
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

export function badgeCount(summary: WidgetSummary | null | undefined): number {
  if (!summary) return 0;
  return wholeCount(summary.counts?.pendingOrders) + wholeCount(summary.counts?.unreadMessages);
}

/** The widget's label in the language, from the shared widget definition. */
export function widgetTitle(language: string): string {
  return widgetLabel(language);
}
