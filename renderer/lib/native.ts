// The one door to the desktop program's page-side bridge. Everything else in
// the page reaches the native side through these functions, so a rename in
// the bridge stays an edit of this file alone.

export type Unlisten = () => void;

export interface NativeWindowOps {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  isMaximized(): Promise<boolean>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  onResized(handler: (event: unknown) => void): Promise<Unlisten>;
}

interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    handler: (event: unknown) => void,
    options?: { target?: string },
  ): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  Channel?: new (onmessage?: (message: unknown) => void) => NativeChannel;
  window?: Partial<NativeWindowOps>;
  notification?: Partial<NativeNotifications>;
}

/** The notification plug-in's three calls. */
export interface NativeNotifications {
  isPermissionGranted(): Promise<unknown>;
  requestPermission(): Promise<unknown>;
  sendNotification(options: { title: string; body: string }): Promise<unknown>;
}

/** A progress channel handed to a command inside its arguments. */
export interface NativeChannel {
  readonly id: number;
  onmessage?: (message: unknown) => void;
}

declare global {
  interface Window {
    __native__?: NativeBridge;
  }
}

function bridge(): NativeBridge | null {
  if (typeof window === 'undefined') return null;
  const b = window.__native__;
  return b && typeof b.invoke === 'function' ? b : null;
}

/** True only inside the desktop program; tested anew at every call. */
export function hasNative(): boolean {
  return bridge() !== null;
}

function required(): NativeBridge {
  const b = bridge();
  if (!b) throw new Error('No desktop bridge');
  return b;
}

export function nativeInvoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  try {
    return args === undefined ? required().invoke(cmd) : required().invoke(cmd, args);
  } catch (err) {
    return Promise.reject(err);
  }
}

// The bridge hands listeners an envelope {event, id, payload}; callers want the payload.
function payloadOf(event: unknown): unknown {
  if (event && typeof event === 'object' && 'payload' in event) {
    return (event as { payload: unknown }).payload;
  }
  return event;
}

/** Listens to events sent to every window and to this window by label. */
export function nativeListen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  try {
    return required().listen(event, (e) => handler(payloadOf(e)), { target: 'any' });
  } catch (err) {
    return Promise.reject(err);
  }
}

export function nativeEmit(event: string, payload?: unknown): Promise<void> {
  try {
    return required().emit(event, payload);
  } catch (err) {
    return Promise.reject(err);
  }
}

export function nativeEmitTo(target: string, event: string, payload?: unknown): Promise<void> {
  try {
    return required().emitTo(target, event, payload);
  } catch (err) {
    return Promise.reject(err);
  }
}

/** A new channel whose messages reach `onmessage` in the order they were sent. */
export function nativeChannel(onmessage: (message: unknown) => void): NativeChannel {
  const b = required();
  if (typeof b.Channel !== 'function') throw new Error('No desktop channels');
  return new b.Channel(onmessage);
}

export function nativeWindow(): Partial<NativeWindowOps> | null {
  return bridge()?.window ?? null;
}

export function nativeNotifications(): Partial<NativeNotifications> | null {
  return bridge()?.notification ?? null;
}
