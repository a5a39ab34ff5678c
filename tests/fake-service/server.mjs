// A small stand-in for the maker's service: HTTPS on loopback with a
// certificate made at test time, CORS for the program's own origin, and the
// in-memory world of model.mjs answered by the route modules in routes/.
// It is also the local service behind `./dev.sh run`.
//
//   node server.mjs --cert server.pem --key server.key [--port 443] [--origin URL]...
//                   [--downloads DIR] [--demo]
//
// A request no route knows is answered 404 and kept in
// `state.unknownRequests`, so a page test can fail on it. A request naming
// one business (or made while the page works in one) and touching another's
// record is refused (403) and kept in `state.crossBusinessRequests`; `state.failReads` ([status,
// json]) answers every read of a business's data so while it is set.
import fs from 'node:fs';
import https from 'node:https';
import { fileURLToPath } from 'node:url';
import { bridgeRoute } from './bridge.mjs';
import { addCustomers, addPendingOrders, addProducts } from './bench-orders.mjs';
import { DEMO_ACCOUNT, createState, issueTokens, publicUser } from './model.mjs';
import { attachRealtime, realtimeRoute } from './realtime.mjs';
import { foreignRecord } from './ownership.mjs';
import { createRouter } from './router.mjs';
import { downloadRoutes } from './routes/downloads.mjs';

export { DEMO_ACCOUNT, createState };

const DEFAULT_ORIGINS = ['zozavaza://localhost'];
// Every module in routes/ with a default export is one area's list of routes;
// an area is added by adding its file. Paths of two areas must not overlap.
const ROUTES_DIR = new URL('./routes/', import.meta.url);
export const API_ROUTES = await Promise.all(
  fs.readdirSync(ROUTES_DIR).filter((f) => f.endsWith('.mjs')).sort()
    .map(async (f) => (await import(new URL(f, ROUTES_DIR))).default),
).then((lists) => lists.filter(Array.isArray));

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      // Uploads (multipart) are read from the raw bytes.
      req.rawBody = Buffer.concat(chunks);
      const text = req.rawBody.toString('utf8');
      try {
        resolve(text ? JSON.parse(text) : {});
      } catch {
        resolve(null);
      }
    });
  });
}

/** Waits for a test's gate, the request counted as held (not open) meanwhile. */
async function heldWhile(state, gate) {
  state.heldRequests += 1;
  try {
    await gate;
  } finally {
    state.heldRequests -= 1;
  }
}

function userOf(state, req) {
  const auth = req.headers.authorization ?? '';
  const userId = auth.startsWith('Bearer ') ? state.tokens.get(auth.slice(7)) : undefined;
  return state.users.find((u) => u.id === userId) ?? null;
}

// The reads of a business's data; the account's, the business list and the
// service's global settings belong to no business.
const ACCOUNT_READS = /^\/api\/(auth|user|settings|avatar|echo|fail|slow|v\d*)(\/|$)/;
function failsAsBusinessRead(url) {
  if (!url.pathname.startsWith('/api/') || ACCOUNT_READS.test(url.pathname)) return false;
  return !(url.pathname === '/api/vendor/businesses' && !url.searchParams.has('businessId'));
}

