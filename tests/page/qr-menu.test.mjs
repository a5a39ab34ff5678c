// The tables and QR page in Chromium against the fake service: the feature
// gate, expired tables freed on opening, table list changes written over
// the service's fresh list, waiting guest orders, the staff order sheet with
// a lost answer and a failing payment, payment links, auto-release, realtime
// table lists, and the QR drawing with and without a logo.
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

// The order sheet offers a branch's own products when it has any, else the
// business's: these tests take the business's, so the branches have none.
beforeEach(() => {
  h.state.products = h.state.products.filter((p) => !p.branchId);
});
const ago = (minutes) => new Date(Date.now() - minutes * 60_000).toISOString();

const merkez = () => h.state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1');
const tableOf = (id) => merkez().qrTables.find((t) => t.id === id);
const card = (page, id) => page.locator(`[data-table-id="${id}"]`);
const branchWrites = () => h.requests('/api/vendor/businesses/branches').filter((r) => r.method === 'PATCH');
const orderPatches = () => h.requests('/api/vendor/orders').filter((r) => r.method === 'PATCH').map((r) => r.body);

async function openTables(opts = {}) {
  const opened = await h.openPanel({ page: 'qr-menu', ...opts });
  await opened.page.getByTestId('qr-menu-page').waitFor();
  return opened;
}

async function untilToast(page, text) {
  await page.getByTestId('toast').getByText(text, { exact: false }).waitFor();
}

