// The orders page's package-request tab in Chromium against the fake
// service: every answer to a request, deliveries with links and uploaded
// files (web addresses only), failures, the realtime reread and the texts
// customers wrote shown as text.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SERVICE_ORIGIN, pageHarness } from './harness.mjs';

const h = pageHarness();

async function openRequests(opts = {}) {
  const opened = await h.openPanel({ page: 'siparisler', ...opts });
  await opened.page.getByRole('tab', { name: /^Paket Talepleri/ }).click();
  await opened.page.getByTestId('package-request-list').waitFor();
  return opened;
}

const request = (page, id) => page.locator(`[data-request-id="${id}"]`);
const actions = () => h.state.log.filter((r) => r.method === 'PATCH' && r.path.startsWith('/api/business-service-bookings/')).map((r) => [r.path.split('/').pop(), r.body]);

async function waitForActions(n) {
  await h.until(() => actions().length >= n, `${n} request actions`);
  return actions();
}

describe('package requests', () => {
  it('accepts, plans an inspection, quotes and rejects pending requests', async () => {
    const { page, problems } = await openRequests();
    const menu = request(page, 'bk1');
    await menu.waitFor();
    // What the customer wrote is text, never markup.
    assert.equal(await menu.getByTestId('request-brief').textContent(), 'Brief: <b>Vegan</b> ürünlerimiz ayrı bölümde olsun.');
    assert.equal(await page.getByTestId('request-count').textContent(), '2 talep');
    // One refresh, the tab's own; the order search does not reach requests.
    assert.equal(await page.getByTestId('orders-page').getByRole('button', { name: 'Yenile' }).count(), 1);
    assert.equal(await page.getByTestId('order-search').count(), 0);
    assert.equal(await page.getByRole('button', { name: /^Bekleyen/ }).locator('[data-count]').textContent(), '2');
    await h.screenshot(page, 'package-requests-light');

    await menu.getByRole('button', { name: 'Kabul Et' }).click();
    await menu.waitFor({ state: 'detached' });

    const coffee = request(page, 'bk2');
    await coffee.getByRole('button', { name: 'Keşif planla' }).click();
    await coffee.getByLabel('Keşif tarihi').fill('2026-12-20');
    await coffee.getByLabel('Keşif saati').fill('10:30');
    await coffee.getByLabel('Keşif notu veya hazırlık bilgisi').fill('Makine yeri ölçülecek');
    await coffee.getByRole('button', { name: 'Keşfi kaydet' }).click();
    await coffee.getByText('Keşif planlandı · Keşif: 2026-12-20 10:30').waitFor();
    await coffee.getByTestId('request-quote-note').filter({ hasText: 'Teklif/keşif notu: Makine yeri ölçülecek' }).waitFor();

    await coffee.getByRole('button', { name: 'Teklif ver' }).click();
    assert.equal(await coffee.getByTestId('inspection-panel').count(), 0);
    assert.equal(await coffee.getByRole('button', { name: 'Teklifi kaydet' }).isDisabled(), true);
    await coffee.getByLabel('Teklif tutarı').fill('1.500');
    await coffee.getByLabel('Teklif kapsamı, dahil olan işler, ödeme notu').fill('Barista ve fincanlar dahil');
    await coffee.getByRole('button', { name: 'Teklifi kaydet' }).click();
    await coffee.getByText('1.500,00 ₺ teklif').waitFor();

    await coffee.getByRole('button', { name: 'Reddet' }).click();
    await coffee.getByLabel('Red sebebi (isteğe bağlı)').fill('Takvim dolu');
    await coffee.getByTestId('reject-panel').getByRole('button', { name: 'Reddet' }).click();
    await page.getByText('Paket talebi bulunamadı.').waitFor();

    assert.deepEqual(await waitForActions(4), [
      ['bk1', { action: 'confirm' }],
      ['bk2', { action: 'schedule_inspection', inspectionDate: '2026-12-20', inspectionTime: '10:30', quoteNote: 'Makine yeri ölçülecek' }],
      ['bk2', { action: 'submit_quote', quotedPrice: 1500, quoteNote: 'Barista ve fincanlar dahil' }],
      ['bk2', { action: 'reject', rejectReason: 'Takvim dolu' }],
    ]);
    assert.deepEqual(problems, []);
  });

  it('delivers remote work as web links only, with an uploaded file, and completes on-site work', async () => {
    const { page } = await openRequests();
    await page.getByRole('button', { name: 'Tümü' }).click();
    const menu = request(page, 'bk3');
    await menu.getByRole('button', { name: 'Teslim Et' }).click();
    const panel = menu.getByTestId('deliver-panel');
    const links = panel.getByLabel('Teslim linkleri (satır veya virgülle ayırın)');
    await links.fill('https://a.example/logo.pdf, https://b.example/renkler\njavascript:alert(1)');
    await panel.getByRole('button', { name: 'Teslim Et' }).click();
    await panel.getByRole('alert').filter({ hasText: 'javascript:alert(1)' }).waitFor();
    assert.equal(actions().length, 0);

    await links.fill('https://a.example/logo.pdf, https://b.example/renkler\nhttps://c.example/kaynak.ai');
    await panel.getByTestId('deliverable-file').setInputFiles({ name: 'menü son hali.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4 menü') });
    await h.until(async () => (await links.inputValue()).split('\n').length === 3, 'the uploaded link');
    const uploaded = h.state.uploads[0].url;
    assert.equal(await links.inputValue(), `https://a.example/logo.pdf, https://b.example/renkler\nhttps://c.example/kaynak.ai\n${uploaded}`);
    await panel.getByLabel('Teslim notu').fill('İyi günlerde kullanın');
    await panel.getByRole('button', { name: 'Teslim Et' }).click();
    await menu.getByText('Teslim edildi').waitFor();
    assert.deepEqual(actions()[0], ['bk3', {
      action: 'deliver',
      deliverableUrls: ['https://a.example/logo.pdf', 'https://b.example/renkler', 'https://c.example/kaynak.ai', uploaded],
      deliveryNote: 'İyi günlerde kullanın',
    }]);

    const onsite = request(page, 'bk4');
    // No customer name and a dash for a district: "Müşteri", no place.
    assert.match(await onsite.textContent(), /Müşteri/);
    assert.doesNotMatch(await onsite.textContent(), /İstanbul \//);
    await onsite.getByRole('button', { name: 'Tamamlandı İşaretle' }).click();
    await onsite.locator('[data-status="completed"]').waitFor();
    assert.deepEqual(actions()[1], ['bk4', { action: 'complete' }]);
  });

  it('shows the server text of a failed action, else "Kaydedilemedi", and the upload fallback', async () => {
    const { page } = await openRequests();
    h.state.failures['PATCH /api/business-service-bookings'] = [409, { error: 'Talep artık beklemede değil' }];
    await request(page, 'bk1').getByRole('button', { name: 'Kabul Et' }).click();
    await page.getByTestId('toast').getByText('Talep artık beklemede değil').waitFor();
    h.state.failures['PATCH /api/business-service-bookings'] = [500, {}];
    await request(page, 'bk2').getByRole('button', { name: 'Kabul Et' }).click();
    await page.getByTestId('toast').getByText('Kaydedilemedi').waitFor();
    assert.equal(h.state.serviceBookings.find((b) => b.id === 'bk1').status, 'pending');

    delete h.state.failures['PATCH /api/business-service-bookings'];
    h.state.failures['POST /api/business-service-bookings/upload'] = [500, { error: 'Disk dolu' }];
    await page.getByRole('button', { name: 'Tümü' }).click();
    const menu = request(page, 'bk3');
    await menu.getByRole('button', { name: 'Teslim Et' }).click();
    await menu.getByTestId('deliverable-file').setInputFiles({ name: 'a.pdf', mimeType: 'application/pdf', buffer: Buffer.from('x') });
    await h.until(async () => (await page.getByTestId('toast').getByText('Kaydedilemedi').count()) >= 1, 'the upload failure');
    assert.equal(await menu.getByLabel('Teslim linkleri (satır veya virgülle ayırın)').inputValue(), '');
  });

  it('rereads the list when a new request arrives', async () => {
    const { page } = await openRequests();
    await request(page, 'bk1').waitFor();
    h.state.serviceBookings.push({
      id: 'bk9', businessId: 'b1', status: 'pending', packageSnapshot: { title: 'Acil logo revizyonu', fixedPrice: 900 },
      customerName: 'Deniz Yurt', fulfillmentMode: 'hybrid', createdAt: new Date().toISOString(),
    });
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('socket:new-business-service-booking', { detail: { bookingId: 'bk9' } })));
    await request(page, 'bk9').waitFor();
    assert.equal(await page.getByTestId('request-count').textContent(), '3 talep');
  });

  it('offers a retry when the list cannot be read, and shows the tab in the dark theme', async () => {
    h.state.failures['GET /api/vendor/business-service-bookings'] = [500, { error: 'Talepler okunamadı' }];
    const { page } = await openRequests({ theme: 'dark' });
    const error = page.getByTestId('package-requests').getByTestId('load-error');
    await error.getByText('Talepler okunamadı').waitFor();
    delete h.state.failures['GET /api/vendor/business-service-bookings'];
    await h.pressRetry(error);
    await request(page, 'bk1').waitFor();
    await page.getByRole('button', { name: 'Tümü' }).click();
    await request(page, 'bk5').waitFor();
    await h.screenshot(page, 'package-requests-dark');
  });
});

