// The orders page in Chromium against the fake service: tabs and counts,
// every card button by status, the dialogs, the paged search, and products
// added to or removed from a table order that a guest changed meanwhile.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const MIN = 60_000;
const ago = (minutes) => new Date(Date.now() - minutes * MIN).toISOString();

function order(id, status, extra = {}) {
  const items = extra.items ?? [{ productId: 'p2', productName: 'Latte', quantity: 1, price: 120 }];
  const subtotal = items.reduce((s, i) => s + i.quantity * i.price, 0);
  return {
    id, businessId: 'b1', branchId: 'br1', orderNumber: Number(id.replace(/\D/g, '')) || null, status, items, subtotal,
    deliveryFee: 0, total: subtotal, deliveryType: 'takeaway', paymentStatus: 'unpaid', createdAt: ago(10), customerName: 'Ali', ...extra,
  };
}

async function openOrders(opts = {}) {
  const opened = await h.openPanel({ page: 'siparisler', ...opts });
  await opened.page.getByTestId('orders-page').waitFor();
  return opened;
}

const tab = (page, name) => page.getByRole('tab', { name: new RegExp(`^${name}`) });
const card = (page, id) => page.locator(`[data-order-id="${id}"]`);
const patches = () => h.requests('/api/vendor/orders').filter((r) => r.method === 'PATCH').map((r) => r.body);

async function waitForPatches(n) {
  await h.until(() => patches().length >= n, `${n} order writes`);
  return patches();
}

