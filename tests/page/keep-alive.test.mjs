// Kept pages in Chromium against the fake service: the stored snapshot over
// the first visit after a restart, and the scroll position of a page that
// returns.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const cover = (page) => page.locator('[data-panel-cover]');

describe('kept pages', () => {
  it('cover the first visit of a page after a restart with its stored snapshot until its data is in', async () => {
    const { page, problems } = await h.openPanel({ page: 'kampanyalar' });
    const list = page.locator('[data-onboarding-id="campaigns-list"]');
    await list.waitFor();
    const shown = (await list.innerText()).trim();
    assert.ok(shown.length > 0);
    await h.until(
      () => page.evaluate(() => Object.keys(localStorage).some((k) => k.startsWith('movark-panel-snap:v1:') && k.endsWith('|kampanyalar|@default'))),
      'the stored snapshot',
    );

    // A restart: the page's memory is gone, local storage stays. The campaigns read is held.
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/campaigns' ? held : null);
    await page.reload();
    await page.getByTestId('panel').waitFor();
    if ((await page.locator('[data-page="kampanyalar"][aria-current="page"]').count()) === 0) await h.goTo(page, 'kampanyalar');
    await cover(page).waitFor({ state: 'visible' });
    assert.equal((await cover(page).innerText()).includes(shown.split('\n')[0]), true, 'the snapshot shows the last list');
    assert.equal(await page.locator('[data-panel-slot="kampanyalar"] [data-route-loading]').count(), 1, 'the page itself still loads');
    await h.screenshot(page, 'keep-alive-restart-cover');

    release();
    await cover(page).waitFor({ state: 'hidden' });
    await list.waitFor();
    assert.deepEqual(problems, []);
  });

  it('put the scroll position of a page back when it returns', async () => {
    const { page, problems } = await h.openPanel({ viewport: { width: 1024, height: 560 } });
    const main = page.locator('main#icerik');
    await page.getByTestId('dashboard-stats').or(page.locator('[data-onboarding-id="dashboard-stats"]')).first().waitFor();
    await h.until(async () => (await main.evaluate((el) => el.scrollHeight - el.clientHeight)) > 250, 'a dashboard taller than the window');
    // Resolved by the scroll event, after the page's own listener has kept the position.
    await main.evaluate((el) => new Promise((resolve) => {
      el.addEventListener('scroll', resolve, { once: true });
      el.scrollTo(0, 240);
    }));
    assert.equal(await main.evaluate((el) => el.scrollTop), 240, 'the scrolled dashboard');

    await h.goTo(page, 'kampanyalar');
    assert.equal(await main.evaluate((el) => el.scrollTop), 0, 'another page starts at its top');
    await h.goTo(page, 'dashboard');
    assert.equal(await main.evaluate((el) => el.scrollTop), 240);
    assert.deepEqual(problems, []);
  });
});