describe('tables and QR page', () => {
  it('offers a retry when the table orders fail to load', async () => {
    h.state.failures['GET /api/vendor/orders'] = [500, {}];
    const { page } = await openTables();
    const bar = page.getByTestId('load-error-bar');
    await bar.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/vendor/orders'];
    await h.pressRetry(bar, 'Tekrar dene');
    await bar.waitFor({ state: 'detached' });
    await card(page, 'table_4').getByText('Bekleyen Sipariş #1041').waitFor();
  });

  it('shows only the notice and the settings link while table service is off for the branch', async () => {
    const { page } = await openTables();
    await card(page, 'table_1').waitFor();
    // The branch's own switch wins over the business's.
    merkez().features = { ...merkez().features, qrMenu: false };
    await page.getByRole('button', { name: 'Yenile' }).click();
    await page.getByTestId('qr-menu-off').waitFor();
    assert.equal(await page.getByTestId('table-list').count(), 0);
    await page.getByRole('button', { name: 'Özellikleri yönet' }).click();
    await h.until(async () => (await h.calls(page, 'shell_open_external')).length === 1, 'the settings link');
    assert.match((await h.calls(page, 'shell_open_external'))[0].url, /\/kolvu\/ayarlar\?tab=ozellikler$/);
  });

  it('frees expired tables on opening and writes each change over the list the service has now', async () => {
    merkez().qrTables.push({ id: 'table_old', name: 'Eski Masa', status: 'occupied', occupiedAt: ago(200) });
    const { page } = await openTables();
    await h.until(() => h.requests('/api/vendor/qr-tables/release-expired').length === 1, 'the release');
    assert.deepEqual(h.requests('/api/vendor/qr-tables/release-expired')[0].query, { businessId: 'b1', branchId: 'br1' });
    await h.until(async () => (await card(page, 'table_old').getAttribute('data-status')) === 'empty', 'the expired table freed');
    assert.equal(await card(page, 'table_2').getByText('dk sonra boşalacak').count(), 1);

    // Meanwhile a guest's order occupied table 1 and another device added a table.
    tableOf('table_1').status = 'occupied';
    tableOf('table_1').occupiedAt = ago(1);
    merkez().qrTables.push({ id: 'table_x', name: 'Başka Cihazdan', status: 'empty', occupiedAt: null });

    await page.getByLabel('Masa adı (ör. Masa 1)').fill('  Pencere Önü  ');
    await page.getByLabel('Masa adı (ör. Masa 1)').press('Enter');
    await h.until(() => branchWrites().length === 1, 'the add');
    const added = branchWrites()[0].body.qrTables;
    assert.equal(added.find((t) => t.id === 'table_1').status, 'occupied', 'the change made elsewhere is kept');
    assert.ok(added.some((t) => t.id === 'table_x'));
    const fresh = added.at(-1);
    assert.equal(fresh.name, 'Pencere Önü');
    assert.match(fresh.id, /^table_\d+_[0-9a-f]{8}$/);
    await card(page, fresh.id).waitFor();
    assert.equal(await page.getByLabel('Masa adı (ör. Masa 1)').inputValue(), '');

    await card(page, 'table_3').getByRole('button', { name: 'Doldur' }).click();
    await h.until(() => tableOf('table_3').status === 'occupied', 'table 3 occupied');
    assert.ok(Date.now() - Date.parse(tableOf('table_3').occupiedAt) < 60_000);
    await card(page, 'table_3').getByRole('button', { name: 'Boşalt' }).waitFor();
    await card(page, 'table_3').getByRole('button', { name: 'Boşalt' }).click();
    await h.until(() => tableOf('table_3').status === 'empty' && tableOf('table_3').occupiedAt === null, 'table 3 freed');
    await card(page, 'table_x').getByRole('button', { name: 'Masayı sil' }).click();
    await h.until(() => !merkez().qrTables.some((t) => t.id === 'table_x'), 'table x deleted');
    await card(page, 'table_x').waitFor({ state: 'detached' });
    assert.equal(tableOf('table_1').status, 'occupied');

    // A failing write says so with the service's text, else the general one.
    h.state.failures['PATCH /api/vendor/businesses/branches'] = [500, { error: 'Masa listesi kilitli' }];
    await card(page, 'table_1').getByRole('button', { name: 'Boşalt' }).click();
    await untilToast(page, 'Masa listesi kilitli');
    h.state.failures['PATCH /api/vendor/businesses/branches'] = [500, {}];
    await card(page, 'table_1').getByRole('button', { name: 'Masayı sil' }).click();
    await untilToast(page, 'İşlem tamamlanamadı. Lütfen tekrar deneyin.');
    assert.ok(merkez().qrTables.some((t) => t.id === 'table_1'));
  });

  it('accepts and rejects waiting guest orders, and says when that fails', async () => {
    h.state.orders.push(
      { id: 'q-old', businessId: 'b1', branchId: 'br1', orderNumber: 3001, status: 'pending', orderSource: 'qr', tableId: 'table_1', paymentStatus: 'unpaid', items: [], createdAt: ago(30) },
      { id: 'q-new', businessId: 'b1', branchId: 'br1', orderNumber: 3002, status: 'pending', orderSource: 'qr', tableId: 'table_1', paymentStatus: 'unpaid', items: [], createdAt: ago(3) },
      { id: 'q-paid', businessId: 'b1', branchId: 'br1', orderNumber: 3003, status: 'pending', orderSource: 'qr', tableId: 'table_3', paymentStatus: 'paid', items: [], createdAt: ago(3) },
    );
    const { page } = await openTables();
    await card(page, 'table_1').getByText('Bekleyen Sipariş #3002').waitFor();
    assert.equal(await card(page, 'table_3').getByTestId('pending-order').count(), 0, 'a paid order waits for nobody');
    assert.equal(await card(page, 'table_4').getByText('Bekleyen Sipariş #1041').count(), 1);

    h.state.failures['PATCH /api/vendor/orders'] = [409, { error: 'Sipariş başka bir cihazda güncellendi' }];
    await card(page, 'table_4').getByRole('button', { name: 'Onayla' }).click();
    await untilToast(page, 'Sipariş başka bir cihazda güncellendi');
    delete h.state.failures['PATCH /api/vendor/orders'];

    await card(page, 'table_4').getByRole('button', { name: 'Onayla' }).click();
    await card(page, 'table_4').getByTestId('pending-order').waitFor({ state: 'detached' });
    await card(page, 'table_1').getByRole('button', { name: 'Reddet' }).click();
    await card(page, 'table_1').getByText('Bekleyen Sipariş #3001').waitFor();
    assert.deepEqual(orderPatches().slice(-2), [
      { orderId: 'o1', status: 'confirmed' },
      { orderId: 'q-new', status: 'cancelled', cancelReason: 'Vendor rejected from QR menu' },
    ]);
    assert.equal(h.state.orders.find((o) => o.id === 'o1').status, 'confirmed');

    // Confirmed on another device after the page read it: "Reddet" leaves it confirmed and says why.
    const sent = orderPatches().length;
    h.state.orders.find((o) => o.id === 'q-old').status = 'confirmed';
    await card(page, 'table_1').getByRole('button', { name: 'Reddet' }).click();
    await untilToast(page, 'Bu kaydın durumu bu arada değişti; liste yenilendi.');
    assert.equal(orderPatches().length, sent, 'an order confirmed elsewhere was cancelled');
    assert.equal(h.state.orders.find((o) => o.id === 'q-old').status, 'confirmed');
  });

  it('takes a staff order once though its first answer was lost, then collects cash after a failing payment', async () => {
    const { page, context } = await openTables();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: h.site.url });
    await card(page, 'table_1').getByRole('button', { name: 'Sipariş Ver' }).click();
    const sheet = page.getByTestId('order-sheet');
    await sheet.getByRole('heading', { name: 'Masa 1 — Sipariş' }).waitFor();
    await sheet.getByTestId('sheet-search').fill('turk');
    await sheet.locator('[data-product-id="p1"]').getByRole('button').click();
    await sheet.getByTestId('sheet-search').fill('');
    await sheet.locator('[data-product-id="p2"]').getByRole('button', { name: /^Büyük/ }).click();
    await sheet.locator('[data-product-id="p2"]').getByRole('button', { name: /^Büyük/ }).click();
    await sheet.getByLabel('Sipariş notu (isteğe bağlı)').fill('Şekersiz');
    assert.equal((await sheet.getByTestId('sheet-subtotal').textContent()).replace(/\s/g, ' '), '370,00 ₺');

    h.state.qrOrderAnswersLost = 1;
    await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
    await sheet.getByTestId('sheet-error').getByText('Zaman aşımı').waitFor();
    await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
    await sheet.getByText('Sipariş oluşturuldu.').waitFor();
    const sent = h.requests('/api/vendor/orders/qr').map((r) => r.body);
    assert.equal(sent.length, 2);
    assert.equal(sent[0].idempotencyKey, sent[1].idempotencyKey, 'the retry is the same order');
    assert.deepEqual(sent[0].items, [
      { productId: 'p1', quantity: 1, note: 'Şekersiz' },
      { productId: 'p2', quantity: 2, variantId: 'p2-l', note: 'Şekersiz' },
    ]);
    assert.deepEqual({ ...sent[0], items: undefined, idempotencyKey: undefined }, {
      businessId: 'b1', branchId: 'br1', tableId: 'table_1', tableName: 'Masa 1', paymentMethod: 'cash', items: undefined, idempotencyKey: undefined,
    });
    const taken = h.state.orders.filter((o) => o.tableId === 'table_1');
    assert.equal(taken.length, 1, 'one order for two attempts');
    assert.equal(await sheet.getByText('Sepet boş — soldaki listeden ürün ekleyin.').count(), 1);

    // The link of the order made here; a second one replaces the first.
    await sheet.getByRole('button', { name: 'Ödeme Linki' }).click();
    await untilToast(page, 'Ödeme linki kopyalandı! Müşteriye gönderebilirsiniz.');
    await sheet.getByRole('button', { name: 'Ödeme Linki' }).click();
    await untilToast(page, 'Yeni bağlantı kopyalandı. Daha önce paylaştığınız bağlantı artık geçerli değil.');
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /odeme\/qr-.+\?v=2$/);

    // A second order, then cash for both: the first payment fails and the table stays occupied.
    await sheet.locator('[data-product-id="p3"]').getByRole('button').click();
    await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
    await h.until(() => h.state.orders.filter((o) => o.tableId === 'table_1').length === 2, 'the second order');
    await h.until(async () => (await sheet.getByTestId('sheet-cart').count()) === 0, 'the cart emptied');
    h.state.failures['PATCH /api/vendor/orders'] = [500, { error: 'Ödeme kaydedilemedi' }];
    await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click();
    await sheet.getByTestId('sheet-error').getByText('Ödeme kaydedilemedi').waitFor();
    assert.equal(tableOf('table_1').status, 'occupied');
    delete h.state.failures['PATCH /api/vendor/orders'];
    // The first order cancelled on another device meanwhile: nothing is paid, and the sheet says why.
    const first = h.state.orders.find((o) => o.tableId === 'table_1');
    const was = first.status;
    first.status = 'cancelled';
    const payments = () => h.requests('/api/vendor/orders').filter((r) => r.method === 'PATCH').length;
    const before = payments();
    await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click();
    await sheet.getByTestId('sheet-error').getByText('Bu kaydın durumu bu arada değişti', { exact: false }).waitFor();
    assert.equal(payments(), before, 'an order cancelled elsewhere was paid');
    assert.equal(tableOf('table_1').status, 'occupied');
    first.status = was;
    await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.deepEqual(h.state.orders.filter((o) => o.tableId === 'table_1').map((o) => o.paymentStatus), ['paid', 'paid']);
    await h.until(() => tableOf('table_1').status === 'empty', 'the table freed');
  });

  it('saves the auto-release time within its range and follows realtime table lists per branch', async () => {
    const { page } = await openTables();
    // The page's own field: on a return the page's last snapshot may still cover it, with the time it held then.
    const field = page.locator('main#icerik [data-panel-slot="qr-menu"]').getByLabel('Otomatik boşalma süresi', { exact: true });
    assert.equal(await field.inputValue(), '90');
    for (const [typed, saved] of [['2', 5], ['1000', 480]]) {
      await field.fill(typed);
      await page.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click();
      await untilToast(page, `Otomatik boşalma süresi kaydedildi: ${saved} dakika`);
      assert.deepEqual(branchWrites().at(-1).body, { id: 'br1', qrAutoReleaseMinutes: saved });
    }
    h.state.failures['PATCH /api/vendor/businesses/branches'] = [500, {}];
    await field.fill('30');
    await page.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click();
    await untilToast(page, 'Süre kaydedilemedi');
    // A time on its way is unsaved until its answer: leaving asks, offers no "Geri Al" for what was
    // sent, and İptal keeps the page with the time as typed.
    let release;
    h.state.holdRequest = (method, path) => (method === 'PATCH' && path === '/api/vendor/businesses/branches' ? new Promise((r) => { release = r; }) : null);
    const sent = branchWrites().length;
    await field.fill('45');
    await page.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => branchWrites().length > sent, 'the held save');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByText('Bu sayfada bir kayıt sürüyor.', { exact: false }).waitFor();
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for a time already sent');
    await guard.getByRole('button', { name: 'İptal' }).click();
    release();
    h.state.holdRequest = null;
    await page.getByTestId('auto-release').locator('button[aria-busy="true"]').waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().activePage), 'qr-menu');
    assert.equal(await field.inputValue(), '45');

    // Left to run into another business ("Kaydet ve Devam Et") and failed there: the failure is told
    // where the user is, and the typed time is in the field again on the return, still unsaved.
    const where = () => page.evaluate(() => window.__movarkTest.store.getState().businessId);
    h.state.holdRequest = (method, path) => (method === 'PATCH' && path === '/api/vendor/businesses/branches' ? new Promise((r) => { release = r; }) : null);
    const left = branchWrites().length;
    await field.fill('50');
    await page.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => branchWrites().length > left, 'the held save');
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b2', page: 'dashboard' }));
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await where()) === 'b2', 'the other business');
    release();
    await page.getByTestId('toast').filter({ hasText: 'Ayşe Kafe — ' }).filter({ hasText: 'Masa Yönetimi ve QR: değişiklikler kaydedilemedi.' }).waitFor();
    h.state.holdRequest = null;
    delete h.state.failures['PATCH /api/vendor/businesses/branches'];
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b1', branch: 'br1', page: 'qr-menu' }));
    await h.until(async () => (await field.inputValue()) === '50', 'the typed time on the return');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();

    const before = await page.locator('[data-table-id]').count();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('socket:table-status', {
      detail: { branchId: 'br2', qrTables: [{ id: 'z', name: 'Z', status: 'empty', occupiedAt: null }] },
    })));
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('socket:table-status', {
      detail: { branchId: 'br1', qrTables: [{ id: 'table_1', name: 'Masa 1', status: 'occupied', occupiedAt: new Date().toISOString() }] },
    })));
    await h.until(async () => (await page.locator('[data-table-id]').count()) === 1, 'the realtime list of this branch');
    assert.ok(before > 1);
    assert.equal(await card(page, 'table_1').getAttribute('data-status'), 'occupied');
    assert.equal(await card(page, 'z').count(), 0);
  });

  it('draws the QR code with the business logo or plain, downloads it and copies its link', async () => {
    const { page, context } = await openTables({ viewport: { width: 1280, height: 900 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: h.site.url });
    await page.getByLabel('İşletme logosu').check();
    await card(page, 'table_1').getByRole('button', { name: 'QR Göster' }).click();
    const dialog = page.getByTestId('qr-dialog');
    await dialog.getByRole('heading', { name: 'Masa 1 - QR Kod' }).waitFor();
    await dialog.locator('[data-drawn="logo"] canvas').waitFor();
    assert.ok(h.requests('/uploads/logos/ayse-kafe.png').length >= 1);
    await h.screenshot(page, 'qr-menu-qr-styled-logo', { element: dialog });

    const downloading = page.waitForEvent('download');
    await dialog.getByRole('button', { name: 'İndir' }).click();
    assert.equal((await downloading).suggestedFilename(), 'qr-Masa 1.png');
    await dialog.getByRole('button', { name: 'Link Kopyala' }).click();
    await h.until(async () => (await page.evaluate(() => navigator.clipboard.readText())).includes('tableName=Masa%201'), 'the table link');
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /\/siparis\/ayse-kafe\?branch=br1&table=table_1&tableName=Masa%201$/);
    await page.keyboard.press('Escape');

    await page.getByLabel('Stilli QR (yuvarlatılmış, logo alanı)').uncheck();
    await card(page, 'table_3').getByRole('button', { name: 'QR Göster' }).click();
    await dialog.locator('[data-drawn="plain"] canvas').waitFor();
    assert.equal(await dialog.locator('canvas').evaluate((c) => c.width), 300);
    await h.screenshot(page, 'qr-menu-qr-plain', { element: dialog });
    await page.keyboard.press('Escape');

    // A logo that is not there: the code comes without it, and the toast says why.
    h.state.logoFiles = [];
    await page.getByLabel('Stilli QR (yuvarlatılmış, logo alanı)').check();
    await page.getByLabel('Şube logosu').check();
    await card(page, 'table_4').getByRole('button', { name: 'QR Göster' }).click();
    await untilToast(page, 'Logo yüklenemedi: Logo dosyası bulunamadı (404). QR kodlar logosuz oluşturulacak.');
    await dialog.locator('[data-drawn="plain"] canvas').waitFor();
  });

  it('opens the customer page in the browser and looks right in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      const { page } = await openTables({ theme, viewport: { width: 1280, height: 1000 } });
      await card(page, 'table_3').waitFor();
      if (theme === 'light') {
        await card(page, 'table_1').getByRole('button', { name: 'Müşteri sayfasını tarayıcıda aç' }).click();
        await h.until(async () => (await h.calls(page, 'shell_open_external')).length === 1, 'the customer page');
        assert.match((await h.calls(page, 'shell_open_external'))[0].url, /\/siparis\/ayse-kafe\?branch=br1&table=table_1&tableName=Masa%201$/);
      }
      await h.screenshot(page, `qr-menu-${theme}`);
    }
  });
});

