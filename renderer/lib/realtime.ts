// What the realtime connection shares with the rest of the page. The
// connection itself arrives later; until then the state stays null (no
// connection opened by the page) and nothing is disconnected.
import { create } from 'zustand';

export const useRealtimeStatus = create<{ connected: boolean | null }>(() => ({ connected: null }));

/** true: connected, false: lost, null: closed by the page (or never opened). */
export function setRealtimeConnected(connected: boolean | null): void {
  useRealtimeStatus.setState({ connected });
}

let disconnector: (() => void) | null = null;

export function setRealtimeDisconnector(fn: (() => void) | null): void {
  disconnector = fn;
}

export function disconnectRealtime(): void {
  disconnector?.();
}

/** Realtime events reach pages as window events named "socket:" + the event. */
export function onRealtimeEvent(name: string, handler: (detail: unknown) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const listener = (e: Event) => handler((e as CustomEvent).detail);
  window.addEventListener(`socket:${name}`, listener);
  return () => window.removeEventListener(`socket:${name}`, listener);
}
