// The read-failure table of the operations pages (service tracking, the
// hotel front desk, reservations, parking, taxi, rooms, appointments): each
// read of a page fails alone as the page opens and on a re-read, one opened
// panel per page, and what is not built from it stays drawn and usable
// (read-failure-table.mjs).
import assert from 'node:assert/strict';
import { pageHarness } from './harness.mjs';
import { enabled, FAIL_TEXT, pageReadTable } from './read-failure-table.mjs';

const h = pageHarness();

const writes = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);
const dialog = (page, id) => page.getByTestId(id);

/** Closes a dialog by its cancel button and waits until it is gone. */
const closer = (form, name) => async () => {
  await form.getByRole('button', { name, exact: true }).click();
  await form.waitFor({ state: 'detached' });
};

// ---- service tracking ------------------------------------------------------

const serviceRow = (slot, id) => slot.locator(`tr[data-row-id="${id}"]`);
const serviceButtons = (slot, id) => slot.locator(`tr[data-row-footer="${id}"]`);

const serviceTracking = {
  name: 'service tracking',
  page: 'servis-takip',
  business: 'b3',
  reads: [
    {
      read: 'GET /api/vendor/service-orders',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ page, slot }) => {
        await enabled(slot, ['Yenile', 'Yeni Servis Talebi']);
        // A walk-in request is a new record: it goes out while the list has failed.
        await slot.getByRole('button', { name: 'Yeni Servis Talebi' }).click();
        const form = dialog(page, 'service-new-dialog');
        await form.getByLabel('Ad Soyad').fill('Kapıdan Gelen');
        await form.getByLabel('Manuel hizmet/ürün adı').fill('Lastik tamiri');
        await form.getByRole('button', { name: 'Talep Oluştur' }).click();
        await form.waitFor({ state: 'detached' });
        assert.equal(writes('POST', '/api/vendor/service-orders').length, 1);
      },
      drawn: ({ slot }) => serviceRow(slot, 'so1').waitFor(),
      open: async ({ page, slot }) => {
        await serviceButtons(slot, 'so1').getByRole('button', { name: 'Detay' }).click();
        const form = dialog(page, 'service-update-dialog');
        const field = form.getByLabel('İşletme Notu');
        await field.fill('Parça sipariş edildi.');
        // The update is built from the request's row: it waits for the list.
        return { form, field, text: 'Parça sipariş edildi.', save: form.getByRole('button', { name: 'Güncelle' }), waits: true, close: closer(form, 'Kapat') };
      },
      kept: async ({ page }) => {
        const form = dialog(page, 'service-update-dialog');
        assert.equal(await form.getByRole('button', { name: 'Depozito İste' }).isDisabled(), true, 'a deposit can be asked from a failed list');
      },
    },
    {
      // The catalogue a walk-in request picks from, read only while its form is open.
      read: 'GET /api/vendor/businesses?businessId',
      reopen: false,
      go: ({ slot }) => slot.getByRole('button', { name: 'Yeni Servis Talebi' }).click(),
      failure: ({ page }) => dialog(page, 'service-new-dialog').getByTestId('item-picker').getByTestId('load-error'),
      failed: async ({ page }) => {
        const form = dialog(page, 'service-new-dialog');
        await form.getByLabel('Manuel hizmet/ürün adı').waitFor();
        assert.equal(await form.getByRole('button', { name: 'Talep Oluştur' }).isEnabled(), true);
      },
      drawn: ({ page }) => dialog(page, 'service-new-dialog').locator('[data-item-id]').first().waitFor(),
      open: async ({ page }) => {
        const form = dialog(page, 'service-new-dialog');
        await form.locator('[data-item-id]').first().getByRole('button').click();
        await form.getByTestId('picked-items').waitFor();
        const field = form.getByLabel('Ad Soyad');
        await field.fill('Kapıdan Gelen');
        // Picked items come from the catalogue: the request waits for it.
        return { form, field, text: 'Kapıdan Gelen', save: form.getByRole('button', { name: 'Talep Oluştur' }), waits: true, close: closer(form, 'Vazgeç') };
      },
      kept: ({ page }) => dialog(page, 'service-new-dialog').getByTestId('picked-items').waitFor(),
    },
  ],
};

// ---- the hotel front desk --------------------------------------------------

