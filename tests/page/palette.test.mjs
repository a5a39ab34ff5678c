// The command palette and the list of shortcuts in Chromium against the fake
// service: pages found in three languages, the entries used last, the order
// search through the unsaved-changes guard, the actions, and the single-key
// switch. Headless Chromium reports Linux, so the digit keys stay free here.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

const palette = (page) => page.getByTestId('command-palette');
const help = (page) => page.getByTestId('shortcut-help');
const search = (page) => palette(page).getByRole('combobox');
const shownPage = (page) => page.locator('[data-testid="sidebar-entries"] [aria-current="page"]').getAttribute('data-page');
const groupEntries = (page, group) =>
  palette(page).locator(`[data-group="${group}"] [cmdk-item]`).evaluateAll((items) => items.map((i) => i.getAttribute('data-entry')));

async function openPalette(page) {
  await page.keyboard.press('Control+K');
  await search(page).waitFor();
}

describe('command palette', () => {
  it('finds pages by their titles in Turkish, English and Azerbaijani and opens them', async () => {
    const { page, problems } = await h.openPanel();
    // [language, typed, the page found first, its title there, the count read out]
    const cases = [
      ['Türkçe', 'urun', 'urunler', 'Ürün/Hizmetler', '1 sonuç'],
      ['English', 'custom', 'musteriler', 'Customers', '1 result'],
      ['Azərbaycanca', 'hesabat', 'raporlar', 'Hesabatlar', '1 nəticə'],
    ];
    for (const [language, typed, id, title, count] of cases) {
      await page.getByTestId('panel-header').locator('button[aria-haspopup="listbox"]').click();
      await page.getByRole('option').getByRole('button', { name: language }).click();
      await openPalette(page);
      await search(page).fill(typed);
      await palette(page).getByTestId('palette-count').getByText(count, { exact: true }).waitFor();
      assert.deepEqual(await groupEntries(page, 'pages'), [`page:${id}`], `${typed} in ${language}`);
      assert.equal(await palette(page).locator('[cmdk-item][aria-selected="true"]').innerText(), title);
      await page.keyboard.press('Enter');
      await palette(page).waitFor({ state: 'detached' });
      await h.until(async () => (await shownPage(page)) === id, `the ${id} page`);
    }
    assert.deepEqual(problems, []);
  });

  it('lists the sidebar, keeps what was used last, and offers the order search for any words', async () => {
    const { page } = await h.openPanel();
    await page.getByTestId('palette-opener').click();
    await search(page).waitFor();
    const sidebar = await page.locator('[data-testid="sidebar-entries"] [data-page]').evaluateAll((b) => b.map((e) => `page:${e.dataset.page}`));
    assert.deepEqual(await groupEntries(page, 'pages'), sidebar);
    assert.equal(await palette(page).locator('[data-group="recent"]').count(), 0);
    assert.equal(await palette(page).getAttribute('aria-label'), 'Komut paleti');
    // The arrows wrap around: up from the first entry selects the last.
    await page.keyboard.press('ArrowUp');
    assert.equal(await palette(page).locator('[cmdk-item][aria-selected="true"]').getAttribute('data-entry'), 'action:show-shortcuts');
    await page.keyboard.press('Escape');
    await palette(page).waitFor({ state: 'detached' });

    for (const id of ['musteriler', 'raporlar']) {
      await openPalette(page);
      await palette(page).locator(`[data-group="pages"] [data-entry="page:${id}"]`).click();
      await h.until(async () => (await shownPage(page)) === id, `the ${id} page`);
    }
    await openPalette(page);
    assert.deepEqual(await groupEntries(page, 'recent'), ['page:raporlar', 'page:musteriler']);
    assert.deepEqual(
      JSON.parse(await page.evaluate(() => localStorage.getItem('movark.palette.recent.kolvu'))),
      ['page:raporlar', 'page:musteriler'],
    );
    await h.screenshot(page, 'palette-light');

    await search(page).fill('zzz qqq');
    await palette(page).getByTestId('palette-empty').getByText('Sonuç yok').waitFor();
    assert.equal(await palette(page).locator('[data-group="recent"]').count(), 0);
    assert.equal(await palette(page).getByTestId('palette-count').innerText(), '0 sonuç');
    assert.equal(
      await palette(page).locator('[data-entry="order-search"]').innerText(),
      'Siparişlerde ara: “zzz qqq”',
    );
    // Ctrl+K again closes it, even from its search field.
    await page.keyboard.press('Control+K');
    await palette(page).waitFor({ state: 'detached' });
  });

  it('offers only what the sidebar offers: no orders page, no order search', async () => {
    h.state.businesses.find((b) => b.id === 'b1').features.order = false;
    const { page } = await h.openPanel({
      init: () => localStorage.setItem('movark.palette.recent.kolvu', JSON.stringify(['page:siparisler', 'action:gone', 'page:musteriler'])),
    });
    await page.locator('[data-testid="sidebar-entries"] [data-page="musteriler"]').waitFor();
    await openPalette(page);
    assert.deepEqual(await groupEntries(page, 'recent'), ['page:musteriler']);
    assert.ok(!(await groupEntries(page, 'pages')).includes('page:siparisler'));
    await search(page).fill('sipariş');
    await palette(page).getByTestId('palette-empty').waitFor();
    assert.equal(await palette(page).locator('[data-entry="order-search"]').count(), 0);
  });

  it('runs the order search through the unsaved-changes guard', async () => {
    const { page } = await h.openPanel();
    const hooked = await page.evaluate(() => {
      if (!window.__movarkTest) return false;
      window.__reverts = 0;
      window.__movarkTest.registerUnsavedSource(true, () => true, () => { window.__reverts += 1; }, 'ayarlar');
      return true;
    });
    assert.ok(hooked, 'the export was not made by a test build (no page test hooks)');
    await openPalette(page);
    await search(page).fill('  Ayşe Yılmaz ');
    const entry = palette(page).locator('[data-entry="order-search"]');
    assert.equal(await entry.innerText(), 'Siparişlerde ara: “Ayşe Yılmaz”');
    await entry.click();
    const guard = page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' });
    await guard.waitFor();
    assert.equal(await shownPage(page), 'dashboard');

    // Ctrl+K under the guard's dialog does nothing; Escape still reaches the guard.
    await page.keyboard.press('Control+K');
    await page.keyboard.press('Escape');
    await guard.waitFor({ state: 'detached' });
    assert.equal(await palette(page).count(), 0);
    assert.equal(await shownPage(page), 'dashboard');

    await openPalette(page);
    await search(page).fill('Ayşe Yılmaz');
    await palette(page).locator('[data-entry="order-search"]').click();
    await guard.getByRole('button', { name: 'Geri Al' }).click();
    await page.getByTestId('orders-page').waitFor();
    assert.equal(await shownPage(page), 'siparisler');
    assert.equal(await page.getByTestId('order-search').inputValue(), 'Ayşe Yılmaz');
    await h.until(
      () => h.requests('/api/vendor/orders').some((r) => r.query.q === 'Ayşe Yılmaz' && r.query.page === '1'),
      'the search sent to the service',
    );
    assert.equal(await page.evaluate(() => window.__reverts), 1);
  });
});