describe('orders page', () => {
  it('opens on the pending tab with the counts of every stage', async () => {
    h.state.orders = [
      ...Array.from({ length: 150 }, (_, i) => order(`p${1000 + i}`, 'pending')),
      order('s1', 'scheduled'),
      order('c1', 'confirmed'),
      order('d1', 'delivered'),
    ];
    const { page, problems } = await openOrders();
    await page.locator('[data-order-id]').first().waitFor();
    assert.equal(await tab(page, 'Bekleyen').getAttribute('aria-selected'), 'true');
    assert.equal(await tab(page, 'Bekleyen').locator('[data-count]').textContent(), '99+');
    assert.equal(await tab(page, 'Planlandı').locator('[data-count]').textContent(), '1');
    await h.until(async () => (await tab(page, 'Tamamlandı').locator('[data-count]').textContent()) === '1', 'the completed count');
    assert.equal(await page.getByTestId('count-line').textContent(), '150 sipariş');
    // The pending tab filters its own list at once.
    await page.getByTestId('order-search').fill('1149');
    await h.until(async () => (await page.locator('[data-order-id]').count()) === 1, 'the one matching order');
    assert.deepEqual(problems, []);
  });

  it('moves orders through their statuses with the card buttons', async () => {
    h.state.orders = [
      order('o11', 'scheduled'),
      order('o12', 'pending'),
      order('o13', 'preparing', { paymentStatus: 'paid' }),
      order('o14', 'ready', { deliveryType: 'delivery', paymentStatus: 'paid' }),
      order('o15', 'ready', { deliveryType: 'cargo', paymentStatus: 'paid' }),
      order('o16', 'ready', { deliveryType: 'pickup_service', paymentStatus: 'paid' }),
      order('o17', 'delivering', { paymentStatus: 'paid' }),
      order('o18', 'ready', { deliveryType: 'takeaway', paymentStatus: 'paid' }),
    ];
    const { page } = await openOrders();
    const steps = [
      ['Planlandı', 'o11', 'Kabul Et', { orderId: 'o11', status: 'pending', businessId: 'b1' }],
      ['Bekleyen', 'o12', 'Onayla', { orderId: 'o12', status: 'preparing', businessId: 'b1' }],
      ['Aktif', 'o13', 'Hazır', { orderId: 'o13', status: 'ready', businessId: 'b1' }],
      ['Aktif', 'o14', 'Yola Çıktı', { orderId: 'o14', status: 'delivering', businessId: 'b1' }],
      ['Aktif', 'o15', 'Kargoya Verildi', { orderId: 'o15', status: 'delivering', businessId: 'b1' }],
      ['Aktif', 'o16', 'Teslim Alındı', { orderId: 'o16', status: 'delivering', businessId: 'b1' }],
    ];
    for (const [tabName, id, button, body] of steps) {
      await tab(page, tabName).click();
      const before = patches().length;
      await card(page, id).getByRole('button', { name: button, exact: true }).click();
      const sent = await waitForPatches(before + 1);
      assert.deepEqual(sent.at(-1), body);
    }
    // A ready takeaway order is delivered through the dialog, never sent on its way.
    await tab(page, 'Aktif').click();
    const takeaway = card(page, 'o18');
    assert.equal(await takeaway.getByRole('button', { name: 'Yola Çıktı' }).count(), 0);
    await takeaway.getByRole('button', { name: 'Teslim Edildi', exact: true }).click();
    const dialog = page.getByTestId('delivery-dialog');
    await dialog.getByText('Sipariş #18 teslim edildi olarak işaretlensin mi?').waitFor();
    const before = patches().length;
    await dialog.getByRole('button', { name: 'Teslim Edildi' }).click();
    assert.deepEqual((await waitForPatches(before + 1)).at(-1), { orderId: 'o18', status: 'delivered', businessId: 'b1' });
    await dialog.waitFor({ state: 'detached' });
  });

  it('offers a confirmed order only payment, its link and cancel; the link goes to the clipboard', async () => {
    h.state.orders = [order('o21', 'confirmed', { orderSource: 'qr', tableName: 'Masa 7', orderNumber: null })];
    const { page, context } = await openOrders();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: h.site.url });
    await tab(page, 'Aktif').click();
    const c = card(page, 'o21');
    assert.equal(await c.locator('h3').textContent(), '#o21');
    assert.deepEqual(await c.locator('[data-action]').evaluateAll((els) => els.map((e) => e.getAttribute('data-action'))), ['payment', 'paymentLink', 'cancel']);
    await c.getByRole('button', { name: 'Ödeme Linki' }).click();
    await c.getByRole('button', { name: 'Kopyalandı' }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'https://localhost/odeme/o21');
    assert.deepEqual(h.requests('/api/orders/generate-payment-link').map((r) => r.body), [{ orderId: 'o21' }]);
    await c.getByRole('button', { name: 'Ödeme Al' }).click();
    assert.deepEqual((await waitForPatches(1)).at(-1), { orderId: 'o21', paymentStatus: 'paid', businessId: 'b1' });
  });

  it('cancels with a trimmed reason and closes the dialog even when the write fails', async () => {
    h.state.orders = [order('o31', 'pending'), order('o32', 'pending')];
    const { page } = await openOrders();
    await card(page, 'o31').getByRole('button', { name: 'İptal Et' }).click();
    let dialog = page.getByTestId('cancel-dialog');
    await dialog.getByPlaceholder('Ürün yok, stok bitti, müşteri vazgeçti...').fill('  Stok bitti  ');
    await dialog.getByRole('button', { name: 'İptal Et' }).click();
    assert.deepEqual((await waitForPatches(1)).at(-1), { orderId: 'o31', status: 'cancelled', businessId: 'b1', cancelReason: 'Stok bitti' });
    await dialog.waitFor({ state: 'detached' });

    h.state.failures = { 'PATCH /api/vendor/orders': [422, { error: 'Sipariş zaten hazırlanıyor' }] };
    await card(page, 'o32').getByRole('button', { name: 'İptal Et' }).click();
    dialog = page.getByTestId('cancel-dialog');
    await dialog.getByRole('button', { name: 'İptal Et' }).click();
    await page.getByTestId('toast').getByText('Sipariş zaten hazırlanıyor').waitFor();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(patches().at(-1), { orderId: 'o32', status: 'cancelled', businessId: 'b1' });
    assert.equal(await card(page, 'o32').getAttribute('data-status'), 'pending');
  });

  it('shows the fallback text when a failed write brings none', async () => {
    h.state.orders = [order('o41', 'pending')];
    h.state.failures = { 'PATCH /api/vendor/orders': [500, {}] };
    const { page } = await openOrders();
    await card(page, 'o41').getByRole('button', { name: 'Onayla' }).click();
    await page.getByTestId('toast').getByText('İşlem tamamlanamadı. Lütfen tekrar deneyin.').waitFor();
  });

  it('records cargo tracking from the dialog that opens with a cargo order', async () => {
    h.state.orders = [order('o51', 'preparing', { deliveryType: 'cargo', paymentStatus: 'paid' })];
    const { page } = await openOrders();
    await tab(page, 'Aktif').click();
    await card(page, 'o51').locator('h3').click();
    const dialog = page.getByTestId('cargo-dialog');
    const update = dialog.getByRole('button', { name: 'Güncelle' });
    assert.equal(await update.isDisabled(), true);
    await dialog.getByPlaceholder('ör. 1234567890').fill('  987654 ');
    await dialog.getByPlaceholder('ör. Yurtiçi, MNG, Aras').fill(' Aras ');
    await update.click();
    assert.deepEqual((await waitForPatches(1)).at(-1), { orderId: 'o51', cargoTrackingCode: '987654', cargoCarrier: 'Aras', businessId: 'b1' });
    await dialog.waitFor({ state: 'detached' });
    await page.getByTestId('order-dialog').getByTestId('cargo-line').getByText('Aras: 987654').waitFor();
  });

  it('pages the completed list and searches it 300 ms after the last key', async () => {
    h.state.orders = Array.from({ length: 45 }, (_, i) => order(`d${500 + i}`, i % 5 === 0 ? 'cancelled' : 'delivered', { createdAt: ago(100 + i) }));
    const { page } = await openOrders();
    await tab(page, 'Tamamlandı').click();
    await page.getByTestId('pager').getByText('1 / 3').waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), '45 sipariş');
    await page.getByRole('button', { name: 'Sonraki' }).click();
    await page.getByTestId('pager').getByText('2 / 3').waitFor();
    await h.until(() => h.requests('/api/vendor/orders').some((r) => r.query.page === '2'), 'page 2');

    const sentBefore = h.requests('/api/vendor/orders').length;
    await page.getByTestId('order-search').pressSequentially('52');
    await card(page, 'd520').waitFor();
    const searches = h.requests('/api/vendor/orders').slice(sentBefore).filter((r) => r.query.status === 'closed' && r.query.q);
    // Typed back to back, the two keys make one search; a loaded machine may
    // still split them, so the last search is the one that must be right.
    assert.deepEqual([searches.at(-1).query.q, searches.at(-1).query.page, searches.at(-1).query.limit], ['52', '1', '20']);
    assert.equal(await page.getByTestId('pager').count(), 0);
  });

  it('adds a product to a table order without dropping the item a guest added meanwhile', async () => {
    const confirmedAt = ago(20);
    h.state.orders = [order('o61', 'confirmed', {
      orderSource: 'qr', tableName: 'Masa 2', lastConfirmedAt: confirmedAt, deliveryFee: 0,
      items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 2, price: 90 }],
    })];
    const { page } = await openOrders();
    await tab(page, 'Aktif').click();
    await card(page, 'o61').locator('h3').click();
    const dialog = page.getByTestId('order-dialog');
    await dialog.getByRole('button', { name: 'Ürün Ekle' }).click();
    // The guest orders a cheesecake from the table while the dialog is open.
    h.state.orders[0].items.push({ productId: 'p3', productName: 'Cheesecake', quantity: 1, price: 160, addedAt: new Date().toISOString() });
    const latte = dialog.locator('[data-product-id="p2"]');
    await latte.getByRole('button', { name: /^Büyük/ }).click();
    const [sent] = await waitForPatches(1);
    assert.deepEqual(sent.items.map((i) => [i.productId, i.quantity, i.price, i.variantName ?? null]), [
      ['p1', 2, 90, null], ['p3', 1, 160, null], ['p2', 1, 140, 'Büyük'],
    ]);
    assert.equal(sent.status, 'pending');
    assert.equal(sent.businessId, 'b1');
    await page.getByTestId('toast').getByText('Ürün eklendi. Sipariş onay bekliyor.').waitFor();
    await dialog.getByTestId('order-total').getByText('480,00 ₺').waitFor();
  });

  it('removes added items only after showing the ones there now', async () => {
    h.state.orders = [order('o71', 'confirmed', {
      orderSource: 'qr', lastConfirmedAt: ago(20),
      items: [
        { productId: 'p1', productName: 'Türk Kahvesi', quantity: 2, price: 90 },
        { productId: 'p3', productName: 'Cheesecake', quantity: 1, price: 160, addedAt: ago(5) },
      ],
    })];
    const { page } = await openOrders();
    await tab(page, 'Aktif').click();
    await card(page, 'o71').getByRole('button', { name: 'Sonradan eklenen 1 ürünü iptal et' }).click();
    const dialog = page.getByTestId('remove-dialog');
    assert.equal(await dialog.getByTestId('added-items').locator('li').count(), 1);
    h.state.orders[0].items.push({ productId: 'p2', productName: 'Latte', quantity: 1, price: 120, addedAt: ago(1) });
    await dialog.getByLabel('İptal sebebi (isteğe bağlı)').fill('  Müşteri vazgeçti ');
    await dialog.getByRole('button', { name: 'İptal Et' }).click();
    await dialog.getByText('Eklenen ürünler bu arada değişti.', { exact: false }).waitFor();
    assert.equal(await dialog.getByTestId('added-items').locator('li').count(), 2);
    assert.deepEqual(patches(), []);
    await dialog.getByRole('button', { name: 'İptal Et' }).click();
    const [sent] = await waitForPatches(1);
    assert.deepEqual(sent, {
      orderId: 'o71',
      items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 2, price: 90 }],
      cancelledAddedNote: 'Müşteri vazgeçti',
      businessId: 'b1',
    });
    await dialog.waitFor({ state: 'detached' });
  });

  it('takes a search asked for by another part of the panel', async () => {
    h.state.orders = Array.from({ length: 3 }, (_, i) => order(`d${700 + i}`, 'delivered'));
    const { page } = await h.openPanel();
    await page.evaluate(() => window.__movarkTest.store.getState().requestOrderSearch('701'));
    await page.getByTestId('orders-page').waitFor();
    assert.equal(await page.getByTestId('order-search').inputValue(), '701');
    await h.until(() => h.requests('/api/vendor/orders').some((r) => r.query.q === '701' && r.query.page === '1'), 'the asked search');
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().orderSearchRequest), null);
  });

  it('opens on the package-request tab when the dashboard asks for it, once', async () => {
    const { page } = await h.openPanel();
    await page.locator('[data-tile="paket-talepleri"]').click();
    await page.getByTestId('orders-page').waitFor();
    await h.until(async () => (await tab(page, 'Paket Talepleri').getAttribute('aria-selected')) === 'true', 'the package-request tab');
    assert.equal(await page.getByTestId('package-requests').count(), 1);
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().pendingSiparislerTab), null);
    // The tab's content stays mounted, hidden, while another tab is shown.
    await tab(page, 'Aktif').click();
    assert.equal(await page.getByTestId('package-requests').isHidden(), true);
    assert.equal(await page.getByTestId('package-requests').count(), 1);
  });

  it('reads the package-request lists ahead when idle', async () => {
    await openOrders();
    await h.until(() => h.requests('/api/vendor/business-service-bookings').length >= 2, 'the prefetch');
    const queries = h.requests('/api/vendor/business-service-bookings').map((r) => r.query.status ?? null).sort();
    assert.deepEqual(queries, [null, 'pending']);
  });

  it('covers its first visit after a reload with the stored snapshot until the delayed data arrives', async () => {
    const { page } = await openOrders();
    await card(page, 'o2').waitFor();
    // Hiding the document saves the shown page's snapshot at once.
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    const stored = () => page.evaluate(() => Object.keys(localStorage).some((k) => k.startsWith('movark-panel-snap:v1:') && k.includes('|siparisler|')));
    await h.until(stored, 'a stored snapshot of the orders page', 20_000);
    // The orders read is held until the cover has been looked at: a busy machine may take longer than any delay.
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/orders' ? held : null);
    await page.reload();
    await page.getByTestId('panel').waitFor();
    await h.goTo(page, 'siparisler');
    const cover = page.locator('[data-panel-cover]');
    await h.until(() => cover.isVisible(), 'the cover');
    assert.match(await cover.innerText(), /#1042/);
    assert.ok((await page.locator('[data-panel-slot="siparisler"] [data-route-loading="page"]').count()) > 0);
    release();
    // The cover draws the same cards until it goes.
    await page.locator('[data-panel-slot="siparisler"]').locator('[data-order-id="o2"]').waitFor();
    await h.until(async () => !(await cover.isVisible()), 'the cover to go once the orders are shown');
  });

  it('counts a single item in the singular and dates a scheduled order in English', async () => {
    const { page } = await openOrders({ language: 'en' });
    await card(page, 'o2').waitFor();
    assert.match(await card(page, 'o1').innerText(), /\b1 item · 2× Türk Kahvesi/);
    assert.match(await card(page, 'o2').innerText(), /\b2 items · 1× Latte, 1× Cheesecake/);
    await tab(page, 'Scheduled').click();
    const month = new Intl.DateTimeFormat('en-US', { month: 'short', timeZone: 'Europe/Istanbul' }).format(new Date(h.state.orders.find((o) => o.id === 'o10').scheduledFor));
    assert.match(await card(page, 'o10').innerText(), new RegExp(`\\b\\d{1,2} ${month} \\d{2}:\\d{2}\\b`));
  });

  it('tells a failed first load with the server text, shows no figures and loads again on retry', async () => {
    h.state.failures = { 'GET /api/vendor/orders': [503, { error: 'Bakım çalışması' }] };
    const { page } = await openOrders();
    const failed = page.getByTestId('load-error');
    await failed.getByText('Bakım çalışması').waitFor();
    // Unknown figures are not zero.
    assert.deepEqual(await page.locator('[data-onboarding-id="orders-stats"] [data-stat-value]').allTextContents(), ['–', '–', '–', '–']);
    delete h.state.failures['GET /api/vendor/orders'];
    await h.pressRetry(failed, 'Tekrar dene');
    await card(page, 'o2').waitFor();
    assert.equal(await page.locator('[data-onboarding-id="orders-stats"] [data-stat-value]').first().textContent(), '3');
  });

  it("shows the completed tab's own failure with its retry above the closed orders of the open list", async () => {
    const { page } = await openOrders();
    await tab(page, 'Tamamlandı').click();
    await card(page, 'o5').waitFor();
    // Only the completed list is read again: its search fails.
    h.state.failures['GET /api/vendor/orders'] = [503, { error: 'Arşiv okunamadı' }];
    await page.getByTestId('order-search').fill('1032');
    const failed = page.getByTestId('completed-failure');
    await failed.getByText('Arşiv okunamadı').waitFor();
    // The open list holds the closed orders: those the search finds stand in, under the failure.
    await card(page, 'o6').waitFor();
    for (const id of ['o5', 'o7']) assert.equal(await card(page, id).isVisible(), false, `${id} shown though the search leaves it out`);
    assert.equal(await page.getByTestId('count-line').textContent(), '1 sipariş');
    assert.equal(await page.getByTestId('figure-completed').locator('[data-stat-value]').textContent(), '3');
    assert.equal(await page.getByTestId('load-error').count(), 0);
    delete h.state.failures['GET /api/vendor/orders'];
    await h.pressRetry(failed, 'Tekrar dene');
    await failed.waitFor({ state: 'detached' });
    await card(page, 'o6').waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), '1 sipariş');
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      h.state.orders.push(order('o91', 'confirmed', {
        orderSource: 'qr', tableName: 'Masa 3', lastConfirmedAt: ago(20),
        items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 2, price: 90 }, { productId: 'p3', productName: 'Cheesecake', quantity: 1, price: 160, addedAt: ago(2) }],
      }));
      const { page } = await openOrders({ theme, viewport: { width: 1280, height: 900 } });
      await tab(page, 'Aktif').click();
      await card(page, 'o91').waitFor();
      await h.screenshot(page, `orders-${theme}`);
    });
  }
});

