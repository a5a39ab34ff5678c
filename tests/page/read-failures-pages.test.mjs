// The read-failure table of the settings reviews, employees' branch
// managers, tables and QR, messages and appointments pages: each read fails
// alone as the page opens and on a re-read, and what is not built from it
// stays drawn and usable (read-failure-table.mjs). Also: every table button
// waits while a table-list or auto-release save runs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { enabled, readFailureTable } from './read-failure-table.mjs';

const h = pageHarness();

const writes = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);
const card = (page, id) => page.locator(`[data-table-id="${id}"]`);
const reviewRow = (page, key) => page.getByTestId('review-rows').locator(`[data-review="${key}"]`);
const managers = (page) => page.getByTestId('managers-section');

async function reviewsTab({ page }) {
  await page.getByTestId('settings-page').waitFor();
  await page.getByRole('tab', { name: 'Yorumlar', exact: true }).click();
}

/** The reply editor of a site review, a reply typed into it. */
async function typeReply({ page }, { hidden = false } = {}) {
  const row = reviewRow(page, 'site-rv2');
  await row.getByRole('button', { name: 'Yanıtla' }).click();
  const field = row.getByPlaceholder('Yanıtınızı yazın...');
  await field.fill('Teşekkür ederiz, yine bekleriz.');
  return { form: row, field, text: 'Teşekkür ederiz, yine bekleriz.', save: row.getByRole('button', { name: 'Gönder' }), hidden };
}

/** The review rows are drawn, their reply buttons usable. */
async function rowsUsable({ page }) {
  await reviewRow(page, 'site-rv2').waitFor();
  await page.getByRole('button', { name: 'Hepsi (7)' }).waitFor();
  await enabled(reviewRow(page, 'site-rv2'), ['Yanıtla']);
}

/** The rows' failure (site reviews), the star counts drawn beside it. */
const siteReviews = (read) => ({
  name: `settings reviews: ${read.replace('GET ', '')}`,
  page: 'ayarlar',
  read,
  go: reviewsTab,
  failure: ({ page }) => page.getByTestId('reviews-card').getByTestId('load-error'),
  failed: async ({ page }) => {
    await page.locator('[data-stars="google"]').waitFor();
    assert.equal(await page.getByTestId('review-rows').count(), 0);
  },
  drawn: rowsUsable,
  open: (ctx) => typeReply(ctx, { hidden: true }),
});

async function assignManager({ page }) {
  await managers(page).getByRole('button', { name: 'Yönetici Ata' }).click();
  const form = page.getByTestId('manager-dialog');
  const field = form.getByPlaceholder('yonetici@ornek.com');
  await field.fill('mudur@ornek.com');
  return { form, field, text: 'mudur@ornek.com', save: form.getByRole('button', { name: 'Ata' }) };
}

