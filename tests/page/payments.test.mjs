// The payments page in Chromium against the fake service: only the changed
// part is saved, a branch change drops the draft, a branch's features save
// keeps the sidebar's overlay, the unsaved-changes guard and a failed save.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openPayments({ businessId = 'b1', selectedBranchId = 'br1', ...opts } = {}) {
  const record = { version: 3, state: { businessId, selectedBranchId } };
  const opened = await h.openPanel({ page: 'odeme', record, viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('payments-page').waitFor();
  return opened;
}

const saves = () => h.state.log.filter((r) => r.method !== 'GET' && (r.path.startsWith('/api/vendor/payment-settings') || r.path.startsWith('/api/vendor/businesses')));
const checked = (page, id) => page.getByTestId(id).getAttribute('aria-checked');
const footer = (page) => page.getByTestId('payment-footer');
const sidebarHas = (page, id) => page.locator(`[data-testid="sidebar-entries"] [data-page="${id}"]`).count().then((n) => n > 0);
const ready = (page) => page.getByTestId('method-cash').and(page.locator(':enabled')).waitFor();

describe('payments page', () => {
  it('sends only the payment settings when only cash changed', async () => {
    const { page, problems } = await openPayments();
    await ready(page);
    await page.getByTestId('provider-status').getByText('iyzico: aktif').waitFor();
    assert.equal(await checked(page, 'method-online'), 'true');
    await footer(page).getByText('Değişiklik yok.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);

    await page.getByTestId('method-cash').click();
    await footer(page).getByText('Kaydedilmemiş değişiklikler var.').waitFor();
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await footer(page).getByText('✓ Kaydedildi.').waitFor();
    assert.deepEqual(saves().map((r) => `${r.method} ${r.path}`), ['PUT /api/vendor/payment-settings']);
    // The provider's own fields of `online` go back unchanged.
    assert.deepEqual(saves()[0].body, {
      businessId: 'b1',
      branchId: 'br1',
      paymentSettings: { cash: { enabled: false }, online: { enabled: true, installments: [1, 3] } },
    });
    assert.deepEqual(h.state.paymentSettings['b1|br1'].cash, { enabled: false });
    await footer(page).getByText('Değişiklik yok.').waitFor();
    assert.deepEqual(problems, []);
  });

  it('drops the draft when the branch changes', async () => {
    const { page } = await openPayments();
    await ready(page);
    await page.getByTestId('method-online').click();
    await footer(page).getByText('Kaydedilmemiş değişiklikler var.').waitFor();

    // A switch that does not pass the guard, as a notification opening another branch.
    await page.evaluate(() => window.__movarkTest.store.setState({ selectedBranchId: 'br2' }));
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br2', 'the seaside branch');
    await h.until(async () => (await checked(page, 'method-online')) === 'false', "the seaside branch's own settings");
    await footer(page).getByText('Değişiklik yok.').waitFor();

    await page.evaluate(() => window.__movarkTest.store.setState({ selectedBranchId: 'br1' }));
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br1', 'the central branch');
    await ready(page);
    assert.equal(await checked(page, 'method-online'), 'true');
    await footer(page).getByText('Değişiklik yok.').waitFor();
    assert.deepEqual(saves(), []);
  });

  it("saves a branch's features through the branch and keeps the business's features in the sidebar", async () => {
    const { page } = await openPayments();
    await ready(page);
    assert.equal(await sidebarHas(page, 'kampanyalar'), true);
    assert.equal(await checked(page, 'feature-takeAway'), 'false');
    await page.getByTestId('feature-takeAway').click();
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await footer(page).getByText('✓ Kaydedildi.').waitFor();
    assert.deepEqual(saves().map((r) => `${r.method} ${r.path}`), ['PATCH /api/vendor/businesses/branches']);
    assert.deepEqual(saves()[0].body, { id: 'br1', features: { delivery: true, takeAway: true } });
    // The business's campaigns, QR menu and orders stay on beside the branch's own.
    for (const id of ['kampanyalar', 'qr-menu', 'siparisler', 'teslimat-bolgeleri']) assert.equal(await sidebarHas(page, id), true, id);
  });

  it('saves the business features without a branch and tells a failed save', async () => {
    const { page } = await openPayments({ businessId: 'b4', selectedBranchId: null });
    await ready(page);
    assert.equal(await page.getByTestId('provider-status').count(), 0);
    await page.getByTestId('feature-order').click();
    h.state.failures = { 'PUT /api/vendor/businesses': [500, { error: 'Sunucu bakımda' }] };
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByRole('alert').getByText('Sunucu bakımda').waitFor();
    await footer(page).getByText('Kaydedilmemiş değişiklikler var.').waitFor();

    h.state.failures = {};
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await footer(page).getByText('✓ Kaydedildi.').waitFor();
    assert.equal(h.state.businesses.find((b) => b.id === 'b4').features.order, true);
    await h.until(async () => sidebarHas(page, 'siparisler'), 'the orders entry');
  });

  it('sends every step of a save the user left for another branch', async () => {
    const { page } = await openPayments();
    await ready(page);
    await page.getByTestId('method-cash').click();
    await page.getByTestId('feature-order').click();
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'PUT' && path === '/api/vendor/payment-settings' ? held : null);
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => saves().length === 1, 'the methods sent');
    await page.getByTestId('branch-select').selectOption('br2');
    await page.getByTestId('unsaved-dialog').getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br2', 'the seaside branch');
    h.state.holdAnswer = null;
    release();
    await h.settled();
    assert.deepEqual(saves().map((r) => `${r.method} ${r.path}`), ['PUT /api/vendor/payment-settings', 'PATCH /api/vendor/businesses/branches']);
    const central = h.state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1');
    assert.equal(central.features.order, true, "the feature's change was dropped");
    assert.equal(h.state.paymentSettings['b1|br1'].cash.enabled, false);
  });

  it('counts the stored step of a save as saved when the next step fails', async () => {
    const { page } = await openPayments();
    await ready(page);
    await page.getByTestId('method-cash').click();
    await page.getByTestId('feature-order').click();
    h.state.failures = { 'PATCH /api/vendor/businesses/branches': [500, { error: 'Sunucu bakımda' }] };
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByRole('alert').getByText('Sunucu bakımda').waitFor();
    assert.equal(h.state.paymentSettings['b1|br1'].cash.enabled, false);
    // Only the feature is left to save: "Geri Al" takes it back and draws the stored methods.
    await footer(page).getByText('Kaydedilmemiş değişiklikler var.').waitFor();
    await page.getByRole('button', { name: 'Geri Al' }).click();
    await footer(page).getByText('Değişiklik yok.').waitFor();
    assert.equal(await checked(page, 'feature-order'), 'false');
    assert.equal(await checked(page, 'method-cash'), 'false', 'the methods drawn are not the stored ones');
    await h.settled();
    assert.equal(await checked(page, 'method-cash'), 'false', 'a re-read drew the old methods');
  });

  it('asks before leaving with unsaved changes and reverts on "Geri Al"', async () => {
    const { page } = await openPayments();
    await ready(page);
    await page.getByTestId('feature-order').click();
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();
    await guard.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Geri Al' }).click();
    await footer(page).getByText('Değişiklik yok.').waitFor();
    assert.equal(await checked(page, 'feature-order'), 'false');
  });

  it('shows a failed read with a retry, not as switches that are all off', async () => {
    h.state.failures = { 'GET /api/vendor/payment-settings': [500, { error: 'Ödeme servisi yanıt vermiyor' }] };
    const { page } = await openPayments();
    await page.getByText('Ödeme servisi yanıt vermiyor').waitFor();
    assert.equal(await page.getByTestId('method-cash').count(), 0);
    assert.equal(await page.getByTestId('feature-order').count(), 0);
    h.state.failures = {};
    await page.getByRole('button', { name: 'Yenile' }).first().click();
    await ready(page);
  });

  it('says the service could not be reached, not that data shown may be old, when it shows none', async () => {
    const { page } = await openPayments();
    await page.route('**/api/vendor/payment-settings**', (route) => route.abort('connectionrefused'));
    await page.getByRole('button', { name: 'Yenile' }).click();
    const failed = page.getByTestId('load-error');
    await failed.getByText('Sunucuya bağlanılamadı.').waitFor();
    assert.equal(await page.getByTestId('payments-page').getByText('Gösterilen veriler güncel olmayabilir', { exact: false }).count(), 0);
    assert.equal(await page.getByTestId('method-cash').isVisible(), false);
    await page.unroute('**/api/vendor/payment-settings**');
    await h.pressRetry(failed, 'Tekrar dene');
    await ready(page);
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openPayments({ theme });
      await ready(page);
      await page.getByTestId('method-online').click();
      await page.getByTestId('method-cash').click();
      await page.getByRole('alert').getByText('Uyarı: Hiç ödeme yöntemi seçili değil.').waitFor();
      await h.screenshot(page, `payments-${theme}`);
    });
  }
});