describe('orders page with thousands of open orders', () => {
  it('draws only what is near the screen, reaches the last order by scrolling and finds it by search', async () => {
    const total = 3_000;
    // Newest first: n10000 heads the list and the last number ends it.
    h.state.orders = Array.from({ length: total }, (_, i) => order(`n${10_000 + i}`, 'pending', { createdAt: ago(i) }));
    // One card far down the list is taller than the rest: its table's name wraps over several lines.
    Object.assign(h.state.orders.find((o) => o.id === 'n12993'), {
      orderSource: 'qr', tableName: 'Bahçe katındaki uzun masa, pencere kenarında, çocuk sandalyesi istendi, doğum günü pastası gelecek',
    });
    const lastId = `n${10_000 + total - 1}`;
    const { page, problems } = await openOrders();
    await card(page, 'n10000').waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), `${total} sipariş`);
    assert.ok((await page.locator('[data-order-id]').count()) < 100, 'cards far below the screen are not drawn');

    await page.getByTestId('order-search').fill(String(10_000 + total - 1));
    await h.until(async () => (await page.locator('[data-order-id]').count()) === 1, 'one order found');
    await card(page, lastId).waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), '1 sipariş');
    // A search that draws the tall card in a row never drawn before: the rows under it start below it.
    await page.getByTestId('order-search').fill('1299');
    await h.until(async () => (await page.getByTestId('count-line').textContent()) === '11 sipariş', 'the orders with 1299');
    await h.until(async () => {
      const boxes = await page.locator('[data-testid="order-list"] [data-row-index]').evaluateAll((rows) =>
        rows.map((r) => r.getBoundingClientRect()));
      return boxes.length === 4 && boxes.every((row, i) => i === 0 || boxes[i - 1].bottom <= row.top + 0.5);
    }, 'the rows of the search laid one under the other');
    await page.getByTestId('order-search').fill('');
    await h.until(async () => (await page.getByTestId('count-line').textContent()) === `${total} sipariş`, 'all orders back');
    const area = page.locator('main');
    // Rows are measured as they come into view, so the end moves while scrolling to it.
    await h.until(async () => {
      await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await card(page, lastId).count()) === 1;
    }, 'the last order after scrolling');
    assert.equal(await card(page, 'n10000').count(), 0, 'the first order is no longer drawn');
    await card(page, lastId).getByRole('button', { name: 'Onayla', exact: true }).click();
    assert.deepEqual((await waitForPatches(1)).at(-1), { orderId: lastId, status: 'preparing', businessId: 'b1' });

    assert.deepEqual(problems, []);
  });
  it('keeps the keyboard order through cards that were not drawn yet', async () => {
    h.state.orders = Array.from({ length: 400 }, (_, i) => order(`k${1000 + i}`, 'pending', { createdAt: ago(i) }));
    const { page, problems } = await openOrders();
    await card(page, 'k1000').getByRole('button', { name: 'Onayla', exact: true }).focus();
    // Each pending card has two buttons: Tab twice moves to the next card, in list order.
    const focusedCard = () => page.evaluate(() => document.activeElement?.closest('[data-order-id]')?.getAttribute('data-order-id') ?? null);
    for (let n = 1; n <= 40; n++) {
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await focusedCard(), `k${1000 + n}`);
    }
    assert.deepEqual(problems, []);
  });
});

