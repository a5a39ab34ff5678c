// A small stand-in for the maker's service: HTTPS on loopback with a
// certificate made at test time, CORS for the program's own origin, and
// in-memory data for the requests the pages make.
//
//   node server.mjs --cert server.pem --key server.key [--port 443] [--origin URL]...
//                   [--downloads DIR]
//
// The download area "/downloads/masaustu/" answers from DIR as the files are
// at the time of each request, so a test can publish and withdraw documents
// while the program runs (signed by the test with the test key). Without a
// release manifest the update endpoint answers 204 (no release); installers
// ("*-setup.exe") are sent in small paced chunks so downloads show progress.
import fs from 'node:fs';
import https from 'node:https';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { bridgeRoute, createBridgeState } from './bridge.mjs';
import { attachRealtime, createRealtimeState, realtimeRoute } from './realtime.mjs';

const DEFAULT_ORIGINS = ['zozavaza://localhost'];

export function createState() {
  return {
    users: [
      { id: 'u1', name: 'Ayşe Yılmaz', email: 'ayse@example.com', password: 'dogru-sifre', role: 'vendor' },
      { id: 'u2', name: 'Can Müşteri', email: 'can@example.com', password: 'dogru-sifre', role: 'customer' },
    ],
    needsConsent: false,
    consentGiven: new Set(), // user ids
    globalSettings: { suspendedProduct: true },
    notifications: [
      { id: 'n1', type: 'order', title: 'Yeni sipariş', body: 'Masa 4', isRead: false, createdAt: '2026-01-05T09:00:00Z', businessId: 'ayse-kafe', data: {} },
      { id: 'n2', type: 'info', title: 'Hoş geldiniz', body: 'Panel hazır', isRead: true, createdAt: '2026-01-04T09:00:00Z', data: {} },
    ],
    locales: [], // {userId, locale}
    registered: [], // registration bodies
    codes: new Map(), // e-mail -> code
    forgot: [], // e-mails
    tokens: new Map(), // access token -> user id
    refreshTokens: new Map(), // refresh token -> user id
    revokedRefresh: new Set(),
    counter: 0,
    delayMs: 0, // answer delay, for tests that need a request in flight
    log: [], // {method, path, authorization, client, language}
    businesses: [
      {
        id: 'b1',
        uuid: 'b1-uuid',
        slug: 'ayse-kafe',
        name: 'Ayşe Kafe',
        businessType: 'cafe',
        categoryId: 'kafe',
        features: { order: true },
        modules: { pos: true },
        branches: [{ id: 'br1', name: 'Merkez', features: { delivery: true } }],
      },
    ],
    realtime: createRealtimeState(),
    bridge: createBridgeState(),
    summary: {
      businessName: 'Ayşe Kafe',
      counts: { pendingOrders: 3, todayAppointments: 2, unreadMessages: 1 },
      nextAppointment: { time: '14:30', service: 'Kahve tadımı' },
      revenue: 1250,
    },
  };
}

function issue(state, userId) {
  state.counter += 1;
  const token = `acc-${userId}-${state.counter}`;
  const refreshToken = `ref-${userId}-${state.counter}`;
  state.tokens.set(token, userId);
  state.refreshTokens.set(refreshToken, userId);
  return { token, refreshToken };
}

function publicUser(u) {
  const { password: _password, ...rest } = u;
  return rest;
}

function readBody(req) {
  return new Promise((resolve) => {
    let text = '';
    req.setEncoding('utf8');
    req.on('data', (c) => (text += c));
    req.on('end', () => {
      try {
        resolve(text ? JSON.parse(text) : {});
      } catch {
        resolve(null);
      }
    });
  });
}