const hotelTab = (name) => async ({ slot }) => {
  await slot.getByRole('tab', { name: new RegExp(`^${name}`) }).click();
};

/** The new-stay form: a free room chosen, a guest typed. */
async function newStay({ page, slot }, { waits }) {
  await slot.getByRole('button', { name: 'Yeni Konaklama' }).click();
  const form = dialog(page, 'new-stay-dialog');
  await form.getByLabel('Oda', { exact: true }).selectOption('r101');
  const field = form.getByLabel('Misafir Adı');
  await field.fill('Deniz Kaya');
  return { form, field, text: 'Deniz Kaya', save: form.getByRole('button', { name: 'Kaydet' }), waits, close: closer(form, 'Vazgeç') };
}

/** The room chosen in the open new-stay form is still chosen. */
async function roomKept({ page }) {
  assert.equal(await dialog(page, 'new-stay-dialog').getByLabel('Oda', { exact: true }).inputValue(), 'r101', 'the chosen room was lost');
}

const hotel = {
  name: 'hotel front desk',
  page: 'otel',
  business: 'b2',
  reads: [
    {
      read: 'GET /api/vendor/resources',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ slot }) => {
        await slot.getByTestId('hotel-figures').waitFor();
        await enabled(slot, ['Yenile']);
        // The requests and guests are built from the stays: they stay usable, a room's id in place of its name.
        await hotelTab('Rezervasyon Talepleri')({ slot });
        const request = slot.getByTestId('stay-requests').locator('[data-stay-id="st3"]');
        await request.getByText('Oda: r102', { exact: false }).waitFor();
        await enabled(request, ['Onayla', 'Reddet']);
        await slot.getByTestId('room-names-failure').getByText(FAIL_TEXT).waitFor();
        await hotelTab('Misafirler')({ slot });
        const guests = slot.getByTestId('stay-guests');
        await guests.locator('[data-stay-id="st1"]').getByText('Oda: r204', { exact: false }).waitFor();
        await enabled(guests.locator('[data-stay-id="st2"]'), ['Check-in']);
        await enabled(guests.locator('[data-stay-id="st1"]'), ['Check-out', 'Folio →']);
        assert.equal(await slot.getByTestId('load-error').count(), 0, 'the guests wait for the rooms');
        await hotelTab('Konaklamalar')({ slot });
      },
      drawn: ({ slot }) => slot.getByTestId('rooms-overview').waitFor(),
      open: (ctx) => newStay(ctx, { waits: true }),
      kept: roomKept,
      after: roomKept,
    },
    {
      read: 'GET /api/businesses/stays?status=checked_in',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ slot }) => {
        // The figures and requests are built from every stay, not from those in house.
        await slot.getByTestId('hotel-figures').waitFor();
        await hotelTab('Rezervasyon Talepleri')({ slot });
        await slot.getByTestId('stay-requests').locator('[data-stay-id="st3"]').waitFor();
        await enabled(slot.locator('[data-stay-id="st3"]'), ['Onayla', 'Reddet']);
        await hotelTab('Konaklamalar')({ slot });
      },
      drawn: ({ slot }) => slot.getByTestId('rooms-overview').waitFor(),
      open: (ctx) => newStay(ctx, { waits: true }),
      kept: roomKept,
      after: roomKept,
    },
    {
      // Every stay: the figures and the requests are built from it, the rooms board is not.
      read: 'GET /api/businesses/stays?status=',
      shot: 'read-failures-hotel-figures-light',
      failure: ({ slot }) => slot.getByTestId('hotel-figures-failure'),
      failed: async ({ slot }) => {
        await slot.getByTestId('rooms-overview').locator('[data-room-id="r204"]').waitFor();
        await enabled(slot, ['Yenile', 'Yeni Konaklama']);
        // The requests tab shows it where the requests would be, beside the figures' line.
        await hotelTab('Rezervasyon Talepleri')({ slot });
        await slot.getByTestId('load-error').waitFor();
        await hotelTab('Konaklamalar')({ slot });
      },
      drawn: ({ slot }) => slot.getByTestId('hotel-figures').waitFor(),
      open: (ctx) => newStay(ctx, { waits: false }),
    },
    {
      read: 'GET /api/businesses/stays/folio',
      reopen: false,
      go: async ({ slot }) => {
        await hotelTab('Misafirler')({ slot });
        await slot.locator('[data-stay-id="st1"]').getByRole('button', { name: 'Folio →' }).click();
      },
      failure: ({ slot }) => slot.getByTestId('folio-view').getByTestId('load-error'),
      failed: ({ slot }) => enabled(slot.getByTestId('folio-view'), ['Geri']),
      drawn: ({ slot }) => slot.getByTestId('folio-total').waitFor(),
      after: async ({ slot }) => {
        await slot.getByTestId('folio-view').getByRole('button', { name: 'Geri' }).click();
        await hotelTab('Konaklamalar')({ slot });
      },
    },
  ],
};

