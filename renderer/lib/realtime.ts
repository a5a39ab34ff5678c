// What the realtime connection shares with the rest of the page: its state
// (the connection banner, TraySync and WidgetFeed read it), the session
// listeners, and the window events through which pages receive its events.
import { create } from 'zustand';

/** The events pages receive, each as the window event "socket:" + name. */
export const realtimeEvents = [
  'chat-message',
  'chat-read',
  'new-order',
  'order-status',
  'order-update',
  'order-items-added',
  'notification',
  'new-appointment',
  'appointment-update',
  'new-job',
  'new-offer',
  'offer-update',
  'table-status',
  'new-service-booking',
  'new-business-service-booking',
] as const;

export type RealtimeEvent = (typeof realtimeEvents)[number];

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

export function dispatchRealtimeEvent(name: string, detail: unknown): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent(`socket:${name}`, { detail }));
}

// ---- session listeners ------------------------------------------------------

export type RevocationReason = 'revoked' | 'handshake';

const revocationListeners = new Set<(reason: RevocationReason) => void>();
const sessionNewListeners = new Set<(payload: unknown) => void>();

export function onSessionRevoked(fn: (reason: RevocationReason) => void): () => void {
  revocationListeners.add(fn);
  return () => revocationListeners.delete(fn);
}

export function onSessionNew(fn: (payload: unknown) => void): () => void {
  sessionNewListeners.add(fn);
  return () => sessionNewListeners.delete(fn);
}

function callAll<T>(listeners: Set<(v: T) => void>, value: T): void {
  [...listeners].forEach((fn) => {
    try {
      fn(value);
    } catch {
      // One listener's failure never stops the others.
    }
  });
}

export function notifySessionRevoked(reason: RevocationReason): void {
  callAll(revocationListeners, reason);
}

export function notifySessionNew(payload: unknown): void {
  callAll(sessionNewListeners, payload);
}
