// Every write of the service tracking, taxi, delivery zones, messages and
// appointments pages through the four write checks, and every amount and
// time field of those pages through the kit's readers: a stored value goes
// back unchanged, Turkish amounts read right, what is no amount (or no time)
// is named and nothing is saved, a short time sent with Enter counts.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();
const today = () => istanbulDate(new Date());

const ORDERS = '/api/vendor/service-orders';
const serviceOrder = (state, id) => state.serviceOrders.find((o) => o.id === id);
const BUSINESS = '/api/vendor/businesses';
const orderButtons = (slot, id) => slot.locator(`tr[data-row-footer="${id}"]`).getByRole('button');
const rideCard = (slot, id) => slot.locator(`[data-request-id="${id}"]`);
const newDriver = (slot) => slot.getByTestId('taxi-new-driver');
const appointmentRow = (slot, id) => slot.locator(`tr[data-row-id="${id}"]`);
/** A button that is gone counts as free: its row moved on. Read at once, never waited for. */
const disabledIfThere = (button) => button.evaluateAll((found) => found.some((b) => b.disabled));
const answerGuard = (choice) => async ({ page }) => {
  const guard = page.getByTestId('unsaved-dialog');
  await guard.waitFor();
  await guard.getByRole('button', { name: choice }).click();
};

const REQUESTERS = ['Deniz Tan', 'Efe Sarı'];
const NEW_CUSTOMERS = ['Ece Kılıç', 'Can Demir'];
const ZONES = ['ankaya-ayranci-mah', 'ankaya-kizilay-mah'];
const UPDATED = ['so1', 'so2'];
const VENDOR_NOTES = ['Cuma teslim', 'Parça bekleniyor'];
const DEPOSITS = ['so1', 'so3'];
const BLOCKS = ['bt-eski-1', 'bt-eski-2'];

