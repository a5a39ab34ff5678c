// The business guard around the pages: the fake service refuses a request
// touching another business's record (and a page test fails on it), and
// what a page holds for one branch does not outlive it. The pages under a
// business switch with failing reads are in business-scope-table.mjs.
import assert from 'node:assert/strict';
import https from 'node:https';
import { describe, it } from 'node:test';
import { foreignRecord } from '../fake-service/ownership.mjs';
import { pagesAcrossSwitch } from './business-scope-table.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

pagesAcrossSwitch(h, ['dashboard', 'musteriler', 'icerik-uyarilari', 'raporlar', 'hesap-analitik', 'subeler', 'calisanlar', 'odeme', 'moduller', 'ayarlar']);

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

  it('covers the inbox and the assistant beside the vendor routes', async () => {
    const cases = [
      ['GET', '/api/chat/conversations?inbox=business&businessId=b1&branchId=br4', undefined],
      ['POST', '/api/vendor/assistant', { message: 'Bekleyen siparişler', businessId: 'b1', branchId: 'br4', locale: 'tr' }],
    ];
    for (const [method, p, body] of cases) assert.equal((await askService(method, p, body)).status, 403, `${method} ${p}`);
    assert.deepEqual(h.state.crossBusinessRequests.map((r) => r.record), ['br4', 'br4']);
    assert.equal((await askService('GET', '/api/chat/conversations?inbox=business&businessId=b1&branchId=br2')).status, 200);
    h.state.crossBusinessRequests.length = 0;

    // A conversation's own routes name no business: they are held against the
    // one the page works in, whose realtime room its connection is in.
    const conversation = (method, path, body) => ({ method, path, query: {}, body });
    const workingIn = (...ids) => ({ workingBusinesses: () => ids });
    const reply = conversation('POST', '/api/chat/conversations/c1/messages', { text: 'Merhaba', clientMsgId: 'd-1' });
    assert.deepEqual(foreignRecord(h.state, reply, { id: 'c1' }, workingIn('b3-uuid')), { id: 'c1', owners: ['b1'] });
    assert.equal(foreignRecord(h.state, reply, { id: 'c1' }, workingIn('b1-uuid')), null);
    const read = conversation('GET', '/api/chat/conversations/c2/messages');
    assert.deepEqual(foreignRecord(h.state, read, { id: 'c2' }, workingIn('b1-uuid')), { id: 'c2', owners: ['b3'] });
    // No connection, or two windows in two businesses: the business is not known, nothing is refused.
    assert.equal(foreignRecord(h.state, read, { id: 'c2' }, workingIn()), null);
    assert.equal(foreignRecord(h.state, read, { id: 'c2' }, workingIn('b1-uuid', 'b3-uuid')), null);
  });
});

// Pages that follow the selected branch stay open across a branch change;
// what the user typed, chose or opened under the old branch goes with it
// (text typed and not sent once the user gives it up in the question).
// A notification can change the branch while a dialog is open, so that is
// done here as a notification does: through the door, on the page shown.
const switchBranchTo = (page, branchId) =>
  page.evaluate((id) => window.__movarkTest.openRecord({ page: window.__movarkTest.store.getState().activePage, branch: id }), branchId);

const BRANCH_CASES = [
  ['qr-menu: a typed table name', 'qr-menu', async (page) => {
    await page.getByLabel('Masa adı (ör. Masa 1)').fill('Teras 9');
  }, async (page) => {
    assert.equal(await page.getByLabel('Masa adı (ör. Masa 1)').inputValue(), '');
  }, { asks: true }],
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
  for (const [name, pageId, before, after, { asks = false } = {}] of BRANCH_CASES) {
    it(`${name} does not outlive the branch`, async () => {
      const { page, problems } = await h.openPanel({ page: pageId, record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
      await h.settled();
      await before(page);
      await switchBranchTo(page, 'br2');
      // Typed and not sent: the door asks first, and the user gives it up.
      if (asks) await page.getByTestId('unsaved-dialog').getByRole('button', { name: 'Geri Al' }).click();
      await page.waitForFunction(() => document.querySelector('[data-testid="branch-select"]')?.value === 'br2');
      await after(page);
      assert.deepEqual(problems, []);
    });
  }
});
