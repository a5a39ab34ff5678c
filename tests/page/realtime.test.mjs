// The realtime connection, alerts, snapshots and the bridge sign-ins in
// Chromium against the fake service and its socket.io server.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { createState } from '../fake-service/server.mjs';
import { SERVICE_ORIGIN, fetchService as fetchTestService, launchChromium, markToursSeen, startWorld, tourSeenKeys } from './harness.mjs';

let browser;
let world;
let service;
let site;

before(async () => {
  world = await startWorld();
  ({ service, site } = world);
  browser = await launchChromium(service, ['--autoplay-policy=no-user-gesture-required']);
});

after(async () => {
  await browser?.close();
  await world?.close();
});

beforeEach(async () => {
  await fetchService('/__test/realtime/disconnect', { how: 'server' });
  const fresh = createState();
  for (const key of Object.keys(service.state)) delete service.state[key];
  Object.assign(service.state, fresh);
});

// A failed case never reaches its own close: its page would go on connecting
// and count in the next case.
const openContexts = new Set();
afterEach(async () => {
  const open = [...openContexts];
  openContexts.clear();
  await Promise.all(open.map((c) => c.close().catch(() => {})));
});

const fetchService = (p, body) => fetchTestService(service, p, body);

// A recording stand-in for the desktop bridge, with the notification plug-in.
function bridgeScript({ session }) {
  window.__calls = [];
  const answer = (cmd, args) => {
    window.__calls.push({ cmd, args });
    if (cmd === 'auth_get') return session;
    if (cmd === 'auth_set' || cmd === 'auth_logout') return { ok: true };
    if (cmd === 'app_version') return '1.0.21';
    if (cmd === 'device_label') return 'TEST-PC';
    if (cmd === 'shell_open_external') return { ok: true };
    if (cmd === 'plugin:notification|is_permission_granted') return true;
    return null;
  };
  window.__native__ = {
    invoke: (cmd, args) => Promise.resolve(answer(cmd, args)),
    listen: () => Promise.resolve(() => {}),
    emit: () => Promise.resolve(),
    emitTo: () => Promise.resolve(),
    window: { onResized: () => Promise.resolve(() => {}) },
    notification: {
      isPermissionGranted: () => Promise.resolve(answer('plugin:notification|is_permission_granted')),
      requestPermission: () => Promise.resolve(answer('plugin:notification|request_permission')),
      sendNotification: (options) => Promise.resolve(answer('plugin:notification|notify', { options })),
    },
  };
  window.__socketEvents = [];
  window.addEventListener('socket:new-order', (e) => window.__socketEvents.push(e.detail));
}

function storedSession(userId = 'u1') {
  const token = `acc-stored-${userId}`;
  service.state.tokens.set(token, userId);
  const { password: _p, ...user } = service.state.users.find((u) => u.id === userId);
  return { user, token, canRefresh: true };
}

/**
 * The page, failing the test on any request the fake service does not know.
 * `init`: scripts run after the bridge's; `wait: false` returns before the panel shows.
 */
