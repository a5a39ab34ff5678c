// The hotel front desk in Chromium against the fake service: rooms and
// figures, stay requests approved and rejected, check-in and check-out, a
// new stay refused with 409 and one saved, a folio closed, the housekeeping
// board, a business without a slug and the module gate.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };

async function openHotel(opts = {}) {
  const opened = await h.openPanel({ page: 'otel', record: HOTEL, ...opts });
  await opened.page.getByTestId('hotel-page').waitFor();
  return opened;
}

const stayWrites = (method) => h.state.log.filter((r) => r.method === method && r.path.startsWith('/api/businesses/'));
const stayCard = (page, id) => page.locator(`[data-stay-id="${id}"]`);
const tab = (page, name) => page.getByRole('tab', { name: new RegExp(`^${name}`) });
const text = async (locator) => (await locator.textContent()) ?? '';

describe('hotel page', () => {
  it('opens on the rooms overview with the day figures, and the housekeeping board lives in the page only', async () => {
    const { page, problems } = await openHotel();
    await page.getByTestId('rooms-overview').waitFor();
    assert.equal(await tab(page, 'Konaklamalar').getAttribute('aria-selected'), 'true');
    assert.equal(await page.locator('[data-room-id="r204"]').getAttribute('data-occupied'), 'true');
    assert.match(await text(page.locator('[data-room-id="r204"]')), /Dolu/);
    assert.match(await text(page.locator('[data-room-id="r101"]')), /Boş/);
    assert.equal(await text(page.getByTestId('figure-occupied')), 'Dolu Oda1');
    assert.equal(await text(page.getByTestId('figure-arrivals')), 'Bugün Giriş1');
    assert.equal(await text(page.getByTestId('figure-departures')), 'Bugün Çıkış0');

    await tab(page, 'Temizlik').click();
    const room = page.getByTestId('housekeeping').locator('[data-room-id="r101"]');
    const seen = [];
    for (let i = 0; i < 3; i += 1) {
      await room.click();
      seen.push(await room.getAttribute('data-cleaning'));
    }
    assert.deepEqual(seen, ['in_progress', 'ready', 'needs']);
    await room.click();
    assert.match(await text(room), /Temizleniyor/);
    await page.reload();
    await h.goTo(page, 'otel');
    await tab(page, 'Temizlik').click();
    // The keep-alive's snapshot of the old page may show first; the live board starts over.
    const again = page.getByTestId('housekeeping').locator('[data-room-id="r101"]');
    await h.until(async () => (await again.count()) === 1 && /Temizlik Bekliyor/.test(await text(again)), 'the board started over');
    assert.deepEqual(problems, []);
  });

  it('opens the requests tab for stay requests, approves and rejects them, and keeps the list on a failure', async () => {
    const { page } = await h.openPanel({ record: HOTEL });
    await page.evaluate(() => window.__movarkTest.store.getState().setActivePage('otel-talepleri'));
    await page.getByTestId('stay-requests').waitFor();
    assert.equal(await tab(page, 'Rezervasyon Talepleri').getAttribute('aria-selected'), 'true');
    assert.equal(await tab(page, 'Rezervasyon Talepleri').locator('[data-count]').textContent(), '2');
    assert.match(await text(stayCard(page, 'st3')), /Oda: Oda 102 · \d{4}-\d\d-\d\d → \d{4}-\d\d-\d\dTel: \+90 505 333 44 55/);

    h.state.failures['PATCH /api/businesses/stays'] = [500, { error: 'Oda kilitli' }];
    await stayCard(page, 'st3').getByRole('button', { name: 'Onayla' }).click();
    await h.until(async () => (await page.getByTestId('hotel-error').count()) > 0, 'the error bar');
    assert.equal(await text(page.getByTestId('hotel-error')), 'Oda kilitli');
    assert.equal(await stayCard(page, 'st3').count(), 1);
    delete h.state.failures['PATCH /api/businesses/stays'];

    await stayCard(page, 'st3').getByRole('button', { name: 'Onayla' }).click();
    await stayCard(page, 'st3').waitFor({ state: 'detached' });
    await stayCard(page, 'st4').getByRole('button', { name: 'Reddet' }).click();
    await page.getByText('Bekleyen rezervasyon talebi yok.').waitFor();
    const writes = stayWrites('PATCH').slice(-2);
    assert.deepEqual(writes.map((r) => [r.path, r.body]), [
      ['/api/businesses/deniz-otel/stays/st3', { status: 'reserved' }],
      ['/api/businesses/deniz-otel/stays/st4', { status: 'rejected' }],
    ]);
    assert.equal(await tab(page, 'Rezervasyon Talepleri').locator('[data-count]').textContent(), '0');
  });

  it('checks guests in and out and finds them by folded name', async () => {
    const { page } = await openHotel();
    await tab(page, 'Misafirler').click();
    await page.getByTestId('stay-guests').waitFor();
    await stayCard(page, 'st2').getByRole('button', { name: 'Check-in' }).click();
    await h.until(async () => (await stayCard(page, 'st2').getByRole('button', { name: 'Check-out' }).count()) === 1, 'st2 in house');
    await stayCard(page, 'st1').getByRole('button', { name: 'Check-out' }).click();
    await h.until(async () => (await stayCard(page, 'st1').getByRole('button', { name: /Check-/ }).count()) === 0, 'st1 out');
    assert.deepEqual(stayWrites('PATCH').map((r) => r.body), [{ status: 'checked_in' }, { status: 'checked_out' }]);
    await tab(page, 'Konaklamalar').click();
    await h.until(async () => (await page.locator('[data-room-id="r101"]').getAttribute('data-occupied')) === 'true', 'room 101 occupied');
    assert.equal(await page.locator('[data-room-id="r204"]').getAttribute('data-occupied'), 'false');

    await tab(page, 'Misafirler').click();
    await page.getByTestId('guest-search').fill('selin aydin');
    await h.until(async () => (await page.locator('[data-stay-id]').count()) === 1, 'one guest found');
    await page.getByTestId('guest-search').fill('oda 204');
    await h.until(async () => (await page.locator('[data-stay-id="st1"]').count()) === 1, 'found by room');
  });

  it('refuses a new stay in a room with an active stay and saves one in a free room', async () => {
    const { page } = await openHotel();
    await page.getByTestId('rooms-overview').waitFor();
    await page.getByRole('button', { name: 'Yeni Konaklama' }).click();
    const dialog = page.getByTestId('new-stay-dialog');
    const room = dialog.getByLabel('Oda', { exact: true });
    const offered = await room.locator('option').evaluateAll((os) => os.map((o) => o.value));
    // The guest in house keeps room 204; the checked-out guest's room 102 is free again.
    assert.deepEqual(offered, ['', 'r101', 'r102', 'r305']);
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByText('Oda ve misafir adı zorunlu').waitFor();

    await room.selectOption('r101');
    await dialog.getByLabel('Misafir Adı').fill('Barış Güneş');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByText('Bu odada zaten aktif konaklama var.').waitFor();

    await room.selectOption('r102');
    await dialog.getByLabel('Oda Ücreti (₺)').fill('1.500');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const body = stayWrites('POST').at(-1).body;
    assert.equal(body.roomId, 'r102');
    assert.deepEqual(body.primaryGuest, { fullName: 'Barış Güneş' });
    assert.equal(body.roomRate, 1500);
    assert.equal(body.status, 'reserved');
    assert.match(body.checkInDate, /^\d{4}-\d\d-\d\d$/);
    assert.ok(!('notes' in body));
    await page.getByRole('button', { name: 'Yeni Konaklama' }).click();
    assert.equal(await dialog.getByLabel('Misafir Adı').inputValue(), '');
  });

  it('shows a folio and closes it after asking; a settled folio has no close button', async () => {
    const { page } = await openHotel();
    await tab(page, 'Misafirler').click();
    await stayCard(page, 'st1').getByRole('button', { name: 'Folio →' }).click();
    await page.getByTestId('folio-total').waitFor();
    assert.equal(await text(page.getByTestId('folio-guest')), 'Hakan Erdem');
    assert.equal(await text(page.getByTestId('folio-total')), '1.240,00 ₺');
    assert.equal(await text(page.getByTestId('folio-count')), '2');
    assert.equal(await tab(page, 'Misafirler').getAttribute('aria-selected'), 'true');

    await page.getByRole('button', { name: "Folio'yu Kapat" }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Folio kapatılsın mı? Bu işlem geri alınamaz.').waitFor();
    await confirm.getByRole('button', { name: 'Vazgeç' }).click();
    assert.equal(stayWrites('POST').length, 0);
    await page.getByRole('button', { name: "Folio'yu Kapat" }).click();
    await confirm.getByRole('button', { name: 'Kapat' }).click();
    await h.until(() => stayWrites('POST').length === 1, 'the folio closed');
    assert.deepEqual(stayWrites('POST')[0].body, { paymentMethod: 'cash' });
    assert.equal(stayWrites('POST')[0].path, '/api/businesses/deniz-otel/stays/st1/folio');
    await h.until(async () => (await page.getByRole('button', { name: "Folio'yu Kapat" }).count()) === 0, 'no close button');

    await page.getByRole('button', { name: 'Geri' }).click();
    await stayCard(page, 'st5').getByRole('button', { name: 'Folio →' }).click();
    await h.until(async () => (await text(page.getByTestId('folio-guest'))) === 'Selin Aydın', 'the settled folio');
    assert.equal(await page.getByRole('button', { name: "Folio'yu Kapat" }).count(), 0);
  });

  it('offers a retry, not an endless loading picture, when a folio read fails', async () => {
    const { page } = await openHotel();
    await tab(page, 'Misafirler').click();
    await stayCard(page, 'st1').getByRole('button', { name: 'Folio →' }).waitFor();
    h.state.failReads = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
    await stayCard(page, 'st1').getByRole('button', { name: 'Folio →' }).click();
    // The failure shows where the folio is drawn, with its retry.
    const folio = page.getByTestId('folio-view');
    await folio.getByTestId('load-error').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    assert.equal(await folio.locator('[data-route-loading], .animate-spin').count(), 0);
    assert.equal(await page.getByRole('button', { name: "Folio'yu Kapat" }).count(), 0);

    h.state.failReads = null;
    await h.pressRetry(folio.getByTestId('load-error'));
    await h.until(async () => (await text(page.getByTestId('folio-guest'))) === 'Hakan Erdem', 'the folio after the retry');
    assert.equal(await folio.getByTestId('load-error').count(), 0);
  });

  it('keeps the tabs in place when the day figures arrive, so a click at that moment lands on its tab', async () => {
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/businesses/deniz-otel/stays' ? held : null);
    const { page, problems } = await openHotel();
    const requests = tab(page, 'Rezervasyon Talepleri');
    await requests.waitFor();
    const before = await requests.boundingBox();
    release();
    h.state.holdAnswer = null;
    await page.getByTestId('hotel-figures').waitFor();
    const after = await requests.boundingBox();
    assert.deepEqual([after.x, after.y], [before.x, before.y], 'the tab moved when the figures arrived');
    assert.deepEqual(problems, []);
  });

  it('shows a failed stays read with its retry instead of free rooms or empty lists, and offers no new stay', async () => {
    h.state.failures['GET /api/businesses/stays'] = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
    const { page, problems } = await openHotel();
    const failure = page.getByTestId('load-error');
    await failure.getByText('Sunucu şu an yanıt vermiyor').waitFor();
    // No room is called free while nobody knows who is in it.
    assert.equal(await page.getByTestId('rooms-overview').count(), 0);
    assert.equal(await page.getByText('Boş', { exact: true }).count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Yeni Konaklama' }).isDisabled(), true);
    assert.equal(await page.getByTestId('hotel-figures').count(), 0);
    for (const name of ['Rezervasyon Talepleri', 'Misafirler']) {
      await tab(page, name).click();
      await failure.waitFor();
      assert.equal(await page.getByTestId('empty-state').count(), 0, `the ${name} tab shows an empty list`);
    }
    assert.equal(await tab(page, 'Rezervasyon Talepleri').locator('[data-count]').count(), 0);

    delete h.state.failures['GET /api/businesses/stays'];
    await h.pressRetry(failure);
    await page.getByTestId('stay-guests').waitFor();
    await tab(page, 'Konaklamalar').click();
    await h.until(async () => (await page.locator('[data-room-id="r204"]').getAttribute('data-occupied')) === 'true', 'room 204 occupied');
    await page.getByRole('button', { name: 'Yeni Konaklama' }).click();
    const offered = await page.getByTestId('new-stay-dialog').getByLabel('Oda', { exact: true }).locator('option').evaluateAll((os) => os.map((o) => o.value));
    assert.equal(offered.includes('r204'), false);
    assert.deepEqual(stayWrites('POST'), []);
    assert.deepEqual(problems, []);
  });

  it('sends no stay request for a business without a slug', async () => {
    h.state.businesses.find((b) => b.id === 'b2').slug = null;
    const { page } = await openHotel();
    await page.getByTestId('rooms-overview').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Yeni Konaklama' }).isDisabled(), true);
    await tab(page, 'Misafirler').click();
    await page.getByText('Konaklama bulunamadı.').waitFor();
    assert.deepEqual(h.state.log.filter((r) => r.path.startsWith('/api/businesses/')).map((r) => r.path), []);
  });

  it('shows only the module notice while the rooms module is off', async () => {
    h.state.businesses.find((b) => b.id === 'b2').modules = { reservation: true };
    const { page } = await h.openPanel({ record: HOTEL });
    await page.evaluate(() => window.__movarkTest.store.getState().setActivePage('otel'));
    await page.getByTestId('hotel-module-off').waitFor();
    assert.equal(await text(page.getByTestId('hotel-module-off')), 'Otel modülü kapalıBu sayfayı kullanmak için Ayarlar → Modüller bölümünden Oda modülünü açın.');
    assert.equal(h.state.log.filter((r) => r.path.startsWith('/api/businesses/')).length, 0);
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openHotel({ theme, viewport: { width: 1280, height: 900 } });
      await page.getByTestId('rooms-overview').waitFor();
      await tab(page, 'Misafirler').click();
      await page.getByTestId('stay-guests').waitFor();
      await h.screenshot(page, `hotel-${theme}`);
    });
  }
});
