// The assistant in Chromium against the fake service: requests it answers
// itself, the service's answers with their actions, failures, "what is
// this?", and the floating button's place, drag and fade.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const FAB_KEY = 'movark:assistant-fab:kolvu-assistant-message';
const asks = () => h.requests('/api/vendor/assistant').filter((r) => r.method === 'POST');

const fab = (page) => page.getByTestId('assistant-button');
const sheet = (page) => page.getByTestId('assistant-sheet');
const messages = (page) => sheet(page).getByTestId('assistant-message');
const input = (page) => sheet(page).getByLabel('Asistana mesaj yaz');
const activePage = (page) => page.evaluate(() => window.__movarkTest.store.getState().activePage);

async function openSheet(opts = {}) {
  const opened = await h.openPanel(opts);
  await fab(opened.page).click();
  await sheet(opened.page).waitFor();
  return opened;
}

/** The texts of the conversation, the welcome message first. */
const conversation = (page) => messages(page).evaluateAll((els) => els.map((e) => [e.dataset.role, e.querySelector('[data-testid="assistant-message-text"]').textContent]));

async function waitForMessages(page, n) {
  await h.until(async () => (await messages(page).count()) >= n, `${n} messages`);
  return conversation(page);
}

async function ask(page, text) {
  await input(page).fill(text);
  await input(page).press('Enter');
}

