// The read-failure table of the dashboard and the selling pages: each read of
// a page fails alone as the page opens and on a re-read, in one opened panel
// per page, and what is not built from it stays drawn and usable
// (read-failure-table.mjs).
import assert from 'node:assert/strict';
import { pageHarness } from './harness.mjs';
import { enabled, pageReadTable } from './read-failure-table.mjs';

const h = pageHarness();

const sidebarFailure = ({ page }) => page.getByTestId('sidebar').getByRole('alert');
const gapsFailure = ({ slot }) => slot.getByTestId('setup-gaps').getByTestId('read-failure');
const loadError = ({ slot }) => slot.getByTestId('load-error');
const tab = (slot, name) => slot.getByRole('tab', { name: new RegExp(`^${name}`) });
const requestList = ({ slot }) => slot.getByTestId('package-request-list');
const requestsFailure = (ctx) => requestList(ctx).getByTestId('load-error');
const requestCard = (ctx, id) => ctx.slot.locator(`[data-request-id="${id}"]`);

/** An item in the till's cart and a coupon code typed; `close` empties the cart. */
async function cartWithCode(slot, { waits, save }) {
  const cart = slot.getByTestId('cart');
  if ((await cart.getByTestId('cart-count').textContent()) === '0') await slot.locator('[data-item-id="ortak_1"]').click();
  const field = cart.getByLabel('Kupon kodu');
  await field.fill('SADIK50');
  return {
    form: cart, field, text: 'SADIK50', save: cart.getByRole('button', { name: save, exact: true }), waits,
    close: () => cart.getByRole('button', { name: 'Temizle' }).click(),
  };
}

/** The cash switch flipped; `close` flips it back, so no change is left unsaved. */
async function flipCash({ slot }) {
  const cash = slot.getByTestId('method-cash');
  await cash.and(slot.locator(':enabled')).waitFor();
  const now = await cash.getAttribute('aria-checked');
  await cash.click();
  return {
    form: slot.getByTestId('payments-page'),
    shows: slot.locator(`[data-testid="method-cash"][aria-checked="${now === 'true' ? 'false' : 'true'}"]`),
    save: slot.getByRole('button', { name: 'Kaydet' }), hidden: true, close: () => cash.click(),
  };
}

// Both reads fill the one form: its switches and the save are built from each.
const paymentRow = {
  name: 'payments: the payment settings and the business',
  page: 'odeme',
  reads: ['GET /api/vendor/payment-settings', 'GET /api/vendor/businesses?businessId'].map((read) => ({
    read,
    failure: loadError,
    failed: ({ slot }) => enabled(slot, ['Yenile']),
    drawn: ({ slot }) => slot.getByTestId('method-cash').waitFor(),
    open: flipCash,
  })),
};

/** A new campaign's form with its name typed; it waits for the reads its save is built from. */
async function newCampaign({ slot, page }) {
  await slot.getByRole('button', { name: 'Yeni Kampanya' }).first().click();
  const form = page.getByTestId('campaign-form');
  const field = form.getByPlaceholder('ör. Yaz İndirimi');
  await field.fill('Hafta Sonu');
  return {
    form, field, text: 'Hafta Sonu', save: form.getByRole('button', { name: 'Kaydet' }), waits: true,
    close: () => form.getByRole('button', { name: 'İptal' }).click(),
  };
}

/** A bulk delivery fee typed, not yet applied: the neighbourhoods are drawn from both reads. */
async function bulkFee({ slot }) {
  const form = slot.getByTestId('bulk');
  const field = form.getByLabel('Teslimat Ücreti (₺)');
  await field.fill('15');
  return { form, field, text: '15', save: form.getByRole('button', { name: 'Uygula' }), hidden: true, close: () => field.fill('') };
}

/** A note typed into the hand-over form; `close` empties it. */
async function handoverNote({ slot }, { hidden }) {
  const form = slot.getByTestId('handover');
  const field = form.getByLabel('Not (zorunlu)');
  await field.fill('Gönüllülere teslim');
  return { form, field, text: 'Gönüllülere teslim', save: form.getByRole('button', { name: 'Teslimi Kaydet' }), hidden, close: () => field.fill('') };
}

const CUSTOM_RANGE = ['2026-11-01', '2026-11-10'];
const PERIOD_NAMES = ['Bugün', 'Bu Hafta', 'Bu Ay'];

