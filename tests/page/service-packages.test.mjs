// The service packages tab of the products page in Chromium against the
// fake service: packages created with a cover upload, edited, switched and
// deleted, and their failures.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ean13Png } from './barcode-image.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openPackages(opts = {}) {
  const opened = await h.openPanel({ page: 'urunler', ...opts });
  await opened.page.getByTestId('products-page').waitFor();
  await opened.page.getByRole('tab', { name: /^Hizmet Paketleri/ }).click();
  return opened;
}

describe('packages tab', () => {
  const packageWrites = (method) => h.state.log.filter((r) => r.method === method && r.path.startsWith('/api/vendor/business-service-packages'));

  it('creates, edits, switches and deletes packages', async () => {
    const { page } = await openPackages();
    await page.getByTestId('package-card').first().waitFor();
    await h.screenshot(page, 'packages-light');
    await page.getByRole('button', { name: 'Yeni Paket' }).click();
    const form = page.getByTestId('package-form');
    assert.equal(await form.getByLabel('Yerine getirme modu').inputValue(), 'remote');
    await form.getByRole('button', { name: 'Oluştur' }).click();
    await form.getByRole('alert').filter({ hasText: 'Başlık zorunludur' }).waitFor();
    await form.getByLabel('Başlık').fill('  Logo tasarımı  ');
    await form.getByLabel('Fiyat (₺)').fill('0.5');
    await form.getByRole('button', { name: 'Oluştur' }).click();
    await form.getByRole('alert').filter({ hasText: 'Geçerli bir fiyat girin (min. 1 ₺)' }).waitFor();
    await form.getByLabel('Fiyat (₺)').fill('1.500');
    await form.getByLabel('Teslim (gün)').fill('4');
    await form.getByTestId('package-cover-file').setInputFiles({ name: 'kapak.png', mimeType: 'image/png', buffer: ean13Png('3017620422003') });
    await form.getByTestId('package-cover').waitFor();
    assert.equal(h.state.uploads[0].folder, 'biz_b1/service-packages');
    assert.equal(h.state.uploads[0].filename, 'kapak.png');
    await form.getByRole('button', { name: 'Oluştur' }).click();
    await page.getByTestId('package-notice').filter({ hasText: 'Paket oluşturuldu' }).waitFor();
    const [created] = packageWrites('POST');
    assert.equal(created.query.businessId, 'b1');
    assert.deepEqual(created.body, {
      businessId: 'b1', category: 'grafik', categoryName: 'Grafik tasarım', title: 'Logo tasarımı', fixedPrice: 1500, isActive: true,
      fulfillmentMode: 'remote', staffAssignable: false, assignedStaffIds: [], image: h.state.uploads[0].url, deliveryDays: 4,
    });

    // Made on-site, the package loses its remote details.
    const menu = page.locator('[data-package-id="pk1"]');
    await menu.getByRole('button', { name: 'Düzenle' }).click();
    await form.getByLabel('Yerine getirme modu').selectOption('onsite');
    await form.getByRole('button', { name: 'Güncelle' }).click();
    await page.getByTestId('package-notice').filter({ hasText: 'Paket güncellendi' }).waitFor();
    const [updated] = packageWrites('PATCH');
    assert.equal(updated.path, '/api/vendor/business-service-packages/pk1');
    assert.equal(updated.body.fulfillmentMode, 'onsite');
    for (const field of ['deliveryDays', 'revisionCount', 'remoteInputHints']) assert.equal(field in updated.body, false, field);

    const coffee = page.locator('[data-package-id="pk2"]');
    await h.until(async () => (await page.getByTestId('package-card').count()) === 3, 'the new package listed');
    await coffee.getByTestId('package-switch').click();
    await h.until(async () => (await coffee.getByTestId('package-switch').getAttribute('aria-checked')) === 'true', 'switched on');
    assert.deepEqual(packageWrites('PATCH')[1].body, { businessId: 'b1', isActive: true });

    await coffee.getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('package-notice').filter({ hasText: 'Paket silindi' }).waitFor();
    await coffee.waitFor({ state: 'detached' });
  });

  it('offers a retry when the packages fail to load', async () => {
    h.state.failures['GET /api/vendor/business-service-packages'] = [500, {}];
    const { page } = await openPackages();
    const failed = page.getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/vendor/business-service-packages'];
    await h.pressRetry(failed, 'Tekrar dene');
    await page.getByTestId('package-list').waitFor();
  });

  it('says so when a switch fails, and shows the tab in the dark theme', async () => {
    const { page } = await openPackages({ theme: 'dark' });
    h.state.failures['PATCH /api/vendor/business-service-packages'] = [500, { error: 'kapalı' }];
    const menu = page.locator('[data-package-id="pk1"]');
    await menu.getByTestId('package-switch').click();
    await page.getByTestId('package-notice').filter({ hasText: 'Durum güncellenemedi' }).waitFor();
    await h.screenshot(page, 'packages-dark');
  });
});
