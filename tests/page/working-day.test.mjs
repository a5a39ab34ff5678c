// A working day in Chromium against the fake service: every page of two
// businesses opened round after round leaves nothing behind. After a round
// that loads what a day starts with, a further round ends with the same number
// of event listeners and repeating timers and about as many DOM nodes (counted
// after a full garbage collection), so a page that leaves a listener, a timer
// or a detached tree behind shows up here.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

// Counts the repeating timers alive; pages that stop theirs on leaving keep it level.
function countIntervals() {
  const live = new Set();
  const start = window.setInterval.bind(window);
  const stop = window.clearInterval.bind(window);
  window.setInterval = (...args) => {
    const id = start(...args);
    live.add(id);
    return id;
  };
  window.clearInterval = (id) => {
    live.delete(id);
    stop(id);
  };
  window.__liveIntervals = live;
}

async function openEveryPage(page, businesses) {
  for (const business of businesses) {
    await page.selectOption('[data-testid="business-select"]', business);
    await page.waitForFunction((b) => document.querySelector('[data-testid="business-select"]').value === b, business);
    const ids = await page.$$eval('[data-testid="sidebar-entries"] [data-page]', (all) => all.map((b) => b.getAttribute('data-page')));
    assert.ok(ids.length > 5, `the pages of ${business}: ${ids}`);
    for (const id of ids) {
      await page.click(`[data-testid="sidebar-entries"] [data-page="${id}"]`);
      await page.waitForFunction((pageId) => {
        const slot = document.querySelector(`[data-panel-slot="${pageId}"]`);
        return document.querySelector(`[data-page="${pageId}"][aria-current="page"]`) !== null && slot !== null
          && slot.querySelector('[data-route-loading]') === null;
      }, id, { timeout: 20_000 }).catch((e) => assert.fail(`${business}/${id} did not settle: ${e.message}`));
    }
  }
}

async function counts(page, cdp) {
  await page.waitForFunction(() => {
    const cover = document.querySelector('[data-panel-cover]');
    return !cover || cover.style.display === 'none';
  });
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const dom = await cdp.send('Memory.getDOMCounters');
  return { nodes: dom.nodes, listeners: dom.jsEventListeners, intervals: await page.evaluate(() => window.__liveIntervals.size) };
}

const level = ({ listeners, intervals }) => ({ listeners, intervals });

// A read still answering or a toast still fading holds a listener for a moment:
// on a loaded machine that moment can fall on the count. Counts read until they
// hold still (or, after a round, come back to `want`); a listener left behind
// never goes away, so it still shows.
async function settledCounts(page, cdp, want) {
  let last = await counts(page, cdp);
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 500));
    const now = await counts(page, cdp);
    if (isDeepStrictEqual(level(now), level(want ?? last))) return now;
    last = now;
  }
  return last;
}

describe('a working day', () => {
  it('opening every page of two businesses again leaves no listeners, timers or detached trees behind', async () => {
    const { page, context, problems } = await h.openPanel({ init: countIntervals, viewport: { width: 1280, height: 800 } });
    const cdp = await context.newCDPSession(page);
    const businesses = await page.$$eval('[data-testid="business-select"] option', (all) => all.slice(0, 2).map((o) => o.value));
    assert.equal(businesses.length, 2);

    await openEveryPage(page, businesses);
    const first = await settledCounts(page, cdp);
    await openEveryPage(page, businesses);
    const second = await settledCounts(page, cdp, first);

    assert.deepEqual(level(second), level(first));
    // The last page's parts differ by a few hundred nodes from one round to the next; a page's
    // detached tree kept alive would add well over this.
    assert.ok(second.nodes <= first.nodes * 1.2, `DOM nodes ${first.nodes} -> ${second.nodes}`);
    assert.deepEqual(problems, []);
  });
});
