// The shared set-up of the page tests: Chromium (playwright-core on its
// headless shell), the static export served at its root, the fake service
// with fresh data for every test, a recording stand-in for the desktop bridge,
// a signed-in start, theme and language, and screenshots kept with the test
// output. Every host the export names is mapped to the fake service, so the
// page's requests are real HTTPS requests with CORS.
//
// A test fails when its page asked the service for something it does not
// know: the page then depends on a request that no test has pinned.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, beforeEach } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createState, startFakeService } from '../fake-service/server.mjs';
import { serveExport } from './static-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The export of the build under test (set by ctest), else the shared scratch folder.
export const OUT = process.env.RENDERER_OUT ?? path.resolve(here, '..', '..', 'renderer', 'out');
// The site and API origin the export names (set by ctest from the build's port),
// else the one of an export built by hand against https://localhost.
export const SERVICE_ORIGIN = process.env.MOVARK_SERVICE_ORIGIN ?? 'https://localhost';
// Screenshots go beside the test output (set by ctest), else to a temporary folder.
export const SHOTS = process.env.PAGE_SHOTS ?? path.join(os.tmpdir(), 'movark-page-shots');

const STORE_KEY = 'movark-desktop-store';
const ASSISTANT_KEY = 'movark:assistant-fab:kolvu-assistant-message';
const PARKED_ASSISTANT = { side: 'left', topRatio: 0 };
const STORE_VERSION = 3;
// Playwright's own default, which a page reused from the case before returns to.
const DEFAULT_VIEWPORT = { width: 1280, height: 720 };

/** A recording stand-in for the desktop bridge; `session` is what auth_get answers. */
function bridgeScript({ session, zoomFails }) {
  window.__calls = [];
  window.__listeners = {};
  window.__fireNative = (event, payload) => (window.__listeners[event] ?? []).forEach((h) => h({ event, id: 1, payload }));
  const record = (cmd) => () => {
    window.__calls.push({ cmd, window: true });
    return Promise.resolve(cmd === 'is_maximized' ? false : null);
  };
  window.__native__ = {
    invoke: (cmd, args) => {
      window.__calls.push({ cmd, args });
      if (cmd === 'auth_get') return Promise.resolve(session);
      if (cmd === 'auth_set' || cmd === 'auth_logout') return Promise.resolve({ ok: true });
      if (cmd === 'app_version') return Promise.resolve('1.0.21');
      if (cmd === 'device_label') return Promise.resolve('TEST-PC');
      if (cmd === 'app_set_zoom' && zoomFails) return Promise.reject(new Error('no zoom'));
      return Promise.resolve(null);
    },
    listen: (event, handler) => {
      (window.__listeners[event] ??= []).push(handler);
      return Promise.resolve(() => {
        window.__listeners[event] = window.__listeners[event].filter((h) => h !== handler);
      });
    },
    emit: () => Promise.resolve(),
    emitTo: () => Promise.resolve(),
    window: {
      minimize: record('minimize'),
      toggleMaximize: record('toggle_maximize'),
      isMaximized: record('is_maximized'),
      close: record('close'),
      startDragging: record('start_dragging'),
      onResized: () => Promise.resolve(() => {}),
    },
  };
}

/** The general tour's seen key of every user in every business of the data. */
export function tourSeenKeys(state) {
  const ids = state.businesses.flatMap((b) => [b.id, b.uuid]).filter(Boolean).map(String);
  return state.users.flatMap((u) => ids.map((id) => `kolvu_onboarding_seen:${u.id}:${id}`));
}

export function markToursSeen(keys) {
  for (const key of keys) localStorage.setItem(key, '1');
}

/**
 * The export served at its root and the fake service with fresh data, on a
 * throw-away certificate. Files with a set-up of their own build on this.
 */
