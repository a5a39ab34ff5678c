// Dialogs whose save the user leaves while it runs, in Chromium against the
// fake service: the way out asks, the service refuses the save after the
// user went to another business as a notification takes them, the failure is
// told there, and back on the page the dialog has what was typed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

const HOTEL = { version: 3, state: { businessId: 'b2', selectedBranchId: 'br3' } };
const CAFE = { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } };

/** Holds the writes `matches` picks before the service acts on them, then refuses them. */
function holdThenRefuse(matches) {
  let release;
  const held = new Promise((r) => (release = r));
  h.state.holdRequest = (method, path) => (method !== 'GET' && matches(method, path) ? held : null);
  h.state.refuseRequest = (method, path) => (method !== 'GET' && matches(method, path) ? [500, { error: 'Sunucu hatası' }] : null);
  return () => release();
}

/** Opens another business's page through the door, as a notification does, going on through the question. */
async function leaveThroughNotification(page, business, at) {
  await page.evaluate(([b, p]) => void window.__movarkTest.openRecord({ business: b, page: p }), [business, at]);
  const guard = page.getByTestId('unsaved-dialog');
  await guard.getByText('Bu sayfada bir kayıt sürüyor.', { exact: false }).waitFor();
  await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
  await h.until(() => page.evaluate((b) => window.__movarkTest.store.getState().businessId === b, business), `the move to ${business}`);
}

async function comeBack(page, business, at) {
  await page.evaluate(([b, p]) => void window.__movarkTest.openRecord({ business: b, page: p }), [business, at]);
  await h.until(() => page.evaluate(([b, p]) => {
    const s = window.__movarkTest.store.getState();
    return s.businessId === b && s.activePage === p;
  }, [business, at]), `the return to ${at}`);
}

/** The dialog as it shows on the page now: open already (offered on the return), else opened. */
async function shownDialog(page, row) {
  const dialog = page.getByTestId(row.dialog);
  if (!(await dialog.isVisible())) await row.open(page);
  await dialog.waitFor();
  return dialog;
}

const stayCard = (page, id) => page.locator(`[data-stay-id="${id}"]`);

