// Where a keystroke in a long list's search spends its time, in Chromium
// against the local service seeded with thousands of records: the main
// thread's time by kind (script, style, layout, paint, collection), the
// layouts forced from script and who forced them, and the functions with the
// most time of their own. It decides what to cut; the timing that counts is
// orders_bench.py's, against the floor in the same run.
//
// usage: node bench/keystroke_profile.mjs [orders|customers|products] [--records N] [--out DIR]
//   DIR: the web export to profile (default: RENDERER_OUT, else renderer/out)
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const [, value] = args.splice(i, 2);
  return value;
};
const records = Number(option('--records', 3000));
const runs = 3; // traced, then as many sampled, each with a digit of its own
const out = option('--out', null);
if (out) process.env.RENDERER_OUT = path.resolve(out);
const list = args[0] ?? 'orders';

const { startWorld, launchChromium, tourSeenKeys, markToursSeen } = await import(path.join(here, '..', 'tests', 'page', 'harness.mjs'));
const { createState } = await import(path.join(here, '..', 'tests', 'fake-service', 'server.mjs'));
const seed = await import(path.join(here, '..', 'tests', 'fake-service', 'bench-orders.mjs'));

// A keystroke is a new search: each run types a digit not typed before, so that no row
// of its result was drawn (and measured) by a run before it.
const KEYS = ['9', '8', '7', '6', '5', '4', '3'];
// Each list: its sidebar entry, a tab to choose first (if any), its search box and its seed.
const LISTS = {
  orders: {
    page: 'siparisler', tab: '#orders-tab-pending', box: '[data-testid="order-search"] input, input[data-testid="order-search"]',
    seed: (s) => seed.addPendingOrders(s, records),
  },
  customers: {
    page: 'musteriler', tab: null, box: '[data-testid="customer-search"] input, input[data-testid="customer-search"]',
    seed: (s) => seed.addCustomers(s, records),
  },
  products: {
    page: 'urunler', tab: '#products-tab-products', box: '[data-testid="products-search"] input, input[data-testid="products-search"]',
    seed: (s) => seed.addProducts(s, records),
  },
};
const what = LISTS[list];
if (!what) throw new Error(`no list named ${list}: one of ${Object.keys(LISTS).join(', ')}`);

// Sets the box's text as typing does and resolves with the ms to the second frame after
// the page changed its rows (what the benchmark waits for: the result drawn).
const TYPE = ([selector, text]) =>
  new Promise((resolve) => {
    const box = document.querySelector(selector);
    let changed = false;
    const rows = new MutationObserver(() => (changed = true));
    rows.observe(document.querySelector('main') ?? document.body, { childList: true, subtree: true });
    const t0 = performance.now();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(box, text);
    box.dispatchEvent(new Event('input', { bubbles: true }));
    const frame = () =>
      requestAnimationFrame(() => {
        if (changed || performance.now() - t0 > 5000) {
          rows.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - t0));
        } else frame();
      });
    frame();
  });

const KIND = {
  Layout: 'layout',
  UpdateLayoutTree: 'style', RecalculateStyles: 'style', ParseAuthorStyleSheet: 'style', 'Document::updateStyle': 'style',
  Paint: 'paint', PrePaint: 'paint', Layerize: 'paint', UpdateLayer: 'paint', 'LocalFrameView::RunPrePaintLifecyclePhase': 'paint',
  CompositeLayers: 'paint', Commit: 'paint', PaintImage: 'paint', 'LocalFrameView::RunPaintLifecyclePhase': 'paint',
  MinorGC: 'gc', MajorGC: 'gc', 'V8.GC_SCAVENGER': 'gc', BlinkGC: 'gc', GCEvent: 'gc',
};
const SCRIPT = new Set(['FunctionCall', 'EvaluateScript', 'EventDispatch', 'TimerFire', 'RunMicrotasks', 'FireAnimationFrame',
  'v8.run', 'v8.callFunction', 'V8.Execute', 'FireIdleCallback', 'ResizeObserver::BroadcastObservations', 'XHRReadyStateChange']);

/** The renderer's main thread time by kind (own time of each event), and the layouts forced from script. */
function summarise(events) {
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!main) return null;
  const spans = [];
  const open = [];
  for (const e of events.filter((x) => x.pid === main.pid && x.tid === main.tid && (x.ph === 'X' || x.ph === 'B' || x.ph === 'E')).sort((a, b) => a.ts - b.ts)) {
    if (e.ph === 'X') spans.push({ name: e.name, ts: e.ts, end: e.ts + (e.dur ?? 0), args: e.args });
    else if (e.ph === 'B') open.push({ name: e.name, ts: e.ts, args: e.args });
    else {
      const i = open.findLastIndex((o) => o.name === e.name);
      if (i >= 0) spans.push({ ...open.splice(i, 1)[0], end: e.ts });
    }
  }
  spans.sort((a, b) => a.ts - b.ts || b.end - a.end);
  const kinds = {};
  const forced = {};
  const stack = [];
  const own = new Map();
  for (const s of spans) {
    while (stack.length && stack[stack.length - 1].end <= s.ts) stack.pop();
    const parent = stack[stack.length - 1];
    own.set(s, s.end - s.ts);
    if (parent) own.set(parent, own.get(parent) - (Math.min(s.end, parent.end) - s.ts));
    s.underScript = SCRIPT.has(s.name) || parent?.underScript;
    if ((s.name === 'Layout' || s.name === 'UpdateLayoutTree') && parent?.underScript) {
      const frame = s.args?.beginData?.stackTrace?.[0];
      const who = `${s.name} from ${frame ? `${frame.functionName || '(anonymous)'} ${path.basename(frame.url ?? '')}:${frame.lineNumber}:${frame.columnNumber}` : 'script'}`;
      forced[who] = (forced[who] ?? 0) + (s.end - s.ts);
    }
    stack.push(s);
  }
  for (const s of spans) {
    const kind = KIND[s.name] ?? (s.underScript ? 'script' : s.name.startsWith('V8.GC') ? 'gc' : 'other');
    kinds[kind] = (kinds[kind] ?? 0) + own.get(s);
  }
  return { kinds, forced };
}