function order(id, status, extra = {}) {
  return {
    id, businessId: 'b1', branchId: 'br1', orderNumber: Number(id.replace(/\D/g, '')), status, subtotal: 120, deliveryFee: 0, total: 120,
    items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 1, price: 120 }], deliveryType: 'takeaway', paymentStatus: 'unpaid',
    createdAt: new Date().toISOString(), customerName: 'Ali', ...extra,
  };
}

pageReadTable(h, [
  {
    name: 'dashboard: the figures, the business list, the catalogue and the rooms',
    page: 'dashboard',
    // Rooms with housekeeping: the rooms are read, and none makes a set-up gap.
    prepare: (state) => {
      state.businesses.find((b) => b.id === 'b1').modules = { pos: true, rooms: true, housekeeping: true };
      state.resources = state.resources.filter((r) => r.businessId !== 'b1');
    },
    reads: [
      {
        read: 'GET /api/vendor/dashboard',
        failure: ({ slot }) => slot.getByTestId('load-error'),
        failed: async ({ slot }) => {
          // The tiles and the set-up gaps are not built from the figures.
          await slot.locator('[data-gap="rooms"]').waitFor();
          await enabled(slot.locator('[data-tile-group="management"]'), ['Ürün / Hizmet']);
          assert.equal(await slot.locator('[data-tile="siparisler"] [data-badge]').count(), 0);
        },
        drawn: ({ slot }) => slot.getByTestId('stat-cards').waitFor(),
      },
      {
        read: 'GET /api/vendor/businesses',
        failure: sidebarFailure,
        failed: async ({ slot }) => {
          // The heading's own fallback, the figures drawn.
          await slot.getByTestId('dashboard-heading').getByText('Gösterge Paneli').waitFor();
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.getByTestId('dashboard-heading').getByText('Ayşe Kafe').waitFor(),
      },
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: gapsFailure,
        failed: async ({ slot }) => {
          await slot.locator('[data-gap="rooms"]').waitFor();
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.locator('[data-gap="rooms"]').waitFor(),
      },
      {
        read: 'GET /api/vendor/resources',
        failure: gapsFailure,
        failed: async ({ slot }) => {
          assert.equal(await slot.locator('[data-gap="rooms"]').count(), 0);
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.locator('[data-gap="rooms"]').waitFor(),
      },
    ],
  },
  {
    name: 'orders: the open orders, the completed ones and the menu of a table order',
    page: 'siparisler',
    prepare: (state) => {
      state.orders = [
        order('o1', 'pending'),
        order('o2', 'confirmed', { orderSource: 'qr', tableName: 'Masa 2', lastConfirmedAt: new Date().toISOString() }),
        order('o3', 'delivered'),
      ];
    },
    reads: [
      {
        read: 'GET /api/vendor/orders?status=',
        failure: loadError,
        failed: async ({ slot }) => {
          await enabled(slot, ['Yenile']);
          // The completed orders are their own read.
          await slot.getByRole('tab', { name: /^Tamamlandı/ }).locator('[data-count]').getByText('1').waitFor();
        },
        drawn: ({ slot }) => slot.locator('[data-order-id="o1"]').waitFor(),
        // A cancellation checks the order's status in the open list first.
        open: async ({ slot, page }) => {
          await slot.locator('[data-order-id="o1"]').getByRole('button', { name: 'İptal Et' }).click();
          const form = page.getByTestId('cancel-dialog');
          const field = form.locator('textarea');
          await field.fill('Stok bitti');
          return {
            form, field, text: 'Stok bitti', save: form.getByRole('button', { name: 'İptal Et' }), waits: true,
            close: () => form.getByRole('button', { name: 'Vazgeç' }).click(),
          };
        },
      },
      {
        // An addition to a table order is built from the open list: its buttons wait, saying why.
        read: 'GET /api/vendor/orders?status=',
        reopen: false,
        go: ({ slot }) => tab(slot, 'Aktif').click(),
        failure: loadError,
        drawn: ({ slot }) => slot.locator('[data-order-id="o2"]').waitFor(),
        open: async ({ slot, page }) => {
          await slot.locator('[data-order-id="o2"] h3').click();
          const form = page.getByTestId('order-dialog');
          await form.getByRole('button', { name: 'Ürün Ekle' }).click();
          const field = form.getByRole('searchbox');
          await field.fill('Kahve');
          return {
            form, field, text: 'Kahve', waits: true,
            save: form.locator('[data-product-id="p1"]').getByRole('button', { name: 'Ekle' }),
            close: () => page.keyboard.press('Escape'),
          };
        },
      },
      {
        read: 'GET /api/vendor/orders?status=closed',
        go: ({ slot }) => tab(slot, 'Tamamlandı').click(),
        failure: ({ slot }) => slot.getByTestId('completed-failure'),
        failed: async ({ slot }) => {
          // The open list holds the closed orders: their count and list stand in, under the failure.
          await tab(slot, 'Tamamlandı').locator('[data-count]').getByText('1').waitFor();
          assert.equal(await slot.getByTestId('figure-completed').locator('[data-stat-value]').textContent(), '1');
          await slot.locator('[data-order-id="o3"]').waitFor();
          assert.equal(await slot.getByTestId('load-error').count(), 0, 'the completed tab shows only the failure');
          await tab(slot, 'Bekleyen').locator('[data-count]').getByText('1').waitFor();
          await enabled(slot, ['Yenile']);
          // The open tabs are drawn from the open orders: listed and usable.
          await tab(slot, 'Bekleyen').click();
          await enabled(slot.locator('[data-order-id="o1"]'), ['İptal Et']);
          assert.equal(await slot.getByTestId('load-error').count(), 0, 'the waiting orders wait for the completed ones');
          await tab(slot, 'Aktif').click();
          await slot.locator('[data-order-id="o2"]').waitFor();
          assert.equal(await slot.getByTestId('load-error').count(), 0, 'the active orders wait for the completed ones');
          await tab(slot, 'Tamamlandı').click();
        },
        drawn: ({ slot }) => slot.locator('[data-order-id="o3"]').waitFor(),
      },
      {
        read: 'GET /api/public/business/menu',
        reopen: false,
        go: async ({ slot, page }) => {
          await tab(slot, 'Aktif').click();
          await slot.locator('[data-order-id="o2"] h3').click();
          await page.getByTestId('order-dialog').getByRole('button', { name: 'Ürün Ekle' }).click();
        },
        failure: ({ page }) => page.getByTestId('add-product').getByTestId('load-error'),
        // The order itself is drawn from its row.
        failed: ({ page }) => page.getByTestId('order-dialog').getByTestId('order-total').waitFor(),
        drawn: ({ page }) => page.getByTestId('add-product').locator('[data-product-id="p2"]').waitFor(),
        after: ({ page }) => page.keyboard.press('Escape'),
      },
      // The package requests tab: the waiting requests and all of them are two reads, each drawn under its own filter.
      // Each is first asked as its tab or filter is first chosen.
      {
        read: 'GET /api/vendor/business-service-bookings?status=pending',
        reopen: false,
        go: ({ slot }) => tab(slot, 'Paket Talepleri').click(),
        failure: requestsFailure,
        failed: async (ctx) => {
          await enabled(requestList(ctx), ['Tümü', 'Yenile']);
          // All the requests are their own read: listed and usable under their filter.
          await requestList(ctx).getByRole('button', { name: 'Tümü', exact: true }).click();
          await enabled(requestCard(ctx, 'bk1'), ['Kabul Et']);
          await requestList(ctx).getByRole('button', { name: /^Bekleyen/ }).click();
        },
        drawn: (ctx) => requestCard(ctx, 'bk1').waitFor(),
        // A quote typed into a waiting request stays through the failed re-read, hidden with its list.
        open: async (ctx) => {
          const card = requestCard(ctx, 'bk1');
          await card.getByRole('button', { name: 'Teklif ver' }).click();
          const field = card.getByLabel('Teklif tutarı');
          await field.fill('1.500');
          return {
            form: card.getByTestId('quote-panel'), field, text: '1.500', save: card.getByRole('button', { name: 'Teklifi kaydet' }), hidden: true,
            close: () => card.getByRole('button', { name: 'Teklif ver' }).click(),
          };
        },
      },
      {
        read: 'GET /api/vendor/business-service-bookings?status=',
        reopen: false,
        go: async (ctx) => {
          await tab(ctx.slot, 'Paket Talepleri').click();
          await requestList(ctx).getByRole('button', { name: 'Tümü', exact: true }).click();
        },
        failure: requestsFailure,
        // The waiting requests are their own read: their count shows on their filter, and they are listed under it.
        failed: async (ctx) => {
          const pending = requestList(ctx).getByRole('button', { name: /^Bekleyen/ });
          await pending.getByText('2').waitFor();
          await enabled(requestList(ctx), ['Yenile']);
          await pending.click();
          await enabled(requestCard(ctx, 'bk2'), ['Kabul Et']);
          await requestList(ctx).getByRole('button', { name: 'Tümü', exact: true }).click();
        },
        drawn: (ctx) => requestCard(ctx, 'bk3').waitFor(),
        // A delivery's links typed under all the requests stay through the failed re-read.
        open: async (ctx) => {
          const card = requestCard(ctx, 'bk3');
          await card.getByRole('button', { name: 'Teslim Et' }).click();
          const form = card.getByTestId('deliver-panel');
          const field = form.getByLabel('Teslim linkleri', { exact: false });
          await field.fill('https://ornek.com/teslim.pdf');
          return {
            form, field, text: 'https://ornek.com/teslim.pdf', save: form.getByRole('button', { name: 'Teslim Et' }), hidden: true,
            close: () => form.getByRole('button', { name: 'Vazgeç' }).click(),
          };
        },
      },
    ],
  },
  {
    name: 'quick sale: the catalogue and the coupons on offer',
    page: 'pos',
    reads: [
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: ({ slot }) => slot.locator('[data-onboarding-id="pos-catalogue"]').getByTestId('load-error'),
        failed: ({ slot }) => enabled(slot.getByTestId('cart'), ['Nakit', 'Kart']),
        drawn: ({ slot }) => slot.locator('[data-item-id="ortak_1"]').waitFor(),
        // The sale is built from the catalogue read: the cart keeps its lines and waits.
        open: ({ slot }) => cartWithCode(slot, { waits: true, save: 'Satışı Tamamla' }),
        kept: async ({ slot }) => assert.equal(await slot.getByTestId('cart-count').textContent(), '1'),
      },
      {
        read: 'GET /api/coupons',
        go: ({ slot }) => slot.locator('[data-item-id="ortak_1"]').click(),
        failure: ({ slot }) => slot.getByTestId('coupons-failure'),
        failureText: 'Yüklenemedi',
        // A typed code is checked by the service, not against the offered list.
        failed: async ({ slot }) => {
          await slot.getByLabel('Kupon kodu').fill('SADIK50');
          await enabled(slot.getByTestId('cart'), ['Uygula', 'Satışı Tamamla']);
          await slot.getByLabel('Kupon kodu').fill('');
        },
        drawn: ({ slot }) => slot.locator('[data-coupon="cmp1"]').waitFor(),
        open: ({ slot }) => cartWithCode(slot, { waits: false, save: 'Uygula' }),
      },
    ],
  },
  {
    name: 'suspended products: the business, the fund and its history',
    page: 'askida-urun',
    prepare: (state) => {
      const cafe = state.businesses.find((b) => b.id === 'b1');
      cafe.features = { ...cafe.features, suspendedProduct: true };
    },
    reads: [
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: loadError,
        drawn: ({ slot }) => slot.getByTestId('feature-switch').waitFor(),
        // Everything on the page stands on the business: the hand-over waits hidden behind its failure.
        open: (ctx) => handoverNote(ctx, { hidden: true }),
      },
      {
        read: 'GET /api/businesses/:slug/suspended-fund',
        failure: loadError,
        // The switch and the marks are the business's, not the fund's.
        failed: async ({ slot }) => {
          assert.equal(await slot.getByTestId('feature-switch').getByRole('checkbox').isEnabled(), true, 'the switch is disabled');
          const mark = slot.getByTestId('donatable').locator('li input[type="checkbox"]').first();
          await mark.click();
          await enabled(slot.getByTestId('donatable'), ['Kaydet']);
          await mark.click();
          await slot.getByTestId('fund-history').getByTestId('donations').waitFor();
        },
        drawn: ({ slot }) => slot.getByTestId('fund-items').waitFor(),
        open: (ctx) => handoverNote(ctx, { hidden: true }),
      },
      {
        read: 'GET /api/businesses/:slug/suspended-fund/history',
        failure: ({ slot }) => slot.getByTestId('fund-history').getByTestId('load-error'),
        failed: async ({ slot }) => {
          await slot.getByTestId('fund-items').waitFor();
          assert.equal(await slot.getByTestId('feature-switch').getByRole('checkbox').isEnabled(), true, 'the switch is disabled');
        },
        drawn: ({ slot }) => slot.getByTestId('fund-history').getByTestId('donations').waitFor(),
        open: (ctx) => handoverNote(ctx, { hidden: false }),
      },
    ],
  },
  {
    name: 'modules: the business',
    page: 'moduller',
    business: 'b2',
    reads: [
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: loadError,
        drawn: ({ slot }) => slot.locator('[data-module="valet"]').waitFor(),
        // A switch turned on stays on across the failed re-read, and is saved once it answers.
        open: async ({ slot }) => {
          const valet = slot.locator('[data-module="valet"]').getByRole('switch');
          await valet.click();
          return {
            form: slot.getByTestId('module-list'), shows: slot.locator('[data-module="valet"] [role="switch"][aria-checked="true"]'),
            save: slot.getByRole('button', { name: 'Kaydet' }), hidden: true, close: () => valet.click(),
          };
        },
        kept: async ({ slot }) => assert.equal(await slot.getByRole('button', { name: 'Kaydet' }).isDisabled(), true, 'saved over a business that failed to read'),
      },
    ],
  },
  paymentRow,
  {
    name: 'campaigns: the campaigns, the business list and the user search',
    page: 'kampanyalar',
    viewport: { width: 1280, height: 900 },
    reads: [
      {
        read: 'GET /api/vendor/campaigns',
        failure: loadError,
        failed: ({ slot }) => slot.getByTestId('campaigns-page').getByRole('heading', { name: 'Kampanyalar' }).waitFor(),
        drawn: ({ slot }) => slot.locator('[data-campaign-id="k1"]').waitFor(),
        // An edit is laid on the campaign as the list has it now: the form keeps its text and waits.
        open: newCampaign,
      },
      {
        read: 'GET /api/vendor/businesses',
        failure: ({ slot }) => slot.getByTestId('business-read-error'),
        failed: ({ slot }) => slot.locator('[data-campaign-id="k1"]').waitFor(),
        drawn: ({ slot }) => slot.getByRole('button', { name: 'Yeni Kampanya' }).waitFor(),
        // The user's role in the business decides whether the campaign may be written.
        open: newCampaign,
      },
      {
        read: 'GET /api/vendor/user-search',
        reopen: false,
        go: async (ctx) => {
          const { form } = await newCampaign(ctx);
          await form.getByTestId('user-search').fill('Selin');
        },
        failure: ({ page }) => page.getByTestId('user-search-error'),
        failureText: 'Hata oluştu',
        failed: ({ page }) => enabled(page.getByTestId('campaign-form'), ['Kaydet', 'İptal']),
        drawn: ({ page }) => page.getByTestId('user-results').getByText('Selin Arslan').waitFor(),
        after: ({ page }) => page.getByTestId('campaign-form').getByRole('button', { name: 'İptal' }).click(),
      },
    ],
  },
  {
    name: 'delivery zones: the business and the city boundaries',
    page: 'teslimat-bolgeleri',
    reads: [
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: loadError,
        drawn: ({ slot }) => slot.getByTestId('bulk').waitFor(),
        open: bulkFee,
      },
      {
        read: 'GET /api/geo/boundaries',
        failure: ({ slot }) => slot.getByTestId('district-card').getByTestId('load-error'),
        // The zones are the business's: they can still be saved or reverted.
        failed: async ({ slot }) => {
          await slot.getByTestId('zone-footer').waitFor();
          await enabled(slot, ['Yenile']);
        },
        drawn: ({ slot }) => slot.getByTestId('bulk').waitFor(),
        open: bulkFee,
      },
    ],
  },
  {
    name: 'customers: its one read, under an open customer',
    page: 'musteriler',
    reads: [
      {
        read: 'GET /api/vendor/customers',
        failure: loadError,
        failed: async ({ slot }) => {
          await enabled(slot, ['Yenile']);
          await slot.getByPlaceholder('Müşteri ara...').fill('Ali');
          await slot.getByPlaceholder('Müşteri ara...').fill('');
        },
        drawn: ({ slot }) => slot.getByTestId('customer-table').waitFor(),
        // The detail drawn from the list stays open over its failure; blocking waits for the list.
        open: async ({ slot, page, h }) => {
          await slot.locator('[data-row-id="cu2"]').getByRole('button', { name: 'Detay →' }).click();
          const dialog = page.getByTestId('customer-dialog');
          await dialog.locator('dd', { hasText: /^6$/ }).waitFor();
          return {
            form: dialog,
            shows: dialog.getByText('Selin Arslan', { exact: true }),
            save: dialog.getByRole('button', { name: 'Engelle' }),
            waits: true,
            close: async () => {
              h.state.customers.find((c) => c.id === 'cu2').totalOrders = 6;
              await page.keyboard.press('Escape');
              await dialog.waitFor({ state: 'detached' });
            },
          };
        },
        // Stored meanwhile: the retry draws the customer afresh.
        kept: async ({ page, h }) => {
          await page.getByTestId('customer-dialog').locator('dd', { hasText: /^6$/ }).waitFor();
          h.state.customers.find((c) => c.id === 'cu2').totalOrders = 7;
        },
        after: ({ page }) => page.getByTestId('customer-dialog').locator('dd', { hasText: /^7$/ }).waitFor(),
      },
    ],
  },
  // Pages of one read: its failure where its data would be, the page's own controls still usable.
  ...[
    ['reports', 'raporlar', 'GET /api/vendor/analytics', 'revenue-trend', async ({ slot }) => {
      await slot.getByRole('tab', { name: 'Ürün Analizi' }).click();
      await slot.getByRole('tab', { name: 'Genel Bakış' }).click();
    }],
    ['content alerts', 'icerik-uyarilari', 'GET /api/vendor/content-reports', 'alert-list', ({ slot }) => slot.getByTestId('alert-filter').isEnabled()],
  ].map(([name, page, read, drawn, failed]) => ({
    name: `${name}: its one read`,
    page,
    reads: [{ read, failure: loadError, failed, drawn: ({ slot }) => slot.getByTestId(drawn).waitFor() }],
  })),
  {
    name: 'account analytics: the period read and the read of a custom range',
    page: 'hesap-analitik',
    reads: [
      {
        read: 'GET /api/vendor/analytics',
        failure: loadError,
        failed: ({ slot }) => enabled(slot, ['Yenile']),
        drawn: ({ slot }) => slot.getByTestId('analytics-sections').waitFor(),
      },
      {
        // A range applied is a read of its own: it fails alone, the periods and the range stay usable.
        read: 'GET /api/vendor/analytics?period=custom',
        go: async ({ slot }) => {
          await slot.getByTestId('analytics-sections').waitFor();
          await slot.getByRole('button', { name: 'Özel Aralık' }).click();
          const range = slot.getByTestId('custom-range');
          await range.getByLabel('Başlangıç').fill(CUSTOM_RANGE[0]);
          await range.getByLabel('Bitiş').fill(CUSTOM_RANGE[1]);
          await range.getByRole('button', { name: 'Uygula' }).click();
        },
        failure: loadError,
        failed: async ({ slot }) => {
          await enabled(slot, ['Yenile', 'Uygula', ...PERIOD_NAMES]);
          const range = slot.getByTestId('custom-range');
          assert.deepEqual([await range.getByLabel('Başlangıç').inputValue(), await range.getByLabel('Bitiş').inputValue()], CUSTOM_RANGE);
          // No figures of another period stand in for the range's.
          assert.equal(await slot.getByTestId('analytics-tiles').count(), 0, "another period's figures shown for the range");
        },
        drawn: ({ slot }) => slot.getByTestId('analytics-sections').waitFor(),
        after: async ({ h: harness, slot }) => {
          const ranged = harness.state.log.filter((r) => r.path === '/api/vendor/analytics' && r.query.period === 'custom');
          assert.deepEqual([ranged.at(-1).query.startDate, ranged.at(-1).query.endDate], CUSTOM_RANGE, 'the figures drawn are not the range asked for');
          assert.equal(await slot.getByRole('button', { name: 'Özel Aralık' }).getAttribute('aria-pressed'), 'true');
        },
      },
    ],
  },
]);
