// The suspended products page in Chromium against the fake service: the
// feature switch keeping the branch's overlay, donatable marks saved over
// the products as the service has them now and guarded while unsaved,
// hand-overs with their checks, and the paged history.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const cafe = () => h.state.businesses.find((b) => b.id === 'b1');
const updates = () => h.requests('/api/vendor/businesses/update').filter((r) => r.method === 'PUT').map((r) => r.body);
const dispenses = () => h.requests('/api/businesses/ayse-kafe/suspended-fund/dispense');

async function openSuspended(opts = {}) {
  cafe().features = { ...cafe().features, suspendedProduct: true };
  const opened = await h.openPanel({ page: 'askida-urun', ...opts });
  await opened.page.getByTestId('feature-switch').waitFor();
  return opened;
}

describe('suspended products page', () => {
  it('switches the feature off keeping the branch overlay, and then refuses hand-overs', async () => {
    const { page } = await openSuspended();
    const delivery = page.locator('[data-testid="sidebar-entries"] [data-page="teslimat-bolgeleri"]');
    await delivery.waitFor();
    await page.getByText('Şube: br1').waitFor();
    await page.getByTestId('feature-switch').getByLabel('Açık').click();
    await page.getByTestId('feature-switch').getByText('Kaydedildi.').waitFor();
    assert.deepEqual(updates(), [{ features: { order: true, appointment: true, qrMenu: true, campaigns: true, suspendedProduct: false } }]);
    assert.equal(cafe().features.suspendedProduct, false);
    await page.getByTestId('feature-switch').getByLabel('Kapalı').waitFor();
    // Delivery is on only through the branch: its entry stays.
    assert.equal(await delivery.count(), 1);
    await page.getByTestId('feature-off-hint').getByText('Teslim işlemi için önce özelliği açmalısınız.').waitFor();
    await page.getByLabel('Not (zorunlu)').fill('Teslim');
    assert.equal(await page.getByRole('button', { name: 'Teslimi Kaydet' }).isDisabled(), true);
    await page.getByTestId('feature-switch').getByText('Kaydedildi.').waitFor({ state: 'detached' });

    h.state.failures['PUT /api/vendor/businesses/update'] = [500, { error: 'Özellik değiştirilemedi' }];
    await page.getByTestId('feature-switch').getByLabel('Kapalı').click();
    await page.getByTestId('page-error').getByText('Özellik değiştirilemedi').waitFor();
  });

  it('offers a retry when the fund fails to load', async () => {
    cafe().features = { ...cafe().features, suspendedProduct: true };
    h.state.failures['GET /api/businesses/:slug/suspended-fund'] = [500, {}];
    const { page } = await h.openPanel({ page: 'askida-urun' });
    const failed = page.getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/businesses/:slug/suspended-fund'];
    await h.pressRetry(failed, 'Tekrar dene');
    await page.getByTestId('feature-switch').waitFor();
  });

  it('saves donatable marks into the shared default products over the stock the service has now', async () => {
    cafe().defaultProducts = [
      { id: 'd1', name: 'Simit', price: 15, stock: 10, suspendable: false },
      { id: 'd2', name: 'Çay', price: 20, stock: 50, suspendable: true },
      { id: 'd3', name: 'Fiyatı Belirsiz Çok Uzun Adlı Ev Yapımı Limonata', price: null, stock: 5 },
    ];
    const { page } = await openSuspended();
    const donatable = page.getByTestId('donatable');
    await donatable.locator('[data-product-id="d3"]').getByText('—').waitFor();
    const save = donatable.getByRole('button', { name: 'Kaydet' });
    assert.equal(await save.isDisabled(), true);
    await donatable.locator('[data-product-id="d1"]').getByLabel('Askıya alınabilir').check();

    // Unsaved marks hold a navigation until the user decides.
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' }).waitFor();
    await page.getByRole('alertdialog').getByRole('button', { name: 'İptal' }).click();

    // Meanwhile orders used up stock, a product was added and a mark unticked elsewhere.
    cafe().defaultProducts[0].stock = 7;
    cafe().defaultProducts[1].suspendable = false;
    cafe().defaultProducts.push({ id: 'd4', name: 'Ayran', price: 25, stock: 12 });
    await save.click();
    await donatable.getByText('Kaydedildi.').waitFor();
    const [body] = updates();
    assert.deepEqual(Object.keys(body), ['defaultProducts']);
    assert.deepEqual(body.defaultProducts, [
      { id: 'd1', name: 'Simit', price: 15, stock: 7, suspendable: true },
      { id: 'd2', name: 'Çay', price: 20, stock: 50, suspendable: false },
      { id: 'd3', name: 'Fiyatı Belirsiz Çok Uzun Adlı Ev Yapımı Limonata', price: null, stock: 5 },
      { id: 'd4', name: 'Ayran', price: 25, stock: 12 },
    ]);
    // The mark unticked elsewhere shows as the service has it.
    assert.equal(await donatable.locator('[data-product-id="d2"]').getByLabel('Askıya alınabilir').isChecked(), false);
    await donatable.locator('[data-product-id="d4"]').waitFor();
    assert.equal(await save.isDisabled(), true);
  });

  it('records a hand-over only with a quantity, a note and a web photo address, then shows it in the history', async () => {
    h.state.logoFiles.push('teslim.png');
    const { page } = await openSuspended();
    const form = page.getByTestId('handover');
    const quantity = form.getByLabel('Teslim Miktarı: Türk Kahvesi');
    await quantity.fill('9');
    assert.equal(await quantity.inputValue(), '5', 'kept at what is available');
    assert.equal(await form.locator('[data-product-id="p3"]').count(), 0, 'nothing of an empty product to hand out');
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await form.getByTestId('handover-error').getByText('Not zorunludur.').waitFor();
    await form.getByLabel('Not (zorunlu)').fill('Sokak hayvanları gönüllülerine');
    await form.getByLabel('Fotoğraf URL (isteğe bağlı)').fill('javascript:alert(1)');
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await form.getByTestId('handover-error').getByText('Fotoğraf adresi http:// veya https:// ile başlamalıdır.').waitFor();
    await quantity.fill('0');
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await form.getByTestId('handover-error').getByText('En az bir ürün için miktar girin.').waitFor();
    assert.equal(dispenses().length, 0);

    await quantity.fill('2');
    await form.getByLabel('Fotoğraf URL (isteğe bağlı)').fill(' https://localhost/uploads/logos/teslim.png ');
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await form.getByText('Teslim kaydedildi.').waitFor();
    assert.deepEqual(dispenses().map((r) => r.body), [
      { items: [{ productId: 'p1', quantity: 2 }], note: 'Sokak hayvanları gönüllülerine', photoUrl: 'https://localhost/uploads/logos/teslim.png' },
    ]);
    await h.until(async () => (await page.getByTestId('fund-available').innerText()).includes('3'), 'the fund fetched again');
    assert.equal(await quantity.inputValue(), '');
    assert.equal(await form.getByLabel('Not (zorunlu)').inputValue(), '');

    const history = page.getByTestId('fund-history');
    await history.getByRole('tab', { name: /^Teslimler/ }).click();
    const photo = history.getByRole('img', { name: 'Teslim fotoğrafı' });
    await photo.waitFor();
    await h.until(() => photo.evaluate((img) => img.complete && img.naturalWidth > 0), 'the photo shown');
    assert.equal(await history.getByTestId('dispenses').locator('li').first().getByText('Türk Kahvesi × 2').count(), 1);
  });

  it('pages through the donations and looks right in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      const { page } = await openSuspended({ theme, viewport: { width: 1280, height: 1400 } });
      const history = page.getByTestId('fund-history');
      await history.getByTestId('donations').waitFor();
      await h.screenshot(page, `suspended-${theme}`);
      if (theme === 'light') {
        assert.equal(await history.getByRole('tab', { name: 'Bağışlar (10)' }).count(), 1);
        assert.equal(await history.getByText('Hayırsever', { exact: true }).count() > 0, true);
        await history.getByRole('button', { name: 'Sonraki' }).click();
        await history.getByTestId('history-page').getByText('Sayfa 2').waitFor();
        await history.getByRole('tab', { name: 'Bağışlar (4)' }).waitFor();
        assert.equal(await history.getByRole('button', { name: 'Sonraki' }).isDisabled(), true);
        assert.deepEqual(h.requests('/api/businesses/ayse-kafe/suspended-fund/history').at(-1).query, { page: '2', type: 'all' });
        await history.getByRole('button', { name: 'Önceki' }).click();
        await history.getByRole('tab', { name: 'Bağışlar (10)' }).waitFor();
      }
    }
  });
});