// One row per dialog: where it lives, how it opens, what is typed and how it is sent.
const DIALOGS = [
  {
    name: 'a parking reservation',
    record: HOTEL, business: 'b2', place: 'Deniz Otel', at: 'otopark', elsewhere: 'b1',
    dialog: 'parking-reservation-dialog',
    open: (page) => page.getByTestId('parking-page').getByRole('button', { name: 'Rezervasyon Al' }).click(),
    fields: [
      ['Park Alanı Seçin *', 'slot_1_2', 'select'],
      ['Müşteri Adı *', 'Hakan Yurt'],
      ['Telefon', '0532 765 43 21'],
      ['Plaka', '34 ABC 123'],
    ],
    submit: 'Rezervasyon Oluştur',
    write: (method, path) => method === 'POST' && path === '/api/vendor/parking',
  },
  {
    name: 'a new hotel stay',
    record: HOTEL, business: 'b2', place: 'Deniz Otel', at: 'otel', elsewhere: 'b1',
    dialog: 'new-stay-dialog',
    open: (page) => page.getByRole('button', { name: 'Yeni Konaklama' }).click(),
    fields: [
      ['Oda', 'r102', 'select'],
      ['Misafir Adı', 'Barış Güneş'],
      ['Not', 'Geç gelecek'],
    ],
    submit: 'Kaydet',
    write: (method, path) => method === 'POST' && path === '/api/businesses/deniz-otel/stays',
  },
  {
    name: 'a check-in',
    record: HOTEL, business: 'b2', place: 'Deniz Otel', at: 'otel', elsewhere: 'b1',
    // A press: nothing typed, and the stay is not drawn as checked in afterwards.
    press: async (page) => {
      await page.getByRole('tab', { name: /^Misafirler/ }).click();
      await stayCard(page, 'st2').getByRole('button', { name: 'Check-in' }).click();
    },
    pressedAgain: async (page) => {
      await page.getByRole('tab', { name: /^Misafirler/ }).click();
      await stayCard(page, 'st2').getByRole('button', { name: 'Check-in' }).waitFor();
    },
    write: (method, path) => method === 'PATCH' && path === '/api/businesses/deniz-otel/stays/st2',
  },
  {
    name: "a member's profile",
    record: CAFE, business: 'b1', place: 'Ayşe Kafe', at: 'calisanlar', elsewhere: 'b2',
    dialog: 'edit-dialog',
    open: (page) => page.getByTestId('staff-table').locator('tr[data-row-id="st2"]').getByRole('button', { name: 'Düzenle' }).click(),
    fields: [
      ['Meslek / Uzmanlık', 'Baş Barista'],
      ['Biyografi', 'Latte sanatında usta'],
    ],
    submit: 'Kaydet',
    write: (method, path) => method === 'PATCH' && path === '/api/vendor/staff/st2',
  },
  {
    name: 'a campaign',
    record: CAFE, business: 'b1', place: 'Ayşe Kafe', at: 'kampanyalar', elsewhere: 'b2',
    dialog: 'campaign-form',
    open: (page) => page.locator('[data-campaign-id="k1"]').getByRole('button', { name: 'Düzenle' }).click(),
    fields: [
      [(d) => d.getByPlaceholder('ör. Yaz İndirimi'), 'Hafta Sonu Fırsatı'],
      ['Minimum Sipariş Tutarı (opsiyonel)', '250'],
    ],
    submit: 'Kaydet',
    write: (method, path) => method === 'PUT' && path === '/api/vendor/campaigns',
  },
  {
    name: 'a new appointment',
    record: CAFE, business: 'b1', place: 'Ayşe Kafe', at: 'randevular', elsewhere: 'b2',
    dialog: 'new-appointment',
    open: (page) => page.getByTestId('appointments-page').getByRole('button', { name: 'Yeni Randevu' }).click(),
    fields: [
      ['Müşteri Adı *', 'Ece Kılıç'],
      ['Telefon', '0555 123 45 67'],
      ['Hizmet *', 'Latte sanatı atölyesi', 'select'],
      ['Ücret (TL) *', '1.500'],
    ],
    submit: 'Randevu Oluştur',
    write: (method, path) => method === 'POST' && path === '/api/vendor/appointments',
  },
];

const field = (dialog, [label]) => (typeof label === 'function' ? label(dialog) : dialog.getByLabel(label, { exact: true }));

describe('a dialog left while its save runs', () => {
  for (const row of DIALOGS) {
    it(`tells where the user is that ${row.name} was refused and gives back what was typed`, async () => {
      const { page, problems } = await h.openPanel({ page: row.at, record: row.record, viewport: { width: 1280, height: 900 } });
      const release = holdThenRefuse(row.write);
      if (row.press) {
        await row.press(page);
      } else {
        await row.open(page);
        const dialog = page.getByTestId(row.dialog);
        for (const f of row.fields) {
          if (f[2] === 'select') await field(dialog, f).selectOption(f[1]);
          else await field(dialog, f).fill(f[1]);
        }
        await dialog.getByRole('button', { name: row.submit }).click();
      }
      await h.until(() => h.state.log.some((r) => row.write(r.method, r.path)), 'the save to reach the service');

      await leaveThroughNotification(page, row.elsewhere, 'dashboard');
      release();
      await page.getByTestId('toast').filter({ hasText: row.place }).filter({ hasText: 'kaydedilemedi' }).waitFor();
      h.state.holdRequest = null;
      h.state.refuseRequest = null;

      await comeBack(page, row.business, row.at);
      if (row.press) {
        await row.pressedAgain(page);
      } else {
        const dialog = await shownDialog(page, row);
        for (const f of row.fields) {
          await h.until(async () => (await field(dialog, f).inputValue()) === f[1], `${row.name}: ${f[1]} back in its field`);
        }
      }
      assert.deepEqual(problems.filter((p) => !/500|Failed to load resource/.test(p)), []);
    });
  }
});
