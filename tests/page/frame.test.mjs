// The exported pages in Chromium: they load without the desktop bridge, keep
// the theme and language of the stored record, show the connection banner,
// and zoom through the bridge when there is one.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openPage(route, { record, bridge } = {}) {
  const opened = await h.open({
    route, record, bridge: Boolean(bridge), zoomFails: Boolean(bridge?.zoomFails), wait: false,
    // With the bridge the update client asks the download area, where nothing is published.
    consoleErrors: (e) => !e.url.includes('/downloads/masaustu/'),
  });
  const { page } = opened;
  await page.waitForFunction(() => document.getElementById('__next')?.children.length > 0);
  await h.settled();
  return opened;
}

const rootState = (page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dark: document.documentElement.classList.contains('dark'),
    background: getComputedStyle(document.body).backgroundColor,
    record: JSON.parse(localStorage.getItem('movark-desktop-store') ?? 'null'),
  }));

describe('exported pages without the desktop bridge', () => {
  for (const route of ['/', '/home', '/widget.html']) {
    it(`${route} loads and hydrates with no error`, async () => {
      const { page, context, problems } = await openPage(route);
      assert.equal(await page.title().then(() => page.locator('text=Movark').first().isVisible()), true);
      await page.keyboard.press('Control+Equal'); // zoom is a desktop step: nothing happens
      assert.deepEqual(problems, []);
      assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '');
      await context.close();
    });
  }

  it('draws Turkish and Azerbaijani letters in Inter from the latin-ext subset', async () => {
    const { page, context } = await openPage('/');
    const fonts = await page.evaluate(async () => {
      await document.fonts.load('16px Inter', 'ğşİə');
      await document.fonts.ready;
      return [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Inter').map((f) => [f.unicodeRange.includes('U+100-2BA'), f.status]);
    });
    assert.ok(fonts.some(([ext, status]) => ext && status === 'loaded'), JSON.stringify(fonts));
    await context.close();
  });

  it('migrates an older stored record and applies its theme and language', async () => {
    const { page, context } = await openPage('/', {
      record: { state: { theme: 'dark', language: 'en', token: 'old', user: { id: 1 }, zoomLevel: 40 }, version: 2 },
    });
    const s = await rootState(page);
    assert.deepEqual([s.lang, s.dark, s.background], ['en', true, 'rgb(6, 6, 6)']);
    assert.equal(s.record.version, 3);
    assert.equal(s.record.state.token, undefined);
    assert.equal(s.record.state.zoomLevel, 3);
    await context.close();
  });

  it('shows the lost banner offline and the restored one for four seconds', async () => {
    const { page, context } = await openPage('/');
    const banner = page.getByTestId('connection-banner');
    assert.equal(await rootState(page).then((s) => s.background), 'rgb(248, 248, 248)');
    await context.setOffline(true);
    await banner.getByText('Bağlantı kesildi. Gösterilen veriler güncel olmayabilir.').waitFor();
    await context.setOffline(false);
    await banner.getByText('Bağlantı geri geldi.').waitFor();
    assert.equal(await banner.getByRole('button', { name: 'Yenile' }).isVisible(), true);
    await banner.getByText('Bağlantı geri geldi.').waitFor({ state: 'detached', timeout: 6000 });
    await context.close();
  });
});

describe('exported pages inside the desktop program', () => {
  const zoomCalls = (page) => page.evaluate(() => window.__calls.filter((c) => c.cmd === 'app_set_zoom').map((c) => c.args));

  it('zooms through the shell by keyboard and wheel and tells the level', async () => {
    const { page, context, problems } = await openPage('/', { bridge: true });
    assert.deepEqual(await zoomCalls(page), [{ payload: 1 }]);
    // The zoom's toast stays 1.2 s, shorter than a busy machine may take to look.
    await page.evaluate(() => {
      window.__toasts = [];
      new MutationObserver(() => {
        for (const el of document.querySelectorAll('[data-testid="toast"]')) window.__toasts.push(el.textContent);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await page.keyboard.press('Control+Equal');
    await page.waitForFunction(() => window.__toasts.includes('Yakınlaştırma %110'));
    // Ten notches within a few milliseconds count once.
    const unhandled = await page.evaluate(() => {
      let passed = 0;
      for (let i = 0; i < 10; i++) {
        const e = new WheelEvent('wheel', { deltaY: 100, ctrlKey: true, cancelable: true, bubbles: true });
        if (document.body.dispatchEvent(e)) passed++;
      }
      return passed;
    });
    assert.equal(unhandled, 0);
    assert.deepEqual(await zoomCalls(page), [{ payload: 1 }, { payload: 1.1 }, { payload: 1 }]);
    assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('falls back to CSS zoom when the shell cannot zoom', async () => {
    const { page, context } = await openPage('/', { bridge: { zoomFails: true }, record: { state: { zoomLevel: 1.25 }, version: 3 } });
    await page.waitForFunction(() => document.documentElement.style.zoom === '1.25');
    await page.keyboard.press('Control+0');
    await page.waitForFunction(() => document.documentElement.style.zoom === '');
    await context.close();
  });
});