describe('the staff order sheet while it works', () => {
  async function openSheet(page) {
    await card(page, 'table_1').getByRole('button', { name: 'Sipariş Ver' }).click();
    const sheet = page.getByTestId('order-sheet');
    await sheet.locator('[data-product-id="p1"]').getByRole('button').click();
    await sheet.getByTestId('sheet-cart').waitFor();
    return sheet;
  }

  it('takes no item while its order is sent, so none is dropped when the cart empties', async () => {
    const { page, problems } = await openTables();
    const sheet = await openSheet(page);
    let release;
    const held = new Promise((r) => { release = r; });
    h.state.holdAnswer = (method, p) => (method === 'POST' && p === '/api/vendor/orders/qr' ? held : null);
    await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
    try {
      await h.until(() => h.requests('/api/vendor/orders/qr').length === 1, 'the order sent');
      const add = sheet.locator('[data-product-id="p3"]').getByRole('button');
      assert.equal(await add.isDisabled(), true, 'a product can be added while the order is sent');
      await add.click({ force: true });
      await sheet.getByRole('button', { name: 'Artır' }).click({ force: true });
      assert.deepEqual(await sheet.getByTestId('line-quantity').allTextContents(), ['1']);
    } finally {
      release();
    }
    await sheet.getByText('Sipariş oluşturuldu.').waitFor();
    assert.deepEqual(h.requests('/api/vendor/orders/qr').map((r) => r.body.items.map((i) => i.productId)), [['p1']]);
    assert.deepEqual(problems, []);
  });

  it("stays open with the orders it made when the business re-read after an order fails, and closes only by its own buttons", async () => {
    const { page, problems } = await openTables();
    const sheet = await openSheet(page);
    h.state.failures['GET /api/vendor/businesses?businessId'] = [500, { error: 'Sunucu meşgul' }];
    await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
    await sheet.getByText('Sipariş oluşturuldu.').waitFor();
    const readError = sheet.getByTestId('sheet-read-error');
    await readError.getByText('Sunucu meşgul').waitFor();
    await h.settled();
    assert.equal(await sheet.count(), 1);
    // The order it made is still its own: its payment link is offered; nothing is sent until the read is back.
    await sheet.getByRole('button', { name: 'Ödeme Linki' }).waitFor();
    assert.equal(await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).isDisabled(), true);
    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await h.pressRetry(readError, 'Tekrar dene');
    await readError.waitFor({ state: 'detached' });
    await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.deepEqual(h.state.orders.filter((o) => o.tableId === 'table_1').map((o) => o.paymentStatus), ['paid']);
    await h.until(() => tableOf('table_1').status === 'empty', 'the table freed');
    assert.deepEqual(problems, []);
  });

  // Left for another branch while the first step's answer is held (the payment of an order made
  // before, or the order of the cart sent with the press): the table of the sheet's own branch is
  // still freed; freeing it refused is told where the user is, and what was stored before stays.
  const ORDER = (method, p) => method === 'POST' && p === '/api/vendor/orders/qr';
  const PAYMENT = (method, p) => method === 'PATCH' && p === '/api/vendor/orders';
  for (const { name, heldFirst, closeRefused } of [
    { name: 'pays and frees the table of its own branch when the user leaves while the payment is sent', heldFirst: PAYMENT, closeRefused: false },
    { name: "sends the cart's order, pays it and frees the table when the user leaves while the order is sent", heldFirst: ORDER, closeRefused: false },
    { name: 'tells a refused freeing of a pay-and-close the user left, and keeps the payment it stored', heldFirst: PAYMENT, closeRefused: true },
  ]) {
    it(name, async () => {
      const { page, problems } = await openTables();
      const sheet = await openSheet(page);
      if (heldFirst === PAYMENT) {
        await sheet.getByRole('button', { name: 'Siparişi oluştur' }).click();
        await sheet.getByText('Sipariş oluşturuldu.').waitFor();
      }
      let release;
      const held = new Promise((r) => { release = r; });
      h.state.holdAnswer = (method, p) => (heldFirst(method, p) ? held : null);
      h.state.refuseRequest = (method, p) => (closeRefused && method === 'PATCH' && p === '/api/vendor/businesses/branches' ? [500, { error: 'Sunucu bakımda' }] : null);
      await sheet.getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click();
      await h.until(() => h.state.log.some((r) => heldFirst(r.method, r.path)) && orderPatches().length === (heldFirst === PAYMENT ? 1 : 0), 'the first step sent');
      const branch = page.getByTestId('branch-select');
      await branch.selectOption('br2');
      const guard = page.getByTestId('unsaved-dialog');
      await guard.waitFor();
      await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
      await h.until(async () => (await branch.inputValue()) === 'br2', 'the seaside branch');
      h.state.holdAnswer = null;
      release();
      await h.settled();
      assert.deepEqual(h.state.orders.filter((o) => o.tableId === 'table_1').map((o) => o.paymentStatus), ['paid']);
      assert.deepEqual(branchWrites().map((r) => r.body.id), ['br1'], 'the table was not freed in its own branch alone');
      const told = page.getByTestId('toast').filter({ hasText: 'kaydedilemedi' });
      if (closeRefused) await told.filter({ hasText: 'Ayşe Kafe — Merkez' }).filter({ hasText: 'Masa Yönetimi ve QR' }).waitFor();
      else assert.equal(await told.count(), 0, 'a stored pay-and-close was told as failed');
      assert.equal(tableOf('table_1').status, closeRefused ? 'occupied' : 'empty');
      // Back there, the table is drawn as stored.
      await branch.selectOption('br1');
      await h.until(async () => (await card(page, 'table_1').getAttribute('data-status')) === tableOf('table_1').status, 'the stored table drawn');
      assert.deepEqual(problems, []);
    });
  }
});