describe('suspended products: history and titles', () => {
  it('offers a retry when a page of the history fails', async () => {
    const { page } = await openSuspended();
    const history = page.getByTestId('fund-history');
    await history.getByTestId('donations').waitFor();
    h.state.failures['GET /api/businesses/:slug/suspended-fund/history'] = [500, { error: 'Geçmiş şu an okunamıyor' }];
    await history.getByRole('button', { name: 'Sonraki' }).click();
    const failed = history.getByTestId('load-error');
    await failed.getByText('Geçmiş şu an okunamıyor').waitFor();
    // No counts of a page that was not read.
    assert.equal(await history.getByRole('tab', { name: 'Bağışlar', exact: true }).count(), 1);
    delete h.state.failures['GET /api/businesses/:slug/suspended-fund/history'];
    await h.pressRetry(failed, 'Tekrar dene');
    await history.getByRole('tab', { name: 'Bağışlar (4)' }).waitFor();
    assert.equal(await history.getByTestId('history-page').innerText(), 'Sayfa 2');
  });

  it('names the page alike in the header and the heading, in every language', async () => {
    for (const [language, title] of [['tr', 'Askıda Ürün'], ['en', 'Suspended products'], ['az', 'Asılı məhsul']]) {
      cafe().features = { ...cafe().features, suspendedProduct: true };
      const { page } = await h.openPanel({ page: 'askida-urun', language, record: { version: 3, state: {} } });
      await page.getByTestId('suspended-page').getByRole('heading', { level: 1, name: title }).waitFor();
      assert.equal(await page.getByTestId('page-title').innerText(), title, language);
    }
  });
});

describe('suspended products: a branch with its own switch', () => {
  it('writes the switch to the branch it is shown for after a branch change', async () => {
    cafe().branches[1].features = { delivery: false, suspendedProduct: true };
    const { page } = await openSuspended();
    await page.getByText('Şube: br1').waitFor();
    await page.evaluate(() => window.__movarkTest.store.setState({ selectedBranchId: 'br2' }));
    await page.getByText('Şube: br2').waitFor();
    await page.getByTestId('feature-switch').getByLabel('Açık').click();
    await page.getByTestId('feature-switch').getByText('Kaydedildi.').waitFor();
    const branchWrites = h.requests('/api/vendor/businesses/branches').filter((r) => r.method === 'PATCH').map((r) => r.body);
    assert.deepEqual(branchWrites, [{ id: 'br2', features: { delivery: false, suspendedProduct: false } }]);
    assert.deepEqual(updates(), []);
    assert.equal(cafe().features.suspendedProduct, true, 'the business keeps its own value');
    assert.equal(cafe().branches[1].features.suspendedProduct, false);
    await page.getByTestId('feature-switch').getByLabel('Kapalı').waitFor();
  });
});