describe('assistant', () => {
  it("opens its sheet for the business, starts the product tour itself and the page's own tour", async () => {
    const { page, problems } = await openSheet();
    assert.equal(await sheet(page).getByRole('heading', { name: 'Kolvu AI Asistanı' }).count(), 1);
    assert.equal(await sheet(page).getByTestId('assistant-subtitle').textContent(), 'Ayşe Kafe için hızlı yardım ve işlem asistanı');
    // The button makes way for its sheet.
    assert.equal(await fab(page).isHidden(), true);
    assert.deepEqual(await conversation(page), [
      ['assistant', 'Merhaba, ben kolvu asistanınız. Ürün ekleme, kampanya hazırlama, sipariş/randevu yönlendirme veya panel turu için ne yapmak istediğinizi yazın.'],
    ]);
    assert.equal(await sheet(page).getByRole('button', { name: 'Gönder' }).isDisabled(), true);

    await ask(page, '  Yeni ürün eklemek istiyorum ');
    // The task tour opens a moment later and the sheet makes way for it (on a
    // slow machine before the answer could be read here: it is read below).
    await h.until(
      () => page.evaluate(() => window.__movarkTest.tour?.open === true && window.__movarkTest.tour.activeTour === 'task:product-add'),
      'the product tour open',
    );
    await sheet(page).waitFor({ state: 'detached' });
    await fab(page).waitFor();
    // Answered on the spot: the service never heard of it.
    assert.deepEqual(asks(), []);

    // The shown page's own tour is one press away; the conversation is still there.
    await page.evaluate(() => window.__movarkTest.tour.closeTour());
    await h.goTo(page, 'dashboard');
    await fab(page).click();
    assert.deepEqual((await waitForMessages(page, 3)).slice(1), [
      ['user', 'Yeni ürün eklemek istiyorum'],
      ['assistant', 'Bu işlem için ilgili sayfayı açıp adım adım rehberi başlatıyorum.'],
    ]);
    await sheet(page).getByRole('button', { name: 'Bu sayfayı göster (Ana sayfa)', exact: true }).click();
    await h.until(
      () => page.evaluate(() => window.__movarkTest.tour?.open === true && window.__movarkTest.tour.activeTour === '/kolvu'),
      "the dashboard's tour open",
    );
    await sheet(page).waitFor({ state: 'detached' });

    // Another page's tour opens that page first.
    await page.evaluate(() => window.__movarkTest.tour.closeTour());
    await fab(page).click();
    await sheet(page).locator('[data-tour-id="/kolvu/siparisler"]').click();
    await h.until(
      () => page.evaluate(() => window.__movarkTest.tour?.open === true && window.__movarkTest.tour.activeTour === '/kolvu/siparisler'),
      "the orders page's tour open",
    );
    assert.equal(await activePage(page), 'siparisler');
    assert.deepEqual(problems, []);
  });

  it("shows the service's answers as text with their actions, and its failures", async () => {
    const { page } = await openSheet({ viewport: { width: 1280, height: 800 } });
    // Long enough that the waiting state is still there when read on a loaded machine.
    h.state.delayMs = 2_000;
    await sheet(page).getByRole('button', { name: 'Bekleyen siparişler', exact: true }).click();
    await sheet(page).getByTestId('assistant-waiting').waitFor();
    assert.equal(await sheet(page).getByTestId('assistant-waiting').textContent(), 'Asistan düşünüyor...');
    assert.equal(await input(page).isDisabled(), true);
    assert.equal(await sheet(page).getByRole('button', { name: 'Ürün ekle', exact: true }).isDisabled(), true);
    const answered = await waitForMessages(page, 3);
    h.state.delayMs = 0;
    assert.deepEqual(answered.slice(1), [
      ['user', 'Bekleyen siparişleri göster.'],
      ['assistant', 'Şu an 3 bekleyen siparişiniz var. Siparişler sayfasından onaylayabilir veya hazırlığa alabilirsiniz.'],
    ]);
    assert.deepEqual(asks().map((r) => r.body), [{ message: 'Bekleyen siparişleri göster.', businessId: 'b1', branchId: 'br1', locale: 'tr' }]);
    await h.until(async () => (await input(page).isEnabled()) && (await input(page).evaluate((el) => el === document.activeElement)), 'the input focused again');

    const answer = messages(page).nth(2);
    assert.deepEqual(await answer.getByRole('button').allTextContents(), ['Siparişleri aç', 'Panel turunu başlat']);
    await answer.getByRole('button', { name: 'Siparişleri aç' }).click();
    await h.until(async () => (await activePage(page)) === 'siparisler', 'the orders page');

    await ask(page, 'Yüzde 10 indirim kampanyası oluştur');
    const confirm = sheet(page).getByRole('button', { name: 'Onayla: Kampanyalar sayfasını aç', exact: true });
    await confirm.waitFor();
    assert.equal(await activePage(page), 'siparisler');
    await confirm.click();
    await h.until(async () => (await activePage(page)) === 'kampanyalar', 'the campaigns page');

    // An answer holding markup shows its characters.
    h.state.assistantAnswers.unshift({ words: ['biçim'], message: '<b>Kalın</b> <img src="x" onerror="window.__hit = 1">', actions: [] });
    await ask(page, 'Biçimli yanıt ver');
    assert.equal((await waitForMessages(page, 7))[6][1], '<b>Kalın</b> <img src="x" onerror="window.__hit = 1">');
    assert.equal(await sheet(page).locator('[data-testid="assistant-messages"] b, [data-testid="assistant-messages"] img').count(), 0);
    assert.equal(await page.evaluate(() => window.__hit), undefined);

    // A failed answer's error text becomes the assistant's message; without one, the general text.
    h.state.failures['POST /api/vendor/assistant'] = [500, { error: 'Asistan servisi şu an bakımda' }];
    await ask(page, 'Merhaba');
    assert.deepEqual((await waitForMessages(page, 9)).slice(7), [
      ['user', 'Merhaba'],
      ['assistant', 'Asistan servisi şu an bakımda'],
    ]);
    h.state.failures['POST /api/vendor/assistant'] = [503, {}];
    await h.until(() => input(page).isEnabled(), 'the input enabled');
    await ask(page, 'Tekrar dene');
    assert.deepEqual((await waitForMessages(page, 11)).slice(9), [
      ['user', 'Tekrar dene'],
      ['assistant', 'Asistan yanıtı alınamadı'],
    ]);
    assert.equal(asks().length, 5);

    await h.screenshot(page, 'assistant-sheet-light');
    await page.evaluate(() => window.__movarkTest.store.getState().setTheme('dark'));
    await h.until(() => page.evaluate(() => document.documentElement.classList.contains('dark')), 'the dark theme');
    // The buttons' colour transitions end before the picture is taken.
    await page.waitForTimeout(400);
    await h.screenshot(page, 'assistant-sheet-dark');
  });

  it('explains the part of the page clicked in inspect mode', async () => {
    const { page } = await openSheet();
    await sheet(page).getByRole('button', { name: 'Burası ne?', exact: true }).click();
    const banner = page.getByTestId('assistant-inspect');
    await banner.waitFor();
    assert.equal(await sheet(page).count(), 0);
    assert.equal(await fab(page).isHidden(), true);
    assert.match(await banner.textContent(), /Açıklamam için sayfada bir yere tıklayın\./);

    // An unmarked control is named by its label, and the click does not press it.
    const themeButton = page.getByRole('button', { name: 'Karanlık mod' });
    await themeButton.click();
    await sheet(page).waitFor();
    assert.deepEqual((await waitForMessages(page, 3)).slice(1), [
      ['user', 'Burası ne?'],
      ['assistant', 'Karanlık mod\n\nBu alan için kayıtlı detaylı tur açıklaması yok.'],
    ]);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), false);

    // A marked part is explained by the tour step that points at it; the select stays shut.
    await sheet(page).getByRole('button', { name: 'Burası ne?', exact: true }).click();
    await banner.waitFor();
    const selector = page.getByTestId('business-select');
    await selector.hover();
    await h.until(() => selector.evaluate((el) => el.hasAttribute('data-assistant-hover')), 'the marked part outlined');
    await selector.click();
    const explained = await waitForMessages(page, 5);
    assert.equal(explained[3][1], 'Burası ne?');
    assert.match(explained[4][1], /^İşletme ve şube seçimi\n\n\S/);
    assert.doesNotMatch(explained[4][1], /kayıtlı detaylı tur açıklaması yok/);
    assert.equal(await page.locator('[data-assistant-hover]').count(), 0);

    // Escape leaves the mode without a question.
    await sheet(page).getByRole('button', { name: 'Burası ne?', exact: true }).click();
    await banner.waitFor();
    await page.keyboard.press('Escape');
    await banner.waitFor({ state: 'detached' });
    await fab(page).waitFor();
    assert.equal(await sheet(page).count(), 0);
  });

  it('keeps the place the keys gave the button across a reload', async () => {
    const { page } = await h.openPanel({ viewport: { width: 1200, height: 800 }, assistantAt: null });
    await fab(page).waitFor();
    const start = await fab(page).boundingBox();
    // By default on the right, 12 px from the edge, low but above a page's save bar.
    const titleBar = (await page.getByTestId('title-bar').boundingBox()).height;
    assert.equal(Math.round(start.x + start.width), 1200 - 12);
    assert.ok(Math.abs(start.y - (titleBar + 12 + 0.8 * (800 - titleBar - 24 - start.height))) < 1.5, `top ${start.y}`);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), FAB_KEY), null);

    await fab(page).focus();
    await page.keyboard.press('Shift+ArrowUp');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowLeft');
    await h.until(async () => Math.round((await fab(page).boundingBox()).x) === 12, 'the button on the left');
    const moved = await fab(page).boundingBox();
    assert.ok(Math.abs(moved.y - (start.y - 64)) < 1.5, `moved to ${moved.y} from ${start.y}`);
    const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), FAB_KEY));
    assert.equal(stored.side, 'left');
    assert.ok(stored.topRatio > 0 && stored.topRatio < 1, `ratio ${stored.topRatio}`);

    await page.reload();
    await fab(page).waitFor();
    await h.until(async () => Math.round((await fab(page).boundingBox()).x) === 12, 'the place restored');
    assert.ok(Math.abs((await fab(page).boundingBox()).y - moved.y) < 1.5);

    // A taller window keeps the button at the same share of the height.
    await page.setViewportSize({ width: 900, height: 1000 });
    await h.until(async () => {
      const box = await fab(page).boundingBox();
      const free = 1000 - start.height - 24 - titleBar;
      return Math.round(box.x) === 12 && Math.abs(box.y - (stored.topRatio * free + 12 + titleBar)) < 1.5;
    }, 'the place kept on resize');
  });

  // Where a page or the sidebar draws something under the button, the user can't reach it.
  const PLACES = [
    ['right', 0],
    ['right', 0.8],
    ['right', 1],
    ['left', 0],
    ['left', 0.5],
    ['left', 1],
  ];
  const PAGES = [
    ['dashboard', 'b1', 'dashboard-page'],
    ['urunler', 'b1', 'products-page'],
    ['taksi', 'b4', 'taxi-page'],
  ];
  for (const [pageId, business, ready] of PAGES) {
    it(`covers nothing of the ${pageId} page or the sidebar at the program's window size`, async () => {
      const { page } = await h.openPanel({ record: { version: 3, state: { businessId: business } }, viewport: { width: 1280, height: 800 }, assistantAt: null });
      const covered = [];
      for (const [side, topRatio] of PLACES) {
        await page.evaluate(([k, v]) => localStorage.setItem(k, v), [FAB_KEY, JSON.stringify({ side, topRatio })]);
        await page.reload();
        await h.goTo(page, pageId);
        await page.locator(`main#icerik [data-panel-slot="${pageId}"] [data-testid="${ready}"]`).waitFor();
        await fab(page).waitFor();
        await h.until(async () => (await fab(page).getAttribute('data-side')) === side, `the button on the ${side}`);
        await h.settled();
        // What lies right under the button, sampled over its face, must be the panel's free strip or
        // the margin (padding) of the header, the content area or a page's body, never anything they hold.
        const under = await page.evaluate(() => {
          const button = document.querySelector('[data-testid="assistant-button"]');
          const frame = document.querySelector('[data-panel-frame]');
          const margins = new Set([...document.querySelectorAll('[data-testid="panel-header"], main#icerik, [data-onboarding-id="page-tour-body"]')]);
          const inMargin = (el, x, y) => {
            if (!margins.has(el)) return false;
            const box = el.getBoundingClientRect();
            const css = getComputedStyle(el);
            const inner = (side) => parseFloat(css[`padding${side}`]) + parseFloat(css[`border${side}Width`]);
            return x < box.left + inner('Left') || x > box.right - inner('Right') || y < box.top + inner('Top') || y > box.bottom - inner('Bottom');
          };
          const r = button.getBoundingClientRect();
          const found = new Set();
          for (const fx of [0.05, 0.5, 0.95]) {
            for (const fy of [0.05, 0.5, 0.95]) {
              const [x, y] = [r.left + fx * r.width, r.top + fy * r.height];
              const below = document.elementsFromPoint(x, y).find((el) => !button.contains(el));
              if (below && below !== frame && !inMargin(below, x, y)) found.add(`${below.tagName.toLowerCase()}${below.dataset.testid ? `[${below.dataset.testid}]` : ''} "${(below.textContent ?? '').trim().slice(0, 30)}"`);
            }
          }
          return [...found];
        });
        if (under.length > 0) covered.push(`${side} ${topRatio}: ${under.join(', ')}`);
      }
      assert.deepEqual(covered, []);
    });
  }

  it('snaps a dragged button to the nearer side without opening the sheet, and fades when left alone', async () => {
    const { page } = await h.openPanel({ viewport: { width: 1200, height: 800 }, assistantAt: null });
    await fab(page).waitFor();
    const box = await fab(page).boundingBox();
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    // A wobble under the drag distance is still a press.
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx - 3, cy - 2);
    await page.mouse.up();
    await sheet(page).waitFor();
    await sheet(page).getByRole('button', { name: 'Kapat' }).click();
    await fab(page).waitFor();

    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx - 300, cy - 200, { steps: 5 });
    await page.mouse.move(300, 300, { steps: 5 });
    await page.mouse.up();
    await h.until(async () => Math.round((await fab(page).boundingBox()).x) === 12, 'the button snapped left');
    assert.ok(Math.abs((await fab(page).boundingBox()).y - (300 - box.height / 2)) < 1.5);
    assert.equal(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), FAB_KEY)).side, 'left');
    await page.waitForTimeout(100);
    assert.equal(await sheet(page).count(), 0);

    // Left alone it fades; the pointer brings it back.
    await page.mouse.move(1100, 700);
    await h.until(async () => (await fab(page).getAttribute('data-faded')) !== null, 'the button faded', 8_000);
    await fab(page).hover();
    await h.until(async () => (await fab(page).getAttribute('data-faded')) === null, 'the button shown fully');
  });


});