function route(state, req, body, url) {
  const auth = req.headers.authorization ?? '';
  const token = auth.startsWith('Bearer ') ? auth.slice(7) : null;
  const userId = token ? state.tokens.get(token) : undefined;
  const user = state.users.find((u) => u.id === userId);
  const path = url.pathname;
  const need = () => (user ? null : [401, { error: 'Oturum süresi doldu' }]);
  const areaAnswer = realtimeRoute(state, req, url, user) ?? bridgeRoute(state, req, body, url, { issue, publicUser });
  if (areaAnswer) return areaAnswer;

  if (req.method === 'POST' && path === '/api/auth/login') {
    if (state.loginFailure) return state.loginFailure;
    const found = state.users.find((u) => u.email === body?.email && u.password === body?.password);
    if (!found) return [401, { error: 'E-posta veya şifre hatalı' }];
    return [200, { user: publicUser(found), ...issue(state, found.id) }];
  }
  if (req.method === 'POST' && path === '/api/auth/refresh') {
    const owner = state.refreshTokens.get(body?.refreshToken);
    if (!owner || state.revokedRefresh.has(body.refreshToken)) return [401, { error: 'invalid refresh token' }];
    state.refreshTokens.delete(body.refreshToken);
    const fresh = issue(state, owner);
    return [200, { ...fresh, user: publicUser(state.users.find((u) => u.id === owner)) }];
  }
  if (req.method === 'POST' && path === '/api/auth/logout') {
    state.refreshTokens.delete(body?.refreshToken);
    return [200, { ok: true }];
  }
  if (req.method === 'GET' && path === '/api/vendor/businesses') {
    if (state.businessesError) return [500, { error: state.businessesError }];
    return need() ?? [200, { businesses: state.businesses }];
  }
  if (req.method === 'GET' && path === '/api/vendor/widget-summary') {
    return (
      need() ?? [200, { ...state.summary, generatedAt: new Date().toISOString() }]
    );
  }
  if (req.method === 'POST' && path === '/api/auth/register') {
    if (!body?.email || !body?.password) return [400, { error: 'Eksik bilgi' }];
    if (state.users.some((u) => u.email === body.email)) return [409, { error: 'Bu e-posta zaten kayıtlı' }];
    state.registered.push(body);
    state.codes.set(body.email, '123456');
    return [201, { ok: true }];
  }
  if (req.method === 'POST' && path === '/api/auth/verify-code') {
    const want = state.codes.get(body?.identifier);
    if (!want || want !== body?.code) return [400, { error: 'Kod hatalı' }];
    return [200, { ok: true }];
  }
  if (req.method === 'POST' && path === '/api/auth/resend-verification') {
    return state.codes.has(body?.identifier) ? [200, { ok: true }] : [404, { error: 'Kayıt bulunamadı' }];
  }
  if (req.method === 'POST' && path === '/api/auth/forgot-password') {
    state.forgot.push(body?.email);
    return [200, { ok: true }];
  }
  if (path === '/api/user/consent') {
    const denied = need();
    if (denied) return denied;
    if (req.method === 'POST') {
      if (body?.acceptTerms !== true || body?.acceptPrivacy !== true) return [400, { error: 'Onay eksik' }];
      state.consentGiven.add(user.id);
      return [200, { ok: true }];
    }
    return [200, { needsConsent: state.needsConsent && !state.consentGiven.has(user.id) }];
  }
  if (req.method === 'GET' && path === '/api/settings/global') {
    return [200, { settings: state.globalSettings }];
  }
  if (path === '/api/user/notifications') {
    const denied = need();
    if (denied) return denied;
    if (req.method === 'PUT') {
      for (const n of state.notifications) {
        if (body?.markAll === true || n.id === body?.notificationId) n.isRead = true;
      }
      return [200, { ok: true }];
    }
    const limit = Number(url.searchParams.get('limit') ?? 20);
    return [200, {
      notifications: state.notifications.slice(0, limit),
      unreadCount: state.notifications.filter((n) => !n.isRead).length,
    }];
  }
  if (req.method === 'PUT' && path === '/api/user/locale') {
    const denied = need();
    if (denied) return denied;
    state.locales.push({ userId: user.id, locale: body?.locale });
    return [200, { ok: true }];
  }
  if (req.method === 'GET' && path === '/api/echo') {
    return [200, { authorization: req.headers.authorization ?? null, client: req.headers['x-movark-client'] ?? null, language: req.headers['accept-language'] ?? null }];
  }
  if (req.method === 'GET' && path === '/api/slow') return 'slow';
  // For tests that drive the service from outside the page.
  if (req.method === 'GET' && path === '/__test/log') {
    return [200, state.log.filter((r) => r.path !== '/__test/log').map((r) => ({ method: r.method, path: r.path }))];
  }
  return [404, { error: 'Bulunamadı' }];
}

