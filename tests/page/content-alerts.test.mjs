// The content alerts page in Chromium against the fake service: the
// filter reads again with its status, texts of known and unknown codes,
// the time in the panel language, the load error and the empty list.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openAlerts(opts = {}) {
  const opened = await h.openPanel({ page: 'icerik-uyarilari', viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('content-alerts-page').waitFor();
  return opened;
}

const shownIds = (page) => page.locator('[data-alert-id]').evaluateAll((els) => els.map((e) => e.getAttribute('data-alert-id')));

describe('content alerts page', () => {
  it('lists every alert with its texts and reads again per filter', async () => {
    const { page, problems } = await openAlerts();
    const first = page.locator('[data-alert-id="cr1"]');
    await first.waitFor();
    assert.deepEqual(await shownIds(page), ['cr1', 'cr6', 'cr2', 'cr3', 'cr4', 'cr5']);
    assert.equal(await first.getByTestId('alert-target').textContent(), 'Ürün');
    assert.equal(await first.getByTestId('alert-status').textContent(), 'Düzeltme gerekli');
    assert.equal(await first.getByTestId('alert-reason').textContent(), 'Konu: Fiyat bilgisi hatalı');
    await first.getByText('Lütfen fiyatı güncelleyin.', { exact: false }).waitFor();
    // Codes the page does not know are shown as they came.
    const unknown = page.locator('[data-alert-id="cr6"]');
    assert.equal(await unknown.getByTestId('alert-target').textContent(), 'gallery');
    assert.equal(await unknown.getByTestId('alert-reason').textContent(), 'Konu: blurry_photo');
    assert.deepEqual(h.requests('/api/vendor/content-reports').map((r) => r.query), [{ businessId: 'b1' }]);

    await page.getByTestId('alert-filter').selectOption('escalated_to_vendor');
    await h.until(async () => (await shownIds(page)).join() === 'cr1,cr6', 'the escalated alerts');
    await page.getByTestId('alert-filter').selectOption('dismissed');
    await h.until(async () => (await shownIds(page)).join() === 'cr4', 'the dismissed alerts');
    assert.deepEqual(h.requests('/api/vendor/content-reports').map((r) => r.query.status ?? null), [null, 'escalated_to_vendor', 'dismissed']);
    assert.deepEqual(problems, []);
  });

  it('writes the time in the panel language', async () => {
    h.state.contentReports = [{ id: 'x1', businessId: 'b1', targetType: 'room', status: 'open', targetNameSnapshot: 'Oda 3', reasonCode: 'other', createdAt: '2026-03-01T21:30:00Z' }];
    const { page } = await openAlerts({ language: 'en' });
    const item = page.locator('[data-alert-id="x1"]');
    await item.waitFor();
    assert.equal((await item.getByTestId('alert-time').textContent()).replace(/\u202f/g, ' '), 'Mar 2, 2026, 12:30 AM');
    assert.equal(await item.getByTestId('alert-reason').textContent(), 'Subject: Other');
    assert.equal(await item.getByTestId('alert-status').textContent(), 'Open');
  });

  it('tells a failed read and an empty list', async () => {
    h.state.failures = { 'GET /api/vendor/content-reports': [500, {}] };
    const { page } = await openAlerts();
    await page.getByTestId('load-error').getByText('Veriler yüklenemedi.').waitFor();
    delete h.state.failures['GET /api/vendor/content-reports'];
    h.state.contentReports = [];
    await h.pressRetry(page.getByTestId('load-error'));
    await page.getByTestId('empty-state').getByText('Henüz içerik uyarısı yok.').waitFor();
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openAlerts({ theme });
      await page.locator('[data-alert-id="cr5"]').waitFor();
      await h.screenshot(page, `content-alerts-${theme}`);
    });
  }
});
