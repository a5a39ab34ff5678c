// The signed-in frame in Chromium against the fake service: the unsaved-changes
// guard, the text menu and the title bar.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const openPanel = ({ session = null } = {}) => h.open({ session });
const storedSession = (userId) => h.storedSession(userId);

describe('unsaved changes', () => {
  // `save`: what the page's save does: 'ok' answers true, 'false' answers false, 'throws' throws.
  async function dirtyPanel(save = 'ok') {
    const opened = await openPanel({ session: storedSession() });
    const hooked = await opened.page.evaluate((outcome) => {
      if (!window.__movarkTest) return false;
      window.__saves = 0;
      window.__reverts = 0;
      const onSave = async () => {
        window.__saves += 1;
        if (outcome === 'throws') throw new Error('kayıt başarısız');
        return outcome === 'ok';
      };
      window.__movarkTest.registerUnsavedSource(true, onSave, () => { window.__reverts += 1; }, 'ayarlar');
      return true;
    }, save);
    assert.ok(hooked, 'the export was not made by a test build (no page test hooks)');
    return opened;
  }
  const dialog = (page) => page.getByRole('alertdialog');
  const title = (page) => page.getByTestId('page-title').innerText();

  it('asks before leaving a dirty page; İptal keeps it, Geri Al reverts and leaves', async () => {
    const { page } = await dirtyPanel();
    await page.locator('[data-page="musteriler"]').click();
    await page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' }).waitFor();
    await dialog(page).getByRole('button', { name: 'İptal' }).click();
    assert.equal(await title(page), 'Dashboard');
    await page.locator('[data-page="musteriler"]').click();
    await dialog(page).getByRole('button', { name: 'Geri Al' }).click();
    await page.getByTestId('page-title').getByText('Müşteriler').waitFor();
    assert.equal(await page.evaluate(() => window.__reverts), 1);
  });

  it('asks before a tray navigation too, and saves before going on', async () => {
    const { page } = await dirtyPanel();
    await page.evaluate(() => window.__fireNative('desktop:navigate', 'siparisler'));
    await dialog(page).waitFor();
    assert.equal(await title(page), 'Dashboard');
    await dialog(page).getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await page.getByTestId('page-title').getByText('Siparişler').waitFor();
    assert.equal(await page.evaluate(() => window.__saves), 1);
  });

  for (const outcome of ['false', 'throws']) {
    it(`stays on the page with the edits unsaved when the save ${outcome === 'false' ? 'answers false' : 'throws'}`, async () => {
      const { page, context } = await dirtyPanel(outcome);
      await page.locator('[data-page="musteriler"]').click();
      await dialog(page).getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
      await dialog(page).waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => window.__saves), 1);
      // Give a wrongly started move the time to show.
      await page.waitForTimeout(200);
      assert.equal(await title(page), 'Dashboard');
      // Still unsaved: the next move asks again and nothing was reverted.
      await page.evaluate(() => window.__fireNative('desktop:navigate', 'siparisler'));
      await page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' }).waitFor();
      assert.equal(await title(page), 'Dashboard');
      assert.equal(await page.evaluate(() => window.__reverts), 0);
      await context.close();
    });
  }

  it('Escape closes only the topmost layer', async () => {
    const { page } = await dirtyPanel();
    await page.getByTestId('notifications-button').click();
    await page.getByTestId('notifications-list').getByText('Yeni sipariş').waitFor();
    await page.evaluate(() => window.__fireNative('widget:navigate', 'randevular'));
    await dialog(page).waitFor();
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('notifications-list').isVisible(), true);
    await page.keyboard.press('Escape');
    await page.getByTestId('notifications-list').waitFor({ state: 'detached' });
  });
});

describe('text menu', () => {
  const FIXTURE = `
    <input id="plain" type="text" value="merhaba dünya">
    <input id="secret" type="password" value="gizli-sifre">
    <input id="locked" type="text" readonly value="salt okunur">
    <input id="mail" type="email" value="a@b.co">
    <p id="para">Düz metin paragrafı</p>`;

  const cases = [
    { name: 'text field with a selection', target: '#plain', select: [0, 7], want: { cut: true, copy: true, paste: true, selectAll: true } },
    { name: 'text field without a selection', target: '#plain', select: [3, 3], want: { cut: false, copy: false, paste: true, selectAll: true } },
    { name: 'password field with a selection', target: '#secret', select: [0, 5], want: { cut: false, copy: false, paste: true, selectAll: true } },
    { name: 'read-only field with a selection', target: '#locked', select: [0, 4], want: { cut: false, copy: true, paste: false, selectAll: true } },
    { name: 'plain text with a selection', target: '#para', selectText: true, want: { copy: true } },
    { name: 'plain text without a selection', target: '#para', want: null },
  ];

  for (const c of cases) {
    it(`offers the items for a ${c.name}`, async () => {
      const { page } = await openPanel();
      await page.evaluate((html) => {
        const box = document.createElement('div');
        box.id = 'fixture';
        box.innerHTML = html;
        document.querySelector('[data-testid="auth-card"]').append(box);
      }, FIXTURE);
      const prevented = await page.evaluate(({ target, select, selectText }) => {
        const el = document.querySelector(target);
        window.getSelection().removeAllRanges();
        if (select) {
          el.focus();
          el.setSelectionRange(select[0], select[1]);
        }
        if (selectText) window.getSelection().selectAllChildren(el);
        const r = el.getBoundingClientRect();
        const ev = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 5, clientY: r.top + 5, button: 2 });
        return !el.dispatchEvent(ev);
      }, c);
      assert.equal(prevented, true, 'the webview menu is never shown');
      const menu = page.getByTestId('text-menu');
      if (c.want === null) {
        await page.waitForTimeout(50);
        assert.equal(await menu.count(), 0);
      } else {
        await menu.waitFor();
        const got = await menu.locator('[data-action]').evaluateAll((els) =>
          Object.fromEntries(els.map((e) => [e.dataset.action, !e.disabled])));
        assert.deepEqual(got, c.want);
        await page.keyboard.press('Escape');
        await menu.waitFor({ state: 'detached' });
      }
    });
  }

  it('opens up and left near the bottom-right corner, inside the window', async () => {
    const { page } = await openPanel();
    await page.evaluate(() => {
      const input = document.querySelector('input[type="email"]');
      input.focus();
      input.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: innerWidth - 2, clientY: innerHeight - 2 }));
    });
    const menu = page.getByTestId('text-menu');
    await page.waitForFunction(() => document.querySelector('[data-testid="text-menu"]')?.style.visibility === 'visible');
    const box = await menu.boundingBox();
    const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    assert.ok(box.x >= 4 && box.x + box.width <= w - 1, JSON.stringify(box));
    assert.ok(box.y >= 4 && box.y + box.height <= h - 1, JSON.stringify(box));
  });
});

describe('title bar', () => {
  it('acts on the window through the bridge and names its buttons', async () => {
    const { page } = await openPanel();
    const bar = page.getByRole('toolbar', { name: 'Movark' });
    assert.notEqual(await bar.getAttribute('data-drag-region'), null);
    await bar.getByRole('button', { name: 'Simge durumuna küçült' }).click();
    await bar.getByRole('button', { name: 'Ekranı kapla' }).click();
    await bar.getByRole('button', { name: 'Kapat' }).click();
    const ops = await page.evaluate(() => window.__calls.filter((c) => c.window).map((c) => c.cmd));
    assert.deepEqual(ops.filter((c) => c !== 'is_maximized'), ['minimize', 'toggle_maximize', 'close']);
  });
});
