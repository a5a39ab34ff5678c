// The page's one realtime connection (socket.io). A short-lived handshake
// token comes from the API; rooms are remembered and joined again after every
// (re)connection. `generation` lets a newer attempt or a disconnect drop the
// results of older, still-running work.
import type { ManagerOptions, Socket, SocketOptions } from 'socket.io-client';
import { apiClient } from './api';
import { SOCKET_URL } from './config';
import { notifySessionNew, notifySessionRevoked } from './realtime';
import { sessionGeneration } from './session';

export const TOKEN_RETRY_START_MS = 2_000;
export const TOKEN_RETRY_MAX_MS = 60_000;
export const RECONNECT_DELAY_MS = 1_000;
export const RECONNECT_DELAY_MAX_MS = 30_000;
export const CONNECT_TIMEOUT_MS = 10_000;
// A token older than this may have expired when a handshake fails.
export const TOKEN_STALE_MS = 60_000;

export type ConnectionState = boolean | null;
export type Handler = (...args: any[]) => void; // eslint-disable-line @typescript-eslint/no-explicit-any -- handlers take whatever the socket event carries.

/** What the client needs from the outside; tests replace every part. */
export interface SocketDeps {
  url: string;
  /** The answer of GET "/api/socket-token" (its data), or a rejection. */
  requestToken(): Promise<unknown>;
  createSocket(url: string, options: Partial<ManagerOptions & SocketOptions>): Socket;
  onRevoked(reason: 'revoked' | 'handshake'): void;
  onSessionNew(payload: unknown): void;
  now(): number;
}

interface Room {
  event: string;
  id: string;
}

export class SocketClient {
  socket: Socket | null = null;
  readonly eventHandlers = new Map<string, Set<Handler>>();
  connectErrorCount = 0;
  readonly rooms = new Map<string, Room>();
  readonly connectionHandlers = new Set<(state: ConnectionState) => void>();
  generation = 0;
  tokenRetryMs = TOKEN_RETRY_START_MS;
  tokenRetryTimer: ReturnType<typeof setTimeout> | null = null;
  pendingConnect: Promise<void> | null = null;
  tokenRequest: Promise<string | null> | null = null;
  tokenFetchedAt = 0;
  // Our own reconnection after the server ended or refused the connection,
  // which the library never retries by itself.
  private serverDropTimer: ReturnType<typeof setTimeout> | null = null;
  private serverDropCount = 0;
  private revoked = false;

  constructor(private readonly deps: SocketDeps) {}

  fetchSocketToken(): Promise<string | null> {
    if (!this.tokenRequest) {
      const request = this.deps
        .requestToken()
        .then((data) => {
          const token = (data as { token?: unknown } | null)?.token;
          if (typeof token !== 'string' || token === '') return null;
          if (this.tokenRequest === request) this.tokenFetchedAt = this.deps.now();
          return token;
        })
        .catch(() => {
          console.warn('[Socket.IO Desktop] Could not fetch socket token');
          return null;
        })
        .finally(() => {
          if (this.tokenRequest === request) this.tokenRequest = null;
        });
      this.tokenRequest = request;
    }
    return this.tokenRequest;
  }

  isConnected(): boolean {
    return this.socket?.connected === true;
  }

  connect(_userId?: string | number, _role?: string): Promise<void> {
    if (this.isConnected()) return Promise.resolve();
    if (this.pendingConnect) return this.pendingConnect;
    const attempt = this.openConnection().finally(() => {
      if (this.pendingConnect === attempt) this.pendingConnect = null;
    });
    this.pendingConnect = attempt;
    return attempt;
  }

  /**
   * Ends the connection. `keepRooms` is for a new connection of the same
   * user (after a role change): it joins the same rooms again.
   */
  disconnect({ keepRooms = false }: { keepRooms?: boolean } = {}): void {
    this.generation += 1;
    this.pendingConnect = null;
    this.tokenRequest = null;
    this.tokenFetchedAt = 0;
    this.stopTimers();
    this.tokenRetryMs = TOKEN_RETRY_START_MS;
    this.serverDropCount = 0;
    this.revoked = false;
    if (!keepRooms) this.rooms.clear();
    const socket = this.socket;
    this.socket = null;
    socket?.disconnect();
  }

