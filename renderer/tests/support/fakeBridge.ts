// A recording stand-in for the desktop program's page bridge.
type Handler = (event: unknown) => void;

/** The bridge's progress channel: the shell's messages go to `onmessage`. */
export class FakeChannel {
  static next = 1;
  readonly id = FakeChannel.next++;
  constructor(public onmessage?: (message: unknown) => void) {}
  send(message: unknown): void {
    this.onmessage?.(message);
  }
}

export interface FakeBridge {
  Channel: typeof FakeChannel;
  calls: { cmd: string; args: unknown }[];
  emitted: { event: string; payload: unknown }[];
  answers: Record<string, (args: unknown) => unknown>;
  listeners: Map<string, Set<Handler>>;
  unlistened: string[];
  fire(event: string, payload: unknown): void;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: Handler): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  notification: {
    isPermissionGranted(): Promise<unknown>;
    requestPermission(): Promise<unknown>;
    sendNotification(options: unknown): Promise<unknown>;
  };
}

export function installFakeBridge(answers: FakeBridge['answers'] = {}): FakeBridge {
  const fake: FakeBridge = {
    Channel: FakeChannel,
    calls: [],
    emitted: [],
    answers,
    listeners: new Map(),
    unlistened: [],
    fire(event, payload) {
      fake.listeners.get(event)?.forEach((h) => h({ event, payload }));
    },
    async invoke(cmd, ...rest) {
      fake.calls.push({ cmd, args: rest.length ? rest[0] : undefined });
      const answer = fake.answers[cmd];
      return answer ? answer(rest[0]) : null;
    },
    async listen(event, handler) {
      await Promise.resolve();
      if (!fake.listeners.has(event)) fake.listeners.set(event, new Set());
      fake.listeners.get(event)!.add(handler);
      return () => {
        fake.unlistened.push(event);
        fake.listeners.get(event)?.delete(handler);
      };
    },
    async emit(event, payload) {
      fake.emitted.push({ event, payload });
    },
    async emitTo(_target, event, payload) {
      fake.emitted.push({ event, payload });
    },
    // The plug-in's calls, recorded under the commands the real bridge sends.
    notification: {
      isPermissionGranted: () => fake.invoke('plugin:notification|is_permission_granted'),
      requestPermission: () => fake.invoke('plugin:notification|request_permission'),
      sendNotification: (options) => fake.invoke('plugin:notification|notify', { options }),
    },
  };
  const g = globalThis as unknown as { window?: Record<string, unknown> };
  if (typeof g.window === 'undefined') {
    g.window = {};
    madeWindow = true;
  }
  g.window.__native__ = fake;
  return fake;
}

// Without a document the fake makes a bare window; the next file in the same
// worker must not find it.
let madeWindow = false;

export function removeFakeBridge(): void {
  const g = globalThis as unknown as { window?: Record<string, unknown> };
  if (g.window) delete g.window.__native__;
  if (madeWindow) {
    delete g.window;
    madeWindow = false;
  }
}
