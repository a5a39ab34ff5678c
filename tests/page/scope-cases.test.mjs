// What a page holds for one business (or branch) stays with it: typed
// values, chosen items, open views, fetched results and notices never show or
// get sent under another, and a new session reads everything anew.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const FAILED = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
const NOW = new Date().toISOString();

const slotOf = (page, pageId) => page.locator(`main#icerik [data-panel-slot="${pageId}"]`);
const writes = (prefix) => h.state.log.filter((r) => r.method !== 'GET' && r.path.startsWith(prefix));
const record = (businessId, extra = {}) => ({ version: 3, state: { businessId, ...extra } });

/** Switches business; a write still running makes the way out ask, and the user goes on. */
async function switchTo(page, businessId) {
  const select = page.getByTestId('business-select');
  const guard = page.getByTestId('unsaved-dialog');
  await select.selectOption(businessId);
  await h.until(async () => (await select.inputValue()) === businessId || (await guard.isVisible()), `business ${businessId} or its question`);
  if (await guard.isVisible()) await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
  await h.until(async () => (await select.inputValue()) === businessId, `business ${businessId}`);
}

// A second taxi rank and a second hotel, so that a page can be switched to a
// business of its own kind.
const SECOND_RANK = {
  id: 'b9', uuid: 'b9-uuid', slug: 'kuzey-taksi', name: 'Kuzey Taksi', businessType: 'taxi_station', categoryId: 'taksi',
  features: { order: false }, modules: { rides: true }, branches: [],
  businessTypeConfig: { taxi: { depositAmount: 40, nightSurcharge: false } },
};
const SECOND_HOTEL = {
  id: 'b9', uuid: 'b9-uuid', slug: 'marti-otel', name: 'Martı Otel', businessType: 'hotel', categoryId: 'otel',
  features: { order: true }, modules: { rooms: true, reservation: true, housekeeping: true }, branches: [{ id: 'br9', name: 'Liman', features: {} }],
};

function addSecondHotel() {
  h.state.businesses.push(structuredClone(SECOND_HOTEL));
  h.state.resources.push({ id: 'r501', businessId: 'b9', name: 'Oda 501', type: 'room', status: 'available' });
  h.state.stays.push({
    id: 'st9', businessId: 'b9', roomId: 'r501', primaryGuest: { fullName: 'Deniz Kaya' }, checkInDate: NOW.slice(0, 10),
    checkOutDate: NOW.slice(0, 10), status: 'checked_in', folioStatus: 'open', roomRate: 1800, notes: null, orders: [], createdAt: NOW,
  });
}