describe('a delivery link typed while the delivery is sent', () => {
  const FIRST = 'https://a.example/logo.pdf';
  const BOTH = ['https://a.example/logo.pdf', 'https://d.example/ek.pdf'];
  /** Sends bk3's delivery with one link, its answer held, and types a second link meanwhile. */
  async function deliverHeld() {
    const opened = await openRequests();
    const { page } = opened;
    await page.getByRole('button', { name: 'Tümü' }).click();
    const menu = request(page, 'bk3');
    await menu.getByRole('button', { name: 'Teslim Et' }).click();
    const panel = menu.getByTestId('deliver-panel');
    const links = panel.getByLabel('Teslim linkleri (satır veya virgülle ayırın)');
    await links.fill(FIRST);
    let release;
    const held = new Promise((r) => (release = r));
    const answer = { given: false };
    h.state.holdAnswer = (method, path) => (method === 'PATCH' && path === '/api/business-service-bookings/bk3' ? held.then(() => void (answer.given = true)) : null);
    await panel.getByRole('button', { name: 'Teslim Et' }).click();
    await waitForActions(1);
    await links.fill(BOTH.join('\n'));
    return { ...opened, menu, panel, links, release, answer };
  }
  const leave = async (page) => {
    const guard = page.getByTestId('unsaved-dialog');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.waitFor();
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et', exact: true }).click();
  };
  const dashboard = (page) => page.locator('[data-page="dashboard"][aria-current="page"]');

  it('stays in the delivery panel, unsaved, and goes out with the next delivery, also from the question', async () => {
    const { page, problems, menu, panel, links, release, answer } = await deliverHeld();
    release();
    await h.until(() => answer.given, 'the held answer');
    await menu.getByText('Teslim edildi').waitFor();
    await h.settled();
    assert.equal(await panel.count(), 1, 'the answer closed the panel holding a link typed meanwhile');
    assert.equal(await links.inputValue(), BOTH.join('\n'));

    // Unsaved: leaving asks, and its save delivers the panel as its own button would.
    await leave(page);
    await dashboard(page).waitFor();
    assert.deepEqual(actions().map(([, body]) => body.deliverableUrls), [[FIRST], BOTH]);
    assert.deepEqual(problems, []);
  });

  it('asked while the delivery runs, waits for its answer, then delivers what was typed since before it moves', async () => {
    const { page, problems, release, answer } = await deliverHeld();
    await leave(page);
    await h.settled(300);
    assert.equal(actions().length, 1, 'the question sent the delivery again while it ran');
    assert.equal(await dashboard(page).count(), 0, 'the question moved on without what was typed since');
    release();
    await h.until(() => answer.given, 'the held answer');
    await dashboard(page).waitFor();
    assert.deepEqual(actions().map(([, body]) => body.deliverableUrls), [[FIRST], BOTH]);
    assert.deepEqual(problems, []);
  });
});