  on(event: string, handler: Handler): () => void {
    let set = this.eventHandlers.get(event);
    if (!set) this.eventHandlers.set(event, (set = new Set()));
    set.add(handler);
    this.socket?.on(event, handler);
    return () => this.off(event, handler);
  }

  off(event: string, handler: Handler): void {
    this.eventHandlers.get(event)?.delete(handler);
    this.socket?.off(event, handler);
  }

  emit(event: string, data?: unknown, ack?: (...args: unknown[]) => void): void {
    if (!this.socket) return;
    if (ack) this.socket.emit(event, data, ack);
    else this.socket.emit(event, data);
  }

  joinBusiness(id: string): void {
    this.join('business:join', id);
  }

  leaveBusiness(id: string): void {
    this.leave('business:join', 'business:leave', id);
  }

  joinConversation(id: string): void {
    this.join('chat:join', id);
  }

  leaveConversation(id: string): void {
    this.leave('chat:join', 'chat:leave', id);
  }

  onConnectionChange(handler: (state: ConnectionState) => void): () => void {
    this.connectionHandlers.add(handler);
    return () => this.connectionHandlers.delete(handler);
  }

  private join(event: string, id: string): void {
    this.rooms.set(`${event}:${id}`, { event, id });
    this.emit(event, id);
  }

  private leave(joinEvent: string, leaveEvent: string, id: string): void {
    this.rooms.delete(`${joinEvent}:${id}`);
    this.emit(leaveEvent, id);
  }

  private report(state: ConnectionState): void {
    this.connectionHandlers.forEach((handler) => {
      try {
        handler(state);
      } catch {
        // A listener's failure is its own.
      }
    });
  }

  private stopTimers(): void {
    if (this.tokenRetryTimer) clearTimeout(this.tokenRetryTimer);
    if (this.serverDropTimer) clearTimeout(this.serverDropTimer);
    this.tokenRetryTimer = null;
    this.serverDropTimer = null;
  }

  private async openConnection(): Promise<void> {
    if (this.isConnected()) return;
    // Without an address there is nothing to connect to, and a failing token
    // request must not report the connection as lost.
    if (!this.deps.url) {
      console.error(
        '[Socket.IO Desktop] NEXT_PUBLIC_SOCKET_URL tanimli degil. Uretim derlemesinde localhost varsayilanina dusulmuyor; gercek zamanli baglanti kurulmadi.',
      );
      return;
    }
    this.generation += 1;
    const generation = this.generation;
    const token = await this.fetchSocketToken();
    if (generation !== this.generation) return;
    if (!token) {
      console.error('[Socket.IO Desktop] No socket token — will retry');
      this.report(false);
      const wait = this.tokenRetryMs;
      this.tokenRetryMs = Math.min(wait * 2, TOKEN_RETRY_MAX_MS);
      if (this.tokenRetryTimer) clearTimeout(this.tokenRetryTimer);
      this.tokenRetryTimer = setTimeout(() => {
        this.tokenRetryTimer = null;
        if (generation === this.generation) void this.connect();
      }, wait);
      return;
    }
    this.tokenRetryMs = TOKEN_RETRY_START_MS;
    this.revoked = false;
    this.replaceSocket(token, generation);
  }

