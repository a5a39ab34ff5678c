// The service's realtime side: a socket.io server on the same origin as the
// API. A handshake needs a token from GET /api/socket-token; rooms follow the
// page's join and leave events. Test routes emit events and drop connections.
import crypto from 'node:crypto';
import { Server } from 'socket.io';

export function createRealtimeState() {
  return {
    socketTokens: new Map(), // token -> user id
    revokedUsers: new Set(), // handshakes of these users are refused with "session-revoked"
    paused: false, // new connections fail, as while the realtime server is down
    socketTokenFailures: 0, // the next N token requests answer 503
    handshakeRefusals: 0, // the next N handshakes are refused by the server ("unauthorized")
  };
}

/** GET /api/socket-token for the signed-in user; null for other paths. */
export function realtimeRoute(state, req, url, user) {
  if (req.method !== 'GET' || url.pathname !== '/api/socket-token') return null;
  if (!user) return [401, { error: 'Oturum süresi doldu' }];
  if (state.realtime.socketTokenFailures > 0) {
    state.realtime.socketTokenFailures -= 1;
    return [503, { error: 'Geçici olarak kullanılamıyor' }];
  }
  const token = `sock-${crypto.randomUUID()}`;
  state.realtime.socketTokens.set(token, user.id);
  return [200, { token }];
}

function rooms(socket) {
  return [...socket.rooms].filter((r) => r !== socket.id);
}

/** Attaches the socket.io server to the HTTPS server; answers the test routes. */
export function attachRealtime(server, state, allowedOrigins) {
  const io = new Server(server, {
    cors: { origin: [...allowedOrigins], credentials: false },
    transports: ['polling', 'websocket'],
    // A stopped realtime server fails the transport, which the client retries;
    // a refusal by the middleware would be final for that connection.
    allowRequest: (_req, callback) => callback(state.realtime.paused ? 'unavailable' : null, !state.realtime.paused),
  });
  io.use((socket, next) => {
    const userId = state.realtime.socketTokens.get(socket.handshake.auth?.token);
    if (state.realtime.handshakeRefusals > 0) {
      state.realtime.handshakeRefusals -= 1;
      return next(new Error('unauthorized'));
    }
    if (!userId) return next(new Error('unauthorized'));
    if (state.realtime.revokedUsers.has(userId)) return next(new Error('session-revoked'));
    socket.data.userId = userId;
    next();
  });
  io.on('connection', (socket) => {
    socket.join(`user:${socket.data.userId}`);
    for (const [join, leave, prefix] of [
      ['business:join', 'business:leave', 'business'],
      ['chat:join', 'chat:leave', 'chat'],
    ]) {
      socket.on(join, (id) => socket.join(`${prefix}:${id}`));
      socket.on(leave, (id) => socket.leave(`${prefix}:${id}`));
    }
  });

  // Test routes: POST /__test/realtime/<action> with a JSON body.
  const route = async (action, body) => {
    if (action === 'emit') {
      // {room, event, payload}: room "user:<id>", "business:<id>", "chat:<id>" or "*".
      const target = body?.room === '*' ? io : io.to(String(body?.room));
      target.emit(String(body?.event), body?.payload);
      return [200, { ok: true }];
    }
    if (action === 'clients') {
      const sockets = await io.fetchSockets();
      return [200, sockets.map((s) => ({ id: s.id, userId: s.data.userId, rooms: rooms(s), transport: s.conn.transport.name }))];
    }
    if (action === 'disconnect') {
      // {how: "server"} ends the connection from the server ("io server disconnect");
      // {how: "drop"} closes the transport as a network failure would.
      const sockets = await io.fetchSockets();
      for (const s of sockets) {
        const live = io.sockets.sockets.get(s.id);
        if (!live) continue;
        if (body?.how === 'drop') live.conn.close();
        else live.disconnect(true);
      }
      return [200, { count: sockets.length }];
    }
    if (action === 'pause' || action === 'resume') {
      state.realtime.paused = action === 'pause';
      if (state.realtime.paused) for (const s of io.sockets.sockets.values()) s.conn.close();
      return [200, { ok: true }];
    }
    if (action === 'revoke') {
      // {userId, reason}: the "session-revoked" event, and refusal of later handshakes.
      if (body?.reason !== 'logout') state.realtime.revokedUsers.add(String(body?.userId));
      io.to(`user:${body?.userId}`).emit('session-revoked', { reason: body?.reason });
      return [200, { ok: true }];
    }
    if (action === 'refuse') {
      // {count}: the server refuses that many handshakes (answers the ones still to refuse).
      if (body?.count !== undefined) state.realtime.handshakeRefusals = Number(body.count);
      return [200, { left: state.realtime.handshakeRefusals }];
    }
    if (action === 'token-failures') {
      state.realtime.socketTokenFailures = Number(body?.count ?? 0);
      return [200, { ok: true }];
    }
    return null;
  };
  /** The businesses whose rooms a user's connections are in: the business the page works in. */
  const businessesOf = (userId) => {
    const rooms = new Set();
    for (const socket of io.sockets.sockets.values()) {
      if (socket.data.userId !== userId) continue;
      for (const room of socket.rooms) if (room.startsWith('business:')) rooms.add(room.slice('business:'.length));
    }
    return [...rooms];
  };
  return { io, route, businessesOf };
}
