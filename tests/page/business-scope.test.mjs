// Every page under a business switch whose first reads fail: it shows the new
// business's loading or error state and nothing of the old business, then,
// once the reads answer, the new business's data. And the fake service's
// guard: a request touching another business's record fails the test.
import assert from 'node:assert/strict';
import https from 'node:https';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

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
const PAGES = [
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

describe('pages across a business switch', () => {
  for (const [pageId, from, to, oldName, newName, { quiet = false, accountWide = false, prepare, hidden = false } = {}] of PAGES) {
    it(`${pageId}: shows nothing of the old business after a switch with failing reads`, async () => {
      prepare?.(h.state);
      const { page, problems } = await h.openPanel({ page: hidden ? undefined : pageId, record: { version: 3, state: { businessId: from } } });
      if (hidden) await page.evaluate((id) => window.__movarkTest.store.getState().setActivePage(id), pageId);
      const slot = slotOf(page, pageId);
      if (oldName) await slot.getByText(oldName, { exact: false }).first().waitFor();
      await page.waitForLoadState('networkidle');
      // Figures of the whole account are no business's own.
      const onlyOld = accountWide ? [] : namesOnlyOf(h.state, from, to);
      if (oldName) onlyOld.push(oldName);

      h.state.failReads = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
      await page.getByTestId('business-select').selectOption(to);
      if (!quiet) await h.until(() => waiting(slot), `the ${pageId} page's loading or error state`);
      await page.waitForLoadState('networkidle');
      const failed = await shownText(slot);
      for (const name of onlyOld) assert.ok(!failed.includes(name), `${pageId} still shows ${name} of ${from}`);

      h.state.failReads = null;
      for (const retry of await slot.locator('[data-testid="load-error"] button').all()) await retry.click().catch(() => {});
      if (newName) await slot.getByText(newName, { exact: false }).first().waitFor();
      await page.waitForLoadState('networkidle');
      const loaded = await shownText(slot);
      for (const name of onlyOld) assert.ok(!loaded.includes(name), `${pageId} shows ${name} of ${from} under ${to}`);
      assert.deepEqual(problems, []);
    });
  }
});

/** A vendor request straight to the fake service, as a signed-in user; its status and answer. */
function askService(method, p, body) {
  const { token } = h.storedSession();
  return new Promise((resolve, reject) => {
    const req = https.request(
      { host: '127.0.0.1', port: h.service.port, path: p, method, rejectUnauthorized: false,
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () => resolve({ status: res.statusCode, json: text ? JSON.parse(text) : null }));
      },
    );
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

describe("the fake service's business guard", () => {
  it("refuses and keeps requests touching another business's records, by path, query or body", async () => {
    const cases = [
      ['PATCH', '/api/vendor/reservations/rv1?businessId=b3', { status: 'confirmed' }],
      ['PATCH', '/api/vendor/orders?businessId=b2', { orderId: 'o1', status: 'preparing' }],
      ['GET', '/api/vendor/orders?businessId=b1&branchId=br3', undefined],
    ];
    for (const [method, p, body] of cases) {
      const answer = await askService(method, p, body);
      assert.equal(answer.status, 403, `${method} ${p}`);
    }
    assert.deepEqual(h.state.crossBusinessRequests.map((r) => r.record), ['rv1', 'o1', 'br3']);
    assert.equal(h.state.reservations.find((r) => r.id === 'rv1').status, 'pending');
    // The business's own records pass (the slug names the business as well).
    assert.notEqual((await askService('PATCH', '/api/vendor/reservations/rv1?businessId=b2', { status: 'confirmed' })).status, 403);
    assert.notEqual((await askService('PATCH', '/api/vendor/orders?businessId=ayse-kafe', { orderId: 'o1', status: 'preparing' })).status, 403);
    assert.equal(h.state.crossBusinessRequests.length, 3);
    // Kept for the harness, which fails the test on them: emptied here, where they are the point.
    h.state.crossBusinessRequests.length = 0;
  });
});

// Pages that follow the selected branch stay open across a branch change;
// what the user typed, chose or opened under the old branch goes with it.
// A notification can change the branch while a dialog is open, so that is
// done here as a notification does.
const switchBranchTo = (page, branchId) =>
  page.evaluate((id) => window.__movarkTest.store.getState().setPendingBranchId(id), branchId);

const BRANCH_CASES = [
  ['qr-menu: a typed table name', 'qr-menu', async (page) => {
    await page.getByLabel('Masa adı (ör. Masa 1)').fill('Teras 9');
  }, async (page) => {
    assert.equal(await page.getByLabel('Masa adı (ör. Masa 1)').inputValue(), '');
  }],
  ['qr-menu: the order sheet of a table', 'qr-menu', async (page) => {
    await page.locator('[data-table-id="table_1"]').getByRole('button', { name: 'Sipariş Ver' }).click();
    await page.getByTestId('order-sheet').waitFor();
  }, async (page) => {
    await page.locator('[data-table-id="table_s1"]').waitFor();
    assert.equal(await page.getByTestId('order-sheet').count(), 0);
  }],
  ['kampanyalar: the edit form of a campaign', 'kampanyalar', async (page) => {
    await page.locator('[data-campaign-id="k1"]').getByRole('button', { name: 'Düzenle' }).click();
    await page.getByTestId('campaign-form').waitFor();
  }, async (page) => {
    await page.locator('[data-campaign-id="k6"]').waitFor();
    assert.equal(await page.getByTestId('campaign-form').count(), 0);
  }],
];

describe('pages across a branch switch', () => {
  for (const [name, pageId, before, after] of BRANCH_CASES) {
    it(`${name} does not outlive the branch`, async () => {
      const { page, problems } = await h.openPanel({ page: pageId, record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
      await page.waitForLoadState('networkidle');
      await before(page);
      await switchBranchTo(page, 'br2');
      await page.waitForFunction(() => document.querySelector('[data-testid="branch-select"]')?.value === 'br2');
      await after(page);
      assert.deepEqual(problems, []);
    });
  }
});