/** Own time of each function (ms), from a sampled profile. */
function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const counts = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byId.get(profile.samples[i]);
    const dt = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    const f = node.callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? `${path.basename(f.url)}:${f.lineNumber}:${f.columnNumber}` : ''}`.trim();
    counts.set(name, (counts.get(name) ?? 0) + dt);
  }
  return counts;
}

const add = (into, from) => {
  for (const [k, v] of Object.entries(from)) into[k] = (into[k] ?? 0) + v;
};

const world = await startWorld();
// The page tests keep V8 to its baseline compiler; a profile wants the code the program runs.
const browser = await launchChromium(world.service, ['--js-flags=--max-opt=4']);
try {
  const state = createState();
  what.seed(state);
  world.service.reset(state);
  const token = 'acc-profile';
  state.tokens.set(token, 'u1');
  const { password: _p, ...user } = state.users.find((u) => u.id === 'u1');
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  const page = await context.newPage();
  await page.addInitScript((session) => {
    window.__native__ = {
      invoke: (cmd) => Promise.resolve(cmd === 'auth_get' ? session : cmd === 'auth_set' ? { ok: true } : null),
      listen: () => Promise.resolve(() => {}),
      emit: () => Promise.resolve(),
      emitTo: () => Promise.resolve(),
      window: new Proxy({}, { get: () => () => Promise.resolve(null) }),
    };
  }, { user, token, canRefresh: true });
  await page.addInitScript(markToursSeen, tourSeenKeys(state));
  await page.goto(`${world.site.url}/`);
  await page.waitForSelector('[data-testid="panel"]');
  await page.locator(`[data-testid="sidebar-entries"] [data-page="${what.page}"]`).click();
  if (what.tab) await page.locator(what.tab).click();
  await page.waitForSelector('[data-row-index="0"]', { timeout: 120_000 });
  await page.waitForTimeout(1500);
  const cdp = await context.newCDPSession(page);

  const type = (text) => page.evaluate(TYPE, [what.box, text]);
  // Warm up: the first search compiles what the others reuse (one without a match).
  await type('x');
  await type('');

  const kinds = {};
  const forced = {};
  const times = [];
  for (let i = 0; i < runs; i++) {
    const events = [];
    cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
    const complete = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
    await cdp.send('Tracing.start', {
      transferMode: 'ReportEvents',
      traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.stack', 'v8.execute'] },
    });
    times.push(await type(KEYS[i]));
    await cdp.send('Tracing.end');
    await complete;
    cdp.removeAllListeners('Tracing.dataCollected');
    const s = summarise(events);
    if (s) {
      add(kinds, s.kinds);
      add(forced, s.forced);
    }
    await type('');
  }

  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  const functions = new Map();
  for (let i = 0; i < runs; i++) {
    await cdp.send('Profiler.start');
    await type(KEYS[runs + i]);
    const { profile } = await cdp.send('Profiler.stop');
    for (const [k, v] of selfTimes(profile)) functions.set(k, (functions.get(k) ?? 0) + v);
    await type('');
  }

  const drawn = await page.evaluate(() => document.querySelectorAll('main [data-row-index]').length);
  const per = (ms) => (ms / runs).toFixed(1);
  times.sort((a, b) => a - b);
  console.log(`${list}, ${records} records, a new keystroke: median ${times[Math.floor(times.length / 2)].toFixed(1)} ms to the second frame after its result (${runs} runs, traced); ${drawn} rows drawn`);
  const total = Object.values(kinds).reduce((a, b) => a + b, 0) / 1000;
  console.log(`main thread per keystroke: ${per(total)} ms; ` + Object.entries(kinds).sort((a, b) => b[1] - a[1]).map(([k, v]) => `${k} ${per(v / 1000)} ms (${Math.round((100 * v) / 1000 / total)} %)`).join(', '));
  const forcedList = Object.entries(forced).sort((a, b) => b[1] - a[1]);
  console.log(`forced from script per keystroke: ${forcedList.length ? '' : 'none'}`);
  for (const [who, us] of forcedList.slice(0, 8)) console.log(`  ${per(us / 1000)} ms  ${who}`);
  console.log('own time per keystroke (sampled), top functions:');
  for (const [name, ms] of [...functions].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${per(ms)} ms  ${name}`);
} finally {
  await browser.close();
  await world.close();
}