describe('shortcut list', () => {
  it('opens with "?" outside fields and Ctrl+/, and its switch turns single keys off', async () => {
    const { page, problems } = await h.openPanel();
    await page.keyboard.press('Shift+Slash');
    await help(page).getByRole('heading', { name: 'Klavye kısayolları' }).waitFor();
    assert.equal(await palette(page).count(), 0);
    const rows = await help(page).locator('[data-shortcut]').evaluateAll((li) => li.map((e) => [e.dataset.shortcut, e.innerText.replace(/\s+/g, ' ')]));
    // Linux has no digit navigation, so the navigation section is left out.
    assert.deepEqual(rows, [
      ['palette.open', 'Komut paletini aç Ctrl K'],
      ['help.open', 'Kısayol listesini aç ? veya Ctrl /'],
      ['dialog.close', 'Açık pencereyi kapat Esc'],
      ['pos.barcode', 'Barkod alanına git F2'],
      ['pos.camera', 'Kamerayla barkod oku F4'],
    ]);
    assert.deepEqual(await help(page).locator('h3').allInnerTexts(), ['GENEL', 'HIZLI SATIŞ SAYFASI']);
    await h.screenshot(page, 'shortcut-help-light');

    // "?" again closes it; Ctrl+K swaps it for the palette.
    await page.keyboard.press('Shift+Slash');
    await help(page).waitFor({ state: 'detached' });
    await page.keyboard.press('Control+Slash');
    await help(page).waitFor();
    await page.keyboard.press('Control+K');
    await search(page).waitFor();
    assert.equal(await help(page).count(), 0);
    // In the palette's search field "?" is typed.
    await page.keyboard.press('Shift+Slash');
    assert.equal(await search(page).inputValue(), '?');
    assert.equal(await help(page).count(), 0);
    await page.keyboard.press('Control+Slash');
    await help(page).waitFor();

    const toggle = help(page).getByRole('switch', { name: 'Tek tuşlu kısayollar (? ve /)' });
    assert.equal(await toggle.getAttribute('aria-checked'), 'true');
    await toggle.click();
    assert.equal(await toggle.getAttribute('aria-checked'), 'false');
    assert.equal(await page.evaluate(() => localStorage.getItem('movark.shortcuts.singleKeys')), '0');
    await help(page).getByRole('button', { name: 'Kapat' }).click();
    await help(page).waitFor({ state: 'detached' });
    // Keys are handled in order: once the palette is open, "?" had its turn.
    await page.keyboard.press('Shift+Slash');
    await openPalette(page);
    assert.equal(await help(page).count(), 0);
    assert.deepEqual(problems, []);
  });

  it('on Windows, opens a sidebar entry with Alt and its digit, and shows the navigation keys', async () => {
    const { page } = await h.openPanel({
      init: () => Object.defineProperty(navigator, 'userAgent', { get: () => 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)' }),
    });
    const third = await page.locator('[data-testid="sidebar-entries"] [data-page]').nth(2).getAttribute('data-page');
    await page.keyboard.press('Alt+Shift+Digit2');
    await page.keyboard.press('Control+Alt+Digit2');
    await page.keyboard.press('Alt+Digit3');
    await h.until(async () => (await shownPage(page)) === third, `the third entry, ${third}`);
    // Back leads to the dashboard: neither of the first two presses moved.
    await page.keyboard.press('Alt+ArrowLeft');
    await h.until(async () => (await shownPage(page)) === 'dashboard', 'the dashboard again');
    await page.keyboard.press('Alt+Digit3');
    await h.until(async () => (await shownPage(page)) === third, `the third entry, ${third}`);

    await page.keyboard.press('Shift+Slash');
    const row = help(page).locator('[data-shortcut="nav.index"]');
    assert.equal((await row.innerText()).replace(/\s+/g, ' '), 'Menüdeki 1.–9. sayfaya git Alt 1–9');
    assert.equal(await help(page).locator('[data-section="navigation"] h3').innerText(), 'GEZİNME');
    await page.keyboard.press('Control+K');
    const second = palette(page).locator('[data-group="pages"] [cmdk-item]').nth(1);
    assert.equal((await second.locator('kbd').allInnerTexts()).join('+'), 'Alt+2');
    // While the palette is open the digits are left to it.
    await page.keyboard.press('Alt+Digit1');
    assert.equal(await palette(page).count(), 1);
    await page.keyboard.press('Escape');
    await palette(page).waitFor({ state: 'detached' });
    assert.equal(await shownPage(page), third);
  });

  it('goes back to a page opened while the business list was still coming', async () => {
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method, p) => (method === 'GET' && p === '/api/vendor/businesses' ? held : null);
    const { page, problems } = await h.openPanel();
    const third = await page.locator('[data-testid="sidebar-entries"] [data-page]').nth(2).getAttribute('data-page');
    await h.goTo(page, third);
    release();
    // The list chooses the first business and its branch: no switch of the user's.
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) !== '', 'the first branch chosen');
    await h.settled();
    await page.keyboard.press('Alt+ArrowLeft');
    await h.until(async () => (await shownPage(page)) === 'dashboard', 'the dashboard again');
    assert.deepEqual(problems, []);
  });

  it('runs the theme action and opens the list from the palette, with a collapsed sidebar', async () => {
    const { page } = await h.openPanel({ record: { version: 3, state: { sidebarCollapsed: true } } });
    const opener = page.getByTestId('palette-opener');
    assert.equal(await opener.getAttribute('title'), 'Hızlı arama (Ctrl+K)');
    await opener.click();
    await search(page).fill('koyu');
    assert.deepEqual(await groupEntries(page, 'actions'), ['action:toggle-theme', 'order-search']);
    await page.keyboard.press('Enter');
    await palette(page).waitFor({ state: 'detached' });
    await page.locator('html.dark').waitFor({ state: 'attached' });

    await opener.click();
    await search(page).fill('sipar');
    await h.screenshot(page, 'palette-dark');
    await search(page).fill('klavye');
    await page.keyboard.press('Enter');
    await help(page).getByRole('heading', { name: 'Klavye kısayolları' }).waitFor();
    assert.equal(await palette(page).count(), 0);
    await h.screenshot(page, 'shortcut-help-dark');
    await page.keyboard.press('Escape');
    await help(page).waitFor({ state: 'detached' });
    await opener.click();
    assert.deepEqual(await groupEntries(page, 'recent'), ['action:show-shortcuts', 'action:toggle-theme']);
  });
});