describe('the QR dialog of a table with a long name', () => {
  const LONG = 'Bahçe Terası Şömine Yanı Büyük Aile Masası Pencere Kenarı Numara Yedi';
  for (const language of ['tr', 'en']) {
    for (const theme of ['light', 'dark']) {
      it(`wraps the title between words (${language}, ${theme})`, async () => {
        tableOf('table_3').name = LONG;
        const { page } = await openTables({ theme, language, viewport: { width: 1280, height: 900 } });
        await card(page, 'table_3').locator('[data-testid="table-status"]').waitFor();
        await card(page, 'table_3').getByRole('button').filter({ hasText: /QR/ }).click();
        const dialog = page.getByTestId('qr-dialog');
        const title = dialog.getByRole('heading');
        await dialog.locator('[data-drawn] canvas').waitFor();
        const shape = await title.evaluate((el) => {
          const text = el.firstChild;
          const words = [];
          for (const m of text.textContent.matchAll(/\S+/g)) {
            const range = document.createRange();
            range.setStart(text, m.index);
            range.setEnd(text, m.index + m[0].length);
            // A word broken across lines has a box on each.
            words.push([m[0], new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size]);
          }
          return { lines: Math.round(el.getBoundingClientRect().height / parseFloat(getComputedStyle(el).lineHeight)), words, fits: el.scrollWidth <= el.clientWidth };
        });
        assert.ok(shape.lines >= 2, `the long title is on ${shape.lines} line(s)`);
        assert.deepEqual(shape.words.filter(([, lines]) => lines > 1), [], 'a word is broken across lines');
        assert.equal(shape.fits, true);
        await h.screenshot(page, `qr-menu-qr-long-name-${language}-${theme}`, { element: dialog });
      });
    }
  }
});

