// Page modules load on demand: a page's scripts are fetched the first time
// the page is opened, never with the first load and never twice.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

const scripts = (page) =>
  page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name).filter((n) => /\.js(\?|$)/.test(n)));

describe('pages loaded on demand', () => {
  it("fetches the orders page's module only when the page is first opened", async () => {
    const { page } = await h.openPanel();
    await h.settled();
    const first = new Set(await scripts(page));
    await h.goTo(page, 'siparisler');
    await page.locator('[data-testid="page-module-loading"]').waitFor({ state: 'detached' });
    const opened = await scripts(page);
    const fetched = opened.filter((s) => !first.has(s));
    assert.ok(fetched.length > 0, 'opening the page fetched no module of its own');
    assert.ok(fetched.every((s) => s.startsWith(h.site.url)), `modules from elsewhere: ${fetched}`);
    await h.goTo(page, 'dashboard');
    await h.goTo(page, 'siparisler');
    assert.deepEqual(await scripts(page), opened);
  });
});