export async function startWorld() {
  if (!fs.existsSync(path.join(OUT, 'index.html'))) {
    throw new Error(`no web export at ${OUT}: build the project (or run "npm run build" in renderer/) first`);
  }
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'movark-page-'));
  // An EC key: made in a sixth of an RSA key's processor time, and each TLS
  // handshake of the page with the service signs with it, cheaper too.
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-keyout', path.join(tmp, 'key.pem'), '-out', path.join(tmp, 'cert.pem')], { stdio: 'ignore' });
  const site = await serveExport(OUT);
  let service;
  try {
    service = await startFakeService({
      cert: fs.readFileSync(path.join(tmp, 'cert.pem')),
      key: fs.readFileSync(path.join(tmp, 'key.pem')),
      port: 0,
      origins: [site.url],
    });
  } catch (e) {
    // A served export left open would keep the test process alive to its time limit.
    await site.close();
    fs.rmSync(tmp, { recursive: true, force: true });
    throw e;
  }
  return {
    site,
    service,
    tmp,
    close: async () => {
      await site.close();
      await service.close();
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
}

/**
 * Chromium's headless shell: the same engine without the browser's own
 * window, whose compositing cost a sixth of each page test's processor time.
 * CHROMIUM names another build.
 */
export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium-headless-shell';

/**
 * Chromium with every host the export names mapped to the fake service.
 * Headless Chromium keeps its omnibox's pop-ups loaded as WebUI pages, a
 * renderer busy for each window; the pages never show an omnibox.
 * Each case loads the export afresh and lives a few seconds: V8's baseline
 * compiler alone spares optimising code that is thrown away with the page,
 * a sixth of a page test's processor time.
 */
export function launchChromium(service, extraArgs = []) {
  return chromium.launch({
    executablePath: path.join(here, 'chromium-features.sh'),
    env: { ...process.env, MOVARK_CHROMIUM: CHROMIUM },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup',
      '--js-flags=--max-opt=1', ...extraArgs,
      `--host-resolver-rules=MAP * 127.0.0.1:${service.port}, EXCLUDE 127.0.0.1`],
  });
}

