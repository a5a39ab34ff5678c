// Every write of the hotel's pages (front desk, rooms, reservations, parking)
// through the shared four checks; the questions asked before a write, which
// belong to the hotel they were asked in; and the amount, percentage and
// time fields of these pages, read as a Turkish user types them.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();
const STAYS = '/api/businesses/deniz-otel/stays';
const ROOMS = '/api/vendor/resources';
const SETTINGS = '/api/vendor/hotel-reservation-settings';
const PARKING = '/api/vendor/parking';
const REFUSED = [500, { error: 'Kayıt kilitli' }];

const tab = (slot, name) => slot.getByRole('tab', { name: new RegExp(`^${name}`) });
const stay = (slot, id) => slot.locator(`[data-stay-id="${id}"]`);
const roomCard = (slot, id) => slot.locator(`[data-room-card="${id}"]`);
const reservation = (slot, id) => slot.locator(`[data-reservation-id="${id}"]`);
const parkingRow = (slot, id) => slot.locator(`tr[data-row-id="${id}"]`);
const shown = async (locator) => (await locator.count()) > 0;
// Read at once, without waiting: the control may go between a count and a read.
const disabled = (locator) => locator.evaluateAll((els) => els.length > 0 && (els[0].disabled === true || els[0].getAttribute('aria-disabled') === 'true'));
const hotelRooms = (state) => state.resources.filter((r) => r.businessId === 'b2');

const GUESTS = ['st2', 'st1'];
// A guest checked in shows the check-out; one checked out, neither.
const GUEST_NEXT = [/^Check-out/, null];
const REQUESTS = ['st3', 'st4'];
const FOLIOS = ['st1', 'st2'];
const NEW_ROOMS = ['Bahçe Odası', 'Havuz Odası'];
const EDITED_NAMES = ['Oda 101 Deluxe', 'Oda 101 Bahçe'];
const DELETED_ROOMS = ['r305', 'r204'];
const FACILITIES = ['sauna', 'spa'];
const REJECTED = ['rv3', 'rv1'];
const CANCELLED = ['rv2', 'rv9'];
const PARKED = [['slot_1_2', 'Hakan Yurt'], ['slot_1_6', 'Nazlı Er']];
const BLOCK_REASONS = ['Etkinlik', 'Asfalt'];
const BLOCKS = ['pb1', 'pb2'];
// Stays, reservations and the car park are the hotel's, whichever of its buildings is chosen.
const OTHER_WING = { branchTo: 'br3-ek', wide: true };
const PENDING = ['rv1', 'rv3'];

/** Shown, with the dialog of the write closed: the answer landed. */
const shownOnly = async (locator, dialog) => (await shown(locator)) && !(await shown(dialog));
/** A reservation answered: its dialog closed and no button left on its card. */
const answered = async (card, dialog) => (await shown(card)) && !(await shown(dialog)) && !(await shown(card.getByRole('button')));

/** A car park not set up yet (its hourly rate set), as the page reads it. */
async function notSetUp({ h: harness, page, slot }) {
  harness.state.parking.b2 = { parkingHourlyRate: 25, parkingSlots: [], reservations: [], blocks: [] };
  await page.evaluate(() => window.__movarkTest.revalidate());
  await slot.getByTestId('parking-not-set-up').waitFor();
}
const TODAY_PARKING = ['pr1', 'pr2'];

async function openGuests({ slot }) {
  await tab(slot, 'Misafirler').click();
  await slot.getByTestId('stay-guests').waitFor();
}

async function openFolio(ctx) {
  await openGuests(ctx);
  await stay(ctx.slot, 'st1').getByRole('button', { name: 'Folio →' }).click();
  await ctx.slot.getByTestId('folio-total').waitFor();
}

async function openSettings({ slot }) {
  await tab(slot, 'Otel ayarları').click();
  await slot.getByTestId('hotel-settings').getByLabel('Çıkış saati').waitFor();
}

/** The tab shown, chosen again when the page started anew (back in its business). */
async function onTab(slot, name) {
  const chosen = tab(slot, name);
  if ((await chosen.getAttribute('aria-selected')) !== 'true') await chosen.click();
}

/** The folio of a guest, opened from the guests when another or none is shown. */
async function folioOf(ctx, id) {
  const guest = ctx.slot.getByTestId('folio-guest');
  const name = ctx.h.state.stays.find((x) => x.id === id).primaryGuest.fullName;
  if ((await guest.count()) > 0 && (await guest.innerText()) === name) return;
  if (await shown(ctx.slot.getByTestId('folio-view'))) await ctx.slot.getByTestId('folio-view').getByRole('button', { name: 'Geri' }).click();
  await openGuests(ctx);
  await stay(ctx.slot, id).getByRole('button', { name: 'Folio →' }).click();
  await guest.getByText(name).waitFor();
}