// ---- reservations ----------------------------------------------------------

const reservations = {
  name: 'reservations',
  page: 'rezervasyonlar',
  business: 'b2',
  reads: [
    {
      read: 'GET /api/vendor/reservations',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: ({ slot }) => enabled(slot, ['Tümü', 'Onay bekliyor', 'Bugün']),
      drawn: ({ slot }) => slot.locator('[data-reservation-id="rv1"]').waitFor(),
      open: async ({ page, slot }) => {
        await slot.locator('[data-reservation-id="rv1"]').getByRole('button', { name: 'Reddet' }).click();
        const form = dialog(page, 'reservation-dialog');
        const field = form.getByLabel('Sebep (isteğe bağlı)');
        await field.fill('Bu tarihlerde tadilat var.');
        // The refusal is built from the reservation as listed: it waits for the list.
        return { form, field, text: 'Bu tarihlerde tadilat var.', save: form.getByRole('button', { name: 'Reddet' }), waits: true, close: closer(form, 'Vazgeç') };
      },
    },
  ],
};

// ---- parking ---------------------------------------------------------------

const parking = {
  name: 'parking',
  page: 'otopark',
  business: 'b2',
  theme: 'dark',
  reads: [
    {
      read: 'GET /api/vendor/parking',
      shot: 'read-failures-parking-dark',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ page, slot }) => {
        await enabled(slot, ['Yenile', 'Zaman Bloke Et']);
        assert.equal(await slot.getByRole('button', { name: 'Rezervasyon Al' }).isDisabled(), true, 'a reservation offers spaces never read');
        // A block of every space is a new record: it goes out while the car park is not read.
        await slot.getByRole('button', { name: 'Zaman Bloke Et' }).click();
        const form = dialog(page, 'parking-block-dialog');
        await form.getByLabel('Sebep (opsiyonel)').fill('Asfalt yenileme');
        await form.getByRole('button', { name: 'Kaydet' }).click();
        await form.waitFor({ state: 'detached' });
        assert.equal(writes('POST', '/api/vendor/parking').length, 1);
      },
      drawn: ({ slot }) => slot.getByTestId('parking-figures').waitFor(),
      open: async ({ page, slot }) => {
        await slot.getByRole('button', { name: 'Rezervasyon Al' }).click();
        const form = dialog(page, 'parking-reservation-dialog');
        await form.getByLabel('Park Alanı Seçin *').selectOption('slot_1_2');
        const field = form.getByLabel('Müşteri Adı *');
        await field.fill('Ayşe Demir');
        return { form, field, text: 'Ayşe Demir', save: form.getByRole('button', { name: 'Rezervasyon Oluştur' }), waits: true, close: closer(form, 'Vazgeç') };
      },
      kept: async ({ page }) => {
        assert.equal(await dialog(page, 'parking-reservation-dialog').getByLabel('Park Alanı Seçin *').inputValue(), 'slot_1_2', 'the chosen space was lost');
      },
    },
  ],
};

// ---- taxi ------------------------------------------------------------------

const taxiCard = (slot, id) => slot.getByTestId(id);
const rideCard = (slot) => slot.locator('[data-request-id="rr1"]');

/** A staff member chosen and a plate typed in the new-driver card. */
async function newDriver({ slot }, extra = {}) {
  const form = taxiCard(slot, 'taxi-new-driver');
  await form.getByLabel('Çalışan', { exact: true }).selectOption('st2');
  const field = form.getByLabel('veya yeni plaka: 34 TKS 003');
  await field.fill('06 YNI 007');
  // Its choices are unsaved until given up: the next read's page is opened without a question.
  const close = async () => {
    await form.getByLabel('Çalışan', { exact: true }).selectOption('');
    await field.fill('');
  };
  return { form, field, text: '06 YNI 007', save: form.getByRole('button', { name: 'Sürücü Olarak Ekle' }), close, ...extra };
}

