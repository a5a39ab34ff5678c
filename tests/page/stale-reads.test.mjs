// Pages never show or act on an answer that is not the current one: a read
// that fails after a success shows its failure, not the old answer, and
// nothing of one business or conversation lands in another.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };
const FAILED = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
const loadError = (page) => page.locator('main#icerik [data-testid="load-error"]:visible');
const writes = (path) => h.state.log.filter((r) => r.method !== 'GET' && r.path.startsWith(path));

describe('failed reads after a success', () => {
  it('reports: a failed new period shows its failure, not the old figures, and saves no file', async () => {
    const { page } = await h.openPanel({ page: 'raporlar' });
    const revenue = page.getByTestId('tile-revenue');
    await h.until(async () => (await revenue.innerText()).includes('199.500,00 ₺'), 'the monthly figures');
    h.state.failReads = FAILED;
    await page.getByTestId('periods').getByRole('button', { name: 'Bu Yıl' }).click();
    await loadError(page).waitFor();
    assert.match(await loadError(page).innerText(), /Sunucu şu an yanıt vermiyor/);
    assert.doesNotMatch(await revenue.innerText(), /199\.500,00/);
    assert.equal(await page.getByRole('button', { name: 'CSV İndir' }).isDisabled(), true);
    h.state.failReads = null;
    await h.pressRetry(loadError(page));
    await loadError(page).waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('button', { name: 'CSV İndir' }).isDisabled(), false);
  });

  it('account analytics: a failed refresh of a loaded period shows its failure', async () => {
    const { page } = await h.openPanel({ page: 'hesap-analitik' });
    await page.getByTestId('analytics-tiles').waitFor();
    h.state.failReads = FAILED;
    await page.getByRole('button', { name: 'Yenile' }).click();
    await loadError(page).waitFor();
    assert.equal(await page.locator('[data-testid="analytics-tiles"]:visible').count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Dışa Aktar' }).isDisabled(), true);
  });

  it('reservations: a failed filter read leaves no old card to act on', async () => {
    const { page } = await h.openPanel({ page: 'rezervasyonlar', record: HOTEL });
    await page.locator('[data-reservation-id="rv1"]').waitFor();
    h.state.failReads = FAILED;
    await page.getByRole('button', { name: 'Onay bekliyor', exact: true }).click();
    await loadError(page).waitFor();
    assert.equal(await page.locator('[data-reservation-id]').count(), 0);
    h.state.failReads = null;
    await h.pressRetry(loadError(page));
    await page.locator('[data-reservation-id="rv1"]').waitFor();
    assert.deepEqual(writes('/api/vendor/reservations'), []);
  });

  it('branches: the category list waits for the stored one and writes nothing built from a failed read', async () => {
    h.state.failReads = FAILED;
    const { page } = await h.openPanel({ page: 'subeler' });
    await page.getByRole('tab', { name: 'Kategoriler' }).click();
    await loadError(page).waitFor();
    assert.equal(await page.getByText('Henüz kategori yok.').count(), 0);
    assert.equal(await page.getByPlaceholder('Yeni kategori adı...').count(), 0);
    h.state.failReads = null;
    await h.pressRetry(loadError(page));
    await page.getByTestId('category-list').getByText('Soğuk İçecekler').waitFor();
    assert.deepEqual(writes('/api/vendor/businesses'), []);
  });

  it('rooms: a failed read after a save shows its failure and refills the form only from the saved values', async () => {
    const { page } = await h.openPanel({ page: 'otel-odalar', record: HOTEL });
    await page.getByRole('tab', { name: 'Otel ayarları' }).click();
    const form = page.getByTestId('hotel-settings');
    await form.getByLabel('Çıkış saati').waitFor();
    await form.getByLabel('Çıkış saati').fill('10:30');
    // The save (its fresh read of the stored settings, then the write) goes
    // through; the reads after it fail from the moment the write is stored.
    h.state.holdAnswer = (method) => {
      if (method !== 'PATCH') return null;
      h.state.failReads = FAILED;
      return null;
    };
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.getByTestId('load-error').waitFor();
    h.state.holdAnswer = null;
    // Kept behind the failure, not shown.
    assert.equal(await form.getByLabel('Çıkış saati').isVisible(), false);
    h.state.failReads = null;
    await h.pressRetry(form.getByTestId('load-error'));
    await form.getByLabel('Çıkış saati').waitFor();
    assert.equal(await form.getByLabel('Çıkış saati').inputValue(), '10:30');
  });
});