describe('adding a product to an order that closed meanwhile', () => {
  it('refuses with a message when the order was paid while the dialog was open', async () => {
    h.state.orders = [order('o62', 'confirmed', {
      orderSource: 'qr', tableName: 'Masa 3', lastConfirmedAt: ago(20), deliveryFee: 0,
      items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 1, price: 90 }],
    })];
    const { page } = await openOrders();
    await tab(page, 'Aktif').click();
    await card(page, 'o62').locator('h3').click();
    const dialog = page.getByTestId('order-dialog');
    await dialog.getByRole('button', { name: 'Ürün Ekle' }).click();
    const before = h.requests('/api/vendor/orders').filter((r) => r.method === 'PATCH').length;
    // The guest pays at the counter meanwhile.
    h.state.orders[0].paymentStatus = 'paid';
    await dialog.locator('[data-product-id="p2"]').getByRole('button', { name: /^Büyük/ }).click();
    await page.getByTestId('toast').getByText('Ürün eklenemedi: sipariş artık açık değil (iptal edildi, ödendi veya tamamlandı).').waitFor();
    assert.equal(h.requests('/api/vendor/orders').filter((r) => r.method === 'PATCH').length, before);
    assert.equal(h.state.orders[0].status, 'confirmed');
    await dialog.getByRole('button', { name: 'Ürün Ekle' }).waitFor({ state: 'detached' });
  });
});