/** A request from the test itself to the fake service (its certificate is throw-away). */
export function fetchService(service, p, body) {
  return new Promise((resolve, reject) => {
    const req = https.request(
      { host: '127.0.0.1', port: service.port, path: p, method: body === undefined ? 'GET' : 'POST', rejectUnauthorized: false,
        headers: { 'Content-Type': 'application/json' } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () => resolve(text ? JSON.parse(text) : null));
      },
    );
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

/**
 * Registers the suite's hooks and returns the harness. Call it once at the top
 * of a test file.
 */
export function pageHarness() {
  const h = {
    browser: null,
    site: null,
    service: null,
    /** The fake service's data of the running test. */
    get state() {
      return h.service.state;
    },
  };
  let contexts = [];
  // One browser context and one page serve every case of the file, what the
  // page stored cleared after each: a new context per case cost the browser a
  // window and a renderer, and the export's scripts compiled again, about a
  // second of processor time each. `ownContext` gives a case a context of its
  // own, as does a second page of one case (it shares nothing stored with the first).
  let shared = null;
  let sharedPage = null;
  let cleaner = null;
  let sharedInUse = false;
  let caseScripts = [];
  let caseCount = 0;
  const sharedSlot = async () => {
    if (!shared) {
      const context = await h.browser.newContext({ ignoreHTTPSErrors: true });
      context.on('close', () => {
        if (shared === context) shared = sharedPage = cleaner = null;
      });
      shared = context;
    }
    if (!sharedPage || sharedPage.isClosed()) {
      sharedPage = await shared.newPage();
      cleaner = await shared.newCDPSession(sharedPage);
    }
    return sharedPage;
  };
  const clearShared = async () => {
    sharedInUse = false;
    if (!shared) return;
    const page = sharedPage;
    await Promise.all(caseScripts.map((s) => s.dispose().catch(() => {})));
    caseScripts = [];
    if (page && !page.isClosed()) {
      page.removeAllListeners();
      // A page stores its cover as it goes away: leave it first, so that what
      // it stores then is stored before the clearing, not after it.
      await page.goto('about:blank').catch(() => {});
      await page.unrouteAll({ behavior: 'ignoreErrors' }).catch(() => {});
      page.setDefaultTimeout(30_000);
      for (const origin of [h.site.url, SERVICE_ORIGIN]) {
        await cleaner.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
        await cleaner.send('DOMStorage.clear', { storageId: { securityOrigin: origin, isLocalStorage: false } }).catch(() => {});
      }
    }
    await Promise.all(shared.pages().filter((p) => p !== page).map((p) => p.close().catch(() => {})));
    await shared.clearCookies();
    await shared.clearPermissions();
    await shared.setOffline(false);
  };

  let world;
  before(async () => {
    world = await startWorld();
    Object.assign(h, { site: world.site, service: world.service });
    h.browser = await launchChromium(world.service);
  });

  after(async () => {
    await h.browser?.close();
    await world?.close();
  });

  beforeEach(() => {
    h.service.reset(createState());
  });

  // What a failed case's pages showed, for a run whose screenshots nobody can
  // open (CI keeps only the output).
  const reportFailure = async (t) => {
    const pages = [...(sharedInUse && sharedPage ? [sharedPage] : []), ...contexts.flatMap((c) => c.pages())];
    for (const [i, page] of pages.entries()) {
      if (page.isClosed()) continue;
      const shot = await h.screenshot(page, `failed-${path.basename(process.argv[1] ?? 'page', '.test.mjs')}-${caseCount}-${i}`).catch(() => null);
      const text = await page.locator('body').innerText({ timeout: 2_000 }).catch((e) => `(no text: ${e.message})`);
      console.log(`${t.name}: page ${i} at ${page.url()}${shot ? ` (screenshot ${shot})` : ''} shows:`);
      console.log(text.split(/\s*\n\s*/).filter(Boolean).join(' | ').slice(0, 2_000));
    }
    console.log(`${t.name}: the service's last requests: ${h.state.log.slice(-15).map((r) => `${r.method} ${r.path}`).join(', ')}`);
  };

  afterEach(async (t) => {
    if (!t.passed) await reportFailure(t);
    const open = contexts;
    contexts = [];
    await Promise.all(open.map((c) => c.close().catch(() => {})));
    await clearShared();
    const unknown = h.state.unknownRequests;
    assert.deepEqual(unknown, [], `the page asked the fake service for requests it does not know:\n${unknown.map((r) => `${r.method} ${r.path}`).join('\n')}`);
    const foreign = h.state.crossBusinessRequests;
    assert.deepEqual(foreign, [], `the page touched another business's records:\n${foreign.map((r) => `${r.method} ${r.path}?${new URLSearchParams(r.query)} (${r.record} of ${r.owners.join(', ')})`).join('\n')}`);
  });

  /** A session the shell would hand back: a token the fake service knows. */
  h.storedSession = (userId = 'u1') => {
    const token = `acc-stored-${userId}`;
    h.state.tokens.set(token, userId);
    const { password: _p, ...user } = h.state.users.find((u) => u.id === userId);
    return { user, token, canRefresh: true };
  };

  /**
   * Opens the export with nothing stored from the case before. `session`: the shell's stored
   * session (signed in from the start); `bridge`: false for a plain browser;
   * `record`: the stored page record; `theme` and `language` go into it;
   * `init`: a script run after the bridge's, before the page's own;
   * `consoleErrors`: which console errors count as problems (none when unset);
   * `tours`: true lets the general tour start by itself (by default it counts
   * as seen, so that it never covers the page a test works on);
   * `assistantAt`: the assistant button's stored place (by default at the top
   * of the left side, beside the sidebar; null keeps what the page stored, the
   * right side for a new user).
   */
  h.open = async ({ route = '/', session = null, bridge = true, zoomFails = false, record = null, theme, language, init, consoleErrors, wait = true, viewport, tours = false, assistantAt = PARKED_ASSISTANT, ownContext = false } = {}) => {
    let context;
    let page;
    if (ownContext || sharedInUse) {
      context = await h.browser.newContext({ ignoreHTTPSErrors: true, ...(viewport ? { viewport } : {}) });
      contexts.push(context);
      page = await context.newPage();
    } else {
      page = await sharedSlot();
      context = shared;
      sharedInUse = true;
      await page.setViewportSize(viewport ?? DEFAULT_VIEWPORT);
    }
    const addScript = async (...script) => {
      const added = await page.addInitScript(...script);
      if (page === sharedPage) caseScripts.push(added);
    };
    if (page === sharedPage) {
      // The page of the case before stores its cover as it goes away, and that
      // write can land after the harness cleared the storage: the first page
      // of a case clears it again, in the page's own renderer, before anything
      // of the case runs. A reload within the case keeps what it stored.
      await addScript(([origin, id]) => {
        if (location.origin !== origin || sessionStorage.getItem('movark-test-case') === id) return;
        localStorage.clear();
        sessionStorage.setItem('movark-test-case', id);
      }, [h.site.url, `${process.pid}-${++caseCount}`]);
    }
    const problems = [];
    page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
    if (consoleErrors) {
      page.on('console', (m) => {
        if (m.type() === 'error' && consoleErrors({ text: m.text(), url: m.location().url })) problems.push(`console: ${m.text()}`);
      });
    }
    let stored = record;
    if (theme || language) {
      stored = { version: STORE_VERSION, ...record, state: { ...record?.state, ...(theme ? { theme } : {}), ...(language ? { language } : {}) } };
    }
    if (stored) await addScript(([key, text]) => localStorage.setItem(key, text), [STORE_KEY, JSON.stringify(stored)]);
    if (bridge) await addScript(bridgeScript, { session, zoomFails });
    if (!tours) await addScript(markToursSeen, tourSeenKeys(h.state));
    if (assistantAt) await addScript(([key, text]) => localStorage.setItem(key, text), [ASSISTANT_KEY, JSON.stringify(assistantAt)]);
    if (init) await addScript(init);
    await page.goto(`${h.site.url}${route}`);
    if (wait && route === '/') {
      await page.waitForSelector(session && bridge ? '[data-testid="panel"]' : '[data-testid="auth-card"]');
    }
    return { page, context, problems };
  };

  /** Signed in from the start, on the given page of the panel. */
  h.openPanel = async ({ userId = 'u1', page: pageId, ...opts } = {}) => {
    const opened = await h.open({ session: h.storedSession(userId), ...opts });
    if (pageId) await h.goTo(opened.page, pageId);
    return opened;
  };

  /** Opens a panel page from its sidebar entry and waits until it is the shown one. */
  h.goTo = async (page, pageId) => {
    await page.locator(`[data-testid="sidebar-entries"] [data-page="${pageId}"]`).click();
    await page.waitForFunction((id) => document.querySelector(`[data-page="${id}"][aria-current="page"]`) !== null, pageId);
  };

  h.signIn = async (page, email, password) => {
    const card = page.getByTestId('auth-card');
    await card.getByLabel('E-posta').fill(email);
    await card.locator('input[autocomplete="current-password"]').fill(password);
    await card.getByRole('button', { name: 'Giriş Yap', exact: true }).click();
  };

  /** The bridge calls of one command, their arguments in order. */
  h.calls = (page, cmd) => page.evaluate((c) => window.__calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);

  /** The service's records of the requests to one path. */
  h.requests = (p) => h.state.log.filter((r) => r.path === p);

  /**
   * Waits until `probe` holds. The limit only ends a test that would hang: a
   * busy machine takes several times as long as a quiet one, so no limit is
   * shorter than a minute.
   */
  const waitFor = async (probe, what, ms, pause) => {
    const deadline = Date.now() + Math.max(ms, 60_000);
    for (let waited = 0; !(await probe()); ) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      const next = pause(waited);
      await new Promise((r) => setTimeout(r, next));
      waited += next;
    }
  };
  // Asked often at first, as most conditions hold within a few frames, then
  // every 100 ms: each question to the page costs the renderer and the
  // browser a few milliseconds, a quarter of a core when asked without pause.
  h.until = (probe, what = 'the condition', ms = 60_000) =>
    waitFor(probe, what, ms, (waited) => (waited < 200 ? 25 : waited < 1_000 ? 50 : 100));

  /**
   * Waits until the page has stopped asking the service: no request open but
   * those a test's gate holds, and none new, for `quietMs`. Unlike the
   * browser's network idle it does not wait for a held answer (which would
   * only end when the page gives the request up).
   */
  h.settled = async (quietMs = 500) => {
    let mark = null;
    let since = Date.now();
    await waitFor(() => {
      const now = `${h.state.log.length}/${h.state.openRequests - h.state.heldRequests}`;
      if (now !== mark || !now.endsWith('/0')) {
        mark = now;
        since = Date.now();
        return false;
      }
      return Date.now() - since >= quietMs;
    }, 'the page to stop asking the service', 60_000, () => 25);
  };

  /**
   * Presses the retry of a failure shown in `where`, once the read can answer.
   * A failed read is also tried again on its own a few seconds later: when
   * that answer lands first, the failure is gone and there is nothing left to
   * press.
   */
  h.pressRetry = async (where, name) => {
    const deadline = Date.now() + 60_000;
    for (;;) {
      if (!(await where.first().isVisible())) return;
      try {
        await where.getByRole('button', name ? { name } : {}).first().click({ timeout: 2_000 });
        return;
      } catch (e) {
        // Drawn anew while pressed: look again.
        if (Date.now() > deadline) throw e;
      }
    }
  };

  /** Saves a screenshot beside the test output and returns its path. */
  h.screenshot = async (page, name, options = {}) => {
    fs.mkdirSync(SHOTS, { recursive: true });
    const file = path.join(SHOTS, `${name}.png`);
    await (options.element ?? page).screenshot({ path: file });
    return file;
  };

  return h;
}