const taxi = {
  name: 'taxi calls',
  page: 'taksi',
  business: 'b4',
  reads: [
    {
      read: 'GET /api/vendor/rides/requests',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ slot }) => {
        await enabled(slot, ['Yenile']);
        await enabled(taxiCard(slot, 'taxi-deposit'), ['Kaydet']);
        await taxiCard(slot, 'taxi-drivers').locator('[data-profile-id="dp1"]').waitFor();
      },
      drawn: ({ slot }) => slot.getByTestId('ride-requests').waitFor(),
      open: newDriver,
    },
    {
      read: 'GET /api/vendor/rides/drivers',
      failure: ({ slot }) => taxiCard(slot, 'taxi-drivers').getByTestId('load-error'),
      failed: async ({ slot }) => {
        await slot.getByTestId('ride-requests').waitFor();
        await enabled(taxiCard(slot, 'taxi-deposit'), ['Kaydet']);
        // A searching request's driver choice is built from the drivers: their failure, with its retry, stands in its place.
        const card = rideCard(slot);
        await card.getByTestId('read-failure').getByText(FAIL_TEXT).waitFor();
        await card.getByTestId('read-failure').getByRole('button').waitFor();
        assert.equal(await card.getByRole('button', { name: 'Sürücüye Ata' }).count(), 0, 'an assignment is offered without drivers');
      },
      drawn: ({ slot }) => taxiCard(slot, 'taxi-drivers').locator('[data-profile-id="dp1"]').waitFor(),
      // The staff and free vehicles come from the drivers' read: the card keeps the choice, hidden behind the failure.
      open: async (ctx) => {
        await rideCard(ctx.slot).getByLabel('Sürücü seç').selectOption('dp1');
        return newDriver(ctx, { hidden: true });
      },
      // A request's driver picked before the re-read failed stays, beside the failure; its assignment waits.
      kept: async ({ slot }) => {
        const card = rideCard(slot);
        await card.getByTestId('read-failure').getByText(FAIL_TEXT).waitFor();
        assert.equal(await card.getByLabel('Sürücü seç').inputValue(), 'dp1', 'the driver picked was lost');
        assert.equal(await card.getByRole('button', { name: 'Sürücüye Ata' }).isDisabled(), true, 'an assignment is built from a failed read');
      },
      after: async ({ slot }) => {
        const card = rideCard(slot);
        await card.getByTestId('read-failure').waitFor({ state: 'detached' });
        assert.equal(await card.getByLabel('Sürücü seç').inputValue(), 'dp1', 'the driver picked was lost');
        assert.equal(await card.getByRole('button', { name: 'Sürücüye Ata' }).isEnabled(), true, 'the assignment waits once the drivers answered');
        await card.getByLabel('Sürücü seç').selectOption('');
      },
    },
    {
      // The rank's settings, with the deposit written over them.
      read: 'GET /api/vendor/businesses?businessId',
      failure: ({ slot }) => taxiCard(slot, 'taxi-deposit').getByTestId('load-error'),
      failed: async ({ slot }) => {
        await slot.getByTestId('ride-requests').waitFor();
        await taxiCard(slot, 'taxi-drivers').locator('[data-profile-id="dp1"]').waitFor();
        await taxiCard(slot, 'taxi-new-driver').getByLabel('Çalışan', { exact: true }).waitFor();
      },
      drawn: ({ slot }) => taxiCard(slot, 'taxi-deposit').getByLabel('Kapora tutarı (TRY)').waitFor(),
      open: async ({ slot }) => {
        const form = taxiCard(slot, 'taxi-deposit');
        const field = form.getByLabel('Kapora tutarı (TRY)');
        await field.fill('150');
        return { form, field, text: '150', save: form.getByRole('button', { name: 'Kaydet' }), hidden: true };
      },
    },
  ],
};

// ---- rooms -----------------------------------------------------------------