async function openPanel({ session = null, context = null, init = null, wait = true } = {}) {
  context ??= await browser.newContext({ ignoreHTTPSErrors: true });
  openContexts.add(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('response', async (res) => {
    if (res.status() !== 404 || !res.url().startsWith(`${SERVICE_ORIGIN}/api/`)) return;
    const body = await res.json().catch(() => null);
    if (body?.error === 'Bulunamadı') problems.push(`unknown request ${res.request().method()} ${res.url()}`);
  });
  await page.addInitScript(bridgeScript, { session });
  await page.addInitScript(markToursSeen, tourSeenKeys(service.state));
  for (const script of [init ?? []].flat()) await page.addInitScript(script);
  await page.goto(`${site.url}/`);
  if (wait) await page.waitForSelector(session ? '[data-testid="panel"]' : '[data-testid="auth-card"]');
  return { page, context, problems };
}

const calls = (page, cmd) => page.evaluate((c) => window.__calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const requests = (p) => service.state.log.filter((r) => r.path === p);

/** Waits for a connection in the business room other than those in `besides` (ids). */
async function connected(page, { besides = [] } = {}) {
  await page.waitForFunction(async () => true);
  for (let i = 0; i < 100; i++) {
    const clients = await fetchService('/__test/realtime/clients', {});
    if (clients.some((c) => !besides.includes(c.id) && c.rooms.includes('business:b1-uuid'))) return clients;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the page never joined its business room');
}

const emit = (room, event, payload) => fetchService('/__test/realtime/emit', { room, event, payload });

async function showPage(page, title) {
  await page.getByRole('navigation').getByText(title, { exact: true }).first().click();
  await page.waitForFunction((t) => document.title.startsWith(t), title);
}

describe('the realtime connection', () => {
  it('passes events on as window events and revalidates a hidden page only after events', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    await connected(page);
    assert.equal(requests('/api/socket-token').length, 1);
    await emit('business:b1-uuid', 'new-order', { id: 'o1' });
    await page.waitForFunction(() => window.__socketEvents.length === 1);
    assert.deepEqual(await page.evaluate(() => window.__socketEvents), [{ id: 'o1' }]);

    await showPage(page, 'Siparişler');
    await showPage(page, 'Dashboard');
    const before = requests('/api/vendor/businesses').length;
    await showPage(page, 'Siparişler');
    await page.waitForTimeout(500);
    assert.equal(requests('/api/vendor/businesses').length, before, 'no events: no request');
    await showPage(page, 'Dashboard');
    await emit('business:b1-uuid', 'new-order', { id: 'o2' });
    await page.waitForFunction(() => window.__socketEvents.length === 2);
    await showPage(page, 'Siparişler');
    await page.waitForFunction((n) => n, null, { timeout: 100 }).catch(() => {});
    for (let i = 0; i < 50 && requests('/api/vendor/businesses').length === before; i++) await page.waitForTimeout(100);
    assert.ok(requests('/api/vendor/businesses').length > before, 'an event while hidden: revalidated');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('asks the bridge for a system notification only while the window has no focus', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    await connected(page);
    await page.evaluate(() => (document.hasFocus = () => true));
    await emit('business:b1-uuid', 'new-order', { id: 'o1' });
    await page.waitForFunction(() => window.__socketEvents.length === 1);
    await page.waitForTimeout(300);
    assert.deepEqual(await calls(page, 'plugin:notification|notify'), []);
    await page.evaluate(() => (document.hasFocus = () => false));
    await emit('business:b1-uuid', 'new-order', { id: 'o2' });
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'plugin:notification|notify'));
    assert.deepEqual(await calls(page, 'plugin:notification|notify'), [
      { options: { title: 'Yeni sipariş', body: 'Panelde yeni bir sipariş var.' } },
    ]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('signs out on a revocation and ignores one for a sign-out elsewhere', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    await connected(page);
    await fetchService('/__test/realtime/revoke', { userId: 'u1', reason: 'logout' });
    await page.waitForTimeout(500);
    assert.equal(await page.getByTestId('panel').count(), 1);
    await fetchService('/__test/realtime/revoke', { userId: 'u1', reason: 'password-changed' });
    await page.getByTestId('auth-card').waitFor();
    await page.getByText('Bu cihazdaki oturumunuz kapatıldı. Lütfen tekrar giriş yapın.').waitFor();
    assert.equal((await calls(page, 'auth_logout')).length, 1);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('shows the banner while the connection is down and clears it when it is back, also after a server disconnect', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    await connected(page);
    const banner = page.getByTestId('connection-banner');
    const lost = 'Bağlantı kesildi. Gösterilen veriler güncel olmayabilir.';
    await fetchService('/__test/realtime/pause', {});
    await banner.getByText(lost).waitFor();
    await fetchService('/__test/realtime/resume', {});
    await banner.getByText('Bağlantı geri geldi.').waitFor({ timeout: 40_000 });
    await connected(page);
    const tokens = requests('/api/socket-token').length;
    await fetchService('/__test/realtime/disconnect', { how: 'server' });
    await banner.getByText(lost).waitFor();
    await banner.getByText('Bağlantı geri geldi.').waitFor({ timeout: 40_000 });
    await connected(page);
    assert.ok(requests('/api/socket-token').length > tokens, 'a fresh token after the server ended the connection');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('connects again, each time with a fresh token, after the server refused its handshakes', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    await connected(page);
    const banner = page.getByTestId('connection-banner');
    const tokens = requests('/api/socket-token').length;
    await fetchService('/__test/realtime/refuse', { count: 2 });
    await fetchService('/__test/realtime/disconnect', { how: 'drop' });
    await banner.getByText('Bağlantı kesildi. Gösterilen veriler güncel olmayabilir.').waitFor();
    await banner.getByText('Bağlantı geri geldi.').waitFor({ timeout: 40_000 });
    await connected(page);
    assert.equal((await fetchService('/__test/realtime/refuse', {})).left, 0);
    assert.ok(requests('/api/socket-token').length >= tokens + 2, 'a fresh token after each refusal');
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('snapshots', () => {
  it('stores snapshots of pages but never of the settings and messages pages', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    const stored = (id) => page.waitForFunction((p) => Object.keys(localStorage).some((k) => k.includes(`|${p}|`)), id, { timeout: 30_000 });
    // A page is stored once it has drawn its data, which a loaded machine delays.
    await showPage(page, 'Siparişler');
    await stored('siparisler');
    for (const title of ['Mesajlar', 'Ayarlar']) {
      await showPage(page, title);
      await page.waitForTimeout(1_500);
    }
    await showPage(page, 'Dashboard');
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await stored('dashboard');
    const keys = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('movark-panel-snap:v1:')));
    assert.ok(keys.some((k) => k.endsWith('|siparisler|@default')), keys.join());
    assert.ok(!keys.some((k) => k.includes('|mesajlar|') || k.includes('|ayarlar|')), keys.join());
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('browser sign-in', () => {
  async function startBrowserSignIn() {
    const opened = await openPanel();
    await opened.page.getByRole('button', { name: 'Google ile Giriş Yap' }).click();
    await opened.page.getByTestId('browser-wait').waitFor();
    return opened;
  }

  it('opens the browser page, takes the code step with a wrong code and signs in', async () => {
    const { page, context, problems } = await startBrowserSignIn();
    const [init] = requests('/api/auth/desktop-bridge/init');
    assert.deepEqual(init.body, { target: 'desktop', v: 2, device: { label: 'TEST-PC' } });
    const [{ bridgeId }] = await fetchService('/__test/bridge/list');
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell_open_external'));
    assert.deepEqual(await calls(page, 'shell_open_external'), [
      { url: `${SERVICE_ORIGIN}/auth/desktop-bridge?desktopBridge=1&bridgeId=${bridgeId}` },
    ]);
    await fetchService('/__test/bridge/claim', { bridgeId, code: true });
    const field = page.getByLabel('Telefondaki kodu girin');
    await field.fill('1x1111');
    assert.equal(await field.inputValue(), '11111');
    assert.equal(await page.getByRole('button', { name: 'Devam' }).isDisabled(), true);
    await field.fill('111111');
    await page.getByRole('button', { name: 'Devam' }).click();
    await page.getByText('Kod yanlış. 2 deneme hakkınız kaldı.').waitFor();
    await field.fill('246810');
    await page.getByRole('button', { name: 'Devam' }).click();
    await page.getByTestId('panel').waitFor();
    const [handed] = await calls(page, 'auth_set');
    assert.equal(handed.payload.user.id, 'u1');
    assert.deepEqual(problems, []);
    await context.close();
  });


  for (const [name, prepare, text] of [
    ['an update demand (426)', () => fetchService('/__test/bridge/settings', { pollOverride: 426 }), 'Bu sürüm güvenli QR girişini desteklemiyor. Uygulamayı güncelleyin.'],
    ['a customer account', () => fetchService('/__test/bridge/claim', { userId: 'u2' }), 'Bu uygulama yalnızca kolvu ve yönetici hesapları içindir.'],
  ]) {
    it(`shows the text for ${name} and stays signed out`, async () => {
      const { page, context, problems } = await startBrowserSignIn();
      await prepare();
      await page.getByText(text).waitFor();
      await page.getByRole('button', { name: 'Google ile Giriş Yap' }).waitFor();
      assert.deepEqual(await calls(page, 'auth_set'), []);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe('the phone dialog', () => {
  it('replaces an expired code without a click and never storms a broken poll', async () => {
    const { page, context, problems } = await openPanel();
    await page.getByRole('button', { name: 'QR ile giriş' }).click();
    const dialog = page.getByTestId('phone-qr-dialog');
    const qr = dialog.locator('[data-qr-value]');
    await qr.waitFor();
    const first = await qr.getAttribute('data-qr-value');
    await fetchService('/__test/bridge/expire', {});
    await page.waitForFunction((v) => {
      const el = document.querySelector('[data-testid="phone-qr-dialog"] [data-qr-value]');
      return el && el.getAttribute('data-qr-value') !== v;
    }, first);
    await fetchService('/__test/bridge/settings', { pollOverride: 410 });
    const before = requests('/api/auth/desktop-bridge/init').length;
    await page.waitForTimeout(3_000);
    const made = requests('/api/auth/desktop-bridge/init').length - before;
    assert.ok(made <= 4, `${made} bridges in 3 s`);
    // A loaded machine may not have come round to a new code within those 3 s.
    await waitUntil(() => requests('/api/auth/desktop-bridge/init').length > before, 30_000);
    await dialog.getByRole('button', { name: 'Kapat' }).click();
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('the QR sign-ins beside the browser sign-in', () => {
  it('open no QR dialog while the browser sign-in asks for its bridge, and the phone dialog polls for its code', async () => {
    const { page, context, problems } = await openPanel();
    // The browser sign-in's start request is held until the test lets it go.
    let release;
    const held = new Promise((r) => (release = r));
    let first = true;
    await page.route('**/api/auth/desktop-bridge/init', async (route) => {
      if (first) {
        first = false;
        await held;
      }
      await route.continue();
    });
    await page.getByRole('button', { name: 'Google ile Giriş Yap' }).click();
    await waitUntil(() => !first);
    for (const name of ['QR ile giriş', 'QR okutarak giriş yap']) {
      assert.equal(await page.getByRole('button', { name }).isDisabled(), true, `${name} while the browser sign-in starts`);
    }
    release();
    await page.getByTestId('browser-wait').waitFor();
    await page.getByTestId('browser-wait').getByRole('button', { name: 'İptal' }).click();

    // Afterwards the phone dialog's own wait runs: its code is polled for.
    await page.getByRole('button', { name: 'QR ile giriş' }).click();
    const dialog = page.getByTestId('phone-qr-dialog');
    await dialog.locator('[data-qr-value]').waitFor();
    const value = await dialog.locator('[data-qr-value]').getAttribute('data-qr-value');
    const bridgeId = new URL(value).searchParams.get('b');
    const polled = () => service.state.log.filter((r) => r.path === '/api/auth/desktop-bridge/poll' && r.query?.bridgeId === bridgeId).length;
    const before = polled();
    await waitUntil(() => polled() > before, 30_000);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

async function waitUntil(probe, ms = 10_000) {
  const deadline = Date.now() + ms;
  while (!(await probe())) {
    if (Date.now() > deadline) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 25));
  }
}

describe('a role change', () => {
  it('joins the business room again on the new connection, so business events keep coming', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession() });
    const first = (await connected(page)).map((c) => c.id);
    const tokens = requests('/api/socket-token').length;
    // What a session refresh does when the service answers with a new role.
    await page.evaluate(() => {
      const s = window.__movarkTest.store.getState();
      s.applyRefreshed({ ...s.user, role: 'admin' }, s.token);
    });
    for (let i = 0; i < 100 && requests('/api/socket-token').length === tokens; i++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(requests('/api/socket-token').length > tokens, 'a new connection');
    // The old connection's end can reach the server after the new one's start.
    await connected(page, { besides: first });
    let clients = [];
    for (let i = 0; i < 50; i++) {
      clients = await fetchService('/__test/realtime/clients', {});
      if (!clients.some((c) => first.includes(c.id))) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(clients.length, 1, JSON.stringify(clients));
    await emit('business:b1-uuid', 'new-order', { id: 'after-role' });
    await page.waitForFunction(() => window.__socketEvents.some((e) => e.id === 'after-role'));
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// The start-up check offers a program update whose download holds the panel
// back behind the splash until the test lets it go (the install then fails,
// and the panel shows).
function holdSplash() {
  const invoke = window.__native__.invoke;
  let release;
  const held = new Promise((r) => (release = r));
  window.__releaseSplash = () => release();
  window.__native__.Channel = class {
    constructor(onmessage) {
      this.id = 1;
      this.onmessage = onmessage;
    }
  };
  window.__native__.invoke = (cmd, args) => {
    if (cmd === 'desktop_update_check') return Promise.resolve({ version: '9.9.9' });
    if (cmd === 'desktop_update_download') return held;
    if (cmd === 'desktop_update_install') return Promise.reject(new Error('not now'));
    return invoke(cmd, args);
  };
}

/** Resolves once the service has heard nothing new from the page for half a second. */
async function quiet() {
  let mark = -1;
  let since = Date.now();
  for (;;) {
    if (service.state.log.length !== mark) {
      mark = service.state.log.length;
      since = Date.now();
    } else if (Date.now() - since >= 500) return;
    await new Promise((r) => setTimeout(r, 25));
  }
}

const chatFromCustomer = (page) => page.evaluate(() => {
  const message = { id: `m-${Math.random().toString(36).slice(2)}`, senderId: 'u2', senderName: 'Can Müşteri', text: 'Açık mısınız?' };
  window.dispatchEvent(new CustomEvent('socket:chat-message', { detail: { conversationId: 'c1', message, preview: message.text } }));
  return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
});

describe('the realtime part behind the start-up splash', () => {
  it('connects and raises chat alerts only once the splash lets the panel show', async () => {
    const { page, context, problems } = await openPanel({ session: storedSession(), init: holdSplash, wait: false });
    await page.locator('[data-testid="startup-splash"][data-phase="downloading"]').waitFor();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'auth_get'));
    // Out of focus, a chat message would both toast and ask for a system notification.
    await page.evaluate(() => (document.hasFocus = () => false));
    await quiet();
    assert.equal(requests('/api/socket-token').length, 0, 'a connection asked for behind the splash');
    assert.deepEqual(await fetchService('/__test/realtime/clients', {}), []);
    await chatFromCustomer(page);
    assert.equal(await page.getByTestId('toast').count(), 0, 'a chat toast behind the splash');
    assert.deepEqual(await calls(page, 'plugin:notification|notify'), []);

    await page.evaluate(() => window.__releaseSplash());
    await page.getByTestId('panel').waitFor();
    await connected(page);
    await chatFromCustomer(page);
    await page.getByTestId('toast').getByText('Can Müşteri: Açık mısınız?').waitFor();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'plugin:notification|notify'));
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('shows the error screen, never a dead window, when the realtime part fails to draw', async () => {
    // The restored user's role cannot be read: the realtime connection is made for it.
    const unreadableRole = () => {
      const invoke = window.__native__.invoke;
      window.__native__.invoke = async (cmd, args) => {
        const answer = await invoke(cmd, args);
        if (cmd !== 'auth_get' || !answer) return answer;
        const user = { ...answer.user };
        Object.defineProperty(user, 'role', { enumerable: true, get: () => { throw new Error('role unreadable'); } });
        return { ...answer, user };
      };
    };
    const { page, context } = await openPanel({ session: storedSession(), init: [holdSplash, unreadableRole], wait: false });
    await page.locator('[data-testid="startup-splash"][data-phase="downloading"]').waitFor();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'auth_get'));
    await quiet();
    // Nothing of the panel draws behind the splash: the window still shows it, and its title bar.
    assert.equal(await page.getByTestId('startup-splash').count(), 1, 'the window went blank behind the splash');
    assert.equal(await page.getByTestId('title-bar').count(), 1);
    await page.evaluate(() => window.__releaseSplash());
    await page.getByRole('alert').filter({ has: page.getByRole('button', { name: 'Yeniden yükle' }) }).waitFor();
    assert.equal(await page.getByTestId('title-bar').count(), 1);
    await context.close();
  });
});
