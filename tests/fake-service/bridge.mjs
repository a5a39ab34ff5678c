// Sign-in bridges: the desktop asks for one, the browser or a phone (played
// by the test routes) claims it, optionally asks for a code, and delivers a
// session that the desktop picks up by polling.
import crypto from 'node:crypto';

export const BRIDGE_CODE = '246810';
const CODE_ATTEMPTS = 3;

export function createBridgeState() {
  return {
    bridges: new Map(), // id -> {pollSecret, status, userId, attemptsLeft, session}
    offers: new Map(), // device-link token -> user id
    initFailure: null, // [status, body] answered by the next init requests
    pollOverride: null, // status answered by every poll (e.g. 410, 426)
  };
}

function bearer(req) {
  const auth = req.headers.authorization ?? '';
  return auth.startsWith('Bearer ') ? auth.slice(7) : null;
}

function newBridge(b) {
  const bridgeId = crypto.randomUUID();
  const bridge = { pollSecret: crypto.randomBytes(24).toString('hex'), status: 'pending', userId: null, attemptsLeft: CODE_ATTEMPTS, session: null };
  b.bridges.set(bridgeId, bridge);
  return { bridgeId, bridge };
}

/** Answers the bridge and device-link requests; null for other paths. */
export function bridgeRoute(state, req, body, url, { issue, publicUser }) {
  const b = state.bridge;
  const path = url.pathname;
  if (req.method === 'POST' && path === '/api/auth/desktop-bridge/init') {
    if (b.initFailure) return b.initFailure;
    if (body?.target !== 'desktop' || body?.v !== 2) return [400, { error: 'Geçersiz istek' }];
    const { bridgeId, bridge } = newBridge(b);
    return [200, { bridgeId, pollSecret: bridge.pollSecret, qrUrl: `https://localhost/link-device?b=${bridgeId}` }];
  }
  if (req.method === 'POST' && path === '/api/auth/device-link/redeem') {
    const userId = b.offers.get(body?.t);
    if (!userId || body?.target !== 'desktop') return [410, { error: 'Kodun süresi doldu' }];
    b.offers.delete(body.t);
    const { bridgeId, bridge } = newBridge(b);
    bridge.offeredBy = userId;
    return [200, { bridgeId, pollSecret: bridge.pollSecret }];
  }
  if (path === '/api/auth/desktop-bridge/poll' || path === '/api/auth/desktop-bridge/confirm') {
    const id = req.method === 'GET' ? url.searchParams.get('bridgeId') : body?.bridgeId;
    const bridge = b.bridges.get(id);
    if (req.method === 'GET' && path.endsWith('/poll')) {
      if (b.pollOverride) return [b.pollOverride, { error: 'test' }];
      if (!bridge) return [404, { error: 'Bulunamadı' }];
      if (bearer(req) !== bridge.pollSecret) return [401, { error: 'Yetkisiz' }];
      if (bridge.status === 'expired') return [410, { error: 'Süresi doldu' }];
      if (bridge.status === 'rejected') return [403, { error: 'Reddedildi' }];
      if (bridge.status === 'awaiting_code') return [200, { status: 'claimed_awaiting_code' }];
      if (bridge.status === 'delivered') {
        bridge.status = 'consumed';
        return [200, bridge.session];
      }
      if (bridge.status === 'consumed') return [410, { error: 'Süresi doldu' }];
      return [200, { pending: true }];
    }
    if (req.method === 'POST' && path.endsWith('/confirm')) {
      if (!bridge) return [404, { error: 'Bulunamadı' }];
      if (bearer(req) !== bridge.pollSecret) return [401, { error: 'Yetkisiz' }];
      if (bridge.status !== 'awaiting_code') return [410, { error: 'Süresi doldu' }];
      if (bridge.attemptsLeft <= 0) return [429, { error: 'Çok fazla deneme' }];
      if (body?.code !== BRIDGE_CODE) {
        bridge.attemptsLeft -= 1;
        if (bridge.attemptsLeft <= 0) return [429, { error: 'Çok fazla deneme' }];
        return [400, { reason: 'wrong_code', attemptsLeft: bridge.attemptsLeft }];
      }
      bridge.status = 'delivered';
      return [200, { ok: true }];
    }
  }

  // Test routes: the other side of the bridge.
  if (req.method === 'POST' && path === '/__test/bridge/claim') {
    // {bridgeId (default: the newest), userId, code: true to ask for the code}
    const id = body?.bridgeId ?? [...b.bridges.keys()].at(-1);
    const bridge = b.bridges.get(id);
    const user = state.users.find((u) => u.id === (body?.userId ?? 'u1'));
    if (!bridge || !user) return [404, { error: 'Bulunamadı' }];
    bridge.session = { ok: true, ...issue(state, user.id), user: publicUser(user) };
    bridge.status = body?.code ? 'awaiting_code' : 'delivered';
    return [200, { bridgeId: id, code: body?.code ? BRIDGE_CODE : null }];
  }
  if (req.method === 'POST' && (path === '/__test/bridge/reject' || path === '/__test/bridge/expire')) {
    const bridge = b.bridges.get(body?.bridgeId ?? [...b.bridges.keys()].at(-1));
    if (!bridge) return [404, { error: 'Bulunamadı' }];
    bridge.status = path.endsWith('reject') ? 'rejected' : 'expired';
    return [200, { ok: true }];
  }
  if (req.method === 'POST' && path === '/__test/bridge/settings') {
    // {initFailure: [status, body] | null, pollOverride: status | null}
    if ('initFailure' in (body ?? {})) b.initFailure = body.initFailure;
    if ('pollOverride' in (body ?? {})) b.pollOverride = body.pollOverride;
    return [200, { ok: true }];
  }
  if (req.method === 'GET' && path === '/__test/bridge/list') {
    return [200, [...b.bridges.entries()].map(([id, v]) => ({ bridgeId: id, status: v.status }))];
  }
  if (req.method === 'POST' && path === '/__test/device-link/offer') {
    // A sign-in offer that another device shows as a QR code.
    const token = `${crypto.randomUUID()}.${crypto.randomBytes(24).toString('hex')}`;
    b.offers.set(token, String(body?.userId ?? 'u1'));
    return [200, { token, url: `https://localhost/link-device?t=${encodeURIComponent(token)}` }];
  }
  return null;
}