export function startFakeService({ cert, key, port = 443, host = '127.0.0.1', origins = [], state: initial = createState(), downloads = null }) {
  let state = initial;
  const allowed = new Set([...DEFAULT_ORIGINS, ...origins]);
  const find = createRouter([...API_ROUTES, downloadRoutes(downloads)]);
  const server = https.createServer({ cert, key }, (req, res) => answer(state, req, res));
  async function answer(state, req, res) {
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
    // Every method may carry a JSON body, DELETE included.
    const body = await readBody(req);
    if (req.method === 'POST' && url.pathname.startsWith('/__test/realtime/')) {
      const result = (await realtime.route(url.pathname.slice('/__test/realtime/'.length), body)) ?? [404, { error: 'Bulunamadı' }];
      res.writeHead(result[0], { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(result[1]));
      return;
    }
    const entry = {
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      body,
      authorization: req.headers.authorization ?? null,
      client: req.headers['x-movark-client'] ?? null,
      language: req.headers['accept-language'] ?? null,
    };
    state.log.push(entry);
    // Counted on the state the request began in: a reset between start and end leaves the new one alone.
    const began = state;
    began.openRequests += 1;
    res.once('close', () => {
      began.openRequests -= 1;
    });
    const user = userOf(state, req);
    const area = realtimeRoute(state, req, url, user) ?? bridgeRoute(state, req, body, url, { issue: issueTokens, publicUser });
    if (area) {
      res.writeHead(area[0], { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(area[1]));
      return;
    }
    const found = find(req.method, url.pathname);
    if (!found) {
      state.unknownRequests.push({ method: req.method, path: url.pathname, query: entry.query });
      res.writeHead(404, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify({ error: 'Bulunamadı' }));
      return;
    }
    const foreign = foreignRecord(state, entry, found.params, { workingBusinesses: () => (user ? realtime.businessesOf(user.id) : []) });
    if (foreign) {
      state.crossBusinessRequests.push({ method: req.method, path: url.pathname, query: entry.query, record: foreign.id, owners: foreign.owners });
      res.writeHead(403, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify({ error: 'Bu kayıt bu işletmenin değil' }));
      return;
    }
    if (state.failReads && req.method === 'GET' && failsAsBusinessRead(url)) {
      const [status, json] = state.failReads;
      res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(json));
      return;
    }
    // A request held before the service acts on it: two writes can then cross as they do on a slow line.
    const before = state.holdRequest?.(req.method, url.pathname);
    if (before) await heldWhile(began, before);
    // A write refused without being acted on, whatever its route (`[status, json]`), once let through.
    const refused = state.refuseRequest?.(req.method, url.pathname);
    if (refused) {
      res.writeHead(refused[0], { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(refused[1]));
      return;
    }
    const ctx = { state, req, body, url, query: url.searchParams, params: found.params, user };
    const result = found.handle(ctx);
    if (typeof result === 'function') {
      result(res);
      return;
    }
    const [status, json] = result;
    if (state.delayMs) await new Promise((r) => setTimeout(r, state.delayMs));
    const held = state.holdAnswer?.(req.method, url.pathname, url.searchParams);
    if (held) await heldWhile(began, held);
    // The line lost after the service acted: the client gets no answer at all.
    if (state.loseAnswer?.(req.method, url.pathname)) {
      req.socket.destroy();
      return;
    }
    res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(json));
  }
  // socket.io answers its own path on the same server, with the running test's data.
  const realtime = attachRealtime(server, { get realtime() { return state.realtime; } }, allowed);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      resolve({
        server,
        io: realtime.io,
        port: server.address().port,
        get state() {
          return state;
        },
        /** Starts over from fresh data (each test its own world). */
        reset(fresh = createState()) {
          state = fresh;
          return state;
        },
        close: () => new Promise((r) => { realtime.io.close(); server.closeAllConnections(); server.close(r); }),
      });
    });
  });
}

function parseArgs(argv) {
  const opts = { origins: [] };
  for (let i = 0; i < argv.length; i++) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (name === '--demo') {
      opts.demo = true;
      continue;
    }
    if (name === '--cert') opts.cert = value;
    else if (name === '--pending-orders') opts.pendingOrders = Number(value);
    else if (name === '--customers') opts.customers = Number(value);
    else if (name === '--products') opts.products = Number(value);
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
    console.error('usage: server.mjs --cert server.pem --key server.key [--port N] [--origin URL] [--downloads DIR] [--demo] [--pending-orders N] [--customers N] [--products N]');
    process.exit(2);
  }
  let svc;
  try {
    const state = createState();
    if (opts.pendingOrders > 0) addPendingOrders(state, opts.pendingOrders);
    if (opts.customers > 0) addCustomers(state, opts.customers);
    if (opts.products > 0) addProducts(state, opts.products);
    svc = await startFakeService({ cert: fs.readFileSync(opts.cert), key: fs.readFileSync(opts.key), port, origins: opts.origins, downloads: opts.downloads ?? null, state });
  } catch (err) {
    console.error(err.code === 'EADDRINUSE' ? `port ${port} is already in use` : `fake service: ${err.message}`);
    process.exit(1);
  }
  console.log(`fake service listening on https://127.0.0.1:${svc.port}`);
  if (opts.demo) console.log(`demo account: ${DEMO_ACCOUNT.email} / ${DEMO_ACCOUNT.password}`);
}
