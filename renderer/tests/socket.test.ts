import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Socket } from 'socket.io-client';
import { SocketClient, type SocketDeps } from '@/lib/socket';

type Listener = (...args: unknown[]) => void;

/** A socket.io socket as the client uses it; tests fire its events. */
class FakeSocket {
  connected = false;
  // Whether the library still retries this connection (false once the server refused its handshake).
  active = true;
  reconnection = true;
  emitted: [string, unknown][] = [];
  disconnected = false;
  private listeners = new Map<string, Set<Listener>>();
  io = { reconnection: (on: boolean) => void (this.reconnection = on) };
  constructor(public auth: { token: string }) {}
  on(event: string, fn: Listener) {
    if (!this.listeners.has(event)) this.listeners.set(event, new Set());
    this.listeners.get(event)!.add(fn);
    return this;
  }
  off(event?: string, fn?: Listener) {
    if (event === undefined) this.listeners.clear();
    else if (fn) this.listeners.get(event)?.delete(fn);
    return this;
  }
  emit(event: string, data?: unknown) {
    this.emitted.push([event, data]);
    return this;
  }
  disconnect() {
    this.disconnected = true;
    this.connected = false;
    this.fire('disconnect', 'io client disconnect');
    return this;
  }
  fire(event: string, ...args: unknown[]) {
    if (event === 'connect') this.connected = true;
    if (event === 'disconnect') this.connected = false;
    [...(this.listeners.get(event) ?? [])].forEach((fn) => fn(...args));
  }
}

interface Rig {
  client: SocketClient;
  sockets: FakeSocket[];
  tokenCalls: number;
  answers: (() => Promise<unknown>)[];
  states: (boolean | null)[];
  revoked: string[];
  sessionNew: unknown[];
}

function rig(options: { url?: string; answer?: () => Promise<unknown> } = {}): Rig {
  const r: Rig = { sockets: [], tokenCalls: 0, answers: [], states: [], revoked: [], sessionNew: [] } as unknown as Rig;
  let n = 0;
  const deps: SocketDeps = {
    url: options.url ?? 'https://localhost',
    requestToken: () => {
      r.tokenCalls += 1;
      const next = r.answers.shift();
      if (next) return next();
      return options.answer ? options.answer() : Promise.resolve({ token: `tok-${++n}` });
    },
    createSocket: (_url, opts) => {
      const s = new FakeSocket(opts.auth as { token: string });
      r.sockets.push(s);
      return s as unknown as Socket;
    },
    onRevoked: (reason) => r.revoked.push(reason),
    onSessionNew: (p) => r.sessionNew.push(p),
    now: () => Date.now(),
  };
  r.client = new SocketClient(deps);
  r.client.onConnectionChange((s) => r.states.push(s));
  return r;
}

const fail = () => Promise.reject(new Error('503'));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the handshake token', () => {
  it('retries a failing token request after 2, 4 and 8 s and starts again at 2 s after a success', async () => {
    const r = rig();
    r.answers.push(fail, fail, fail);
    await r.client.connect();
    expect(r.tokenCalls).toBe(1);
    expect(r.states).toEqual([false]);
    for (const [wait, calls] of [
      [2_000, 2],
      [4_000, 3],
      [8_000, 4],
    ]) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(r.tokenCalls).toBe(calls - 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(r.tokenCalls).toBe(calls);
    }
    // The fourth request succeeded: one socket, and the wait is back at 2 s.
    expect(r.sockets).toHaveLength(1);
    expect(r.client.tokenRetryMs).toBe(2_000);
  });

  it('never waits longer than 60 s between token requests', async () => {
    const r = rig({ answer: fail });
    await r.client.connect();
    for (let i = 0; i < 8; i++) await vi.advanceTimersByTimeAsync(r.client.tokenRetryMs);
    expect(r.client.tokenRetryMs).toBe(60_000);
    const before = r.tokenCalls;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.tokenCalls).toBe(before + 1);
  });

  it('makes one request and one connection for two connects during a pending token', async () => {
    let release!: (v: unknown) => void;
    const r = rig({ answer: () => new Promise((res) => (release = res)) });
    const a = r.client.connect();
    const b = r.client.connect();
    release({ token: 'only' });
    await Promise.all([a, b]);
    expect(r.tokenCalls).toBe(1);
    expect(r.sockets).toHaveLength(1);
    expect(r.sockets[0].auth).toEqual({ token: 'only' });
  });

  it('drops a token that arrives after a disconnect', async () => {
    let release!: (v: unknown) => void;
    const r = rig({ answer: () => new Promise((res) => (release = res)) });
    const pending = r.client.connect();
    r.client.disconnect();
    release({ token: 'late' });
    await pending;
    expect(r.sockets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(r.tokenCalls).toBe(1);
  });

  it('without a server address asks for no token and reports no state, even when the token would fail', async () => {
    const r = rig({ url: '', answer: fail });
    await r.client.connect();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(r.tokenCalls).toBe(0);
    expect(r.states).toEqual([]);
  });
});