readFailureTable(h, [
  {
    name: 'settings reviews: the star counts',
    page: 'ayarlar',
    read: 'GET /api/vendor/external-reviews/stats',
    go: reviewsTab,
    failure: ({ page }) => page.getByTestId('reviews-card').getByTestId('load-error'),
    failed: rowsUsable,
    drawn: ({ page }) => page.locator('[data-stars="google"]').waitFor(),
    open: typeReply,
  },
  siteReviews('GET /api/reviews'),
  {
    name: 'settings reviews: the saved map reviews',
    page: 'ayarlar',
    read: 'GET /api/vendor/external-reviews/saved',
    go: reviewsTab,
    failure: ({ page }) => page.getByTestId('reviews-card').getByTestId('saved-reviews-failure'),
    // The site reviews are their own read: drawn and answerable, none of the saved ones among them.
    failed: async ({ page }) => {
      await enabled(reviewRow(page, 'site-rv2'), ['Yanıtla']);
      assert.equal(await page.getByTestId('review-rows').locator('[data-review^="google-"], [data-review^="yandex-"]').count(), 0);
      assert.equal(await page.getByTestId('reviews-card').getByTestId('load-error').count(), 0);
    },
    drawn: rowsUsable,
    open: typeReply,
    kept: async ({ page }) => {
      await enabled(reviewRow(page, 'site-rv2'), ['Yanıtla']);
      assert.equal(await page.getByTestId('review-rows').locator('[data-review^="google-"]').count(), 0);
    },
  },
  {
    name: 'settings reviews: the review photos',
    page: 'ayarlar',
    read: 'GET /api/vendor/external-reviews/photos',
    go: reviewsTab,
    failure: ({ page }) => page.getByTestId('reviews-card').getByTestId('load-error'),
    failed: rowsUsable,
    drawn: ({ page }) => page.getByRole('button', { name: 'Hepsini Göster' }).waitFor(),
    open: typeReply,
  },
  {
    name: 'settings reviews: the catalogue reviews',
    page: 'ayarlar',
    read: 'GET /api/vendor/catalog-reviews',
    go: async (ctx) => {
      await reviewsTab(ctx);
      await ctx.page.getByTestId('catalog-reviews').getByRole('button', { name: /Ürün ve hizmet yorumları/ }).click();
    },
    failure: ({ page }) => page.getByTestId('catalog-reviews').getByTestId('load-error'),
    failed: rowsUsable,
    drawn: ({ page }) => page.locator('[data-catalog-review="cr1"]').waitFor(),
    open: async ({ page }) => {
      const review = page.locator('[data-catalog-review="cr1"]');
      const field = review.locator('textarea');
      await field.fill('Afiyet olsun!');
      return { form: review, field, text: 'Afiyet olsun!', save: review.getByRole('button', { name: 'Yanıtı kaydet' }), hidden: true };
    },
  },
  {
    name: 'employees: the branches the managers are grouped by',
    page: 'calisanlar',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses/branches',
    failure: ({ page }) => managers(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      // No group is titled with a raw branch id.
      assert.equal(await managers(page).locator('[data-branch]').count(), 0);
      await managers(page).getByRole('button', { name: 'Yönetici Ata' }).click();
      const dialog = page.getByTestId('manager-dialog');
      await dialog.getByTestId('read-failure').getByRole('button').waitFor();
      await dialog.getByRole('button', { name: 'Vazgeç' }).click();
    },
    drawn: ({ page }) => managers(page).locator('[data-branch="br1"] [data-manager="u30"]').waitFor(),
    open: async (ctx) => {
      const form = await assignManager(ctx);
      await form.form.getByLabel('Şube').selectOption('br2');
      return { ...form, waits: true };
    },
    after: async ({ page }) => {
      await page.getByTestId('manager-dialog').getByRole('button', { name: 'Vazgeç' }).click();
      // A removal asked for while the branches fail again goes out: it is built from the manager's row alone.
      await managers(page).locator('[data-manager="u30"]').getByRole('button').click();
      const confirm = page.getByTestId('confirm-dialog');
      await confirm.waitFor();
      h.state.failures['GET /api/vendor/businesses/branches'] = [500, { error: 'Okuma başarısız' }];
      await page.evaluate(() => window.__movarkTest.revalidate());
      await managers(page).getByTestId('load-error').waitFor();
      await confirm.getByRole('button', { name: 'Sil' }).click();
      await page.getByTestId('toast').getByText('Yönetici kaldırıldı').waitFor();
      assert.deepEqual(writes('DELETE', '/api/vendor/businesses/managers').map((r) => r.body), [{ branchId: 'br1', userId: 'u30', businessId: 'b1' }]);
    },
  },
  {
    name: 'employees: the managers',
    page: 'calisanlar',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses/managers',
    failure: ({ page }) => managers(page).getByTestId('load-error'),
    failed: ({ page }) => enabled(managers(page), ['Yönetici Ata']),
    drawn: ({ page }) => managers(page).locator('[data-manager="u30"]').waitFor(),
    open: assignManager,
  },
  {
    name: 'tables and QR: the orders',
    page: 'qr-menu',
    read: 'GET /api/vendor/orders',
    failure: ({ page }) => page.getByTestId('load-error-bar'),
    failed: async ({ page }) => {
      // Table 4 has a waiting guest order: not known now, so neither it nor "Sipariş Ver" is drawn.
      await card(page, 'table_4').waitFor();
      assert.equal(await card(page, 'table_4').getByRole('button', { name: 'Sipariş Ver' }).count(), 0);
      assert.equal(await card(page, 'table_4').getByTestId('pending-order').count(), 0);
      await enabled(card(page, 'table_4'), ['Boşalt', 'QR Göster', 'Link']);
    },
    drawn: ({ page }) => card(page, 'table_4').getByText('Bekleyen Sipariş #1041').waitFor(),
    open: async ({ page }) => {
      const field = page.getByLabel('Masa adı');
      await field.fill('Teras 2');
      const form = page.locator('[data-onboarding-id="qr-add-table"]');
      return { form, field, text: 'Teras 2', save: form.getByRole('button', { name: 'Masa Ekle' }) };
    },
    kept: async ({ page }) => {
      assert.equal(await card(page, 'table_4').getByRole('button', { name: 'Sipariş Ver' }).count(), 0);
      assert.equal(await card(page, 'table_4').getByTestId('pending-order').count(), 0);
    },
  },
  {
    name: 'messages: the conversation list, under a reply being written',
    page: 'mesajlar',
    read: 'GET /api/chat/conversations',
    failure: ({ page }) => page.locator('[data-onboarding-id="messages-conversations"]').getByTestId('load-error'),
    drawn: ({ page }) => page.locator('[data-message-id="m3"]').waitFor(),
    open: async ({ page }) => {
      const field = page.getByTestId('composer');
      await field.fill('Siparişiniz hazır.');
      return { form: page.getByTestId('thread'), field, text: 'Siparişiniz hazır.', save: page.getByTestId('thread').getByRole('button', { name: 'Gönder' }) };
    },
    kept: async ({ page }) => {
      // The reply is built from the open conversation: it goes out while the list has failed.
      assert.equal(await page.getByTestId('composer').isEnabled(), true);
      await page.getByTestId('composer').press('Enter');
      await h.until(() => writes('POST', '/api/chat/conversations/c1/messages').length === 1, 'the reply');
      await h.until(async () => (await page.getByTestId('composer').inputValue()) === '', 'the sent draft');
      await page.getByTestId('composer').fill('Siparişiniz hazır.');
    },
  },
  {
    name: "appointments: the day's blocked times",
    page: 'randevular',
    read: 'GET /api/vendor/appointments/blocked',
    failure: ({ page }) => page.getByTestId('blocked-error'),
    failureText: 'Kapatılmış saatler yüklenemedi',
    failed: async ({ page }) => {
      // A block is a new record: made while the day's blocks are not read.
      await page.getByTestId('appointments-page').getByRole('button', { name: 'Saati Engelle' }).click();
      const dialog = page.getByTestId('block-time');
      await dialog.getByLabel('Tüm Gün').check();
      await dialog.getByRole('button', { name: 'Zamanı Engelle' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(writes('POST', '/api/vendor/appointments/blocked').length, 1);
    },
    drawn: ({ page }) => page.getByTestId('blocked-times').waitFor(),
    open: async ({ page }) => {
      await page.getByTestId('appointments-page').getByRole('button', { name: 'Saati Engelle' }).click();
      const form = page.getByTestId('block-time');
      const field = form.getByLabel('Tarih');
      await field.fill('2031-05-04');
      await form.getByLabel('Tüm Gün').check();
      return { form, field, text: '2031-05-04', save: form.getByRole('button', { name: 'Zamanı Engelle' }) };
    },
  },
]);

describe('tables and QR while the table list is written', () => {
  it('waits with every table button while a table-list or auto-release save runs', async () => {
    const { page, problems } = await h.openPanel({ page: 'qr-menu' });
    const table = card(page, 'table_1');
    await table.waitFor();
    await card(page, 'table_4').getByTestId('pending-order').waitFor();
    const buttons = async () => {
      const states = await page.locator('[data-table-id] button').evaluateAll((els) => els.map((b) => b.disabled));
      return { all: states.length, disabled: states.filter(Boolean).length };
    };
    let release;
    h.state.holdAnswer = (method, path) => (method === 'PATCH' && path === '/api/vendor/businesses/branches' ? new Promise((r) => (release = r)) : null);
    for (const start of [
      () => page.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click(),
      () => table.getByRole('button', { name: /^(Doldur|Boşalt)$/ }).click(),
    ]) {
      const before = writes('PATCH', '/api/vendor/businesses/branches').length;
      await start();
      await h.until(() => release !== undefined, 'the held save');
      const during = await buttons();
      assert.ok(during.all > 5);
      assert.equal(during.disabled, during.all, 'a table button is usable while the save runs');
      release();
      release = undefined;
      await h.until(() => writes('PATCH', '/api/vendor/businesses/branches').length === before + 1, 'the save');
      await h.until(async () => (await buttons()).disabled < during.all, 'the buttons usable again');
    }
    assert.deepEqual(problems, []);
  });
});