  private replaceSocket(token: string, generation: number): void {
    const old = this.socket;
    this.socket = null;
    if (old) {
      old.off();
      old.disconnect();
    }
    const socket = this.deps.createSocket(this.deps.url, {
      auth: { token },
      transports: ['polling', 'websocket'],
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: RECONNECT_DELAY_MS,
      reconnectionDelayMax: RECONNECT_DELAY_MAX_MS,
      timeout: CONNECT_TIMEOUT_MS,
    });
    this.socket = socket;
    const current = () => this.socket === socket && generation === this.generation;

    socket.on('connect', () => {
      if (!current()) return;
      this.connectErrorCount = 0;
      this.serverDropCount = 0;
      this.rooms.forEach((room) => socket.emit(room.event, room.id));
      this.report(true);
    });
    socket.on('disconnect', (reason: string) => {
      if (reason === 'io client disconnect') {
        this.report(null);
        return;
      }
      console.error('[Socket.IO Desktop] Disconnected:', reason);
      this.report(false);
      if (reason === 'io server disconnect' && current() && !this.revoked) this.afterServerDrop(generation);
    });
    socket.on('session-revoked', (payload: unknown) => {
      const reason = (payload as { reason?: unknown } | null)?.reason;
      if (reason === 'logout') return;
      this.stopReconnecting(socket);
      this.deps.onRevoked('revoked');
    });
    socket.on('session-new', (payload: unknown) => {
      this.deps.onSessionNew(payload ?? {});
    });
    socket.on('connect_error', (error: Error) => {
      this.onConnectError(socket, error);
      // A handshake the server refused (not a revocation) ends that connection
      // for the library, which would never try it again.
      if (!socket.active && current() && !this.revoked) this.afterServerDrop(generation);
    });
    this.eventHandlers.forEach((handlers, event) => handlers.forEach((h) => socket.on(event, h)));
  }

  private stopReconnecting(socket: Socket): void {
    this.revoked = true;
    if (this.serverDropTimer) clearTimeout(this.serverDropTimer);
    this.serverDropTimer = null;
    socket.io.reconnection(false);
  }

  // The same growing delay as the library's own reconnection, with a fresh token.
  private afterServerDrop(generation: number): void {
    const delay = Math.min(RECONNECT_DELAY_MS * 2 ** this.serverDropCount, RECONNECT_DELAY_MAX_MS);
    this.serverDropCount += 1;
    if (this.serverDropTimer) clearTimeout(this.serverDropTimer);
    this.serverDropTimer = setTimeout(() => {
      this.serverDropTimer = null;
      if (generation === this.generation && !this.revoked) void this.connect();
    }, delay);
  }

  private onConnectError(socket: Socket, error: Error): void {
    const message = error?.message ?? '';
    if (message === 'session-revoked') {
      this.stopReconnecting(socket);
      this.deps.onRevoked('handshake');
      return;
    }
    this.connectErrorCount += 1;
    const count = this.connectErrorCount;
    if (this.deps.now() - this.tokenFetchedAt > TOKEN_STALE_MS && (count === 1 || count % 5 === 0)) {
      const session = sessionGeneration.current();
      void this.fetchSocketToken().then((token) => {
        if (token && this.socket === socket && sessionGeneration.isCurrent(session)) {
          socket.auth = { token };
        }
      });
    }
    if (count <= 3) console.warn(`[Socket.IO Desktop] Connecting... (${count})`);
    else console.error('[Socket.IO Desktop] Connection error:', message);
  }
}

// ---- the page's client ------------------------------------------------------

let client: SocketClient | null = null;

// The socket library loads beside the first token request, not with the
// sign-in screen: nothing connects before a session.
type Io = (typeof import('socket.io-client'))['io'];
let io: Io | null = null;
const loadIo = () =>
  import('socket.io-client').then((m) => {
    io = m.io;
  });

/** The page's one client. */
export function getSocketClient(): SocketClient {
  client ??= new SocketClient({
    url: SOCKET_URL,
    requestToken: () => Promise.all([apiClient.get('/api/socket-token'), loadIo()]).then(([res]) => res.data),
    createSocket: (url, options) => io!(url, options),
    onRevoked: notifySessionRevoked,
    onSessionNew: notifySessionNew,
    now: () => Date.now(),
  });
  return client;
}
