// The start page in Chromium against the fake service: figures, tiles and
// their badges, set-up gaps, today's appointments and the latest orders.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openDashboard(opts = {}) {
  const opened = await h.openPanel(opts);
  await opened.page.getByTestId('stat-cards').waitFor();
  return opened;
}

const tiles = (page) => page.locator('[data-tile]').evaluateAll((els) => els.map((e) => e.getAttribute('data-tile')));
const badge = (page, id) => page.locator(`[data-tile="${id}"] [data-badge]`);

describe('dashboard', () => {
  it('shows the figures, the tiles of the business and their badges', async () => {
    h.state.dashboardOverrides = { b1: { pendingOrders: 150, todayAppointments: 0, dailyRevenue: 1250.5 } };
    const { page, problems } = await openDashboard();
    assert.equal(await page.getByTestId('dashboard-heading').textContent(), 'Ayşe Kafe');
    const cards = await page.getByTestId('stat-cards').innerText();
    for (const text of ['Bugünkü Randevular', 'Bekleyen Siparişler', '150', 'Günlük Ciro', '1.250,50 ₺', 'Toplam Müşteri']) {
      assert.ok(cards.includes(text), `${text} in ${cards}`);
    }
    // A cafe with order, appointment, QR menu and campaigns on; delivery comes from its first branch.
    assert.deepEqual(await tiles(page), [
      'urunler', 'siparisler', 'mesajlar', 'pos', 'qr-menu', 'randevular', 'musteriler', 'hizmet-paketleri', 'paket-talepleri',
      'teslimat-bolgeleri', 'servis-takip', 'otopark', 'kampanyalar', 'subeler', 'calisanlar', 'raporlar', 'icerik-uyarilari', 'ayarlar',
    ]);
    assert.equal(await badge(page, 'siparisler').textContent(), '99+');
    assert.equal(await badge(page, 'randevular').count(), 0);
    await page.locator('[data-tile="siparisler"]').click();
    await page.getByTestId('orders-page').waitFor();
    assert.deepEqual(problems, []);
  });

  it('shows the taxi tile only to a taxi stand with rides on, and hides orders switched off', async () => {
    h.state.businesses = h.state.businesses.filter((b) => b.id === 'b4');
    const { page } = await openDashboard();
    const shown = await tiles(page);
    assert.ok(shown.includes('taksi'));
    assert.ok(!shown.includes('siparisler'));
  });

  it('confirms a pending appointment and asks for the figures again', async () => {
    const { page } = await openDashboard();
    const row = page.locator('[data-testid="today-appointments"] [data-row-id="a2"]');
    await row.getByText('Mert Kaya · Latte sanatı atölyesi · 16:00').waitFor();
    const before = h.requests('/api/vendor/dashboard').length;
    await row.getByRole('button', { name: 'Onayla' }).click();
    await row.locator('[data-status="confirmed"]').waitFor();
    assert.deepEqual(h.requests('/api/vendor/appointments').map((r) => [r.method, r.body]), [
      ['PATCH', { appointmentId: 'a2', status: 'confirmed', businessId: 'b1' }],
    ]);
    assert.ok(h.requests('/api/vendor/dashboard').length > before);
    assert.equal(await row.getByRole('button').count(), 0);
  });

  for (const c of [
    { name: 'the server text', failure: [409, { error: 'Randevu zaten iptal edilmiş' }], toast: 'Randevu zaten iptal edilmiş' },
    { name: 'the fallback text', failure: [500, {}], toast: 'İşlem tamamlanamadı. Lütfen tekrar deneyin.' },
  ]) {
    it(`tells a failed cancel with ${c.name} and keeps the list`, async () => {
      h.state.failures = { 'PATCH /api/vendor/appointments': c.failure };
      const { page } = await openDashboard();
      const row = page.locator('[data-testid="today-appointments"] [data-row-id="a2"]');
      await row.getByRole('button', { name: 'Vazgeç' }).click();
      await page.getByTestId('toast').getByText(c.toast, { exact: true }).waitFor();
      assert.equal(await row.locator('[data-status="pending"]').count(), 1);
      assert.equal(await row.getByRole('button', { name: 'Vazgeç' }).isEnabled(), true);
    });
  }

  it('lists the latest orders with item count, total and status', async () => {
    const { page } = await openDashboard();
    const row = page.locator('[data-testid="recent-orders"] [data-row-id="o2"]');
    assert.match(await row.innerText(), /#1042 · .*\n2 ürün · 310,00 ₺/);
    assert.equal(await row.locator('[data-status="pending"]').textContent(), 'Bekliyor');
  });

  it('names set-up gaps by content kind and leads to the products tab', async () => {
    h.state.products = h.state.products.filter((p) => p.businessId !== 'b1');
    const { page } = await openDashboard();
    const gap = page.locator('[data-gap="products"]');
    await gap.waitFor();
    assert.equal(
      await gap.locator('span').first().textContent(),
      'Önce ürün ekleyin · Masa Yönetimi ve QR, Paket Servis, POS / Adisyon',
    );
    assert.equal(await page.locator('[data-gap]').count(), 1);
    await gap.getByRole('button', { name: 'Ürünlere git' }).click();
    await page.waitForFunction(() => document.querySelector('[data-page="urunler"][aria-current="page"]') !== null);
    // The products page opens the asked-for tab and clears the request.
    await page.getByTestId('products-page').getByRole('tab', { name: /^Ürünler/ }).and(page.locator('[aria-selected="true"]')).waitFor();
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().pendingUrunlerTab), null);
  });

  it('shows the rooms gap of a hotel only once its rooms are known to be none', async () => {
    h.state.businesses = h.state.businesses.filter((b) => b.id === 'b2');
    h.state.resources = [];
    const { page } = await openDashboard();
    await page.locator('[data-gap="rooms"]').waitFor();
    assert.match(await page.locator('[data-gap="rooms"]').innerText(), /Önce oda ekleyin · Kat Hizmetleri/);
  });

  it('offers a retry after a failed first load, saying what the service said', async () => {
    h.state.failures = { 'GET /api/vendor/dashboard': [503, { error: 'Panel verileri bakımda' }] };
    const { page } = await h.openPanel();
    await page.getByTestId('load-error').getByText('Panel verileri bakımda').waitFor();
    h.state.failures['GET /api/vendor/dashboard'] = [500, {}];
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByTestId('load-error').getByText('Veriler yüklenemedi.').waitFor();
    delete h.state.failures['GET /api/vendor/dashboard'];
    await h.pressRetry(page.getByTestId('load-error'), 'Tekrar Dene');
    await page.getByTestId('stat-cards').waitFor();
  });

  it('asks for a business when none is selected', async () => {
    h.state.businesses = [];
    const { page } = await h.openPanel();
    await page.getByText("Panel için sidebar'dan bir işletme seçin.").waitFor();
    assert.equal(h.requests('/api/vendor/dashboard').length, 0);
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openDashboard({ theme, viewport: { width: 1280, height: 900 } });
      await page.getByTestId('recent-orders').locator('[data-row-id]').first().waitFor();
      await h.screenshot(page, `dashboard-${theme}`, { fullPage: true });
    });
  }
});