const DOWNLOADS_PREFIX = '/downloads/masaustu/';
const INSTALLER_CHUNK = 64 * 1024;
const INSTALLER_PACE_MS = 15;

function sendDownload(dir, name, res) {
  const parts = name.split('/');
  if (!name || parts.some((p) => p === '' || p === '.' || p === '..')) return res.writeHead(404).end();
  let bytes;
  try {
    bytes = fs.readFileSync(path.join(dir, ...parts));
  } catch {
    if (name === 'latest.json') return res.writeHead(204).end();
    return res.writeHead(404).end();
  }
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length, 'Cache-Control': 'no-store' });
  if (!name.endsWith('-setup.exe')) return res.end(bytes);
  let at = 0;
  const next = () => {
    if (at >= bytes.length) return res.end();
    res.write(bytes.subarray(at, at + INSTALLER_CHUNK));
    at += INSTALLER_CHUNK;
    setTimeout(next, INSTALLER_PACE_MS);
  };
  next();
}

export function startFakeService({ cert, key, port = 443, host = '127.0.0.1', origins = [], state = createState(), downloads = null }) {
  const allowed = new Set([...DEFAULT_ORIGINS, ...origins]);
  const server = https.createServer({ cert, key }, async (req, res) => {
    const origin = req.headers.origin;
    if (origin && allowed.has(origin)) {
      res.setHeader('Access-Control-Allow-Origin', origin);
      res.setHeader('Vary', 'Origin');
      res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type, Accept-Language, X-Movark-Client');
      res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
    }
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    const url = new URL(req.url, 'https://localhost');
    if (downloads && req.method === 'GET' && url.pathname.startsWith(DOWNLOADS_PREFIX)) {
      state.log.push({ method: req.method, path: url.pathname });
      sendDownload(downloads, decodeURIComponent(url.pathname.slice(DOWNLOADS_PREFIX.length)), res);
      return;
    }
    const body = await readBody(req);
    if (req.method === 'POST' && url.pathname.startsWith('/__test/realtime/')) {
      const answer = (await realtime.route(url.pathname.slice('/__test/realtime/'.length), body)) ?? [404, { error: 'Bulunamadı' }];
      res.writeHead(answer[0], { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(answer[1]));
      return;
    }
    state.log.push({ method: req.method, path: url.pathname, body, authorization: req.headers.authorization ?? null, client: req.headers['x-movark-client'] ?? null });
    const answer = route(state, req, body, url);
    if (answer === 'slow') {
      setTimeout(() => res.writeHead(200, { 'Content-Type': 'application/json' }).end('{}'), 5000).unref();
      return;
    }
    const [status, json] = answer;
    if (state.delayMs) await new Promise((r) => setTimeout(r, state.delayMs));
    res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(json));
  });
  const realtime = attachRealtime(server, state, allowed);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      resolve({ server, state, io: realtime.io, port: server.address().port, close: () => new Promise((r) => { realtime.io.close(); server.closeAllConnections(); server.close(r); }) });
    });
  });
}

function parseArgs(argv) {
  const opts = { origins: [] };
  for (let i = 0; i < argv.length; i++) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (name === '--cert') opts.cert = value;
    else if (name === '--key') opts.key = value;
    else if (name === '--port') opts.port = Number(value);
    else if (name === '--origin') opts.origins.push(value);
    else if (name === '--downloads') opts.downloads = value;
    else continue;
    i++;
  }
  return opts;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const opts = parseArgs(process.argv.slice(2));
  const port = opts.port ?? Number(process.env.FAKE_SERVICE_PORT ?? 443);
  if (!opts.cert || !opts.key) {
    console.error('usage: server.mjs --cert server.pem --key server.key [--port N] [--origin URL] [--downloads DIR]');
    process.exit(2);
  }
  const svc = await startFakeService({ cert: fs.readFileSync(opts.cert), key: fs.readFileSync(opts.key), port, origins: opts.origins, downloads: opts.downloads ?? null });
  console.log(`fake service listening on https://127.0.0.1:${svc.port}`);
}
