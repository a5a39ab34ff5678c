// The signed-in frame around the pages: the title bar over dialogs, the skip
// link, the guard with a notification for another business, the language
// sent to the service, the dark content rules and the collapsed sidebar.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

describe('title bar over dialogs', () => {
  it('minimises, maximises and closes the window while the consent dialog is open', async () => {
    h.state.needsConsent = true;
    const { page } = await h.openPanel();
    await page.getByRole('dialog', { name: 'Sözleşmeleri onaylayın' }).waitFor();
    const bar = page.getByRole('toolbar', { name: 'Movark' });
    // Real clicks: they fail when another layer takes the pointer.
    await bar.getByRole('button', { name: 'Simge durumuna küçült' }).click({ timeout: 5000 });
    await bar.getByRole('button', { name: 'Ekranı kapla' }).click({ timeout: 5000 });
    await bar.getByRole('button', { name: 'Kapat' }).click({ timeout: 5000 });
    const ops = await page.evaluate(() => window.__calls.filter((c) => c.window && c.cmd !== 'is_maximized').map((c) => c.cmd));
    assert.deepEqual(ops, ['minimize', 'toggle_maximize', 'close']);
    // The drag region is the topmost element under the pointer, too.
    const dragTop = await page.evaluate(() => {
      const bar = document.querySelector('[data-testid="title-bar"]').getBoundingClientRect();
      return document.elementFromPoint(bar.left + bar.width / 3, bar.top + bar.height / 2)?.closest('[data-drag-region]') !== null;
    });
    assert.equal(dragTop, true);
    assert.equal(await page.getByRole('dialog').isVisible(), true);
  });
});

describe('skip link', () => {
  const cases = [
    { name: 'the sign-in screen', open: () => h.open(), present: false },
    { name: 'the registration screen', open: async () => {
      const opened = await h.open();
      await opened.page.getByTestId('auth-card').getByRole('button', { name: 'Kayıt Olun' }).click();
      return opened;
    }, present: false },
    { name: 'the signed-in panel', open: () => h.openPanel(), present: true },
  ];
  for (const c of cases) {
    it(`is ${c.present ? 'offered' : 'absent'} on ${c.name}`, async () => {
      const { page } = await c.open();
      await page.waitForTimeout(100);
      const links = await page.locator('a[href="#icerik"]').count();
      assert.equal(links, c.present ? 1 : 0);
      if (c.present) {
        assert.equal(await page.locator('a[href="#icerik"]').innerText(), 'İçeriğe geç');
        assert.equal(await page.locator('#icerik').count(), 1);
      }
    });
  }
});

