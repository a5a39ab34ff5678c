// The customers page in Chromium against the fake service: tabs with their
// counts, search, sorts, stat tiles, the detail dialog and blocking.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openCustomers(opts = {}) {
  const opened = await h.openPanel({ page: 'musteriler', viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('customers-page').waitFor();
  return opened;
}

const tab = (page, name) => page.getByRole('tab', { name: new RegExp(`^${name}`) });
/** A tab's count badge showing `count`. */
const counted = (page, name, count) => tab(page, name).locator(`[data-count="${count}"]`).waitFor();

const rowNames = (page) => page.getByTestId('customer-table').locator('tbody tr').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-row-id')));

describe('customers page', () => {
  it('lists active customers newest visit first, with stats, tabs, search and sorts', async () => {
    const { page, problems } = await openCustomers();
    const table = page.getByTestId('customer-table');
    await table.locator('[data-row-id="cu1"]').waitFor();
    assert.deepEqual(await rowNames(page), ['cu4', 'cu1', 'cu2', 'cu3', 'cu6']);
    await counted(page, 'Aktif', 5);
    assert.equal(await tab(page, 'Aktif').getAttribute('aria-selected'), 'true');
    await counted(page, 'Engelliler', 1);
    const stats = page.getByTestId('customer-stats');
    await stats.getByText('Toplam Müşteri').waitFor();
    await stats.getByText('19.480,50 ₺').waitFor();
    // A customer without a last visit shows a dash, a VIP customer its badge.
    assert.match(await table.locator('[data-row-id="cu6"]').innerText(), /Misafir Müşteri[\s\S]*-/);
    assert.match(await table.locator('[data-row-id="cu1"]').innerText(), /VIP/);

    await page.getByTestId('customer-sort').selectOption('spent');
    await h.until(async () => (await rowNames(page))[0] === 'cu4', 'the spending order');
    assert.deepEqual(await rowNames(page), ['cu4', 'cu1', 'cu2', 'cu3', 'cu6']);
    await page.getByTestId('customer-sort').selectOption('orders');
    await h.until(async () => (await rowNames(page)).join() === 'cu4,cu1,cu2,cu3,cu6', 'the order-count order');

    await page.getByTestId('customer-search').fill('SELİN');
    await h.until(async () => (await rowNames(page)).join() === 'cu2', 'the folded name search');
    await page.getByTestId('customer-search').fill('505 987');
    await h.until(async () => (await rowNames(page)).join() === 'cu3', 'the phone search');
    assert.equal(await page.getByTestId('count-line').textContent(), '1 müşteri');
    await page.getByTestId('customer-search').fill('kimse yok');
    await page.getByTestId('empty-state').getByText('Arama sonucu yok').waitFor();
    await page.getByText('Farklı bir arama deneyin').waitFor();

    await page.getByTestId('customer-search').fill('');
    await page.getByRole('tab', { name: /^Engelliler/ }).click();
    await h.until(async () => (await rowNames(page)).join() === 'cu5', 'the blocked tab');
    assert.deepEqual(problems, []);
  });

  it('shows no tab counts before the list has arrived', async () => {
    const { page } = await h.openPanel();
    h.state.delayMs = 2_000;
    await h.goTo(page, 'musteriler');
    await tab(page, 'Aktif').locator('[data-count-pending]').waitFor();
    assert.equal(await tab(page, 'Aktif').locator('[data-count]').count(), 0);
    await counted(page, 'Aktif', 5);
  });

  it('fits a row with its detail button in a 1024-pixel window', async () => {
    const { page } = await openCustomers({ viewport: { width: 1024, height: 700 } });
    const table = page.getByTestId('customer-table');
    await table.locator('[data-row-id="cu1"]').waitFor();
    assert.equal(await table.evaluate((t) => t.scrollWidth <= t.clientWidth), true, 'the table scrolls sideways');
    await table.locator('[data-row-id="cu1"]').getByRole('button', { name: 'Detay →' }).click();
    await page.getByRole('dialog').waitFor();
  });

  it('blocks for the business and unblocks everywhere, each after a question', async () => {
    const { page } = await openCustomers();
    const table = page.getByTestId('customer-table');
    await table.locator('[data-row-id="cu2"]').getByRole('button', { name: 'Detay →' }).click();
    const dialog = page.getByTestId('customer-dialog');
    await dialog.getByText('Müşteri Detayı').waitFor();
    await dialog.getByRole('button', { name: 'Engelle' }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Bu müşteriyi engellemek istediğinizden emin misiniz?').waitFor();
    // Cancelling sends nothing.
    await confirm.getByRole('button', { name: 'Vazgeç' }).click();
    await confirm.waitFor({ state: 'detached' });
    assert.equal(h.state.log.filter((r) => r.path.endsWith('/block')).length, 0);

    await dialog.getByRole('button', { name: 'Engelle' }).click();
    await confirm.getByRole('button', { name: 'Engelle' }).click();
    await dialog.getByTestId('blocked-mark').getByText('Engellendi').waitFor();
    const [blocked] = h.requests('/api/vendor/customers/u10/block');
    assert.deepEqual([blocked.method, blocked.query, blocked.body], ['POST', { businessId: 'b1' }, { scope: 'business' }]);
    await counted(page, 'Engelliler', 2);

    await dialog.getByRole('button', { name: 'Engeli Kaldır' }).click();
    await confirm.getByText('Bu müşterinin engelini kaldırmak istiyor musunuz?').waitFor();
    await confirm.getByRole('button', { name: 'Engeli Kaldır' }).click();
    await dialog.getByRole('button', { name: 'Engelle' }).waitFor();
    const unblocked = h.requests('/api/vendor/customers/u10/block').at(-1);
    assert.deepEqual([unblocked.method, unblocked.query], ['DELETE', { scope: 'all', businessId: 'b1' }]);
    await counted(page, 'Engelliler', 1);
  });

  it('shows the server text of a failed block and leaves the customer as it was', async () => {
    h.state.failures = { 'POST /api/vendor/customers/block': [409, { error: 'Müşterinin açık siparişi var' }] };
    const { page } = await openCustomers();
    await page.getByTestId('customer-table').locator('[data-row-id="cu3"]').getByRole('button', { name: 'Detay →' }).click();
    const dialog = page.getByTestId('customer-dialog');
    await dialog.getByRole('button', { name: 'Engelle' }).click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Engelle' }).click();
    await page.getByTestId('toast').getByText('Müşterinin açık siparişi var').waitFor();
    assert.equal(await dialog.getByTestId('blocked-mark').count(), 0);
  });

  it('shows recent orders in the detail and no stat tiles for a plain list', async () => {
    const { page } = await openCustomers();
    await page.getByTestId('customer-table').locator('[data-row-id="cu1"]').getByRole('button', { name: 'Detay →' }).click();
    const recent = page.getByTestId('customer-dialog').getByTestId('recent-orders');
    assert.equal(await recent.locator('li').count(), 2);
    assert.match(await recent.innerText(), /#1031[\s\S]*770,00 ₺/);
    await page.keyboard.press('Escape');

    await page.evaluate(() => window.__movarkTest.store.getState().setBusinessId('b3'));
    await page.getByTestId('customer-table').locator('[data-row-id="cu7"]').waitFor();
    assert.equal(await page.getByTestId('customer-stats').count(), 0);
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openCustomers({ theme });
      await page.getByTestId('customer-table').locator('[data-row-id="cu4"]').waitFor();
      await h.screenshot(page, `customers-${theme}`);
    });
  }
});

describe('customers page with thousands of customers', () => {
  it('draws only the rows near the screen, reaches the last by scrolling and finds it by search', async () => {
    const total = 1_500;
    const minute = 60_000;
    // Newest visit first: cu-b0 heads the table, cu-b1499 ends it.
    h.state.customers = Array.from({ length: total }, (_, i) => ({
      id: `cu-b${i}`, businessId: 'b1', userId: null, name: `Toplu Müşteri ${10_000 + i}`, email: null, phone: null, avatar: null,
      isVip: false, isBlocked: false, totalOrders: 1, totalSpent: 100, rating: null,
      lastVisit: new Date(Date.now() - i * minute).toISOString(), joinedAt: null, recentOrders: [],
    }));
    const lastId = `cu-b${total - 1}`;
    const { page, problems } = await openCustomers();
    const table = page.getByTestId('customer-table');
    await table.locator('[data-row-id="cu-b0"]').waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), `${total} müşteri`);
    assert.ok((await table.locator('tr[data-row-id]').count()) < 150, 'rows far below the screen are not drawn');

    await page.getByTestId('customer-search').fill(`Toplu Müşteri ${10_000 + total - 1}`);
    await h.until(async () => (await rowNames(page)).join() === lastId, 'the one matching customer');
    await page.getByTestId('customer-search').fill('');
    await h.until(async () => (await page.getByTestId('count-line').textContent()) === `${total} müşteri`, 'all customers back');

    const area = page.locator('main');
    await h.until(async () => {
      await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await table.locator(`[data-row-id="${lastId}"]`).count()) === 1;
    }, 'the last customer after scrolling');
    assert.equal(await table.locator('[data-row-id="cu-b0"]').count(), 0, 'the first row is no longer drawn');
    await table.locator(`[data-row-id="${lastId}"]`).getByRole('button', { name: 'Detay →' }).click();
    await page.getByTestId('customer-dialog').getByText(`Toplu Müşteri ${10_000 + total - 1}`).first().waitFor();
    assert.deepEqual(problems, []);
  });
});