writeTable(h, [
  // ---- the hotel front desk ----
  {
    name: 'hotel: approve a stay request',
    skip: {
      b: 'a status change sends the status alone: b2 asks the stored status',
      b3: 'no form: a single press',
      d: "an approved request leaves the list at the next read, which the other request's answer asks: its own busy mark is no longer drawn before its answer",
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'no form: a single press',
    },
    page: 'otel',
    business: 'b2',
    ready: async ({ slot }) => {
      await tab(slot, 'Rezervasyon Talepleri').click();
      await slot.getByTestId('stay-requests').waitFor();
    },
    start: ({ slot }, i = 0) => stay(slot, REQUESTS[i]).getByRole('button', { name: 'Onayla' }).click(),
    request: (method, path) => method === 'PATCH' && REQUESTS.some((id) => path === `${STAYS}/${id}`),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Approved, the request leaves the list: it cannot be rejected after the approval.
    landed: async ({ slot }, i) => {
      await onTab(slot, 'Rezervasyon Talepleri');
      const drawn = (await shown(slot.getByTestId('stay-requests'))) || (await shown(slot.getByTestId('empty-state')));
      return drawn && !(await shown(stay(slot, REQUESTS[i])));
    },
    statusElsewhere: (state) => void (state.stays.find((s) => s.id === 'st3').status = 'cancelled'),
    failRead: 'GET /api/businesses/stays',
  },
  {
    name: 'hotel: check a guest in or out',
    skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    page: 'otel',
    business: 'b2',
    ready: openGuests,
    start: ({ slot }, i = 0) => stay(slot, GUESTS[i]).getByRole('button', { name: /^Check-/ }).click(),
    request: (method, path) => method === 'PATCH' && path.startsWith(`${STAYS}/`),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: async ({ slot }, i) => {
      await onTab(slot, 'Misafirler');
      const next = stay(slot, GUESTS[i]).getByRole('button', { name: /^Check-/ });
      if (!(await shown(stay(slot, GUESTS[i])))) return false;
      return GUEST_NEXT[i] ? shown(next.filter({ hasText: GUEST_NEXT[i] })) : !(await shown(next));
    },
    // The guest checked in at the other desk after the page read the stay.
    statusElsewhere: (state) => void (state.stays.find((s) => s.id === 'st2').status = 'checked_in'),
    failRead: 'GET /api/businesses/stays',
    busy: ({ slot }, i) => disabled(stay(slot, GUESTS[i]).getByRole('button', { name: 'Folio →' })),
  },
  {
    name: 'hotel: a new stay',
    skip: {
      b: 'a new record: nothing stored of it to change elsewhere',
      b2: 'not a status change',
      b3: 'a new record: nothing stored of it to change while the dialog is filled',
      d: 'one form of one record: no two rows to start',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'the dialog locks its fields while the new stay saves',
    },
    page: 'otel',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('rooms-overview').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Yeni Konaklama' }).click();
      const dialog = page.getByTestId('new-stay-dialog');
      await dialog.getByLabel('Oda', { exact: true }).selectOption(['r102', 'r305'][i]);
      await dialog.getByLabel('Misafir Adı').fill(['Barış Güneş', 'Deniz Yalın'][i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === STAYS,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Saved, the dialog closes: no second "Kaydet" for the same stay.
    landed: async ({ page }) => !(await shown(page.getByTestId('new-stay-dialog'))),
    shows: ({ page }) => shown(page.getByTestId('new-stay-dialog')),
    // The free rooms come from the in-house stays: without them nothing is offered.
    failRead: 'GET /api/businesses/stays',
  },
  {
    name: 'hotel: close a folio',
    skip: {
      b2: 'closing sends the payment alone, not a status: the service refuses closing a settled folio itself ("Folio zaten kapalı")',
      b3: 'no form: a press and its confirmation',
      d: "one folio is shown at a time: the first's running close is not drawn beside the second",
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'no form: a press and its confirmation',
    },
    page: 'otel',
    business: 'b2',
    ready: openFolio,
    start: async (ctx, i = 0) => {
      await folioOf(ctx, FOLIOS[i]);
      await ctx.slot.getByRole('button', { name: "Folio'yu Kapat" }).click();
      await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: 'Kapat' }).click();
    },
    request: (method, path) => method === 'POST' && FOLIOS.some((id) => path === `${STAYS}/${id}/folio`),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Closed, the folio offers no second close.
    landed: async (ctx, i) => {
      await folioOf(ctx, FOLIOS[i]);
      return !(await shown(ctx.slot.getByRole('button', { name: "Folio'yu Kapat" })));
    },
    // Room service charged to the room on another device after the page read the folio.
    changeElsewhere: (state) => void state.stays.find((s) => s.id === 'st1').orders.push({ orderNumber: 2020, total: 180 }),
    kept: (state) => {
      const closed = state.stays.find((s) => s.id === 'st1');
      return closed.folioStatus === 'settled' && closed.orders.some((o) => o.orderNumber === 2020);
    },
    failRead: 'GET /api/businesses/stays/folio',
  },

  // ---- the rooms page: the catalogue and the settings are kept whole ----
  {
    name: 'rooms: add a room',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'the catalogue is written under one busy mark, and the dialog stays open, busy, until its answer: a second room write cannot start meanwhile', f: 'the dialog locks its fields while the room saves' },
    page: 'otel-odalar',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('room-list').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Yeni oda' }).first().click();
      const dialog = page.getByTestId('room-dialog');
      await dialog.getByLabel('Oda adı *').fill(NEW_ROOMS[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'PUT' && path === ROOMS,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: ({ page, slot }, i) => shownOnly(slot.getByTestId('room-list').getByText(NEW_ROOMS[i]), page.getByTestId('room-dialog')),
    shows: ({ page }) => shown(page.getByText('Oda kataloğu güncellendi.')),
    changeElsewhere: (state) => state.resources.push({ id: 'r-else', businessId: 'b2', name: 'Başka cihazda eklenen oda' }),
    kept: (state) => hotelRooms(state).some((r) => r.id === 'r-else') && hotelRooms(state).some((r) => r.name === 'Bahçe Odası'),
    edit: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Yeni oda' }).first().click();
      await page.getByTestId('room-dialog').getByLabel('Oda adı *').fill(NEW_ROOMS[0]);
    },
    save: ({ page }) => page.getByTestId('room-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    failRead: 'GET /api/vendor/resources',
  },
  {
    name: 'rooms: edit a room',
    skip: { b2: 'not a status change', d: 'the catalogue is written under one busy mark, and the dialog stays open, busy, until its answer: a second room write cannot start meanwhile', e: 'the catalogue is written under one busy mark, and the dialog stays open, busy, until its answer: a second room write cannot start meanwhile', f: 'the dialog locks its fields while the room saves' },
    page: 'otel-odalar',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('room-list').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await roomCard(slot, 'r101').getByRole('button', { name: 'Düzenle' }).click();
      const dialog = page.getByTestId('room-dialog');
      await dialog.getByLabel('Oda adı *').fill(EDITED_NAMES[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'PUT' && path === ROOMS,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: ({ page, slot }, i) => shownOnly(roomCard(slot, 'r101').getByText(EDITED_NAMES[i]), page.getByTestId('room-dialog')),
    shows: ({ page }) => shown(page.getByText('Oda kataloğu güncellendi.')),
    // Another field of the same room, written on another device.
    changeElsewhere: (state) => {
      state.resources.find((r) => r.id === 'r101').description = 'Başka cihazda yazılan açıklama';
    },
    kept: (state) => {
      const room = state.resources.find((r) => r.id === 'r101');
      return room.description === 'Başka cihazda yazılan açıklama' && room.name === 'Oda 101 Deluxe';
    },
    edit: async ({ page, slot }) => {
      await roomCard(slot, 'r101').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('room-dialog').getByLabel('Oda adı *').fill(EDITED_NAMES[0]);
    },
    save: ({ page }) => page.getByTestId('room-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    failRead: 'GET /api/vendor/resources',
  },
  {
    name: 'rooms: delete a room',
    skip: { b2: 'not a status change', b3: 'no form: a press and its confirmation', d: "the catalogue is written under one busy mark: every room card is locked until the first deletion's answer", e: "the catalogue is written under one busy mark: every room card is locked until the first deletion's answer", f: 'no form: a press and its confirmation' },
    page: 'otel-odalar',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('room-list').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await roomCard(slot, DELETED_ROOMS[i]).getByRole('button', { name: 'Sil' }).click();
      await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil', exact: true }).click();
    },
    request: (method, path) => method === 'PUT' && path === ROOMS,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: async ({ slot }, i) => (await shown(roomCard(slot, 'r101'))) && !(await shown(roomCard(slot, DELETED_ROOMS[i]))),
    shows: ({ page }) => shown(page.getByText('Oda kataloğu güncellendi.')),
    changeElsewhere: (state) => {
      state.resources.find((r) => r.id === 'r102').name = 'Aile Odası 102';
    },
    kept: (state) => hotelRooms(state).find((r) => r.id === 'r102')?.name === 'Aile Odası 102' && !hotelRooms(state).some((r) => r.id === 'r305'),
    failRead: 'GET /api/vendor/resources',
  },
  {
    name: 'rooms: save the hotel settings',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'one form of one record: its save is busy until the answer, so no second save starts beside it' },
    page: 'otel-odalar',
    business: 'b2',
    ready: openSettings,
    start: async ({ slot }, i = 0) => {
      const form = slot.getByTestId('hotel-settings');
      await form.locator(`[data-facility="${FACILITIES[i]}"]`).check();
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'PATCH' && path === SETTINGS,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Saved: said so, and back in the hotel the facility shows ticked.
    landed: async ({ page, slot }, i, back) => {
      if (!back) return shown(page.getByText('Otel ayarları kaydedildi'));
      await onTab(slot, 'Otel ayarları');
      return slot.getByTestId('hotel-settings').locator(`[data-facility="${FACILITIES[i]}"]`).isChecked().catch(() => false);
    },
    shows: ({ page }) => shown(page.getByText('Otel ayarları kaydedildi')),
    // A facility ticked and a time changed on another device.
    changeElsewhere: (state) => {
      const s = state.hotelSettings.b2;
      s.facilities = [...s.facilities, 'spa'];
      s.checkInTime = '15:00';
    },
    kept: (state) => {
      const s = state.hotelSettings.b2;
      return s.facilities.includes('spa') && s.facilities.includes('sauna') && s.checkInTime === '15:00';
    },
    edit: ({ slot }, i) => slot.getByTestId('hotel-settings').locator(`[data-facility="${['sauna', 'swimming_pool'][i]}"]`).check(),
    save: ({ slot }) => slot.getByTestId('hotel-settings').getByRole('button', { name: 'Kaydet' }).click(),
    // The check-out typed while the pool's save runs.
    typeWhileSaving: async ({ slot }) => {
      const field = slot.getByTestId('hotel-settings').getByLabel('Çıkış saati');
      await field.fill('10:30');
      await field.press('Tab');
    },
    typedShows: async ({ slot }) => (await slot.getByTestId('hotel-settings').getByLabel('Çıkış saati').inputValue()) === '10:30',
    failRead: 'GET /api/vendor/hotel-reservation-settings',
  },

  // ---- reservations ----
  {
    name: 'reservations: confirm',
    skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    page: 'rezervasyonlar',
    business: 'b2',
    ready: ({ slot }) => reservation(slot, 'rv1').waitFor(),
    start: ({ slot }, i = 0) => reservation(slot, PENDING[i]).getByRole('button', { name: 'Onayla', exact: true }).click(),
    request: (method, path) => method === 'PATCH' && path.startsWith('/api/vendor/reservations/'),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Confirmed, the reservation is read again: it no longer waits for a confirmation.
    landed: async ({ slot }, i) => (await reservation(slot, PENDING[i]).getByRole('button', { name: 'Onayla', exact: true }).count()) === 0,
    statusElsewhere: (state) => void (state.reservations.find((r) => r.id === 'rv1').status = 'cancelled'),
    refusal: 'Bu rezervasyonun durumu değişmiş; liste yenilendi.',
    shows: ({ slot }) => shown(slot.getByTestId('result-box')),
    failRead: 'GET /api/vendor/reservations',
    busy: ({ slot }, i) => disabled(reservation(slot, PENDING[i]).getByRole('button')),
  },
  {
    name: 'reservations: reject with a reason',
    skip: {
      b: 'a status change sends the status alone: b2 asks the stored status',
      b3: 'a status change and its reason: nothing else of the reservation is sent (b2 asks the stored status)',
      d: 'the dialog stays open, busy, until its answer: a second reservation cannot be rejected meanwhile',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'the dialog locks its fields while the rejection saves',
    },
    page: 'rezervasyonlar',
    business: 'b2',
    ready: ({ slot }) => reservation(slot, 'rv3').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await reservation(slot, REJECTED[i]).getByRole('button', { name: 'Reddet', exact: true }).click();
      const dialog = page.getByTestId('reservation-dialog');
      await dialog.getByLabel('Sebep (isteğe bağlı)').fill('Salon o saatte dolu');
      await dialog.getByRole('button', { name: 'Reddet', exact: true }).click();
    },
    request: (method, path) => method === 'PATCH' && REJECTED.some((id) => path === `/api/vendor/reservations/${id}`),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: ({ page, slot }, i) => answered(reservation(slot, REJECTED[i]), page.getByTestId('reservation-dialog')),
    shows: async ({ page, slot }) => (await shown(slot.getByTestId('result-box'))) || shown(page.getByTestId('reservation-dialog')),
    // Confirmed at the other desk after the page read it: no rejection over it.
    statusElsewhere: (state) => void (state.reservations.find((r) => r.id === 'rv3').status = 'confirmed'),
    refusal: 'Bu rezervasyonun durumu değişmiş; liste yenilendi.',
    failRead: 'GET /api/vendor/reservations',
  },
  {
    name: 'reservations: cancel',
    skip: {
      b: 'a status change sends the status alone: b2 asks the stored status',
      b3: 'no form: a press and its confirmation',
      d: 'the dialog stays open, busy, until its answer: a second reservation cannot be cancelled meanwhile',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'no form: a press and its confirmation',
    },
    page: 'rezervasyonlar',
    business: 'b2',
    ready: ({ slot }) => reservation(slot, 'rv2').waitFor(),
    // A second confirmed reservation, cancelled for the business switch.
    prepare: (state) => void state.reservations.push({ ...state.reservations.find((r) => r.id === 'rv2'), id: 'rv9', customerName: 'Kemal Sarı' }),
    start: async ({ page, slot }, i = 0) => {
      await reservation(slot, CANCELLED[i]).getByRole('button', { name: 'İptal et', exact: true }).click();
      await page.getByTestId('reservation-dialog').getByRole('button', { name: 'İptal et', exact: true }).click();
    },
    request: (method, path) => method === 'PATCH' && CANCELLED.some((id) => path === `/api/vendor/reservations/${id}`),
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: ({ page, slot }, i) => answered(reservation(slot, CANCELLED[i]), page.getByTestId('reservation-dialog')),
    shows: async ({ page, slot }) => (await shown(slot.getByTestId('result-box'))) || shown(page.getByTestId('reservation-dialog')),
    // Completed at the other desk after the page read it: no cancellation over it.
    statusElsewhere: (state) => void (state.reservations.find((r) => r.id === 'rv2').status = 'completed'),
    refusal: 'Bu rezervasyonun durumu değişmiş; liste yenilendi.',
    failRead: 'GET /api/vendor/reservations',
  },

  // ---- parking ----
  {
    name: 'parking: set up the spaces',
    skip: {
      b2: 'not a status change',
      d: 'one form of one record: no two rows to start',
      e: 'the set-up dialog stays open, busy, until its answer: a second set-up cannot start meanwhile',
      f: 'the dialog locks its fields while the set-up saves',
    },
    page: 'otopark',
    business: 'b2',
    // A car park not set up yet, as the page reads it.
    ready: notSetUp,
    start: async (ctx, i = 0) => {
      // Set up once, the car park is made bare again for the second.
      if (i === 1) await notSetUp(ctx);
      await ctx.slot.getByRole('button', { name: 'Park Alanlarını Tanımla' }).click();
      await ctx.page.getByTestId('parking-setup-dialog').getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'PUT' && path === PARKING,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    landed: ({ page, slot }) => shownOnly(slot.getByTestId('slot-tiles'), page.getByTestId('parking-setup-dialog')),
    // Ten spaces set up on another device meanwhile.
    changeElsewhere: (state) => {
      state.parking.b2.parkingSlots = Array.from({ length: 10 }, (_, i) => ({ id: `slot_else_${i}`, name: `Z-${i + 1}`, type: 'normal', status: 'available' }));
      state.parking.b2.parkingHourlyRate = 35;
    },
    kept: (state) => {
      const names = state.parking.b2.parkingSlots.map((s) => s.name);
      return names.length === 11 && names.includes('Z-10') && names.includes('A-1') && state.parking.b2.parkingHourlyRate === 35;
    },
    failRead: 'GET /api/vendor/parking',
    // The dialog open, its rate (25) left alone, while the page reads the car park again.
    edit: ({ slot }) => slot.getByRole('button', { name: 'Park Alanlarını Tanımla' }).click(),
    save: ({ page }) => page.getByTestId('parking-setup-dialog').getByRole('button', { name: 'Kaydet' }).click(),
  },
  {
    name: 'parking: take a reservation',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change while the dialog is filled', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'the dialog locks its fields while the reservation saves' },
    page: 'otopark',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('slot-tiles').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Rezervasyon Al' }).click();
      const dialog = page.getByTestId('parking-reservation-dialog');
      await dialog.getByLabel('Park Alanı Seçin *').selectOption(PARKED[i][0]);
      await dialog.getByLabel('Müşteri Adı *').fill(PARKED[i][1]);
      await dialog.getByLabel('Telefon').fill('0532 765 43 21');
      await dialog.getByRole('button', { name: 'Rezervasyon Oluştur' }).click();
    },
    request: (method, path) => method === 'POST' && path === PARKING,
    switchTo: 'b6',
    shows: ({ page }) => shown(page.getByTestId('parking-reservation-dialog')),
    ...OTHER_WING,
    again: 1,
    // Taken, the reservation is listed and its dialog closed.
    landed: async ({ page, slot }, i) => {
      await onTab(slot, 'Rezervasyonlar');
      return shownOnly(slot.getByRole('cell', { name: PARKED[i][1] }), page.getByTestId('parking-reservation-dialog'));
    },
    failRead: 'GET /api/vendor/parking',
  },
  {
    // A block of one space: it is built from the car park's read (a block of every space is not).
    name: 'parking: block a time',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change while the dialog is filled', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'the dialog locks its fields while the block saves' },
    page: 'otopark',
    business: 'b2',
    ready: ({ slot }) => slot.getByTestId('slot-tiles').waitFor(),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Zaman Bloke Et' }).click();
      const dialog = page.getByTestId('parking-block-dialog');
      await dialog.getByLabel('Tüm Gün').check();
      await dialog.getByLabel('Tüm Alanlar').uncheck();
      await dialog.getByLabel('Alan Seçin').selectOption('slot_1_0');
      await dialog.getByLabel('Sebep (opsiyonel)').fill(BLOCK_REASONS[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === PARKING,
    switchTo: 'b6',
    shows: ({ page }) => shown(page.getByTestId('parking-block-dialog')),
    ...OTHER_WING,
    again: 1,
    landed: async ({ page, slot }, i) => {
      await onTab(slot, 'Bloke Zamanlar');
      return shownOnly(slot.getByRole('cell', { name: BLOCK_REASONS[i] }), page.getByTestId('parking-block-dialog'));
    },
    failRead: 'GET /api/vendor/parking',
  },
  {
    // Refused by the service while its answer is held, so that each row
    // stays in the list: its failure toast must show in its own business
    // only. Left running unheld, it is stored.
    name: 'parking: delete a reservation the service refuses',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    page: 'otopark',
    business: 'b2',
    ready: async ({ slot }) => {
      await tab(slot, 'Rezervasyonlar').click();
      await parkingRow(slot, 'pr1').waitFor();
    },
    start: async ({ h: harness, slot }, i = 0) => {
      if (harness.state.holdAnswer) harness.state.failures['DELETE /api/vendor/parking'] = REFUSED;
      await parkingRow(slot, TODAY_PARKING[i]).getByRole('button', { name: 'Sil' }).click();
    },
    request: (method, path) => method === 'DELETE' && path === PARKING,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Refused: the refusal shows in the other building; back in the hotel the reservation is still listed.
    landed: async ({ page, slot }, i, back) => {
      if (!back) return shown(page.getByTestId('toast').getByText('Kayıt kilitli'));
      await onTab(slot, 'Rezervasyonlar');
      return shown(parkingRow(slot, TODAY_PARKING[i]));
    },
    failRead: 'GET /api/vendor/parking',
    busy: ({ slot }, i) => disabled(parkingRow(slot, TODAY_PARKING[i]).getByRole('button', { name: 'Sil' })),
  },
  {
    name: 'parking: delete a block',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', d: "a deleted block leaves the list at the next read, which the other block's answer asks: its own busy mark is no longer drawn before its answer", e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    page: 'otopark',
    business: 'b2',
    ready: async ({ slot }) => {
      await tab(slot, 'Bloke Zamanlar').click();
      await parkingRow(slot, 'pb1').waitFor();
    },
    // A second block, deleted for the business switch.
    prepare: (state) => void state.parking.b2.blocks.push({ ...state.parking.b2.blocks[0], id: 'pb2', reason: 'Asfalt' }),
    start: ({ slot }, i = 0) => parkingRow(slot, BLOCKS[i]).getByRole('button', { name: 'Sil' }).click(),
    request: (method, path) => method === 'DELETE' && path === PARKING,
    switchTo: 'b6',
    ...OTHER_WING,
    again: 1,
    // Deleted, the block leaves the list.
    landed: async ({ slot }, i) => {
      await onTab(slot, 'Bloke Zamanlar');
      return (await shown(parkingRow(slot, BLOCKS[1 - i]).or(slot.getByTestId('empty-state')))) && !(await shown(parkingRow(slot, BLOCKS[i])));
    },
    failRead: 'GET /api/vendor/parking',
  },
]);

// ---- questions asked before a write ----------------------------------------------

describe('a question asked before a write', () => {
  const questions = [
    {
      title: 'Odayı sil',
      page: 'otel-odalar',
      ask: async ({ slot }) => {
        await slot.getByTestId('room-list').waitFor();
        await roomCard(slot, 'r305').getByRole('button', { name: 'Sil' }).click();
      },
      writes: () => h.state.log.filter((r) => r.method === 'PUT' && r.path === ROOMS),
    },
    {
      title: 'Folio kapat',
      page: 'otel',
      ask: async (ctx) => {
        await openFolio(ctx);
        await ctx.slot.getByRole('button', { name: "Folio'yu Kapat" }).click();
      },
      writes: () => h.state.log.filter((r) => r.method === 'POST' && r.path.endsWith('/folio')),
    },
  ];
  for (const q of questions) {
    it(`"${q.title}" is answered no when the business changes, and writes to neither hotel`, async () => {
      const { page, problems } = await h.openPanel({ page: q.page, record: { version: 3, state: { businessId: 'b2' } } });
      const slot = page.locator(`main#icerik [data-panel-slot="${q.page}"]`);
      await q.ask({ page, slot });
      const question = page.getByTestId('confirm-dialog');
      await question.getByText(q.title, { exact: true }).waitFor();
      // The switch comes from elsewhere (a notification), while the question is open.
      const other = h.state.businesses.find((b) => b.id === 'b6');
      await page.evaluate((b) => window.__movarkTest.store.setState({
        businessId: b.id, businessObjectId: b.uuid, businessSlug: b.slug, businessType: b.businessType, modules: b.modules,
        businessFeatures: b.features, selectedBranchId: b.branches[0].id,
      }), other);
      await question.waitFor({ state: 'detached' });
      await page.keyboard.press('Enter');
      await h.settled();
      assert.deepEqual(q.writes(), []);
      assert.deepEqual(problems, []);
    });
  }
});

// ---- amount, percentage and time fields ----------------------------------------------

const lastWrite = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);
const AMOUNTS = [
  ['1.250,50', 1250.5],
  ['1.500', 1500],
  ['22,5', 22.5],
  ['2,125', 2.125],
  ['-5', null],
  ['abc', null],
];

// Each field's form is kept open by a refused save, so that every text is
// tried in the same form; the body the page sent is what it read.
const FIELDS = [
  {
    name: "hotel: a new stay's room rate",
    page: 'otel',
    method: 'POST',
    path: STAYS,
    keepOpen: 'POST /api/businesses/stays',
    open: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Yeni Konaklama' }).click();
      const dialog = page.getByTestId('new-stay-dialog');
      await dialog.getByLabel('Oda', { exact: true }).selectOption('r102');
      await dialog.getByLabel('Misafir Adı').fill('Barış Güneş');
      return dialog.getByLabel('Oda Ücreti (₺)');
    },
    sent: (body) => body.roomRate,
  },
  {
    name: "rooms: a room's nightly price",
    page: 'otel-odalar',
    method: 'PUT',
    path: ROOMS,
    keepOpen: 'PUT /api/vendor/resources',
    store: (state) => Object.assign(state.resources.find((r) => r.id === 'r101'), { pricePerUnit: 2.125 }),
    stored: ['2,125', 2.125],
    open: async ({ page, slot }) => {
      await roomCard(slot, 'r101').getByRole('button', { name: 'Düzenle' }).click();
      return page.getByTestId('room-dialog').getByLabel('Gecelik fiyat (TL)');
    },
    sent: (body) => body.resources.find((r) => r.id === 'r101').pricePerUnit,
  },
  {
    name: "rooms: a room's area",
    page: 'otel-odalar',
    method: 'PUT',
    path: ROOMS,
    keepOpen: 'PUT /api/vendor/resources',
    store: (state) => Object.assign(state.resources.find((r) => r.id === 'r101'), { areaM2: 22.5 }),
    stored: ['22,5', 22.5],
    open: async ({ page, slot }) => {
      await roomCard(slot, 'r101').getByRole('button', { name: 'Düzenle' }).click();
      return page.getByTestId('room-dialog').getByLabel('Oda alanı (m²)');
    },
    sent: (body) => body.resources.find((r) => r.id === 'r101').areaM2,
  },
  {
    name: 'rooms: a fixed deposit',
    page: 'otel-odalar',
    method: 'PATCH',
    path: SETTINGS,
    keepOpen: 'PATCH /api/vendor/hotel-reservation-settings',
    store: (state) => Object.assign(state.hotelSettings.b2, { reservationDepositAmount: 2.125, reservationDepositPercent: 0 }),
    stored: ['2,125', 2.125],
    open: async (ctx) => {
      await openSettings(ctx);
      return ctx.slot.getByTestId('hotel-settings').getByRole('textbox', { name: 'Sabit tutar (TL)' });
    },
    sent: (body) => body.reservationDepositAmount,
  },
  {
    name: 'rooms: a deposit percentage',
    page: 'otel-odalar',
    method: 'PATCH',
    path: SETTINGS,
    keepOpen: 'PATCH /api/vendor/hotel-reservation-settings',
    store: (state) => Object.assign(state.hotelSettings.b2, { reservationDepositAmount: 0, reservationDepositPercent: 2.5 }),
    stored: ['2,5', 2.5],
    open: async (ctx) => {
      await openSettings(ctx);
      return ctx.slot.getByTestId('hotel-settings').getByRole('textbox', { name: 'Yüzde (%)' });
    },
    sent: (body) => body.reservationDepositPercent,
    // A percentage is at most 100; "2,5" is two and a half per cent, never 25.
    cases: [['2,5', 2.5], ['1.250,50', null], ['1.500', null], ['22,5', 22.5], ['2,125', 2.125], ['-5', null], ['abc', null]],
  },
  {
    name: 'parking: the hourly rate of a new car park',
    page: 'otopark',
    method: 'PUT',
    path: PARKING,
    keepOpen: 'PUT /api/vendor/parking',
    store: (state) => {
      state.parking.b2 = { parkingHourlyRate: 12.5, parkingSlots: [], reservations: [], blocks: [] };
    },
    stored: ['12,5', 12.5],
    open: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Park Alanlarını Tanımla' }).click();
      return page.getByTestId('parking-setup-dialog').getByLabel('Saatlik Ücret (₺)');
    },
    sent: (body) => body.parkingHourlyRate,
  },
];

/** The alert nearest to the field: the text that names what it refused. */
const problemOf = (field) => field.locator('xpath=ancestor::*[.//*[@role="alert"]][1]').getByRole('alert').first();

describe('amount and percentage fields', () => {
  for (const f of FIELDS) {
    it(`${f.name}: shows the stored value, reads Turkish text and names what it refuses`, async () => {
      f.store?.(h.state);
      const { page, problems } = await h.openPanel({ page: f.page, record: { version: 3, state: { businessId: 'b2' } } });
      const slot = page.locator(`main#icerik [data-panel-slot="${f.page}"]`);
      h.state.failures[f.keepOpen] = REFUSED;
      const field = await f.open({ page, slot });
      const writes = () => lastWrite(f.method, f.path);
      const send = async (expected, what) => {
        const before = writes().length;
        await field.press('Enter');
        if (expected === null) {
          await problemOf(field).waitFor();
          await h.settled();
          assert.equal(writes().length, before, `${what} was sent`);
          return;
        }
        await h.until(() => writes().length > before, `the write of ${what}`);
        assert.equal(f.sent(writes().at(-1).body), expected, what);
        await h.settled();
      };
      if (f.stored) {
        const [text, value] = f.stored;
        await h.until(async () => (await field.inputValue()) === text, `the stored ${text}`);
        await send(value, 'the stored value saved back unchanged');
      }
      for (const [text, value] of f.cases ?? AMOUNTS) {
        await field.fill(text);
        await send(value, `"${text}"`);
      }
      assert.deepEqual(problems, []);
    });
  }
});

describe('time fields', () => {
  for (const [label, key, stored] of [['Giriş saati', 'checkInTime', '14:00'], ['Çıkış saati', 'checkOutTime', '11:00']]) {
    it(`rooms: the ${label.toLocaleLowerCase('tr')} is saved back unchanged, takes "1730" on Enter and refuses being cleared`, async () => {
      const { page } = await h.openPanel({ page: 'otel-odalar', record: { version: 3, state: { businessId: 'b2' } } });
      const slot = page.locator('main#icerik [data-panel-slot="otel-odalar"]');
      await openSettings({ slot });
      const form = slot.getByTestId('hotel-settings');
      const field = form.getByLabel(label);
      const patches = () => lastWrite('PATCH', SETTINGS);
      h.state.failures['PATCH /api/vendor/hotel-reservation-settings'] = REFUSED;
      assert.equal(await field.inputValue(), stored);
      await field.press('Enter');
      await h.until(() => patches().length === 1, 'the unchanged save');
      assert.equal(patches()[0].body[key], stored);
      await h.settled();

      await field.fill('1730');
      await field.press('Enter');
      await h.until(() => patches().length === 2, 'the save on Enter');
      assert.equal(patches()[1].body[key], '17:30');
      await h.settled();

      await field.fill('');
      await form.getByText('Saat girin.').waitFor();
      await field.press('Enter');
      await form.getByRole('button', { name: 'Kaydet' }).click();
      await h.settled();
      assert.equal(patches().length, 2, 'a cleared time was sent');
    });
  }
});