describe('QR drawing after a failure, and the size fields', () => {
  it('draws the next table after one drawing failed, and takes a typed size when it is committed', async () => {
    // A name this long makes a link no QR code can hold: that drawing fails.
    merkez().qrTables.push({ id: 'table_long', name: 'Uzun'.repeat(900), status: 'available' });
    const { page } = await openTables({ viewport: { width: 1280, height: 900 } });
    await card(page, 'table_long').getByRole('button', { name: 'QR Göster' }).click();
    const dialog = page.getByTestId('qr-dialog');
    await dialog.getByRole('alert').waitFor();
    await page.keyboard.press('Escape');
    await card(page, 'table_3').getByRole('button', { name: 'QR Göster' }).click();
    await dialog.locator('[data-drawn] canvas').waitFor();
    assert.equal(await dialog.getByRole('alert').count(), 0);
    await page.keyboard.press('Escape');

    await page.getByText('QR detay ayarları').click();
    const width = page.getByLabel('Boyut (px) · Genişlik');
    await width.fill('');
    await width.pressSequentially('300');
    assert.equal(await width.inputValue(), '300');
    await width.press('Tab');
    assert.equal(await width.inputValue(), '300');
    await width.fill('9000');
    await width.press('Enter');
    assert.equal(await width.inputValue(), '512');
  });
});