describe('customers page with thousands of customers in a narrow window', () => {
  it('draws only the cards near the screen, reaches the last by scrolling and finds it by search', async () => {
    const total = 1_500;
    h.state.customers = Array.from({ length: total }, (_, i) => ({
      id: `cu-n${i}`, businessId: 'b1', userId: null, name: `Dar Müşteri ${10_000 + i}`, email: null, phone: null, avatar: null,
      isVip: false, isBlocked: false, totalOrders: 1, totalSpent: 100, rating: null,
      lastVisit: new Date(Date.now() - i * 60_000).toISOString(), joinedAt: null, recentOrders: [],
    }));
    const lastId = `cu-n${total - 1}`;
    const { page, problems } = await openCustomers({ viewport: { width: 700, height: 900 } });
    const cards = page.getByTestId('customer-cards');
    const card = (id) => cards.locator(`[data-row-id="${id}"]`);
    await card('cu-n0').waitFor();
    assert.equal(await page.getByTestId('count-line').textContent(), `${total} müşteri`);
    assert.ok((await cards.locator('[data-row-id]').count()) < 100, 'cards far below the screen are not drawn');

    const area = page.locator('main');
    await h.until(async () => {
      await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await card(lastId).count()) === 1;
    }, 'the last customer after scrolling');
    assert.equal(await card('cu-n0').count(), 0, 'the first card is no longer drawn');
    await card(lastId).getByRole('button').click();
    await page.getByTestId('customer-dialog').getByText(`Dar Müşteri ${10_000 + total - 1}`).first().waitFor();
    await page.keyboard.press('Escape');

    await page.getByTestId('customer-search').fill(`Dar Müşteri ${10_000 + total - 1}`);
    await h.until(async () => (await cards.locator('[data-row-id]').count()) === 1, 'the one matching customer');
    await card(lastId).waitFor();
    assert.deepEqual(problems, []);
  });
});