describe('taxi deposit across a business switch', () => {
  // The unsaved-changes question's answer, and what is stored for the rank the deposit was typed for.
  const answers = [
    ['Geri Al', 100],
    ['Kaydet ve Devam Et', 75],
  ];
  for (const [answer, stored] of answers) {
    it(`asks before the switch ("${answer}") and never writes the typed deposit into the other rank`, async () => {
      h.state.businesses.push(structuredClone(SECOND_RANK));
      const { page, problems } = await h.openPanel({ page: 'taksi', record: record('b4') });
      const field = () => slotOf(page, 'taksi').getByTestId('taxi-deposit').getByLabel('Kapora tutarı (TRY)');
      await h.until(async () => (await field().inputValue()) === '100', 'the stored deposit');
      await field().fill('75');

      const dialog = page.getByTestId('unsaved-dialog');
      await page.getByTestId('business-select').selectOption('b9');
      await dialog.waitFor();
      await dialog.getByRole('button', { name: 'İptal' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await page.getByTestId('business-select').inputValue(), 'b4');
      assert.equal(await field().inputValue(), '75');

      await page.getByTestId('business-select').selectOption('b9');
      await dialog.getByRole('button', { name: answer }).click();
      await h.until(async () => (await page.getByTestId('business-select').inputValue()) === 'b9', 'the other rank');
      await h.until(async () => (await field().inputValue()) === '40', "the other rank's deposit");
      assert.equal(h.state.businesses.find((b) => b.id === 'b4').businessTypeConfig.taxi.depositAmount, stored);

      await slotOf(page, 'taksi').getByTestId('taxi-deposit').getByRole('button', { name: 'Kaydet' }).click();
      await h.until(() => writes('/api/vendor/businesses').some((r) => r.query.businessId === 'b9'), 'the save');
      const toB9 = writes('/api/vendor/businesses').filter((r) => r.query.businessId === 'b9');
      assert.deepEqual(toB9.map((r) => r.body), [{ businessTypeConfig: { taxi: { depositAmount: 40, nightSurcharge: false } } }]);
      assert.deepEqual(problems, []);
    });
  }

  it("shows a failed read of the rank's settings in the deposit card, with its retry", async () => {
    h.state.failures['GET /api/vendor/businesses?businessId'] = FAILED;
    const { page } = await h.openPanel({ page: 'taksi', record: record('b4') });
    const card = slotOf(page, 'taksi').getByTestId('taxi-deposit');
    await card.getByTestId('load-error').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    assert.equal(await card.getByRole('button', { name: 'Kaydet' }).count(), 0);
    await h.screenshot(page, 'taxi-deposit-read-failed');

    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await h.pressRetry(card.getByTestId('load-error'), 'Yenile');
    await h.until(async () => (await card.getByLabel('Kapora tutarı (TRY)').count()) === 1, 'the field');
    await h.until(async () => (await card.getByLabel('Kapora tutarı (TRY)').inputValue()) === '100', 'the stored deposit');
    assert.deepEqual(writes('/api/vendor/businesses'), []);
  });
});

describe('hotel front desk across a business switch', () => {
  it('drops the open folio, the chosen stay and the housekeeping marks', async () => {
    addSecondHotel();
    const { page, problems } = await h.openPanel({ page: 'otel', record: record('b2') });
    const slot = slotOf(page, 'otel');
    const tab = (name) => slot.getByRole('tab', { name: new RegExp(`^${name}`) });

    await tab('Temizlik').click();
    const mark = slot.getByTestId('housekeeping').locator('[data-room-id="r101"]');
    await mark.click();
    await h.until(async () => (await mark.getAttribute('data-cleaning')) === 'in_progress', 'the mark');
    await tab('Misafirler').click();
    await slot.locator('[data-stay-id="st1"]').getByRole('button', { name: 'Folio →' }).click();
    await slot.getByTestId('folio-total').waitFor();

    await switchTo(page, 'b9');
    await slot.getByText('Oda 501').first().waitFor();
    await h.settled();
    assert.equal(await slot.getByTestId('folio-view').count(), 0);
    assert.equal(await slot.getByText('Hakan Erdem').count(), 0);
    assert.deepEqual(h.state.log.filter((r) => r.path.startsWith('/api/businesses/marti-otel/stays/st1')), []);
    await tab('Misafirler').click();
    await slot.locator('[data-stay-id="st9"]').waitFor();

    await switchTo(page, 'b2');
    await tab('Temizlik').click();
    await h.until(async () => (await mark.count()) === 1, 'the board');
    assert.equal(await mark.getAttribute('data-cleaning'), 'needs');
    assert.deepEqual(problems, []);
  });
});

describe('settings across businesses and branches', () => {
  it("shows the reviews tab of the business shown, also when it was opened before, and saves that one's link", async () => {
    h.state.businesses.find((b) => b.id === 'b1').googleMapsUrl = 'https://maps.google.com/?cid=111';
    h.state.businesses.find((b) => b.id === 'b2').googleMapsUrl = 'https://maps.google.com/?cid=222';
    h.state.catalogReviews.push({
      id: 'cr9', businessId: 'b2', userName: 'Oya Tan', targetType: 'product', targetId: 'p4', targetName: 'Oda Kahvaltısı',
      reviewType: 'catalog', createdAt: NOW, rating: 4, comment: 'Sıcak geldi.', reply: null,
    });
    const { page, problems } = await h.openPanel({ page: 'ayarlar', record: record('b1') });
    const slot = slotOf(page, 'ayarlar');
    const external = slot.getByTestId('external-reviews');
    const link = external.getByLabel('Google Maps yorum bağlantısı');
    const openReviews = async (url) => {
      await slot.getByRole('tab', { name: 'Yorumlar', exact: true }).click();
      await h.until(async () => (await link.count()) === 1 && (await link.inputValue()) === url, `the link ${url}`);
    };
    await openReviews('https://maps.google.com/?cid=111');

    await switchTo(page, 'b2');
    await openReviews('https://maps.google.com/?cid=222');
    await external.getByRole('button', { name: 'Yorumları Çek' }).click();
    await external.getByText('ve 1 yorum daha', { exact: false }).waitFor();
    const catalog = slot.getByTestId('catalog-reviews');
    await catalog.getByRole('button', { name: /Ürün ve hizmet yorumları/ }).click();
    await catalog.getByRole('button', { name: 'Oda Kahvaltısı (1)' }).click();
    await h.until(() => h.requests('/api/vendor/catalog-reviews').some((r) => r.query.targetId === 'p4'), "the hotel's product reviews");

    // The café was read before: its page answers from the cache at once.
    await switchTo(page, 'b1');
    await openReviews('https://maps.google.com/?cid=111');
    await h.settled();
    assert.equal(await external.getByText('ve 1 yorum daha', { exact: false }).count(), 0);
    assert.equal(await external.getByRole('button', { name: 'Google Puanını Kaydet' }).count(), 0);
    assert.deepEqual(h.requests('/api/vendor/catalog-reviews').filter((r) => r.query.businessId === 'b1'), []);

    await external.getByRole('button', { name: 'Yorumları Çek' }).click();
    await external.getByRole('button', { name: 'Google Puanını Kaydet' }).click();
    await h.until(() => writes('/api/vendor/external-reviews/save').length === 1, 'the save');
    const [save] = writes('/api/vendor/external-reviews/save');
    assert.deepEqual(save.body, { businessId: 'b1', googleUrl: 'https://maps.google.com/?cid=111' });
    assert.deepEqual(problems, []);
  });

  it("shows no slug mark of another business's address", async () => {
    // The address is the business's own: its field shows with no branch chosen.
    for (const b of h.state.businesses) b.branches = [];
    const { page } = await h.openPanel({ page: 'ayarlar', record: record('b1') });
    const slug = slotOf(page, 'ayarlar').getByTestId('slug-input');
    await h.until(async () => (await slug.count()) === 1 && (await slug.inputValue()) === 'ayse-kafe', "the café's address");
    await switchTo(page, 'b2');
    await h.until(async () => (await slug.count()) === 1 && (await slug.inputValue()) === 'deniz-otel', "the hotel's address");
    await slug.fill('ayse-kafe');
    await h.until(async () => (await slug.getAttribute('data-slug-state')) === 'taken', 'the taken mark');

    await page.getByTestId('business-select').selectOption('b1');
    await page.getByTestId('unsaved-dialog').getByRole('button', { name: 'Geri Al' }).click();
    await h.until(async () => (await page.getByTestId('business-select').inputValue()) === 'b1', 'the café');
    await h.until(async () => (await slug.count()) === 1 && (await slug.inputValue()) === 'ayse-kafe', "the café's address");
    assert.equal(await slug.getAttribute('data-slug-state'), 'idle');
    assert.equal(await slotOf(page, 'ayarlar').getByTestId('slug-note').count(), 0);
  });

  // How the new branch's payment read is kept from answering, and how it is let go.
  const holds = [
    ['fails', 'failed', async () => {
      h.state.failures['GET /api/vendor/payment-settings'] = FAILED;
      return async (page) => {
        delete h.state.failures['GET /api/vendor/payment-settings'];
        await slotOf(page, 'ayarlar').getByTestId('settings-refresh').click();
      };
    }],
    ['is still running', 'running', async () => {
      let release;
      const held = new Promise((r) => (release = r));
      h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/payment-settings' ? held : null);
      return async () => release();
    }],
  ];
  for (const [name, shot, hold] of holds) {
    it(`payment tab: while the new branch's read ${name}, nothing of the old branch can be saved there`, async () => {
      const { page, problems } = await h.openPanel({ page: 'ayarlar', record: record('b1', { selectedBranchId: 'br1' }) });
      const slot = slotOf(page, 'ayarlar');
      await slot.getByRole('tab', { name: 'Ödeme', exact: true }).click();
      const cash = slot.getByTestId('method-cash');
      const online = slot.getByTestId('method-online');
      await h.until(async () => (await online.getAttribute('aria-checked')) === 'true' && (await cash.isEnabled()), "the central branch's settings");

      const letGo = await hold();
      await page.getByTestId('branch-select').selectOption('br2');
      await h.until(() => h.requests('/api/vendor/payment-settings').some((r) => r.query.branchId === 'br2'), "the seaside branch's read");
      await page.waitForTimeout(300);
      assert.equal(await cash.isDisabled(), true, 'the methods of the central branch can be changed under the seaside one');
      assert.equal(await online.getAttribute('aria-checked'), 'false');
      assert.equal(await slot.getByTestId('settings-save').isDisabled(), true);
      await h.screenshot(page, `settings-payment-branch-read-${shot}`);

      await letGo(page);
      await h.until(async () => await cash.isEnabled(), "the seaside branch's settings");
      assert.equal(await online.getAttribute('aria-checked'), 'false');
      await cash.click();
      await slot.getByTestId('settings-save').click();
      await h.until(() => writes('/api/vendor/payment-settings').length === 1, 'the save');
      assert.deepEqual(writes('/api/vendor/payment-settings').map((r) => r.body), [
        { businessId: 'b1', branchId: 'br2', paymentSettings: { cash: { enabled: false }, online: { enabled: false } } },
      ]);
      assert.deepEqual(h.state.paymentSettings['b1|br1'].online, { enabled: true, installments: [1, 3] });
      assert.deepEqual(problems, []);
    });
  }
});

describe('reservations across a business switch', () => {
  it("acts on no reservation of the old business and shows none of its notices", async () => {
    addSecondHotel();
    const { page, problems } = await h.openPanel({ page: 'rezervasyonlar', record: record('b2') });
    const slot = slotOf(page, 'rezervasyonlar');
    await slot.locator('[data-reservation-id="rv1"]').waitFor();

    // A confirmation whose answer comes after the switch.
    h.state.delayMs = 600;
    await slot.locator('[data-reservation-id="rv1"]').getByRole('button', { name: 'Onayla' }).click();
    await switchTo(page, 'b9');
    await h.until(() => h.state.reservations.find((r) => r.id === 'rv1').status === 'confirmed', 'the confirmation');
    await h.settled();
    h.state.delayMs = 0;
    await slot.getByTestId('reservations-page').waitFor();
    assert.equal(await slot.getByTestId('result-box').count(), 0);

    // A rejection asked for under one business, the switch made elsewhere (as a notification does).
    await switchTo(page, 'b2');
    await slot.locator('[data-reservation-id="rv3"]').getByRole('button', { name: 'Reddet' }).click();
    await page.getByRole('dialog').waitFor();
    await page.evaluate((b) => window.__movarkTest.store.setState({
      businessId: b.id, businessObjectId: b.uuid, businessSlug: b.slug, businessType: b.businessType, modules: b.modules,
      businessFeatures: b.features, selectedBranchId: b.branches[0].id,
    }), SECOND_HOTEL);
    await h.settled();
    // Left open, its "Reddet" would send the hotel's reservation under the other business.
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.deepEqual(writes('/api/vendor/reservations').map((r) => `${r.path}?businessId=${r.query.businessId}`), [
      '/api/vendor/reservations/rv1?businessId=b2',
    ]);
    assert.deepEqual(problems, []);
  });
});

describe('messages across a business switch', () => {
  it('leaves no conversation of the old business open or answerable', async () => {
    const { page } = await h.openPanel({ page: 'mesajlar', record: record('b1') });
    const slot = slotOf(page, 'mesajlar');
    await slot.locator('[data-message-id="m3"]').waitFor();

    h.state.failReads = FAILED;
    await switchTo(page, 'b3');
    await h.settled();
    assert.equal(await slot.locator('[data-message-id]').count(), 0);
    const composer = slot.getByTestId('composer');
    assert.ok((await composer.count()) === 0 || (await composer.isDisabled()), "the composer answers the old business's conversation");

    h.state.failReads = null;
    await slot.getByRole('button', { name: 'Yenile' }).click();
    await slot.locator('[data-message-id="m4"]').waitFor();
    await composer.fill('Yaklaşık iki saat sürer.');
    await composer.press('Enter');
    const replies = () => writes('/api/chat/conversations').filter((r) => r.path.endsWith('/messages'));
    await h.until(() => replies().length === 1, 'the reply');
    assert.deepEqual(replies().map((r) => r.path), ['/api/chat/conversations/c2/messages']);
    assert.equal(await slot.locator('[data-message-id="m1"], [data-message-id="m3"]').count(), 0);
  });
});

describe('a new session', () => {
  it('reads the business list anew when the user signs out and in again at once', async () => {
    const { page, problems } = await h.openPanel();
    const select = page.getByTestId('business-select');
    await select.locator('option[value="b1"]').waitFor({ state: 'attached' });
    const listReads = () => h.requests('/api/vendor/businesses').filter((r) => r.query.businessId === undefined).length;
    const before = listReads();

    await page.getByRole('button', { name: 'Çıkış Yap' }).click();
    await page.getByTestId('auth-card').waitFor();
    await h.signIn(page, 'ayse@example.com', 'dogru-sifre');
    await page.getByTestId('panel').waitFor();
    await h.until(async () => (await select.locator('option[value="b1"]').count()) === 1, 'the business list of the new session');
    assert.ok(listReads() > before, 'the list was not read again');
    await h.until(async () => (await select.inputValue()) !== '', 'a business chosen');
    assert.equal(await page.getByText("Panel için sidebar'dan bir işletme seçin.").count(), 0);
    assert.deepEqual(problems, []);
  });
});
