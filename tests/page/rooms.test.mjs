// The rooms page in Chromium against the fake service: the catalogue, a room
// added with amenities, one edited (a failing save keeps the dialog), one
// deleted, every write made over the list as the service has it then, and
// the hotel settings saved, reverted and guarded on leaving.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };

async function openRooms(opts = {}) {
  const opened = await h.openPanel({ page: 'otel-odalar', record: HOTEL, ...opts });
  await opened.page.getByTestId('room-list').waitFor();
  return opened;
}

const puts = () => h.requests('/api/vendor/resources').filter((r) => r.method === 'PUT');
const settingsPatches = () => h.requests('/api/vendor/hotel-reservation-settings').filter((r) => r.method === 'PATCH');
const roomCard = (page, id) => page.locator(`[data-room-card="${id}"]`);
const message = (page) => page.getByTestId('rooms-message');
const hotelRooms = () => h.state.resources.filter((r) => r.businessId === 'b2');

async function waitForMessage(page, text) {
  await h.until(async () => (await message(page).count()) > 0 && (await message(page).textContent()) === text, `the message "${text}"`);
}

describe('rooms page', () => {
  it('adds a room with normalised amenities over a list another user changed meanwhile', async () => {
    const { page, problems } = await openRooms();
    assert.equal(await page.locator('[data-room-card]').count(), 4);
    assert.match(await roomCard(page, 'r101').textContent(), /Müsait.*Queen Yatak.*Oda 101.*2 kişi · 24 m².*2\.400,00 ₺ \/ gece/);
    // Only a placeholder photo: the icon shows instead of an image.
    assert.equal(await roomCard(page, 'r102').locator('img').count(), 0);

    h.state.resources.push({ id: 'r-other', businessId: 'b2', name: 'Başka sekmede eklenen oda' });
    await page.getByRole('button', { name: 'Yeni oda' }).first().click();
    const dialog = page.getByTestId('room-dialog');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByText('Oda adı gerekli').waitFor();
    assert.equal(puts().length, 0);

    await dialog.getByLabel('Oda adı *').fill('  Bahçe Katı Aile Odası ');
    await dialog.getByLabel('Kapasite (kişi)').fill('0');
    await dialog.getByLabel('Gecelik fiyat (TL)').fill('-5');
    await dialog.getByText('Tutar eksi olamaz').waitFor();
    await dialog.getByLabel('Gecelik fiyat (TL)').fill('1.500');
    await dialog.locator('[data-amenity-id="wifi"]').check();
    const custom = dialog.getByLabel('Özel olanak ekle...');
    await custom.fill('  ÜCRETSİZ wifi ');
    await custom.press('Enter');
    await custom.fill('Şömine '.repeat(12));
    await dialog.getByRole('button', { name: 'Ekle', exact: true }).click();
    await dialog.getByText('Özel olanaklar katalog dışı etiketler olarak kaydedilir.').waitFor();
    assert.equal(await dialog.getByTestId('amenity-chips').locator('li').count(), 2);
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    await waitForMessage(page, 'Oda kataloğu güncellendi.');

    const sent = puts()[0].body.resources;
    assert.deepEqual(sent.map((r) => r.id), ['r101', 'r102', 'r204', 'r305', 'r-other', '']);
    const added = sent.at(-1);
    assert.equal(added.name, 'Bahçe Katı Aile Odası');
    assert.equal(added.capacity, 1);
    assert.equal(added.pricePerUnit, 1500);
    assert.deepEqual(added.amenities, ['WiFi', 'Şömine '.repeat(12).trim().slice(0, 60)]);
    await h.until(async () => (await page.locator('[data-room-card]').count()) === 6, 'six rooms');
    assert.deepEqual(problems, []);
  });

  it('keeps the dialog open with the error when an edit fails, then writes only that room', async () => {
    const { page } = await openRooms();
    await roomCard(page, 'r101').getByRole('button', { name: 'Düzenle' }).click();
    const dialog = page.getByTestId('room-dialog');
    assert.equal(await dialog.getByLabel('Oda adı *').inputValue(), 'Oda 101');
    assert.equal(await dialog.locator('[data-amenity-id="wifi"]').isChecked(), true);
    await dialog.getByLabel('Oda adı *').fill('Oda 101 Deluxe');

    h.state.failures['PUT /api/vendor/resources'] = [500, { message: 'Depolama alanı dolu' }];
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByText('Depolama alanı dolu').waitFor();
    await waitForMessage(page, 'Depolama alanı dolu');
    assert.equal(await message(page).getAttribute('data-ok'), 'false');
    assert.equal(await dialog.getByLabel('Oda adı *').inputValue(), 'Oda 101 Deluxe');
    delete h.state.failures['PUT /api/vendor/resources'];

    // Meanwhile another user renamed room 102.
    hotelRooms().find((r) => r.id === 'r102').name = 'Aile Odası 102';
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const sent = puts().at(-1).body.resources;
    assert.equal(sent.find((r) => r.id === 'r101').name, 'Oda 101 Deluxe');
    assert.equal(sent.find((r) => r.id === 'r102').name, 'Aile Odası 102');
    assert.deepEqual(sent.find((r) => r.id === 'r101').amenities, ['WiFi', 'Klima', 'Smart TV', 'Duş']);
    await h.until(async () => /Oda 101 Deluxe/.test(await roomCard(page, 'r101').textContent()), 'the new name shown');
  });

  it('deletes a room after asking', async () => {
    const { page } = await openRooms();
    await roomCard(page, 'r305').getByRole('button', { name: 'Sil' }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Bu odayı silmek istediğinize emin misiniz?').waitFor();
    await confirm.getByRole('button', { name: 'Vazgeç' }).click();
    await roomCard(page, 'r305').getByRole('button', { name: 'Sil' }).click();
    await confirm.getByRole('button', { name: 'Sil', exact: true }).click();
    await h.until(() => puts().length === 1, 'the delete');
    assert.deepEqual(puts()[0].body.resources.map((r) => r.id), ['r101', 'r102', 'r204']);
    await roomCard(page, 'r305').waitFor({ state: 'detached' });
  });

  it('saves the hotel settings, keeps the edits of a failed save, sends 0 for both figures without a deposit, and guards unsaved edits', async () => {
    const { page } = await openRooms();
    await page.getByRole('tab', { name: 'Otel ayarları' }).click();
    const form = page.getByTestId('hotel-settings');
    assert.equal(await form.getByRole('textbox', { name: 'Yüzde (%)' }).inputValue(), '20');
    await form.getByLabel('Çıkış saati').fill('10:30');
    h.state.failures['PATCH /api/vendor/hotel-reservation-settings'] = [500, { error: 'x' }];
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await waitForMessage(page, 'Kayıt başarısız');
    assert.equal(await form.getByLabel('Çıkış saati').inputValue(), '10:30');
    delete h.state.failures['PATCH /api/vendor/hotel-reservation-settings'];

    await form.getByRole('radio', { name: 'Sabit tutar (TL)' }).check();
    await form.getByRole('textbox', { name: 'Sabit tutar (TL)' }).fill('1.500');
    await form.locator('[data-facility="swimming_pool"]').check();
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await waitForMessage(page, 'Otel ayarları kaydedildi');
    assert.deepEqual(settingsPatches().at(-1).body, {
      reservationDepositAmount: 1500,
      reservationDepositPercent: 0,
      checkInTime: '14:00',
      checkOutTime: '10:30',
      facilities: ['free_wifi', 'front_desk_24h', 'restaurant', 'free_parking', 'swimming_pool'],
    });
    assert.equal(settingsPatches().at(-1).query.businessId, 'b2');

    await form.getByLabel('Kapora yok').check();
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => settingsPatches().length === 3, 'the third save');
    assert.equal(settingsPatches()[2].body.reservationDepositAmount, 0);
    assert.equal(settingsPatches()[2].body.reservationDepositPercent, 0);

    // A time it cannot read is refused however the save starts: the question's own save, leaving the
    // page or following a notification of another business, sends nothing and keeps the page.
    const guard = page.getByTestId('unsaved-dialog');
    await form.locator('[data-facility="sauna"]').check();
    await form.getByLabel('Giriş saati').fill('25:00');
    const leaving = [
      ['leaving the page', () => page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click()],
      ['a notification of another business', () => page.evaluate(() => window.__movarkTest.openRecord({ business: 'b1', page: 'dashboard' }))],
    ];
    for (const [way, leave] of leaving) {
      await leave();
      await guard.waitFor();
      await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
      await guard.waitFor({ state: 'hidden' });
      await form.getByText('Saat okunamadı (ör. 17:30)').waitFor();
      await h.settled();
      assert.equal(settingsPatches().length, 3, `${way}: saved with a time it cannot read`);
      assert.deepEqual(
        await page.evaluate(() => [window.__movarkTest.store.getState().businessId, window.__movarkTest.store.getState().activePage]),
        ['b2', 'otel-odalar'],
        `${way}: moved on`,
      );
      assert.equal(await form.getByLabel('Giriş saati').inputValue(), '25:00');
    }
    await form.getByLabel('Giriş saati').fill('15:00');

    // An unsaved edit asks before leaving; reverting drops it.
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();
    assert.equal(await form.locator('[data-facility="sauna"]').isChecked(), true);
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.getByRole('button', { name: 'Geri Al' }).click();
    await page.waitForFunction(() => document.querySelector('[data-page="dashboard"][aria-current="page"]') !== null);
    assert.equal(settingsPatches().length, 3);
  });

  it('refuses a check-in time it cannot read after its tab was left, however the save starts', async () => {
    const { page } = await openRooms();
    await page.getByRole('tab', { name: 'Otel ayarları' }).click();
    const form = page.getByTestId('hotel-settings');
    await form.locator('[data-facility="sauna"]').check();
    await form.getByLabel('Giriş saati').fill('25:00');
    // A look at the catalogue takes the field away, not what was typed into it.
    await page.getByRole('tab', { name: 'Oda kataloğu' }).click();
    await form.waitFor({ state: 'detached' });
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await guard.waitFor({ state: 'hidden' });
    await form.getByText('Saat okunamadı (ör. 17:30)').waitFor();
    await h.settled();
    assert.deepEqual(settingsPatches().map((r) => r.body.checkInTime), [], 'saved with a time it cannot read');
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().activePage), 'otel-odalar');
    assert.equal(await form.getByLabel('Giriş saati').inputValue(), '25:00');
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openRooms({ theme, viewport: { width: 1280, height: 900 } });
      await h.screenshot(page, `rooms-${theme}`);
      if (theme === 'light') {
        await roomCard(page, 'r204').getByRole('button', { name: 'Düzenle' }).click();
        await page.getByTestId('room-dialog').waitFor();
        await h.screenshot(page, 'rooms-dialog-light');
      }
    });
  }
});