describe('a notification for another business with unsaved changes', () => {
  const choices = [
    { button: 'Geri Al', ends: { business: 'b2', page: 'siparisler', title: 'Siparişler' }, reverts: 1 },
    { button: 'İptal', ends: { business: 'b1', page: 'dashboard', title: 'Dashboard' }, reverts: 0 },
  ];
  for (const c of choices) {
    it(`after ${c.button} ends on ${c.ends.business} ${c.ends.page}`, async () => {
      const { page } = await h.openPanel();
      await page.waitForFunction(() => document.querySelector('[data-testid="business-select"]')?.value === 'b1');
      await page.evaluate(() => {
        window.__reverts = 0;
        window.__movarkTest.registerUnsavedSource(true, () => true, () => { window.__reverts += 1; }, 'ayarlar');
      });
      await page.getByTestId('notifications-button').click();
      await page.getByTestId('notifications-list').getByText('Oda servisi siparişi').click();
      const dialog = page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' });
      await dialog.waitFor();
      assert.equal(await page.getByTestId('business-select').inputValue(), 'b1');
      await dialog.getByRole('button', { name: c.button }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.waitForFunction((id) => document.querySelector('[data-testid="business-select"]')?.value === id, c.ends.business);
      await page.waitForFunction((id) => document.querySelector(`[data-page="${id}"][aria-current="page"]`) !== null, c.ends.page);
      assert.equal(await page.getByTestId('page-title').innerText(), c.ends.title);
      assert.equal(await page.evaluate(() => window.__reverts), c.reverts);
    });
  }
});

describe('language sent to the service', () => {
  it('sends the latest choice made while an earlier write was running', async () => {
    const { page } = await h.openPanel();
    await h.until(() => h.state.locales.length === 1, 'the first locale write');
    h.state.delayMs = 600; // each write stays in flight for a while
    const choose = async (name) => {
      await page.getByTestId('panel-header').locator('button[aria-haspopup="listbox"]').click();
      await page.getByRole('option').getByRole('button', { name }).click();
    };
    await choose('English');
    await h.until(() => h.requests('/api/user/locale').length === 2, 'the second write to leave');
    await choose('Azərbaycanca');
    await h.until(() => h.state.locales.length === 3, 'the latest choice to be sent', 8000);
    assert.deepEqual(h.state.locales.map((l) => l.locale), ['tr', 'en', 'az']);
    // Nothing more is sent once the latest is known.
    await page.waitForTimeout(1000);
    assert.equal(h.requests('/api/user/locale').length, 3);
  });
});

describe('theme of the content area', () => {
  it('lets the dark content rules reach a page', async () => {
    const { page } = await h.openPanel({ theme: 'dark' });
    const colours = await page.evaluate(() => {
      // A plain heading placed in the content area, as a page would render it.
      const heading = document.createElement('h2');
      document.querySelector('#icerik').append(heading);
      const primary = getComputedStyle(document.documentElement).getPropertyValue('--primary').trim();
      const probe = document.createElement('span');
      probe.style.color = primary;
      document.body.append(probe);
      const want = getComputedStyle(probe).color;
      probe.remove();
      const got = getComputedStyle(heading).color;
      heading.remove();
      return { heading: got, want };
    });
    assert.equal(colours.heading, colours.want);
  });
});

describe('collapsed sidebar', () => {
  for (const theme of ['light', 'dark']) {
    it(`shows each entry's icon and count badge within the narrow bar (${theme})`, async () => {
      h.state.summaryOverrides.b1 = { counts: { pendingOrders: 120, todayAppointments: 7, unreadMessages: 12 } };
      const { page } = await h.openPanel({ theme, record: { version: 3, state: { sidebarCollapsed: true } } });
      await page.locator('[data-page="siparisler"] [data-testid="sidebar-badge"]').waitFor();
      const boxes = await page.evaluate(() => {
        const bar = document.querySelector('[data-testid="sidebar"]').getBoundingClientRect();
        const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
        return {
          bar: { left: bar.left, right: bar.right, width: bar.width, rem },
          entries: ['siparisler', 'randevular', 'mesajlar'].map((id) => {
            const button = document.querySelector(`[data-page="${id}"]`);
            const icon = button.querySelector('svg').getBoundingClientRect();
            const badge = button.querySelector('[data-testid="sidebar-badge"]');
            const b = badge.getBoundingClientRect();
            return {
              id,
              text: badge.textContent,
              icon: { left: icon.left, right: icon.right, bottom: icon.bottom, width: icon.width, height: icon.height },
              badge: { left: b.left, right: b.right, top: b.top, width: b.width },
            };
          }),
        };
      });
      assert.equal(boxes.bar.width, 4 * boxes.bar.rem);
      assert.deepEqual(boxes.entries.map((e) => e.text), ['99+', '7', '12']);
      for (const e of boxes.entries) {
        assert.deepEqual([e.icon.width, e.icon.height], [16, 16], `${e.id} icon ${JSON.stringify(e.icon)}`);
        assert.ok(e.badge.left >= boxes.bar.left && e.badge.right <= boxes.bar.right, `${e.id} badge ${JSON.stringify(e.badge)}`);
        // Under the icon, centred with it, covering none of it.
        assert.ok(e.badge.top >= e.icon.bottom, `${e.id} badge covers the icon`);
        const centre = (box) => (box.left + box.right) / 2;
        assert.ok(Math.abs(centre(e.badge) - centre(e.icon)) <= 1, `${e.id} badge off-centre: ${JSON.stringify(e)}`);
      }
      await h.screenshot(page, `sidebar-collapsed-badges-${theme}`, { element: page.getByTestId('sidebar') });
    });
  }
});