describe('the connection', () => {
  it('reports its state and joins the remembered rooms after every connection', async () => {
    const r = rig();
    r.client.joinBusiness('b-1');
    r.client.joinConversation('c-9');
    r.client.leaveConversation('c-9');
    await r.client.connect();
    const s = r.sockets[0];
    s.fire('connect');
    expect(s.emitted).toEqual([['business:join', 'b-1']]);
    s.fire('disconnect', 'transport close');
    s.fire('connect');
    expect(s.emitted.filter(([e]) => e === 'business:join')).toHaveLength(2);
    r.client.disconnect();
    expect(r.states).toEqual([true, false, true, null]);
    expect(r.client.rooms.size).toBe(0);
  });

  it('passes events to the handlers remembered before and after the connection', async () => {
    const r = rig();
    const seen: unknown[] = [];
    const off = r.client.on('new-order', (p) => seen.push(['early', p]));
    await r.client.connect();
    r.client.on('new-order', (p) => seen.push(['late', p]));
    r.sockets[0].fire('new-order', { id: 1 });
    off();
    r.sockets[0].fire('new-order', { id: 2 });
    expect(seen).toEqual([
      ['early', { id: 1 }],
      ['late', { id: 1 }],
      ['late', { id: 2 }],
    ]);
  });

  it.each([
    ['logout', []],
    ['admin', ['revoked']],
    [undefined, ['revoked']],
  ])('a "session-revoked" event with reason %j calls the revocation listeners with %j', async (reason, expected) => {
    const r = rig();
    await r.client.connect();
    r.sockets[0].fire('session-revoked', { reason });
    expect(r.revoked).toEqual(expected);
    expect(r.sockets[0].reconnection).toBe(expected.length === 0);
  });

  it('hands "session-new" payloads to the new-sign-in listeners, an empty object for none', async () => {
    const r = rig();
    await r.client.connect();
    r.sockets[0].fire('session-new', { id: 's1', clientKind: 'web' });
    r.sockets[0].fire('session-new');
    expect(r.sessionNew).toEqual([{ id: 's1', clientKind: 'web' }, {}]);
  });
});

