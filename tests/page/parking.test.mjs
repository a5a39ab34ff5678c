// The parking page in Chromium against the fake service: setting up the
// spaces, the tiles and figures, reservations and blocks with the messages
// that say which field is missing, and deleting them.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };

async function openParking(opts = {}) {
  const opened = await h.openPanel({ page: 'otopark', record: HOTEL, ...opts });
  await opened.page.getByTestId('parking-page').waitFor();
  return opened;
}

const root = (page) => page.getByTestId('parking-page');
const writes = (method) => h.requests('/api/vendor/parking').filter((r) => r.method === method);
const figure = (page, n) => root(page).getByTestId('parking-figures').locator('[data-stat-value]').nth(n);
const tab = (page, name) => root(page).getByRole('tab', { name: new RegExp(`^${name}`) });

describe('parking page', () => {
  for (const theme of ['light', 'dark']) {
    it(`shows the spaces by state with the day's figures (${theme})`, async () => {
      const { page, problems } = await openParking({ theme });
      await root(page).locator('[data-slot-id="slot_1_0"]').waitFor();
      assert.deepEqual(await root(page).getByTestId('parking-figures').locator('[data-stat-value]').allTextContents(), ['4', '2', '1', '2']);
      assert.equal(await root(page).locator('[data-slot-id="slot_1_3"]').getAttribute('title'), 'B-1 — Rezerve');
      await h.screenshot(page, `parking-${theme}`);
      assert.deepEqual(problems, []);
    });
  }

  it('sets up the spaces of an empty car park, sending only named rows', async () => {
    h.state.parking.b2 = { parkingHourlyRate: 0, parkingSlots: [], reservations: [], blocks: [] };
    const { page } = await openParking();
    await root(page).getByText('Otopark henüz yapılandırılmamış').waitFor();
    await root(page).getByRole('button', { name: 'Park Alanlarını Tanımla' }).click();
    const dialog = page.getByTestId('parking-setup-dialog');
    assert.equal(await dialog.getByLabel('Saatlik Ücret (₺)').inputValue(), '20');
    await dialog.getByRole('button', { name: 'Alan Ekle' }).click();
    await dialog.getByRole('button', { name: 'Alan Ekle' }).click();
    const rows = dialog.getByTestId('setup-row');
    await rows.nth(2).getByLabel('Alan adı').fill(' E-1 ');
    await rows.nth(2).getByLabel('Alan türü').selectOption('electric');
    await dialog.getByLabel('Saatlik Ücret (₺)').fill('22,5');
    await dialog.getByLabel('Saatlik Ücret (₺)').fill('1.500');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => writes('PUT').length === 1, 'the setup');
    const [put] = writes('PUT');
    assert.equal(put.query.businessId, 'b2');
    assert.equal(put.body.parkingHourlyRate, 1500);
    assert.deepEqual(put.body.parkingSlots.map(({ name, type, status }) => ({ name, type, status })), [
      { name: 'A-1', type: 'normal', status: 'available' },
      { name: 'E-1', type: 'electric', status: 'available' },
    ]);
    assert.match(put.body.parkingSlots[0].id, /^slot_\d+_0$/);
    assert.match(put.body.parkingSlots[1].id, /^slot_\d+_1$/);
    await dialog.waitFor({ state: 'detached' });
    await root(page).getByTestId('slot-tiles').getByText('E-1').waitFor();
  });

  it('after a setup draws the stored car park or waits for it, never the empty one read before', async () => {
    h.state.parking.b2 = { parkingHourlyRate: 0, parkingSlots: [], reservations: [], blocks: [] };
    const { page, problems } = await openParking();
    await root(page).getByRole('button', { name: 'Park Alanlarını Tanımla' }).click();
    const dialog = page.getByTestId('parking-setup-dialog');
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    // The read after the setup is held; the one the setup itself makes first is not.
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/parking' && writes('PUT').length > 0 ? held : null);
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => writes('PUT').length === 1, 'the setup');
    await dialog.waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    assert.equal(await root(page).getByText('Otopark henüz yapılandırılmamış').count(), 0, 'the empty car park read before the setup is drawn');
    assert.equal(await root(page).getByRole('button', { name: 'Park Alanlarını Tanımla' }).count(), 0, 'a second setup is offered');
    h.state.holdAnswer = null;
    release();
    await root(page).getByTestId('slot-tiles').getByText('A-1').waitFor();
    assert.equal(writes('PUT').length, 1);
    assert.deepEqual(problems, []);
  });

  it('takes a reservation only with space, name and phone, and says which is missing', async () => {
    const { page } = await openParking();
    await root(page).getByRole('button', { name: 'Rezervasyon Al' }).click();
    const dialog = page.getByTestId('parking-reservation-dialog');
    const spaces = await dialog.getByLabel('Park Alanı Seçin *').locator('option').allTextContents();
    // Occupied, reserved and blocked spaces are not offered.
    assert.deepEqual(spaces, ['Alan seçin...', 'A-1 — Normal', 'A-3 — Engelli', 'B-2 — Elektrikli', 'VIP Kapalı Otopark Girişi 1 — Engelli']);
    const create = dialog.getByRole('button', { name: 'Rezervasyon Oluştur' });
    await create.click();
    await dialog.getByText('Park alanı seçin.').waitFor();
    await dialog.getByLabel('Park Alanı Seçin *').selectOption('slot_1_2');
    await create.click();
    await dialog.getByText('Müşteri adını girin.').waitFor();
    await dialog.getByLabel('Müşteri Adı *').fill('Hakan Yurt');
    await create.click();
    await dialog.getByText('Telefon numarasını girin.').waitFor();
    assert.equal(writes('POST').length, 0);

    await dialog.getByLabel('Telefon').fill('0532 765 43 21');
    await dialog.getByLabel('Başlangıç').selectOption('10:30');
    await dialog.getByLabel('Bitiş').selectOption('14:00');
    await create.click();
    await h.until(() => writes('POST').length === 1, 'the reservation');
    assert.deepEqual(writes('POST')[0].body, {
      businessId: 'b2', type: 'reservation', slotId: 'slot_1_2', slotName: 'A-3', customerName: 'Hakan Yurt', customerPhone: '0532 765 43 21',
      plateNumber: '', date: istanbulDate(new Date()), startTime: '10:30', endTime: '14:00',
    });
    await dialog.waitFor({ state: 'detached' });

    await tab(page, 'Rezervasyonlar').click();
    await root(page).getByTestId('reservation-table').getByText('Hakan Yurt').waitFor();
    assert.equal(await root(page).getByTestId('day-count').textContent(), '3 rezervasyon');
    assert.equal(await figure(page, 3).textContent(), '3');
    // Another day changes the day's figure; that day's list is empty.
    await root(page).getByTestId('parking-day').fill(istanbulDate(new Date(), 1));
    await h.until(async () => (await figure(page, 3).textContent()) === '1', "tomorrow's figure");
    await root(page).getByTestId('parking-day').fill(istanbulDate(new Date(), 5));
    await root(page).getByText('Bugün rezervasyon yok.').waitFor();

    // Deleting a reservation.
    await root(page).getByTestId('parking-day').fill(istanbulDate(new Date()));
    await root(page).locator('tr[data-row-id="pr1"]').getByRole('button', { name: 'Sil' }).click();
    await root(page).locator('tr[data-row-id="pr1"]').waitFor({ state: 'detached' });
    assert.deepEqual(writes('DELETE').map((r) => r.query), [{ id: 'pr1', type: 'reservation', businessId: 'b2' }]);
  });

  it('blocks only with a reason and says so; all day sends no times', async () => {
    const { page } = await openParking();
    await root(page).getByRole('button', { name: 'Zaman Bloke Et' }).click();
    const dialog = page.getByTestId('parking-block-dialog');
    await dialog.getByLabel('Başlangıç').selectOption('08:00');
    await dialog.getByLabel('Bitiş').selectOption('10:30');
    await dialog.getByLabel('Tüm Alanlar').uncheck();
    await dialog.getByLabel('Alan Seçin').selectOption('slot_1_4');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByText('Sebep girin: bloke kaydı sebepsiz gönderilemiyor.').waitFor();
    assert.equal(writes('POST').length, 0);
    await dialog.getByLabel('Sebep (opsiyonel)').fill('Şarj istasyonu bakımı');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => writes('POST').length === 1, 'the block');
    assert.deepEqual(writes('POST')[0].body, {
      businessId: 'b2', type: 'block', date: istanbulDate(new Date()), startTime: '08:00', endTime: '10:30', reason: 'Şarj istasyonu bakımı', allSlots: false, slotId: 'slot_1_4',
    });
    await dialog.waitFor({ state: 'detached' });

    // A failed write keeps the form and shows the service's text.
    h.state.failures['POST /api/vendor/parking'] = [500, {}];
    await root(page).getByRole('button', { name: 'Zaman Bloke Et' }).click();
    await dialog.getByLabel('Tüm Gün').check();
    await dialog.getByLabel('Sebep (opsiyonel)').fill('Etkinlik');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('İşlem tamamlanamadı. Lütfen tekrar deneyin.').waitFor();
    assert.equal(await dialog.isVisible(), true);
    delete h.state.failures['POST /api/vendor/parking'];
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const allDay = writes('POST').at(-1).body;
    assert.deepEqual([allDay.startTime, allDay.endTime, allDay.allSlots, allDay.slotId], [null, null, true, null]);

    await tab(page, 'Bloke Zamanlar').click();
    const table = root(page).getByTestId('block-table');
    await table.getByText('Şarj istasyonu bakımı').waitFor();
    assert.match(await table.locator('tr', { hasText: 'Şarj istasyonu' }).textContent(), /08:00 - 10:30Alan slot_1_4/);
    assert.match(await table.locator('tr', { hasText: 'Etkinlik' }).textContent(), /Tüm GünTüm Alanlar/);
    await table.locator('tr[data-row-id="pb1"]').getByRole('button', { name: 'Sil' }).click();
    await table.locator('tr[data-row-id="pb1"]').waitFor({ state: 'detached' });
    assert.deepEqual(writes('DELETE').map((r) => r.query), [{ id: 'pb1', type: 'block', businessId: 'b2' }]);
  });
});