describe('an upload and the request it was chosen for', () => {
  it("puts the uploaded file's link only into its own request's delivery, whichever panel is open when it lands", async () => {
    const bk3 = h.state.serviceBookings.find((b) => b.id === 'bk3');
    h.state.serviceBookings.push({ ...bk3, id: 'bk6', customerName: 'Ece Yalın', createdAt: new Date().toISOString() });
    const { page, problems } = await openRequests();
    await page.getByRole('button', { name: 'Tümü' }).click();
    const links = (id) => request(page, id).getByLabel('Teslim linkleri (satır veya virgülle ayırın)');
    let release;
    const held = new Promise((r) => { release = r; });
    let answered = false;
    h.state.holdAnswer = (method, p) => (method === 'POST' && p.endsWith('/upload') ? held.then(() => { answered = true; }) : null);
    await request(page, 'bk3').getByRole('button', { name: 'Teslim Et' }).click();
    await request(page, 'bk3').getByTestId('deliverable-file').setInputFiles({ name: 'menü.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') });
    await h.until(() => h.state.uploads.length === 1, 'the upload');
    // While it is on its way the user turns to the other request's delivery.
    await request(page, 'bk6').getByRole('button', { name: 'Teslim Et' }).click();
    await links('bk6').fill('https://a.example/bk6.pdf');
    release();
    await h.until(() => answered, 'the upload answer');
    await h.settled();
    assert.equal(await links('bk6').inputValue(), 'https://a.example/bk6.pdf');
    await request(page, 'bk3').getByRole('button', { name: 'Teslim Et' }).click();
    await h.until(async () => (await links('bk3').inputValue()) === h.state.uploads[0].url, "the link in its own request's delivery");
    assert.deepEqual(problems, []);
  });
});