describe('a failure after a success, as drawn', () => {
  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await h.openPanel({ page: 'raporlar', theme, viewport: { width: 1280, height: 800 } });
      await h.until(async () => (await page.getByTestId('tile-revenue').innerText()).includes('199.500,00 ₺'), 'the monthly figures');
      h.state.failReads = FAILED;
      await page.getByTestId('periods').getByRole('button', { name: 'Bu Yıl' }).click();
      await loadError(page).waitFor();
      await h.settled();
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark');
      await h.screenshot(page, `reports-failed-after-success-${theme}`);
    });
  }
});

describe('answers that belong elsewhere', () => {
  it('messages: a reply answered after the user moved on shows in its own conversation, also after coming back to it', async () => {
    const { page } = await h.openPanel({ page: 'mesajlar' });
    const slot = page.getByTestId('messages-page');
    const reply = () => slot.locator('[data-message-text]', { hasText: 'Size de iyi akşamlar' });
    await slot.locator('[data-message-id="m3"]').waitFor();
    // The answer waits at the service until the other conversation is open.
    let release;
    const held = new Promise((r) => (release = r));
    let answered = false;
    h.state.holdAnswer = (method, path) =>
      method === 'POST' && path === '/api/chat/conversations/c1/messages' ? held.then(() => void (answered = true)) : null;
    await slot.getByTestId('composer').fill('Size de iyi akşamlar');
    await slot.getByTestId('composer').press('Enter');
    await h.until(() => h.state.conversations[0].messages.length === 4, 'the stored reply');
    await slot.locator('[data-conversation-id="c3"]').click();
    await slot.locator('[data-message-id="m5"]').waitFor();
    release();
    await h.until(() => answered, 'the held answer');
    await h.settled();
    assert.equal(await reply().count(), 0, 'the reply shows in the other conversation');
    // Its own thread was read before the reply: coming back shows it all the same.
    await slot.locator('[data-conversation-id="c1"]').click();
    await reply().waitFor();
    assert.equal(await reply().count(), 1);
  });

  it('assistant: a business switch ends the conversation and drops an answer in flight', async () => {
    const { page } = await h.openPanel();
    await page.getByTestId('assistant-button').click();
    const sheet = page.getByTestId('assistant-sheet');
    h.state.delayMs = 800;
    await sheet.getByLabel('Asistana mesaj yaz').fill('Bugün kaç sipariş var?');
    await sheet.getByLabel('Asistana mesaj yaz').press('Enter');
    await h.until(() => h.requests('/api/vendor/assistant').length === 1, 'the question');
    await page.getByTestId('business-select').selectOption('b2');
    await page.waitForTimeout(1_200);
    h.state.delayMs = 0;
    if ((await sheet.count()) === 0) await page.getByTestId('assistant-button').click();
    await sheet.waitFor();
    const texts = await sheet.getByTestId('assistant-message-text').allInnerTexts();
    assert.ok(!texts.some((t) => t.includes('Bugün kaç sipariş var?')), `the old conversation shows: ${texts}`);
    assert.equal(texts.length <= 1, true, `an old answer landed: ${texts}`);
  });

  it('orders: without a business the page says so instead of loading', async () => {
    h.state.businesses = [];
    const { page } = await h.openPanel({ page: 'siparisler' });
    await page.getByTestId('orders-page').getByTestId('no-business').waitFor();
    assert.equal(await page.getByTestId('orders-page').locator('[data-route-loading]').count(), 0);
  });
});