const rooms = {
  name: 'rooms',
  page: 'otel-odalar',
  business: 'b2',
  reads: [
    {
      read: 'GET /api/vendor/resources',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ page, slot }) => {
        // A new room is laid on the list read afresh as it is written, not on this read.
        await enabled(slot, ['Yeni oda']);
        await slot.getByRole('button', { name: 'Yeni oda' }).click();
        const form = dialog(page, 'room-dialog');
        await form.getByLabel('Oda adı *').fill('Oda 410');
        assert.equal(await form.getByRole('button', { name: 'Kaydet' }).isEnabled(), true);
        await closer(form, 'İptal')();
      },
      drawn: ({ slot }) => slot.locator('[data-room-card="r101"]').waitFor(),
      open: async ({ page, slot }) => {
        await slot.locator('[data-room-card="r101"]').getByRole('button', { name: 'Düzenle' }).click();
        const form = dialog(page, 'room-dialog');
        const field = form.getByLabel('Oda adı *');
        await field.fill('Oda 101 — Bahçe');
        // An edit is built from the room as listed: it waits for the list.
        return { form, field, text: 'Oda 101 — Bahçe', save: form.getByRole('button', { name: 'Kaydet' }), waits: true, close: closer(form, 'İptal') };
      },
    },
    {
      // Last: the typed settings are an unsaved edit that leaving the page would ask about.
      read: 'GET /api/vendor/hotel-reservation-settings',
      go: ({ slot }) => slot.getByRole('tab', { name: 'Otel ayarları' }).click(),
      failure: ({ slot }) => slot.getByTestId('hotel-settings').getByTestId('load-error'),
      drawn: ({ slot }) => slot.getByLabel('Giriş saati').waitFor(),
      open: async ({ slot }) => {
        const form = slot.getByTestId('hotel-settings');
        const field = form.getByLabel('Giriş saati');
        await field.fill('14:30');
        return { form, field, text: '14:30', save: form.getByRole('button', { name: 'Kaydet' }), hidden: true };
      },
    },
  ],
};

// ---- appointments (the day's blocked times are in read-failures-pages) -----

const appointments = {
  name: 'appointments',
  page: 'randevular',
  reads: [
    {
      read: 'GET /api/vendor/appointments',
      failure: ({ slot }) => slot.getByTestId('load-error'),
      failed: async ({ slot }) => {
        await enabled(slot, ['Yenile', 'Yeni Randevu', 'Saati Engelle']);
      },
      drawn: ({ slot }) => slot.getByTestId('appointment-table').waitFor(),
      // A block is a new record, not built from the day's appointments.
      open: async ({ page, slot }) => {
        await slot.getByRole('button', { name: 'Saati Engelle' }).click();
        const form = dialog(page, 'block-time');
        const field = form.getByLabel('Tarih');
        await field.fill('2031-05-04');
        await form.getByLabel('Tüm Gün').check();
        return { form, field, text: '2031-05-04', save: form.getByRole('button', { name: 'Zamanı Engelle' }), close: closer(form, 'Vazgeç') };
      },
    },
    {
      // The business's services, offered in the new appointment's form.
      read: 'GET /api/vendor/businesses?businessId',
      go: ({ slot }) => slot.getByRole('button', { name: 'Yeni Randevu' }).click(),
      failure: ({ page }) => dialog(page, 'new-appointment').getByTestId('load-error'),
      failed: async ({ page, slot }) => {
        await slot.getByTestId('appointment-table').waitFor();
        await dialog(page, 'new-appointment').getByLabel('Müşteri Adı *').waitFor();
      },
      drawn: ({ page }) => dialog(page, 'new-appointment').getByLabel('Hizmet *').waitFor(),
      open: async ({ page }) => {
        const form = dialog(page, 'new-appointment');
        await form.getByLabel('Hizmet *').selectOption('Kahve tadımı');
        await form.getByLabel('Saat').fill('17:30');
        await form.getByLabel('Saat').press('Tab');
        const field = form.getByLabel('Müşteri Adı *');
        await field.fill('Derya Koç');
        return { form, field, text: 'Derya Koç', save: form.getByRole('button', { name: 'Randevu Oluştur' }), waits: true, close: closer(form, 'Vazgeç') };
      },
    },
  ],
};

pageReadTable(h, [serviceTracking, hotel, reservations, parking, taxi, rooms, appointments]);