describe('package request counts', () => {
  it('counts a single request in the singular in English', async () => {
    h.state.serviceBookings.find((b) => b.id === 'bk2').status = 'confirmed';
    const { page } = await h.openPanel({ page: 'siparisler', language: 'en' });
    await page.getByRole('tab', { name: /^Package Requests/ }).click();
    await request(page, 'bk1').waitFor();
    assert.equal(await page.getByTestId('request-count').textContent(), '1 request');
  });
});

describe('an upload answered with a relative address', () => {
  it('delivers the file at its full address', async () => {
    h.state.relativeUploads = true;
    const { page } = await openRequests();
    await page.getByRole('button', { name: 'Tümü' }).click();
    const menu = request(page, 'bk3');
    await menu.getByRole('button', { name: 'Teslim Et' }).click();
    const panel = menu.getByTestId('deliver-panel');
    const links = panel.getByLabel('Teslim linkleri (satır veya virgülle ayırın)');
    await panel.getByTestId('deliverable-file').setInputFiles({ name: 'son.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') });
    await h.until(async () => (await links.inputValue()) !== '', 'the uploaded link');
    // The relative answer is resolved against the service the page talks to.
    const full = SERVICE_ORIGIN + new URL(h.state.uploads[0].url).pathname;
    assert.equal(await links.inputValue(), full);
    await panel.getByRole('button', { name: 'Teslim Et' }).click();
    await menu.getByText('Teslim edildi').waitFor();
    assert.deepEqual(actions()[0][1].deliverableUrls, [full]);
  });
});

describe('package requests by the thousand', () => {
  it('draws only what is near the screen and reaches the last request by scrolling to accept it', async () => {
    const total = 2_000;
    const bk1 = h.state.serviceBookings.find((b) => b.id === 'bk1');
    // Older than every seeded one, oldest last: many-1999 ends the list.
    h.state.serviceBookings.push(...Array.from({ length: total }, (_, i) => ({
      ...bk1, id: `many-${i}`, customerName: `Toplu Müşteri ${i}`, conversationId: undefined,
      createdAt: new Date(Date.now() - (120 + i) * 60_000).toISOString(),
    })));
    const last = `many-${total - 1}`;
    const { page, problems } = await openRequests();
    await request(page, 'bk1').waitFor();
    assert.equal(await page.getByTestId('request-count').textContent(), `${total + 2} talep`);
    assert.ok((await page.locator('[data-request-id]').count()) < 100, 'requests far below the screen are not drawn');

    const area = page.locator('main');
    await h.until(async () => {
      await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await request(page, last).count()) === 1;
    }, 'the last request after scrolling');
    assert.equal(await request(page, 'bk1').count(), 0, 'the first request is no longer drawn');
    await request(page, last).getByRole('button', { name: 'Kabul Et' }).click();
    assert.deepEqual((await waitForActions(1)).map(([id]) => id), [last]);
    assert.deepEqual(problems, []);
  });
});
