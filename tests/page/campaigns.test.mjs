// The campaigns page in Chromium against the fake service: states and
// switches, who may edit, the form's checks and bodies, the item choice,
// the personal coupon search, switching and deleting.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

// The catalogue the campaigns choose from, fixed here so other areas' seeds do not move the counts.
function catalogue() {
  h.state.products = h.state.products.filter((e) => e.businessId !== 'b1').concat([
    { id: 'p1', businessId: 'b1', name: 'Türk Kahvesi', price: 90, category: 'Sıcak İçecekler', isActive: true },
    { id: 'p2', businessId: 'b1', name: 'Latte', price: 120, category: 'Sıcak İçecekler', isActive: true },
    { id: 'p3', businessId: 'b1', name: 'Cheesecake', price: 160, category: 'Tatlılar', isActive: true },
  ]);
  h.state.services = h.state.services.filter((e) => e.businessId !== 'b1').concat([
    { id: 's1', businessId: 'b1', name: 'Kahve tadımı', price: 300, duration: 45, isActive: true },
    { id: 's2', businessId: 'b1', name: 'Latte sanatı atölyesi', price: 500, duration: 90, isActive: true },
  ]);
}

async function openCampaigns(opts = {}) {
  catalogue();
  const opened = await h.openPanel({ page: 'kampanyalar', viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('campaigns-page').waitFor();
  return opened;
}

const card = (page, id) => page.locator(`[data-campaign-id="${id}"]`);
const writes = (method) => h.requests('/api/vendor/campaigns').filter((r) => r.method === method);

describe('campaigns page', () => {
  it('shows each campaign with its state, and switches only what may change', async () => {
    const { page, problems } = await openCampaigns();
    await card(page, 'k1').waitFor();
    await page.getByTestId('branch-note').getByText('Merkez').waitFor();
    assert.deepEqual(h.requests('/api/vendor/campaigns')[0].query, { businessId: 'b1', branchId: 'br1' });
    const states = await page.locator('[data-campaign-id]').evaluateAll((els) => els.map((e) => `${e.dataset.campaignId}:${e.dataset.state}`));
    assert.deepEqual(states, ['k1:active', 'k2:upcoming', 'k3:expired', 'k4:active', 'k5:paused']);
    assert.equal(await card(page, 'k1').getByTestId('campaign-discount').textContent(), '%15 İndirim');
    assert.equal(await card(page, 'k2').getByTestId('campaign-discount').textContent(), '50,00 ₺ İndirim');
    assert.equal(await card(page, 'k1').getByTestId('campaign-usage').textContent(), '42/200 kullanım');
    await card(page, 'k1').getByText('Min. 100,00 ₺').waitFor();
    await card(page, 'k4').getByText('Kişiye özel: Can Müşteri').waitFor();
    await card(page, 'k5').getByText('Müşterilere görünmüyor — düzenleyip kaydedin.').waitFor();
    assert.equal(await card(page, 'k3').getByTestId('campaign-switch').isDisabled(), true);

    await card(page, 'k1').getByTestId('campaign-switch').click();
    await h.until(() => writes('PUT').length === 1, 'the switch');
    assert.deepEqual([writes('PUT')[0].query, writes('PUT')[0].body], [{ id: 'k1' }, { isActive: false }]);
    await h.until(async () => (await card(page, 'k1').getAttribute('data-state')) === 'paused', 'the paused state');

    h.state.failures = { 'PUT /api/vendor/campaigns': [500, {}] };
    await card(page, 'k4').getByTestId('campaign-switch').click();
    await page.getByTestId('campaign-notice').getByText('Durum değiştirilemedi').waitFor();
    assert.deepEqual(problems, []);
  });

  it('shows a user who is neither owner nor business admin no editing controls', async () => {
    h.state.businesses.find((b) => b.id === 'b1').userRole = 'staff';
    const { page } = await openCampaigns();
    await card(page, 'k1').waitFor();
    await page.getByTestId('no-permission').getByText('Bu bölümü düzenleme yetkiniz yok.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Yeni Kampanya' }).count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Düzenle' }).count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Sil' }).count(), 0);
    const disabled = await page.getByTestId('campaign-switch').evaluateAll((els) => els.map((e) => e.disabled));
    assert.deepEqual(disabled, [true, true, true, true, true]);
  });

  it('checks the form in order and creates with the full item choice', async () => {
    const { page } = await openCampaigns();
    await card(page, 'k1').waitFor();
    await page.getByRole('button', { name: 'Yeni Kampanya' }).click();
    const form = page.getByTestId('campaign-form');
    const save = form.getByRole('button', { name: 'Kaydet' });
    const error = form.getByTestId('form-error');
    const steps = [
      [async () => {}, 'Kampanya adı zorunludur'],
      [() => form.getByPlaceholder('ör. Yaz İndirimi').fill('  Hafta Sonu  '), 'Geçerli bir indirim değeri girin'],
      [() => form.getByPlaceholder('20', { exact: true }).fill('101'), "Yüzde indirim 100'ü geçemez"],
      [async () => {
        await form.getByPlaceholder('20', { exact: true }).fill('100');
        await form.locator('input[type="date"]').nth(1).fill('');
      }, 'Başlangıç ve bitiş tarihleri zorunludur'],
      [async () => {
        const start = await form.locator('input[type="date"]').first().inputValue();
        await form.locator('input[type="date"]').nth(1).fill(start);
      }, 'Bitiş tarihi başlangıçtan sonra olmalıdır'],
    ];
    for (const [step, text] of steps) {
      await step();
      await save.click();
      await h.until(async () => (await error.textContent()) === text, text);
    }
    assert.equal(writes('POST').length, 0);
    assert.equal(await form.getByTestId('selection-counter').textContent(), '5 / 5 Ürün / Hizmet seçili');
    assert.equal(await form.locator('[data-group="Tatlılar"] button').first().innerText(), 'Tatlılar', 'no emoji drawn before a category');
    // Limits refuse negatives instead of sending them; "1.500" is fifteen hundred.
    await form.getByLabel('Minimum Sipariş Tutarı (opsiyonel)').fill('-5');
    await save.click();
    await h.until(async () => (await error.textContent()) === 'Minimum sipariş tutarı geçerli bir tutar olmalıdır', 'the minimum refused');
    await form.getByLabel('Minimum Sipariş Tutarı (opsiyonel)').fill('1.500');
    await form.getByLabel('Maksimum Kullanım Sayısı').fill('-5');
    await save.click();
    await h.until(async () => (await error.textContent()) === 'Kullanım limiti 1 veya daha büyük bir tam sayı olmalıdır', 'the limit refused');
    await form.getByLabel('Maksimum Kullanım Sayısı').fill('');
    assert.equal(writes('POST').length, 0);
    await form.locator('input[type="date"]').nth(1).fill('2099-12-31');
    await save.click();
    await page.getByTestId('campaign-notice').getByText('Kampanya oluşturuldu').waitFor();
    await form.waitFor({ state: 'detached' });
    const [sent] = writes('POST');
    assert.equal(sent.body.name, 'Hafta Sonu');
    assert.equal(sent.body.discountValue, 100);
    assert.equal(sent.body.minOrderAmount, 1500);
    assert.equal(sent.body.maxUsageCount, null);
    assert.equal(sent.body.branchId, 'br1');
    assert.equal(sent.body.couponType, 'selectable');
    assert.equal('couponCode' in sent.body, false);
    assert.deepEqual(sent.body.selectedCategories, ['Sıcak İçecekler', 'Tatlılar', 'Kategorisiz']);
    assert.deepEqual(sent.body.selectedProducts, ['p1', 'p2', 'p3', 's1', 's2']);
    assert.deepEqual(sent.body.excludedProducts, []);
    await h.until(async () => (await page.locator('[data-campaign-id]').count()) === 6, 'the new campaign in the list');
  });

  it('edits a campaign with its stored choice; unticking an item excludes it', async () => {
    const { page } = await openCampaigns();
    await card(page, 'k2').getByRole('button', { name: 'Düzenle' }).click();
    let form = page.getByTestId('campaign-form');
    await form.getByText('Kampanya Düzenle').waitFor();
    // Nothing stored: everything chosen.
    assert.equal(await form.getByTestId('selection-counter').textContent(), '5 / 5 Ürün / Hizmet seçili');
    assert.equal(await form.getByTestId('coupon-code').inputValue(), 'BAHAR50');
    await form.getByRole('button', { name: 'İptal' }).click();

    await card(page, 'k1').getByRole('button', { name: 'Düzenle' }).click();
    form = page.getByTestId('campaign-form');
    assert.equal(await form.getByTestId('selection-counter').textContent(), '1 / 3 Ürün seçili');
    await form.locator('[data-item-id="p1"] input').uncheck();
    assert.equal(await form.getByTestId('selection-counter').textContent(), '0 / 3 Ürün seçili');
    await form.getByRole('checkbox', { name: 'Tatlılar' }).check();
    assert.equal(await form.getByTestId('selection-counter').textContent(), '1 / 3 Ürün seçili');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('campaign-notice').getByText('Kampanya güncellendi').waitFor();
    const [sent] = writes('PUT');
    assert.deepEqual(sent.query, { id: 'k1' });
    assert.deepEqual(sent.body.selectedCategories, ['Sıcak İçecekler', 'Tatlılar']);
    assert.deepEqual(sent.body.selectedProducts, ['p1', 'p2', 'p3']);
    assert.deepEqual(sent.body.excludedProducts.sort(), ['p1', 'p2']);
    assert.equal(sent.body.minOrderAmount, 100);
    assert.equal(sent.body.maxUsageCount, 200);

    // Stored with a coupon type the form does not offer: edited and saved as told, it is stored as the form shows it.
    const hidden = card(page, 'k5').getByText('Müşterilere görünmüyor — düzenleyip kaydedin.');
    await hidden.waitFor();
    await card(page, 'k5').getByRole('button', { name: 'Düzenle' }).click();
    form = page.getByTestId('campaign-form');
    await form.getByText('Kampanya Düzenle').waitFor();
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => writes('PUT').length === 2, 'the hidden campaign saved');
    await h.settled();
    assert.equal(writes('PUT')[1].body.couponType, 'selectable');
    assert.equal(h.state.campaigns.find((c) => c.campaignId === 'k5').couponType, 'selectable');
    assert.equal(await hidden.count(), 0);
  });

  it('searches customers from two characters and makes a personal code coupon', async () => {
    const { page } = await openCampaigns();
    await card(page, 'k1').waitFor();
    await page.getByRole('button', { name: 'Yeni Kampanya' }).click();
    const form = page.getByTestId('campaign-form');
    const search = form.getByTestId('user-search');
    await search.fill('S');
    await new Promise((r) => setTimeout(r, 700));
    assert.equal(h.requests('/api/vendor/user-search').length, 0);
    await search.pressSequentially('el');
    await form.getByTestId('user-results').getByText('Selin Arslan').click();
    // A loaded machine may pause 300 ms between the two keys; what must hold
    // is that no search goes out for one character and the last is the text.
    const queries = h.requests('/api/vendor/user-search').map((r) => r.query.q);
    assert.ok(queries.every((q) => q.length >= 2), queries.join(', '));
    assert.equal(queries.at(-1), 'Sel');
    await form.getByTestId('assigned-user').getByText('Kişiye özel kupon atandı: Selin Arslan').waitFor();
    assert.match(await form.getByTestId('coupon-code').inputValue(), /^OZEL[0-9A-Z]+$/);
    assert.equal(await form.getByLabel('Maksimum Kullanım Sayısı').inputValue(), '1');
    await form.getByPlaceholder('ör. Yaz İndirimi').fill('Selin’e özel');
    await form.getByPlaceholder('20', { exact: true }).fill('10');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.waitFor({ state: 'detached' });
    const [sent] = writes('POST');
    assert.equal(sent.body.assignedToUserId, 'u10');
    assert.equal(sent.body.assignedToUserName, 'Selin Arslan');
    assert.equal(sent.body.couponType, 'code');
    assert.match(sent.body.couponCode, /^OZEL[0-9A-Z]+$/);
    assert.equal(sent.body.maxUsageCount, 1);
  });

  it('deletes after the question and tells a failed delete', async () => {
    const { page } = await openCampaigns();
    await card(page, 'k5').getByRole('button', { name: 'Sil' }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('"Taslak Kampanya" isimli kampanyayı silmek istediğinizden emin misiniz?').waitFor();
    await confirm.getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('campaign-notice').getByText('Kampanya silindi').waitFor();
    assert.deepEqual(writes('DELETE').map((r) => r.query), [{ id: 'k5' }]);
    await card(page, 'k5').waitFor({ state: 'detached' });

    h.state.failures = { 'DELETE /api/vendor/campaigns': [500, { error: 'x' }] };
    await card(page, 'k3').getByRole('button', { name: 'Sil' }).click();
    await confirm.getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('campaign-notice').getByText('Kampanya silinemedi').waitFor();
  });

  it('writes usage and selection counts in English with the form of their number', async () => {
    Object.assign(h.state.campaigns.find((c) => c.campaignId === 'k5'), { usageCount: 1 });
    const { page } = await openCampaigns({ language: 'en' });
    const usage = (id) => card(page, id).getByTestId('campaign-usage').textContent();
    await card(page, 'k5').waitFor();
    assert.deepEqual(await Promise.all(['k5', 'k4', 'k1'].map(usage)), ['1 use', '0/1 use', '42/200 uses']);
    await card(page, 'k1').getByRole('button', { name: 'Edit' }).click();
    assert.equal(await page.getByTestId('campaign-form').getByTestId('selection-counter').textContent(), '1 / 3 Products selected');
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openCampaigns({ theme });
      await card(page, 'k5').waitFor();
      await h.screenshot(page, `campaigns-${theme}`);
      await card(page, 'k1').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('campaign-form').getByTestId('selection-list').waitFor();
      await h.screenshot(page, `campaigns-form-${theme}`);
    });
  }
});