describe('assistant input', () => {
  for (const [language, width] of [['tr', 1024], ['en', 1024], ['az', 1280]]) {
    it(`shows the whole example in its empty input (${language}, ${width} px)`, async () => {
      const { page } = await openSheet({ language, viewport: { width, height: 720 } });
      const field = sheet(page).locator('#assistant-input');
      // The placeholder laid out in a copy of the field: it must fit the field's own height.
      const fit = await field.evaluate((el) => {
        const style = getComputedStyle(el);
        const copy = document.createElement('div');
        for (const p of ['width', 'font', 'letterSpacing', 'paddingLeft', 'paddingRight', 'paddingTop', 'paddingBottom', 'borderWidth', 'boxSizing', 'lineHeight']) copy.style[p] = style[p];
        copy.style.position = 'absolute';
        copy.style.visibility = 'hidden';
        copy.style.whiteSpace = 'pre-wrap';
        copy.style.borderStyle = 'solid';
        copy.textContent = el.placeholder;
        document.body.appendChild(copy);
        const needed = copy.getBoundingClientRect().height;
        copy.remove();
        return { needed, has: el.getBoundingClientRect().height, text: el.placeholder };
      });
      assert.ok(fit.text.length > 20, fit.text);
      assert.ok(fit.needed <= fit.has + 0.5, `the placeholder needs ${fit.needed} px, the field has ${fit.has}`);
      await h.screenshot(page, `assistant-input-${language}-${width}`, { element: sheet(page) });
    });
  }
});