describe('connection errors', () => {
  it('a handshake refused with "session-revoked" turns reconnection off and reports "handshake"', async () => {
    const r = rig();
    await r.client.connect();
    r.sockets[0].fire('connect_error', new Error('session-revoked'));
    expect(r.revoked).toEqual(['handshake']);
    expect(r.sockets[0].reconnection).toBe(false);
    expect(r.client.connectErrorCount).toBe(0);
  });

  it('fetches a new token for a stale one on the 1st and every 5th error, warns 3 times, then logs errors', async () => {
    const r = rig();
    await r.client.connect();
    const s = r.sockets[0];
    // A fresh token is never replaced.
    s.fire('connect_error', new Error('xhr poll error'));
    expect(r.tokenCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(60_001);
    const calls: number[] = [];
    for (let i = 2; i <= 10; i++) {
      const before = r.tokenCalls;
      s.fire('connect_error', new Error('xhr poll error'));
      await vi.advanceTimersByTimeAsync(0);
      if (r.tokenCalls > before) calls.push(i);
    }
    // Count 5 is the first fetch after the token went stale; its answer is
    // fresh again, so count 10 keeps it.
    expect(calls).toEqual([5]);
    expect(s.auth).toEqual({ token: 'tok-2' });
    expect(vi.mocked(console.warn).mock.calls.map((c) => c[0])).toEqual([
      '[Socket.IO Desktop] Connecting... (1)',
      '[Socket.IO Desktop] Connecting... (2)',
      '[Socket.IO Desktop] Connecting... (3)',
    ]);
    expect(vi.mocked(console.error)).toHaveBeenCalledWith('[Socket.IO Desktop] Connection error:', 'xhr poll error');
  });

  it('keeps the old token when the session changed while a new one was fetched', async () => {
    const { sessionGeneration } = await import('@/lib/session');
    let release!: (v: unknown) => void;
    const r = rig();
    await r.client.connect();
    await vi.advanceTimersByTimeAsync(60_001);
    r.answers.push(() => new Promise((res) => (release = res)));
    r.sockets[0].fire('connect_error', new Error('timeout'));
    sessionGeneration.bump();
    release({ token: 'other-session' });
    await vi.advanceTimersByTimeAsync(0);
    expect(r.sockets[0].auth).toEqual({ token: 'tok-1' });
  });

  it('connects again with a fresh token after the server ended the connection, with a growing delay', async () => {
    const r = rig();
    await r.client.connect();
    for (const [i, delay] of [
      [0, 1_000],
      [1, 2_000],
      [2, 4_000],
    ] as const) {
      r.sockets[i].fire('connect_error', new Error('x'));
      r.sockets[i].fire('disconnect', 'io server disconnect');
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(r.sockets).toHaveLength(i + 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(r.sockets).toHaveLength(i + 2);
      expect(r.sockets[i + 1].auth.token).not.toBe(r.sockets[i].auth.token);
    }
    // A connection that came back starts the delay anew.
    r.sockets[3].fire('connect');
    r.sockets[3].fire('disconnect', 'io server disconnect');
    await vi.advanceTimersByTimeAsync(1_000);
    expect(r.sockets).toHaveLength(5);
    expect(r.states.filter((s) => s === false)).toHaveLength(4);
  });

  it.each([
    ['refused by the server', false, [1_000, 2_000, 4_000, 8_000]],
    ['failing in its transport', true, []],
  ] as const)('a handshake %s (library retrying: %s) is tried again by the client after %j ms', async (_name, active, delays) => {
    const r = rig();
    await r.client.connect();
    let at = 0;
    const made: number[] = [];
    for (let i = 0; i < 4; i++) {
      const s = r.sockets.at(-1)!;
      s.active = active;
      s.fire('connect_error', new Error('unauthorized'));
      const before = r.sockets.length;
      for (let waited = 0; waited < 60_000 && r.sockets.length === before; waited += 100) {
        await vi.advanceTimersByTimeAsync(100);
        at += 100;
      }
      if (r.sockets.length > before) made.push(at);
      at = 0;
    }
    expect(made).toEqual(delays);
    // Each new connection has a token of its own.
    expect(new Set(r.sockets.map((s) => s.auth.token)).size).toBe(r.sockets.length);
    expect(r.revoked).toEqual([]);
  });

  it('does not connect again after a handshake refused with "session-revoked"', async () => {
    const r = rig();
    await r.client.connect();
    r.sockets[0].active = false;
    r.sockets[0].fire('connect_error', new Error('session-revoked'));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(r.sockets).toHaveLength(1);
  });

  it('does not connect again after a revocation or a disconnect by the page', async () => {
    const r = rig();
    await r.client.connect();
    r.sockets[0].fire('session-revoked', { reason: 'password-changed' });
    r.sockets[0].fire('disconnect', 'io server disconnect');
    await vi.advanceTimersByTimeAsync(120_000);
    expect(r.sockets).toHaveLength(1);

    const q = rig();
    await q.client.connect();
    q.sockets[0].fire('disconnect', 'io server disconnect');
    q.client.disconnect();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(q.sockets).toHaveLength(1);
  });
});

describe('a new connection of the same user', () => {
  it.each([
    ['after a role change joins the same rooms again', { keepRooms: true }, [['business:join', 'b-1'], ['chat:join', 'c-9']]],
    ['after signing out joins none', undefined, []],
  ])('%s', async (_name, options, joined) => {
    const r = rig();
    r.client.joinBusiness('b-1');
    r.client.joinConversation('c-9');
    await r.client.connect();
    r.sockets[0].fire('connect');
    r.client.disconnect(options);
    await r.client.connect();
    expect(r.sockets).toHaveLength(2);
    r.sockets[1].fire('connect');
    expect(r.sockets[1].emitted).toEqual(joined);
  });
});
