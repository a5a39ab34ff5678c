// Every page under a business switch whose first reads fail: it shows the new
// business's loading or error state and nothing of the old business, then,
// once the reads answer, the new business's data. The pages are split over a
// few test files, so that no one file runs every page in a row.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

const NAME_FIELDS = ['name', 'customerName', 'title', 'guestName', 'plate', 'driverName', 'displayName'];

/** The names the seed gives only to records of `own`, not to any of `other`. */
function namesOnlyOf(state, own, other) {
  const names = { [own]: new Set(), [other]: new Set() };
  const seen = new Set();
  const walk = (value, depth) => {
    if (value === null || typeof value !== 'object' || depth > 4 || seen.has(value)) return;
    seen.add(value);
    if (Array.isArray(value)) return value.forEach((v) => walk(v, depth + 1));
    if (value instanceof Map || value instanceof Set) return;
    if (value.businessId in names) {
      for (const f of NAME_FIELDS) if (typeof value[f] === 'string' && value[f].length >= 4) names[value.businessId].add(value[f]);
    }
    for (const [k, v] of Object.entries(value)) if (k !== 'log') walk(v, depth + 1);
  };
  walk(state, 0);
  return [...names[own]].filter((n) => !names[other].has(n));
}

const slotOf = (page, pageId) => page.locator(`main#icerik [data-panel-slot="${pageId}"]`);
const shownText = (slot) => slot.evaluate((el) => el.innerText);
const waiting = (slot) =>
  slot.evaluate((el) => el.querySelector('[data-route-loading], [data-testid="load-error"], [role="alert"]') !== null);


// page, the business it is opened under, the business switched to, and a
// name of each business the page shows once loaded (null: the page shows
// none); `quiet`: the new business reads nothing for this page (the page is
// off for it, or built from the business list alone); `prepare`: changes to
// the seed before the page opens; `hidden`: the page has no sidebar entry.
export const PAGES = [
  ['dashboard', 'b1', 'b3', null, null],
  ['urunler', 'b1', 'b2', 'Özel etkinlik organizasyonu', null],
  ['siparisler', 'b1', 'b2', 'Masa 4', 'Oda Kahvaltısı'],
  ['pos', 'b1', 'b2', 'San Sebastian Cheesecake', null],
  ['randevular', 'b1', 'b3', 'Elif Demir', 'Okan Şahin'],
  ['rezervasyonlar', 'b2', 'b1', 'Mehmet Yıldırım', null, { quiet: true }],
  ['musteriler', 'b1', 'b2', null, null],
  ['mesajlar', 'b1', 'b2', 'Şule Doğan', null],
  ['icerik-uyarilari', 'b1', 'b2', null, null],
  ['raporlar', 'b1', 'b2', null, null],
  ['hesap-analitik', 'b1', 'b2', null, null, { accountWide: true }],
  ['subeler', 'b1', 'b2', 'Sahil Şubesi', 'Ana Bina'],
  ['calisanlar', 'b1', 'b2', null, null],
  ['odeme', 'b1', 'b2', null, null],
  ['moduller', 'b1', 'b2', null, null],
  ['ayarlar', 'b1', 'b2', 'Bağdat Caddesi', null],
  ['taksi', 'b4', 'b8', 'Selin Arslan', 'Deniz Uçar'],
  ['otel', 'b2', 'b6', 'Oda 204', 'Bungalov Çınar'],
  ['otel-talepleri', 'b2', 'b6', 'Zeynep Altıntaş Karamanoğlu', 'Pelin Soylu', { hidden: true }],
  ['otel-odalar', 'b2', 'b6', 'Oda 101', 'Bungalov Çınar'],
  ['otopark', 'b2', 'b6', 'VIP Kapalı Otopark Girişi 1', 'Orman-1'],
  ['teslimat-bolgeleri', 'b1', 'b5', null, null],
  ['qr-menu', 'b1', 'b5', 'Bahçe Terası Şömine Yanı Uzun Masa', 'Pencere Önü'],
  ['kampanyalar', 'b1', 'b5', 'Kahve Keyfi', 'Öğle Menüsü Fırsatı'],
  ['askida-urun', 'b1', 'b5', 'Türk Kahvesi', 'Mercimek Çorbası', { prepare: enableFundOfB1 }],
  ['servis-takip', 'b3', 'b7', 'Okan Şahin', 'Nurcan Eren'],
];

function enableFundOfB1(state) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  cafe.features = { ...cafe.features, suspendedProduct: true };
}


/** The switch check over the named pages of the table. */
export function pagesAcrossSwitch(h, pageIds) {
  const rows = PAGES.filter(([id]) => pageIds.includes(id));
  assert.equal(rows.length, pageIds.length, 'a page named here is missing from the table');
  describe('pages across a business switch', () => {
    for (const [pageId, from, to, oldName, newName, { quiet = false, accountWide = false, prepare, hidden = false } = {}] of rows) {
      it(`${pageId}: shows nothing of the old business after a switch with failing reads`, async () => {
        prepare?.(h.state);
        const { page, problems } = await h.openPanel({ page: hidden ? undefined : pageId, record: { version: 3, state: { businessId: from } } });
        if (hidden) await page.evaluate((id) => window.__movarkTest.store.getState().setActivePage(id), pageId);
        const slot = slotOf(page, pageId);
        if (oldName) await slot.getByText(oldName, { exact: false }).first().waitFor();
        await h.settled();
        // Figures of the whole account are no business's own.
        const onlyOld = accountWide ? [] : namesOnlyOf(h.state, from, to);
        if (oldName) onlyOld.push(oldName);

        h.state.failReads = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
        await page.getByTestId('business-select').selectOption(to);
        if (!quiet) await h.until(() => waiting(slot), `the ${pageId} page's loading or error state`);
        await h.settled();
        const failed = await shownText(slot);
        for (const name of onlyOld) assert.ok(!failed.includes(name), `${pageId} still shows ${name} of ${from}`);

        h.state.failReads = null;
        for (const retry of await slot.locator('[data-testid="load-error"] button').all()) await retry.click().catch(() => {});
        if (newName) await slot.getByText(newName, { exact: false }).first().waitFor();
        await h.settled();
        const loaded = await shownText(slot);
        for (const name of onlyOld) assert.ok(!loaded.includes(name), `${pageId} shows ${name} of ${from} under ${to}`);
        assert.deepEqual(problems, []);
      });
    }
  });
}