/** A field of the update dialog as it opens on the request (then closed again): what the page holds of it. */
async function storedInDialog(page, slot, id, label) {
  await orderButtons(slot, id).filter({ hasText: 'Detay' }).click();
  const dialog = page.getByTestId('service-update-dialog');
  const value = await dialog.getByLabel(label).inputValue();
  await dialog.getByRole('button', { name: 'Kapat', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
  return value;
}
/** The update dialog opened on a request, after one a question before left open is closed. */
async function updateDialogOf(page, slot, id) {
  const dialog = page.getByTestId('service-update-dialog');
  if ((await dialog.count()) > 0) {
    await dialog.getByRole('button', { name: 'Kapat', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  }
  await orderButtons(slot, id).filter({ hasText: 'Detay' }).click();
  await dialog.waitFor();
  return dialog;
}
/** The day's blocked times as the page counts them, matched to what is stored. */
async function blocksShown({ h: harness, slot }) {
  const stored = harness.state.blockedTimes.filter((t) => t.businessId === 'b1' && t.date === today()).length;
  const section = slot.getByTestId('blocked-times');
  return (await section.getByRole('button', { name: `Engellenen Zamanlar (${stored})` }).count()) === 1;
}

async function openZoneGroup(slot, district) {
  const group = slot.locator(`[data-district="${district}"]`);
  await group.waitFor();
  const closed = group.getByRole('button', { expanded: false });
  if ((await closed.count()) > 0) await closed.click();
  return group;
}

describe('writes of the service pages', () => {
  writeTable(h, [
    {
      name: 'service tracking: a request moved to its next status',
      skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
      page: 'servis-takip',
      business: 'b3',
      ready: ({ slot }) => slot.locator('tr[data-row-id="so2"]').waitFor(),
      start: ({ slot }, i = 0) => orderButtons(slot, ['so1', 'so2'][i]).first().click(),
      request: (method, path) => method === 'PATCH' && path === ORDERS,
      switchTo: 'b7',
      // Service requests are the business's: the stored status shows in another branch.
      branchTo: 'br4-ek',
      wide: true,
      again: 1,
      landed: async ({ h: harness, slot }, i) => {
        const id = ['so1', 'so2'][i];
        return (await slot.locator(`tr[data-row-id="${id}"] [data-status="${serviceOrder(harness.state, id).status}"]`).count()) > 0;
      },
      statusElsewhere: (state) => void (serviceOrder(state, 'so1').status = 'cancelled'),
      failRead: true,
      busy: ({ slot }, i) => orderButtons(slot, ['so1', 'so2'][i]).first().isDisabled(),
    },
    {
      name: 'service tracking: the update dialog',
      skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs' },
      page: 'servis-takip',
      business: 'b3',
      ready: ({ slot }) => slot.locator('tr[data-row-id="so1"]').waitFor(),
      start: async ({ page, slot }, i = 0) => {
        await orderButtons(slot, UPDATED[i]).filter({ hasText: 'Detay' }).click();
        const dialog = page.getByTestId('service-update-dialog');
        await dialog.getByLabel('İşletme Notu').fill(VENDOR_NOTES[i]);
        await dialog.getByRole('button', { name: 'Güncelle' }).click();
      },
      request: (method, path) => method === 'PATCH' && path === ORDERS,
      switchTo: 'b7',
      // Requests are the business's: the update lands in another branch, and the dialog opened again shows what is stored.
      branchTo: 'br4-ek',
      wide: true,
      again: 1,
      landed: async ({ h: harness, page, slot }, i) => {
        if ((await page.getByTestId('service-update-dialog').count()) > 0) return false;
        const stored = serviceOrder(harness.state, UPDATED[i]).vendorNote;
        return (await storedInDialog(page, slot, UPDATED[i], 'İşletme Notu')) === stored && stored === VENDOR_NOTES[i];
      },
      // Stored elsewhere after the dialog opened: the same request made ready and priced, and another request's note.
      changeElsewhere: (state) => {
        Object.assign(serviceOrder(state, 'so1'), { status: 'ready', finalTotal: 2750, finalPriceNote: 'Balata dahil' });
        serviceOrder(state, 'so3').vendorNote = 'Parça geldi.';
      },
      kept: (state) => {
        const so1 = serviceOrder(state, 'so1');
        return so1.status === 'ready' && so1.finalTotal === 2750 && so1.finalPriceNote === 'Balata dahil' && so1.vendorNote === 'Cuma teslim' && serviceOrder(state, 'so3').vendorNote === 'Parça geldi.';
      },
      failRead: true,
      // The note typed into the open dialog while the page reads again.
      edit: async ({ page, slot }) => {
        const dialog = await updateDialogOf(page, slot, UPDATED[0]);
        await dialog.getByLabel('İşletme Notu').fill(VENDOR_NOTES[0]);
      },
      save: ({ page }) => page.getByTestId('service-update-dialog').getByRole('button', { name: 'Güncelle' }).click(),
    },
    {
      name: 'service tracking: a deposit asked',
      skip: { d: 'one dialog at a time, and it stays open until its answer: no second request to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs' },
      page: 'servis-takip',
      business: 'b3',
      ready: ({ slot }) => slot.locator('tr[data-row-id="so1"]').waitFor(),
      start: async ({ page, slot }, i = 0) => {
        await orderButtons(slot, DEPOSITS[i]).filter({ hasText: 'Detay' }).click();
        const dialog = page.getByTestId('service-update-dialog');
        await dialog.getByLabel('Tutar (TL)', { exact: true }).fill('150');
        await dialog.getByRole('button', { name: 'Depozito İste' }).click();
      },
      request: (method, path) => method === 'PATCH' && path === ORDERS,
      switchTo: 'b7',
      // Asked in another branch, the deposit lands there: opened again, the request shows it asked, not its field.
      branchTo: 'br4-ek',
      wide: true,
      again: 1,
      landed: async ({ page, slot }, i) => {
        if ((await page.getByTestId('service-update-dialog').count()) > 0) return false;
        await orderButtons(slot, DEPOSITS[i]).filter({ hasText: 'Detay' }).click();
        const dialog = page.getByTestId('service-update-dialog');
        await dialog.getByTestId('deposit-section').waitFor();
        const asked = (await dialog.getByLabel('Tutar (TL)', { exact: true }).count()) === 0;
        await dialog.getByRole('button', { name: 'Kapat', exact: true }).click();
        await dialog.waitFor({ state: 'detached' });
        return asked;
      },
      // A deposit asked (and paid) elsewhere after the dialog opened is not asked over.
      statusElsewhere: (state) => void Object.assign(serviceOrder(state, 'so1'), { depositAmount: 200, depositStatus: 'paid' }),
      failRead: true,
      // The request priced and noted on another device after the dialog opened.
      changeElsewhere: (state) => void Object.assign(serviceOrder(state, 'so1'), { finalTotal: 2750, vendorNote: 'Parça geldi.' }),
      kept: (state) => {
        const so1 = serviceOrder(state, 'so1');
        return so1.finalTotal === 2750 && so1.vendorNote === 'Parça geldi.' && so1.depositAmount === 150;
      },
      edit: async ({ page, slot }) => {
        const dialog = await updateDialogOf(page, slot, DEPOSITS[0]);
        await dialog.getByLabel('Tutar (TL)', { exact: true }).fill('150');
      },
      save: ({ page }) => page.getByTestId('service-update-dialog').getByRole('button', { name: 'Depozito İste' }).click(),
    },
    {
      name: 'service tracking: a new request from the catalogue',
      skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs' },
      page: 'servis-takip',
      business: 'b3',
      ready: ({ slot }) => slot.locator('tr[data-row-id="so1"]').waitFor(),
      start: async ({ page, slot }, i = 0) => {
        await slot.getByRole('button', { name: 'Yeni Servis Talebi' }).click();
        const dialog = page.getByTestId('service-new-dialog');
        await dialog.locator('[data-item-id="s3"]').getByRole('button', { name: 'Ekle' }).click();
        await dialog.getByLabel('Ad Soyad').fill(REQUESTERS[i]);
        await dialog.getByRole('button', { name: 'Talep Oluştur' }).click();
      },
      request: (method, path) => method === 'POST' && path === ORDERS,
      switchTo: 'b7',
      shows: async ({ page }) => (await page.getByText(REQUESTERS[1]).count()) > 0,
      // Made in another branch, the request is listed there with its dialog closed.
      branchTo: 'br4-ek',
      wide: true,
      again: 1,
      landed: async ({ page, slot }, i) =>
        (await slot.getByText(REQUESTERS[i]).count()) > 0 && (await page.getByTestId('service-new-dialog').count()) === 0,
      failRead: true,
    },
    {
      name: 'taxi: a driver assigned to a call',
      skip: { b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
      page: 'taksi',
      business: 'b4',
      ready: ({ slot }) => rideCard(slot, 'rr2').getByLabel('Sürücü seç').locator('option[value="dp1"]').waitFor({ state: 'attached' }),
      start: async ({ slot }, i = 0) => {
        const card = rideCard(slot, ['rr1', 'rr2'][i]);
        await card.getByLabel('Sürücü seç').selectOption('dp1');
        await card.getByRole('button', { name: 'Sürücüye Ata' }).click();
      },
      request: (method, path) => method === 'POST' && /^\/api\/vendor\/rides\/[^/]+\/assign$/.test(path),
      switchTo: 'b8',
      failRead: true,
      // The caller's pickup corrected elsewhere after the page read the call.
      changeElsewhere: (state) => void (state.rides.requests.find((r) => r.id === 'rr1').pickupAddress = 'Kızılay Meydanı 3'),
      kept: (state) => {
        const rr1 = state.rides.requests.find((r) => r.id === 'rr1');
        return rr1.pickupAddress === 'Kızılay Meydanı 3' && rr1.driverProfileId === 'dp1';
      },
      // The call taken by a driver elsewhere: no driver is assigned over it.
      statusElsewhere: (state) => void Object.assign(state.rides.requests.find((r) => r.id === 'rr1'), { status: 'accepted', driverProfileId: 'dp2' }),
      // The service stores the assignment before it answers: the call may stop searching while its answer is out.
      busy: async ({ slot }, i) => (await rideCard(slot, ['rr1', 'rr2'][i]).getAttribute('aria-busy')) === 'true',
    },
    {
      name: 'taxi: a staff member made a driver',
      skip: { b2: 'not a status change', d: 'one form for a new driver: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole' },
      page: 'taksi',
      business: 'b4',
      // A third staff member to choose while another is added.
      prepare: (state) => void state.rides.staff.push({ id: 'st4', businessId: 'b4', userId: 'u24', displayName: 'Ayla', user: { name: 'Ayla Koç', email: null } }),
      ready: ({ slot }) => newDriver(slot).getByLabel('Çalışan', { exact: true }).locator('option[value="st2"]').waitFor({ state: 'attached' }),
      start: async ({ slot }) => {
        await newDriver(slot).getByLabel('Çalışan', { exact: true }).selectOption('st2');
        await newDriver(slot).getByLabel('Araç', { exact: true }).selectOption('v3');
        await newDriver(slot).getByRole('button', { name: 'Sürücü Olarak Ekle' }).click();
      },
      request: (method, path) => method === 'POST' && path === '/api/vendor/rides/drivers',
      switchTo: 'b8',
      failRead: true,
      // A vehicle of the rank renamed on another device meanwhile.
      changeElsewhere: (state) => void (state.rides.vehicles.find((v) => v.id === 'v1').brand = 'Fiat Egea Cross'),
      kept: (state) => state.rides.vehicles.find((v) => v.id === 'v1').brand === 'Fiat Egea Cross' && state.rides.profiles.some((d) => d.userId === 'u22'),
      edit: async ({ slot }, i) => {
        await newDriver(slot).getByLabel('Çalışan', { exact: true }).selectOption(['st2', 'st3'][i]);
        if (i === 0) await newDriver(slot).getByLabel('Araç', { exact: true }).selectOption('v3');
        else await newDriver(slot).getByLabel('veya yeni plaka: 34 TKS 003').fill('06 TKS 777');
      },
      save: ({ slot }) => newDriver(slot).getByRole('button', { name: 'Sürücü Olarak Ekle' }).click(),
      // The next driver chosen while one is added.
      typeWhileSaving: async ({ slot }) => {
        await newDriver(slot).getByLabel('Çalışan', { exact: true }).selectOption('st4');
        await newDriver(slot).getByLabel('veya yeni plaka: 34 TKS 003').fill('06 TKS 888');
      },
      typedShows: async ({ slot }) =>
        (await newDriver(slot).getByLabel('Çalışan', { exact: true }).inputValue()) === 'st4' &&
        (await newDriver(slot).getByLabel('veya yeni plaka: 34 TKS 003').inputValue()) === '06 TKS 888',
    },
    {
      name: "taxi: the rank's deposit",
      skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: "asked by the payments page's row of the business's features, which saves this business at once with it" },
      page: 'taksi',
      business: 'b4',
      ready: ({ h: harness, slot }) => harness.until(async () => (await slot.getByLabel('Kapora tutarı (TRY)').inputValue().catch(() => '')) === '100', 'the stored deposit'),
      start: async ({ slot }) => {
        await slot.getByLabel('Kapora tutarı (TRY)').fill('75');
        await slot.getByTestId('taxi-deposit').getByRole('button', { name: 'Kaydet' }).click();
      },
      request: (method, path) => method === 'PUT' && path === BUSINESS,
      switchTo: 'b8',
      afterSwitch: answerGuard('Kaydet ve Devam Et'),
      changeElsewhere: (state) => {
        state.businesses.find((b) => b.id === 'b4').businessTypeConfig.taxi.nightSurcharge = false;
      },
      kept: (state) => {
        const taxi = state.businesses.find((b) => b.id === 'b4').businessTypeConfig.taxi;
        return taxi.nightSurcharge === false && taxi.depositAmount === 75;
      },
      failRead: true,
      edit: ({ slot }, i) => slot.getByLabel('Kapora tutarı (TRY)').fill(['75', '80'][i]),
      save: ({ slot }) => slot.getByTestId('taxi-deposit').getByRole('button', { name: 'Kaydet' }).click(),
      // The next deposit typed while the previous one saves.
      typeWhileSaving: ({ slot }) => slot.getByLabel('Kapora tutarı (TRY)').fill('60'),
      typedShows: async ({ slot }) => (await slot.getByLabel('Kapora tutarı (TRY)').inputValue()) === '60',
    },
    {
      name: 'delivery zones: the ticked neighbourhoods',
      skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'one form of the page: a save of the business from another page meanwhile is the change stored elsewhere of b and b3' },
      page: 'teslimat-bolgeleri',
      business: 'b1',
      ready: ({ slot }) => slot.locator('[data-district="Çankaya"]').waitFor(),
      // Ayrancı ticked; for the business switch, Kızılay unticked.
      start: async ({ slot }, i = 0) => {
        const group = await openZoneGroup(slot, 'Çankaya');
        const zone = group.locator(`[data-zone-id="${ZONES[i]}"]`).getByRole('checkbox');
        await (i === 0 ? zone.check() : zone.uncheck());
        await slot.getByTestId('zone-footer').getByRole('button', { name: 'Kaydet' }).click();
      },
      request: (method, path) => method === 'PUT' && path === BUSINESS,
      switchTo: 'b5',
      // The zones are the business's: saved in one branch, they show in the other.
      branchTo: 'br1-ek',
      wide: true,
      again: 1,
      landed: async ({ slot }, i) => {
        const group = await openZoneGroup(slot, 'Çankaya');
        return (await group.locator(`[data-zone-id="${ZONES[i]}"]`).getByRole('checkbox').isChecked()) === (i === 0);
      },
      changeElsewhere: (state) => {
        state.businesses.find((b) => b.id === 'b1').deliveryNeighborhoods.push('kecioren-etlik-mah');
      },
      kept: (state) => {
        const zones = state.businesses.find((b) => b.id === 'b1').deliveryNeighborhoods;
        return zones.includes('kecioren-etlik-mah') && zones.includes('ankaya-ayranci-mah');
      },
      failRead: true,
      edit: async ({ slot }, i) => {
        const group = await openZoneGroup(slot, 'Çankaya');
        const zone = group.locator(`[data-zone-id="${ZONES[i]}"]`).getByRole('checkbox');
        await (i === 0 ? zone.check() : zone.uncheck());
      },
      save: ({ slot }) => slot.getByTestId('zone-footer').getByRole('button', { name: 'Kaydet' }).click(),
      // Another neighbourhood unticked while the save runs.
      typeWhileSaving: ({ slot }) => slot.locator('[data-zone-id="ankaya-bahcelievler-mah"]').getByRole('checkbox').uncheck(),
      typedShows: async ({ slot }) => !(await slot.locator('[data-zone-id="ankaya-bahcelievler-mah"]').getByRole('checkbox').isChecked()),
    },
    {
      name: 'messages: a reply sent',
      skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record (a message): nothing stored of it to change elsewhere', e: 'each write sends one record of its own: no stored list is written whole', f: 'the composer is locked while its message is sent (d checks it)' },
      page: 'mesajlar',
      business: 'b1',
      ready: ({ slot }) => slot.locator('[data-message-id="m3"]').waitFor(),
      // The conversation a question chose stays chosen: the first one's is chosen again between two.
      reset: ({ slot }) => slot.locator('[data-conversation-id="c1"]').click(),
      start: async ({ slot }, i = 0) => {
        await slot.locator(`[data-conversation-id="${['c1', 'c3'][i]}"]`).click();
        await slot.getByTestId('composer').fill('Masanız hazır, bekliyoruz.');
        await slot.getByTestId('composer').press('Enter');
      },
      request: (method, path) => method === 'POST' && /^\/api\/chat\/conversations\/[^/]+\/messages$/.test(path),
      switchTo: 'b2',
      // The inbox is the business's: a reply answered in another branch shows in its conversation.
      branchTo: 'br2',
      wide: true,
      again: 1,
      landed: async ({ slot }, i) => {
        await slot.locator(`[data-conversation-id="${['c1', 'c3'][i]}"]`).click();
        return (await slot.locator('[data-message-id]').getByText('Masanız hazır, bekliyoruz.').count()) > 0 && (await slot.getByTestId('composer').isEnabled());
      },
      shows: async ({ slot }) => (await slot.getByText('Masanız hazır, bekliyoruz.').count()) > 0,
      failRead: true,
      busy: async ({ slot }, i) => {
        await slot.locator(`[data-conversation-id="${['c1', 'c3'][i]}"]`).click();
        return slot.getByTestId('composer').isDisabled();
      },
    },
    {
      name: "appointments: an appointment's status",
      skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: "one record's status: two changes at once cannot both be stored, the second is b2's refusal", f: 'no form: a single press' },
      page: 'randevular',
      business: 'b1',
      ready: ({ slot }) => appointmentRow(slot, 'a2').waitFor(),
      start: ({ slot }, i = 0) => appointmentRow(slot, ['a2', 'a1'][i]).getByRole('button', { name: ['Onayla', 'Tamamla'][i] }).click(),
      request: (method, path) => method === 'PATCH' && path === '/api/vendor/appointments',
      switchTo: 'b3',
      // Appointments are the business's: the new status shows in the other branch.
      branchTo: 'br2',
      wide: true,
      again: 1,
      landed: async ({ slot }, i) => {
        const row = appointmentRow(slot, ['a2', 'a1'][i]);
        return (await row.count()) > 0 && (await row.getByRole('button', { name: ['Onayla', 'Tamamla'][i] }).count()) === 0;
      },
      statusElsewhere: (state) => void (state.appointments.find((a) => a.id === 'a2').status = 'cancelled'),
      failRead: true,
      // The row's next status may be read before its own answer: "İptal Et" stays while it is pending or confirmed.
      busy: ({ slot }, i) => disabledIfThere(appointmentRow(slot, ['a2', 'a1'][i]).getByRole('button', { name: 'İptal Et' })),
    },
    {
      name: 'appointments: a new appointment',
      skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs' },
      page: 'randevular',
      business: 'b1',
      ready: ({ slot }) => appointmentRow(slot, 'a2').waitFor(),
      start: async ({ page, slot }, i = 0) => {
        await slot.getByRole('button', { name: 'Yeni Randevu' }).click();
        const dialog = page.getByTestId('new-appointment');
        await dialog.getByLabel('Hizmet *').selectOption('Latte sanatı atölyesi');
        await dialog.getByLabel('Müşteri Adı *').fill(NEW_CUSTOMERS[i]);
        await dialog.getByRole('button', { name: 'Randevu Oluştur' }).click();
      },
      request: (method, path) => method === 'POST' && path === '/api/vendor/appointments',
      switchTo: 'b3',
      // Made in another branch, the appointment is listed there and its dialog closed.
      branchTo: 'br2',
      wide: true,
      again: 1,
      landed: async ({ page, slot }, i) =>
        (await slot.getByText(NEW_CUSTOMERS[i]).count()) > 0 && (await page.getByTestId('new-appointment').count()) === 0,
      // Refused after the user left: back in the business, the dialog is open again with what was typed.
      typedBack: async ({ page }) => {
        const name = page.getByTestId('new-appointment').getByLabel('Müşteri Adı *');
        return (await name.count()) > 0 && (await name.inputValue()) === NEW_CUSTOMERS[0];
      },
      failRead: true,
    },
    {
      name: 'appointments: a blocked day',
      skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', c: "a block is a new record, not built from the day's blocked times: no read holds it back", d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs' },
      page: 'randevular',
      business: 'b1',
      ready: ({ slot }) => appointmentRow(slot, 'a2').waitFor(),
      start: async ({ page, slot }) => {
        await slot.getByRole('button', { name: 'Saati Engelle' }).click();
        const dialog = page.getByTestId('block-time');
        await dialog.getByLabel('Tüm Gün').check();
        await dialog.getByRole('button', { name: 'Zamanı Engelle' }).click();
      },
      request: (method, path) => method === 'POST' && path === '/api/vendor/appointments/blocked',
      switchTo: 'b3',
      // Blocked times are the business's: a block made in one branch is listed in the other.
      branchTo: 'br2',
      wide: true,
      again: 1,
      landed: async (ctx) => (await ctx.page.getByTestId('block-time').count()) === 0 && blocksShown(ctx),
      // A block is a new record, not built from the day's blocked times: no read holds it back.
    },
    {
      name: 'appointments: a block removed',
      skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', d: "the service removes a block before its answer: the list read after one row's answer no longer holds the other row's block, so no row is left to stay busy", e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
      page: 'randevular',
      business: 'b1',
      setup: (state) => {
        for (const [n, id] of BLOCKS.entries()) state.blockedTimes.push({ id, businessId: 'b1', date: today(), allDay: false, startTime: `1${2 + n}:00`, endTime: `1${3 + n}:00` });
      },
      ready: async ({ slot }) => {
        await slot.getByTestId('blocked-times').getByRole('button', { name: /Engellenen Zamanlar/ }).waitFor();
      },
      start: async ({ slot }, i = 0) => {
        const closed = slot.getByTestId('blocked-times').getByRole('button', { name: /Engellenen Zamanlar/, expanded: false });
        if ((await closed.count()) > 0) await closed.click();
        await slot.locator(`[data-blocked-id="${BLOCKS[i]}"]`).getByRole('button', { name: 'Engeli kaldır' }).click();
      },
      request: (method, path) => method === 'DELETE' && path === '/api/vendor/appointments/blocked',
      switchTo: 'b3',
      // Removed in another branch, the block leaves the list there too.
      branchTo: 'br2',
      wide: true,
      again: 1,
      landed: (ctx) => blocksShown(ctx),
      failRead: true,
      // No row check: a removed block leaves the list as soon as the other row's answer reads it again.
    },
  ]);
});

// ---- the fields ----------------------------------------------------------------------

const writesTo = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);
const root = (page, pageId) => page.locator(`main#icerik [data-panel-slot="${pageId}"]`);

/** The dialog, opened when it is not open yet. */
async function dialogFrom(page, testId, open) {
  const dialog = page.getByTestId(testId);
  if ((await dialog.count()) === 0) await open();
  await dialog.waitFor();
  return dialog;
}

/**
 * A field row: `form(page)` shows the form and gives { field, submit };
 * `sent()` the writes of the field so far and `value(write)` the field's value
 * in one. `stored`: the stored value as shown and as saved back untouched;
 * `refuses`: texts named, not saved (tried first, on the form as it stands);
 * `reads`: typed text and the value saved.
 */
const FIELDS = [
  {
    name: 'service tracking: the manual price of a new request',
    page: 'servis-takip',
    business: 'b3',
    ready: (page) => root(page, 'servis-takip').locator('tr[data-row-id="so1"]').waitFor(),
    form: async (page) => {
      const dialog = await dialogFrom(page, 'service-new-dialog', () => root(page, 'servis-takip').getByRole('button', { name: 'Yeni Servis Talebi' }).click());
      await dialog.getByLabel('Ad Soyad').fill('Deniz Tan');
      await dialog.getByLabel('Manuel hizmet/ürün adı').fill('Klima gazı');
      return { field: dialog.getByLabel('Fiyat (₺)'), submit: () => dialog.getByRole('button', { name: 'Talep Oluştur' }).click() };
    },
    sent: () => writesTo('POST', ORDERS),
    value: (w) => w.body.servicePrice,
    reads: [['1.250,50', 1250.5], ['1.500', 1500], ['22,5', 22.5], ['2,125', 2.125]],
    refuses: ['-5', 'abc', '0.250'],
  },
  {
    name: 'service tracking: the final amount',
    page: 'servis-takip',
    business: 'b3',
    setup: (state) => {
      state.serviceOrders.find((o) => o.id === 'so2').finalTotal = 2.125;
    },
    ready: (page) => root(page, 'servis-takip').locator('tr[data-row-id="so2"]').waitFor(),
    form: async (page) => {
      const dialog = await dialogFrom(page, 'service-update-dialog', () => orderButtons(root(page, 'servis-takip'), 'so2').filter({ hasText: 'Detay' }).click());
      return { field: dialog.getByLabel('Nihai tutar (TL)'), submit: () => dialog.getByRole('button', { name: 'Güncelle' }).click() };
    },
    sent: () => writesTo('PATCH', ORDERS),
    value: (w) => w.body.finalTotal,
    stored: ['2,125', 2.125],
    reads: [['1.250,50', 1250.5], ['1.500', 1500], ['22,5', 22.5], ['2,125', 2.125]],
    refuses: ['-5', 'abc'],
  },
  {
    name: 'service tracking: the deposit asked',
    page: 'servis-takip',
    business: 'b3',
    ready: (page) => root(page, 'servis-takip').locator('tr[data-row-id="so1"]').waitFor(),
    form: async (page) => {
      // A request with a deposit shows it instead of the field: each asks on a request of its own.
      const next = h.state.serviceOrders.find((o) => o.id !== 'so2' && !(o.depositAmount > 0));
      const dialog = await dialogFrom(page, 'service-update-dialog', () => orderButtons(root(page, 'servis-takip'), next.id).filter({ hasText: 'Detay' }).click());
      return { field: dialog.getByLabel('Tutar (TL)', { exact: true }), submit: () => dialog.getByRole('button', { name: 'Depozito İste' }).click() };
    },
    sent: () => writesTo('PATCH', ORDERS),
    value: (w) => w.body.depositAmount,
    reads: [['1.250,50', 1250.5], ['1.500', 1500], ['22,5', 22.5], ['2,125', 2.125]],
    refuses: ['-5', 'abc'],
  },
  {
    name: "taxi: the rank's deposit",
    page: 'taksi',
    business: 'b4',
    setup: (state) => {
      state.businesses.find((b) => b.id === 'b4').businessTypeConfig.taxi.depositAmount = 1250.5;
    },
    ready: (page) => h.until(async () => (await root(page, 'taksi').getByLabel('Kapora tutarı (TRY)').inputValue().catch(() => '')) !== '', 'the stored deposit'),
    form: (page) => {
      const card = root(page, 'taksi').getByTestId('taxi-deposit');
      return { field: card.getByLabel('Kapora tutarı (TRY)'), submit: () => card.getByRole('button', { name: 'Kaydet' }).click() };
    },
    sent: () => writesTo('PUT', BUSINESS),
    value: (w) => w.body.businessTypeConfig.taxi.depositAmount,
    stored: ['1250,5', 1250.5],
    // Money in kuruş: a third decimal is rounded.
    reads: [['1.500', 1500], ['1.250,50', 1250.5], ['22,5', 22.5], ['2,125', 2.13]],
    refuses: ['-5', 'abc'],
  },
  {
    name: "delivery zones: a neighbourhood's minimum basket",
    page: 'teslimat-bolgeleri',
    business: 'b1',
    setup: (state) => {
      state.businesses.find((b) => b.id === 'b1').deliveryZoneSettings.find((z) => z.neighborhoodId === 'ankaya-kizilay-mah').minOrderAmount = 2.125;
    },
    ready: (page) => root(page, 'teslimat-bolgeleri').locator('[data-district="Çankaya"]').waitFor(),
    form: async (page) => {
      const group = await openZoneGroup(root(page, 'teslimat-bolgeleri'), 'Çankaya');
      const zone = group.locator('[data-zone-id="ankaya-kizilay-mah"]');
      return {
        field: zone.getByLabel('Min. Sepet (₺)'),
        // The save button reads "Kaydedildi" for a moment after a save.
        submit: () => root(page, 'teslimat-bolgeleri').getByTestId('zone-footer').getByRole('button').last().click(),
        // Saved back untouched: another zone's tick is the change.
        touchOther: () => group.locator('[data-zone-id="ankaya-ayranci-mah"]').getByRole('checkbox').check(),
      };
    },
    sent: () => writesTo('PUT', BUSINESS),
    value: (w) => w.body.deliveryZoneSettings.find((z) => z.neighborhoodId === 'ankaya-kizilay-mah').minOrderAmount,
    stored: ['2,125', 2.125],
    reads: [['1.250,50', 1250.5], ['1.500', 1500], ['22,5', 22.5], ['2,125', 2.125]],
    refuses: ['-5', 'abc'],
  },
  {
    name: "delivery zones: a neighbourhood's delivery fee",
    page: 'teslimat-bolgeleri',
    business: 'b1',
    ready: (page) => root(page, 'teslimat-bolgeleri').locator('[data-district="Çankaya"]').waitFor(),
    form: async (page) => {
      const group = await openZoneGroup(root(page, 'teslimat-bolgeleri'), 'Çankaya');
      return {
        field: group.locator('[data-zone-id="ankaya-kizilay-mah"]').getByLabel('Teslimat Ücreti (₺)'),
        submit: () => root(page, 'teslimat-bolgeleri').getByTestId('zone-footer').getByRole('button').last().click(),
      };
    },
    sent: () => writesTo('PUT', BUSINESS),
    value: (w) => w.body.deliveryZoneSettings.find((z) => z.neighborhoodId === 'ankaya-kizilay-mah').deliveryFee,
    reads: [['1.250,50', 1250.5], ['1.500', 1500], ['22,5', 22.5], ['2,125', 2.125]],
    refuses: ['-5', 'abc'],
  },
  {
    name: 'appointments: the fee of a new appointment (whole lira)',
    page: 'randevular',
    business: 'b1',
    ready: (page) => root(page, 'randevular').locator('tr[data-row-id="a2"]').waitFor(),
    form: async (page) => {
      const dialog = await dialogFrom(page, 'new-appointment', () => root(page, 'randevular').getByRole('button', { name: 'Yeni Randevu' }).click());
      await dialog.getByLabel('Müşteri Adı *').fill('Ece Kılıç');
      await dialog.getByLabel('Hizmet *').selectOption('Kahve tadımı');
      return { field: dialog.getByLabel('Ücret (TL) *'), submit: () => dialog.getByRole('button', { name: 'Randevu Oluştur' }).click() };
    },
    sent: () => writesTo('POST', '/api/vendor/appointments'),
    value: (w) => w.body.price,
    reads: [['1.500', 1500], ['250', 250]],
    // The service keeps whole lira: kuruş are refused rather than cut.
    refuses: ['1.250,50', '22,5', '2,125', '-5', 'abc'],
  },
  {
    name: 'appointments: the time of a new appointment',
    page: 'randevular',
    business: 'b1',
    ready: (page) => root(page, 'randevular').locator('tr[data-row-id="a2"]').waitFor(),
    form: async (page) => {
      const dialog = await dialogFrom(page, 'new-appointment', () => root(page, 'randevular').getByRole('button', { name: 'Yeni Randevu' }).click());
      await dialog.getByLabel('Müşteri Adı *').fill('Ece Kılıç');
      await dialog.getByLabel('Hizmet *').selectOption('Kahve tadımı');
      const field = dialog.getByLabel('Saat');
      return { field, submit: () => field.press('Enter'), click: () => dialog.getByRole('button', { name: 'Randevu Oluştur' }).click() };
    },
    sent: () => writesTo('POST', '/api/vendor/appointments'),
    value: (w) => w.body.time,
    reads: [['1730', '17:30'], ['9', '09:00'], ['8.5', '08:05']],
    // A stored time stands in the field before each text that is no time; emptied last.
    refuses: ['25:00', '1790', ''],
  },
  {
    name: 'appointments: the end of a blocked time',
    page: 'randevular',
    business: 'b1',
    ready: (page) => root(page, 'randevular').locator('tr[data-row-id="a2"]').waitFor(),
    form: async (page) => {
      const dialog = await dialogFrom(page, 'block-time', () => root(page, 'randevular').getByRole('button', { name: 'Saati Engelle' }).click());
      const field = dialog.getByLabel('Bitiş');
      return { field, submit: () => field.press('Enter'), click: () => dialog.getByRole('button', { name: 'Zamanı Engelle' }).click() };
    },
    sent: () => writesTo('POST', '/api/vendor/appointments/blocked'),
    value: (w) => w.body.endTime,
    reads: [['1730', '17:30'], ['2359', '23:59']],
    refuses: ['24:00', '1790', '25:00', ''],
  },
];

describe('amount and time fields of the service pages', () => {
  for (const f of FIELDS) {
    it(`${f.name}: ${f.stored ? 'keeps a stored value, ' : ''}reads what is typed and refuses what it can't read`, async () => {
      f.setup?.(h.state);
      const { page, problems } = await h.openPanel({ page: f.page, record: { version: 3, state: { businessId: f.business } } });
      await f.ready(page);
      const saveAs = async (typed) => {
        const before = f.sent().length;
        const { field, submit } = await f.form(page);
        await field.fill(typed);
        await submit();
        await h.until(() => f.sent().length > before, `the write of ${JSON.stringify(typed)}`);
        await h.settled();
        return f.value(f.sent().at(-1));
      };
      if (f.stored) {
        const [shown, saved] = f.stored;
        const before = f.sent().length;
        const { field, submit, touchOther } = await f.form(page);
        assert.equal(await field.inputValue(), shown, 'the stored value as the field shows it');
        await touchOther?.();
        await submit();
        await h.until(() => f.sent().length > before, 'the write of the untouched value');
        assert.equal(f.value(f.sent().at(-1)), saved, 'the untouched value saved back changed');
        await h.settled();
      }
      for (const typed of f.refuses) {
        // Sent with Enter, and (a time) by a click on the form's button, which takes the field's focus first.
        for (const way of ['submit', 'click']) {
          const before = f.sent().length;
          const form = await f.form(page);
          // An emptied time leaves the button disabled: a click has nothing to show there.
          if (!form[way] || (way === 'click' && typed === '')) continue;
          await form.field.fill(typed);
          // A refused text may leave the button disabled: trying is all the user can do.
          page.setDefaultTimeout(2_000);
          await form[way]().catch(() => {});
          page.setDefaultTimeout(30_000);
          await h.settled();
          const how = `${JSON.stringify(typed)}${way === 'click' ? ' and a click on the button' : ''}`;
          assert.equal(f.sent().length, before, `${how}: saved`);
          assert.equal(await form.field.getAttribute('aria-invalid'), 'true', `${how}: not named at the field`);
          if (way === 'click') assert.equal(await form.field.inputValue(), typed, `${how}: the field dropped what was typed`);
        }
      }
      for (const [typed, saved] of f.reads) assert.deepEqual(await saveAs(typed), saved, `${JSON.stringify(typed)} read wrong`);
      assert.deepEqual(problems, []);
    });
  }
});
