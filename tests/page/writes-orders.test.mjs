// Every write of the orders page (orders and package requests), the quick
// sale and the tables and QR page through the shared four checks, then the
// table of their amount and time fields.
//
// Not in the table: freeing expired tables starts by itself as the tables
// page opens (qr-menu.test.mjs pins it), and the table list writes share one
// busy mark (the list is written whole, so they run one at a time): they get
// no two-row check.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { tillCatalogue } from '../fake-service/seeds/pos.mjs';
import { pageHarness } from './harness.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();

const path = (p) => (method, at) => method !== 'GET' && at === p;
const orderOf = (state, id) => state.orders.find((o) => o.id === id);
const merkez = (state) => state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1');
const tableOf = (state, id) => merkez(state).qrTables.find((t) => t.id === id);
/** A control's "busy": disabled while its row's write runs; a row no longer drawn is not busy. */
// Read at once, without waiting: the control may go between a count and a read.
const disabled = (locator) => locator.evaluateAll((els) => els.length > 0 && (els[0].disabled === true || els[0].getAttribute('aria-disabled') === 'true'));

// ---- orders page ------------------------------------------------------------------

const order = (ctx, id) => ctx.slot.locator(`[data-order-id="${id}"]`);
const onActiveTab = async (ctx) => {
  await ctx.slot.getByRole('tab', { name: /^Aktif/ }).click();
  await order(ctx, 'o9').waitFor();
};
const openPending = async (ctx) => {
  await order(ctx, 'o1').waitFor();
};
const CANCELLED = ['o1', 'o2'];
const ADDED_ELSEWHERE = '2030-01-01T10:00:00.000Z';
// A second table order with a later item and a second cargo order, for the write started again after the branch switch.
const TABLE_ORDERS = ['o9', 'o13'];
const CARGO_ORDERS = ['o11', 'o12'];
const secondOrders = (state) => {
  state.orders.push({ ...orderOf(state, 'o9'), id: 'o13', orderNumber: 1046, tableName: 'Masa 3' });
  state.orders.push({ ...orderOf(state, 'o11'), id: 'o12', orderNumber: 1047 });
};
/** The tab of the card shown, and the card's status the stored one: what the order's reads draw now. */
const statusShown = async (ctx, tab, id) => {
  await ctx.slot.getByRole('tab', { name: tab }).click();
  const shown = await order(ctx, id).evaluateAll((els) => els[0]?.dataset.status ?? null);
  return shown === orderOf(ctx.h.state, id).status;
};
/**
 * The dialogs and the toast a landed answer left, closed before the write
 * starts again: a toast of the earlier answer must not pass for the new one's.
 */
const closeDialogs = async (ctx) => {
  const open = ctx.page.locator('[role="dialog"]');
  while ((await open.count()) > 0) {
    await ctx.page.keyboard.press('Escape');
    await open.last().waitFor({ state: 'detached' });
  }
  const toast = ctx.page.getByTestId('toast');
  if ((await toast.count()) > 0) {
    await toast.getByRole('button', { name: 'Kapat' }).click();
    await toast.waitFor({ state: 'detached' });
  }
};

const ORDER_ROWS = [
  {
    name: "orders: an order's next status from its card",
    skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    ready: onActiveTab,
    // Both stay on the active tab after their change.
    start: (ctx, i = 0) => order(ctx, ['o4', 'o11'][i]).locator('[data-action]').first().click(),
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    // The orders page is the business's, whatever its branch: the answer shows in the other branch.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      const id = ['o4', 'o11'][i];
      await onActiveTab(ctx);
      return (await order(ctx, id).getAttribute('data-status')) === orderOf(ctx.h.state, id).status;
    },
    statusElsewhere: (state) => void (orderOf(state, 'o4').status = 'cancelled'),
    failRead: true,
    busy: (ctx, i) => disabled(order(ctx, ['o4', 'o11'][i]).locator('[data-action]')),
  },
  {
    name: "orders: a table order's payment taken",
    skip: { b: 'the payment sends the payment alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    prepare: secondOrders,
    ready: onActiveTab,
    start: (ctx, i = 0) => order(ctx, TABLE_ORDERS[i]).getByRole('button', { name: 'Ödeme Al' }).click(),
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    failRead: true,
    // The card's buttons, drawn still once the order reads as paid (the held payment is stored before its answer).
    busy: (ctx, i) => disabled(order(ctx, TABLE_ORDERS[i]).locator('[data-action]')),
    // The guest cancelled at the table after the page read the order: no payment for a cancelled order.
    statusElsewhere: (state) => void (orderOf(state, 'o9').status = 'cancelled'),
  },
  {
    name: 'orders: cancel an order from its dialog',
    skip: {
      b: 'a status change sends the status alone: b2 asks the stored status',
      b3: 'a status change and its reason: nothing else of the order is sent (b2 asks the stored status)',
      d: 'the dialog stays open, busy, until its answer: a second order cannot be cancelled meanwhile',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'the dialog locks its one field while the cancellation saves',
    },
    ready: openPending,
    start: async (ctx, i = 0) => {
      await order(ctx, CANCELLED[i]).getByRole('button', { name: 'İptal Et' }).click();
      const dialog = ctx.page.getByTestId('cancel-dialog');
      await dialog.getByPlaceholder('Ürün yok, stok bitti, müşteri vazgeçti...').fill('Stok bitti');
      await dialog.getByRole('button', { name: 'İptal Et' }).click();
    },
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    // Cancelled, the order leaves the waiting ones, which the other branch lists too.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) =>
      (await order(ctx, 'o3').count()) > 0 && (await order(ctx, CANCELLED[i]).count()) === 0 && (await ctx.page.getByTestId('cancel-dialog').count()) === 0,
    // Confirmed by the kitchen on another device after the page read it: no cancellation over it.
    statusElsewhere: (state) => void (orderOf(state, 'o1').status = 'confirmed'),
    failRead: true,
  },
  {
    name: "orders: a table order's payment link",
    skip: { b: 'asks the service for a link: nothing stored is written', b2: 'not a status change', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    prepare: secondOrders,
    ready: async (ctx) => {
      await ctx.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ctx.h.site.url });
      await onActiveTab(ctx);
    },
    start: (ctx, i = 0) => order(ctx, TABLE_ORDERS[i]).getByRole('button', { name: 'Ödeme Linki' }).click(),
    request: path('/api/orders/generate-payment-link'),
    switchTo: 'b2',
    // The order is the business's: its link is copied in another branch too; dropped, the card is free again.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) => {
      const card = order(ctx, TABLE_ORDERS[i]);
      if (!back) return (await card.getByRole('button', { name: 'Kopyalandı' }).count()) > 0;
      return (await statusShown(ctx, /^Aktif/, TABLE_ORDERS[i])) && !(await disabled(card.getByRole('button', { name: 'Ödeme Linki' })));
    },
    shows: async (ctx) => (await ctx.page.getByText('Kopyalandı').count()) > 0,
    failRead: true,
    busy: (ctx, i) => disabled(order(ctx, TABLE_ORDERS[i]).getByRole('button', { name: 'Ödeme Linki' })),
  },
  {
    name: 'orders: cargo tracking of a cargo order',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'the dialog locks its fields while the tracking saves' },
    prepare: secondOrders,
    ready: onActiveTab,
    start: async (ctx, i = 0) => {
      await closeDialogs(ctx);
      await order(ctx, CARGO_ORDERS[i]).locator('h3').click();
      const dialog = ctx.page.getByTestId('cargo-dialog');
      await dialog.getByPlaceholder('ör. 1234567890').fill('987654');
      await dialog.getByRole('button', { name: 'Güncelle' }).click();
    },
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    // The order is the business's: its tracking line shows in another branch too, and read again back in the business.
    // (The switch gave up the open dialogs, which the user opens again.)
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      const id = CARGO_ORDERS[i];
      // Still open, the tracking dialog waits for an answer that did not land.
      if ((await ctx.page.getByTestId('cargo-dialog').count()) > 0) return false;
      if ((await ctx.page.getByTestId('order-dialog').count()) === 0) {
        await ctx.slot.getByRole('tab', { name: /^Aktif/ }).click();
        await order(ctx, id).locator('h3').click();
      }
      const line = ctx.page.getByTestId('order-dialog').getByTestId('cargo-line');
      return (await line.count()) > 0 && (await line.innerText()).includes('987654');
    },
    // Another device named the carrier after the page read the order; the user types the code alone.
    changeElsewhere: (state) => void (orderOf(state, 'o11').cargoCarrier = 'Aras Kargo'),
    kept: (state) => orderOf(state, 'o11').cargoCarrier === 'Aras Kargo' && orderOf(state, 'o11').cargoTrackingCode === '987654',
    edit: async (ctx) => {
      await closeDialogs(ctx);
      await order(ctx, 'o11').locator('h3').click();
      await ctx.page.getByTestId('cargo-dialog').getByPlaceholder('ör. 1234567890').fill('987654');
    },
    save: (ctx) => ctx.page.getByTestId('cargo-dialog').getByRole('button', { name: 'Güncelle' }).click(),
    failRead: true,
  },
  {
    name: 'orders: a product added to a table order',
    skip: {
      b2: 'not a status change',
      d: 'one form of one record: no two rows to start',
      e: "the order's dialog is busy until the addition's answer: a second addition to it cannot start meanwhile",
      f: 'no field to type into: a product is added by a press',
    },
    prepare: secondOrders,
    ready: onActiveTab,
    start: async (ctx, i = 0) => {
      await closeDialogs(ctx);
      await order(ctx, TABLE_ORDERS[i]).locator('h3').click();
      const dialog = ctx.page.getByTestId('order-dialog');
      await dialog.getByRole('button', { name: 'Ürün Ekle' }).click();
      await dialog.locator('[data-product-id="p2"]').getByRole('button', { name: /^Büyük/ }).click();
    },
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    shows: async (ctx) => (await ctx.page.getByText('Ürün eklendi.', { exact: false }).count()) > 0,
    // The order is the business's: the addition is told in another branch too; the order waits again for its confirmation.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) =>
      back ? statusShown(ctx, /^Bekleyen/, TABLE_ORDERS[i]) : (await ctx.page.getByText('Ürün eklendi.', { exact: false }).count()) > 0,
    // A guest orders a cake from the table after the page read the order.
    changeElsewhere: (state) => orderOf(state, 'o9').items.push({ productId: 'p3', productName: 'Cheesecake', quantity: 1, price: 160, addedAt: ADDED_ELSEWHERE }),
    kept: (state) => orderOf(state, 'o9').items.some((i) => i.addedAt === ADDED_ELSEWHERE),
    // The products shown, the order read again before one is picked.
    edit: async (ctx) => {
      await closeDialogs(ctx);
      await order(ctx, 'o9').locator('h3').click();
      await ctx.page.getByTestId('order-dialog').getByRole('button', { name: 'Ürün Ekle' }).click();
    },
    save: (ctx) => ctx.page.getByTestId('order-dialog').locator('[data-product-id="p2"]').getByRole('button', { name: /^Büyük/ }).click(),
    failRead: true,
  },
  {
    name: 'orders: items added later taken off an order',
    skip: { b2: 'not a status change', b3: 'no form: a press and its confirmation', d: 'one form of one record: no two rows to start', e: "the order's dialog is busy until the removal's answer: a second removal from it cannot start meanwhile", f: 'no form: a press and its confirmation' },
    prepare: secondOrders,
    ready: onActiveTab,
    start: async (ctx, i = 0) => {
      await order(ctx, TABLE_ORDERS[i]).locator('[data-action="removeAdded"]').click();
      await ctx.page.getByTestId('remove-dialog').getByRole('button', { name: 'İptal Et' }).click();
    },
    request: path('/api/vendor/orders'),
    switchTo: 'b2',
    // The order is the business's: its later items are gone from its card in another branch too.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) => {
      const card = order(ctx, TABLE_ORDERS[i]);
      if (back) await ctx.slot.getByRole('tab', { name: /^Aktif/ }).click();
      return (
        (await ctx.page.getByTestId('remove-dialog').count()) === 0 &&
        (await card.count()) > 0 &&
        (await card.locator('[data-action="removeAdded"]').count()) === 0
      );
    },
    // The waiter made the confirmed coffee three after the page read the order.
    changeElsewhere: (state) => {
      orderOf(state, 'o9').items[0].quantity = 3;
    },
    kept: (state) => orderOf(state, 'o9').items[0].quantity === 3,
    failRead: true,
  },
];

// ---- package requests -----------------------------------------------------------

const requestCard = (ctx, id) => ctx.slot.locator(`[data-request-id="${id}"]`);
const openRequests = async (ctx) => {
  await ctx.slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
  await requestCard(ctx, 'bk1').waitFor();
};
const bookingPatch = (method, at) => method === 'PATCH' && at.startsWith('/api/business-service-bookings/');
const bookingOf = (state, id) => state.serviceBookings.find((b) => b.id === id);

async function quote(ctx, id, amount) {
  const card = requestCard(ctx, id);
  await card.getByRole('button', { name: 'Teklif ver' }).click();
  await card.getByLabel('Teklif tutarı').fill(amount);
  await card.getByRole('button', { name: 'Teklifi kaydet' }).click();
}

const REQUEST_ROWS = [
  {
    name: 'package requests: accepting a request',
    skip: {
      b: 'sends the action alone: nothing else of the request is written',
      d: "an accepted request leaves the waiting list at the next read, which the other request's answer asks: its own busy mark is no longer drawn before its answer",
      b2: "sends an action, not a status: the service refuses it on a request no longer waiting (\"Talep artık beklemede değil\")",
      b3: 'no form: a single press',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'no form: a single press',
    },
    ready: openRequests,
    start: (ctx, i = 0) => requestCard(ctx, ['bk1', 'bk2'][i]).getByRole('button', { name: 'Kabul Et' }).click(),
    request: bookingPatch,
    switchTo: 'b2',
    // Package requests are the business's: the accepted request shows its stored status in another branch.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      const id = ['bk1', 'bk2'][i];
      await ctx.slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
      if ((await requestCard(ctx, id).count()) === 0) await ctx.slot.getByRole('button', { name: 'Tümü' }).click();
      return (await requestCard(ctx, id).locator(`[data-status="${bookingOf(ctx.h.state, id).status}"]`).count()) > 0;
    },
    failRead: true,
  },
  {
    name: 'package requests: a quote',
    skip: { b2: 'not a status change', e: 'each write sends one record of its own: no stored list is written whole', f: 'the panel locks its fields while the quote saves' },
    ready: openRequests,
    // A quote keeps both requests waiting, so each stays on the list through the other's answer.
    start: (ctx, i = 0) => quote(ctx, ['bk1', 'bk2'][i], '1.500'),
    request: bookingPatch,
    switchTo: 'b2',
    // Package requests are the business's: the quote shows on its request in another branch.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      await ctx.slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
      return (await requestCard(ctx, ['bk1', 'bk2'][i]).getByText('1.500,00 ₺', { exact: false }).count()) > 0;
    },
    // An inspection planned on another device after the page read the request.
    changeElsewhere: (state) => void Object.assign(bookingOf(state, 'bk1'), { inspectionDate: '2026-12-20', inspectionTime: '10:00' }),
    kept: (state) => bookingOf(state, 'bk1').inspectionDate === '2026-12-20' && bookingOf(state, 'bk1').quotedPrice === 1500,
    edit: async (ctx) => {
      const card = requestCard(ctx, 'bk1');
      await card.getByRole('button', { name: 'Teklif ver' }).click();
      await card.getByLabel('Teklif tutarı').fill('1.500');
    },
    save: (ctx) => requestCard(ctx, 'bk1').getByRole('button', { name: 'Teklifi kaydet' }).click(),
    failRead: true,
    busy: (ctx, i) => disabled(requestCard(ctx, ['bk1', 'bk2'][i]).getByRole('button', { name: 'Kabul Et' })),
  },
  {
    name: 'package requests: a file uploaded for a delivery',
    skip: { b: 'stores a file alone: the request is not written (the address goes into the delivery form)', b2: 'not a status change', b3: 'no form: a file chosen', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a file chosen' },
    ready: async (ctx) => {
      await openRequests(ctx);
      await ctx.slot.getByRole('button', { name: 'Tümü' }).click();
      await requestCard(ctx, 'bk3').getByRole('button', { name: 'Teslim Et' }).click();
    },
    start: (ctx) =>
      requestCard(ctx, 'bk3').getByTestId('deliverable-file').setInputFiles({ name: 'teslim.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') }),
    request: (method, at) => method === 'POST' && at === '/api/business-service-bookings/bk3/upload',
    switchTo: 'b2',
    // The request is the business's: the file's address comes into its links in another branch too.
    branchTo: 'br2',
    wide: true,
    again: 0,
    landed: async (ctx, i, back) => {
      const card = requestCard(ctx, 'bk3');
      if (back) {
        // Dropped, the address is in no draft: the request shows as stored, free for another file.
        await ctx.slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
        if ((await card.count()) === 0) await ctx.slot.getByRole('button', { name: 'Tümü' }).click();
        return (await card.count()) > 0 && !(await disabled(card.getByRole('button', { name: 'Teslim Et' })));
      }
      const links = card.getByLabel('Teslim linkleri', { exact: false });
      return (await links.count()) > 0 && (await links.inputValue()).includes('/uploads/');
    },
    failRead: true,
  },
];

// ---- quick sale ------------------------------------------------------------------

const tillOf = (state) => Object.assign(state.businesses.find((b) => b.id === 'b1'), tillCatalogue());
const withCoffeeInCart = async (ctx) => {
  await ctx.slot.locator('[data-item-id="ortak_1"]').click();
  await ctx.slot.locator('[data-line="ortak_1|"]').waitFor();
};
const coffeeOf = (state) => state.businesses.find((b) => b.id === 'b1').defaultProducts.find((p) => p.id === 'ortak_1');
/** The till drawn anew from the catalogue as stored: the coffee's stock is what the sales left. */
const tillAsStored = async (ctx) => {
  const card = ctx.slot.locator('[data-item-id="ortak_1"]');
  return (await card.count()) > 0 && (await card.innerText()).includes(String(coffeeOf(ctx.h.state).stock));
};

const POS_ROWS = [
  {
    name: 'quick sale: the sale',
    skip: {
      b: 'a new record: nothing stored of it to change elsewhere',
      b2: 'not a status change',
      b3: 'a new record: nothing stored of it to change while the cart is filled',
      d: 'one form of one record: no two rows to start',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'the till locks its catalogue and cart while the sale saves: nothing can be added meanwhile',
    },
    page: 'pos',
    prepare: tillOf,
    // The cart is filled from the catalogue read before it fails.
    ready: withCoffeeInCart,
    start: async (ctx, i = 0) => {
      if (i > 0) {
        await closeDialogs(ctx);
        await withCoffeeInCart(ctx);
      }
      await ctx.slot.getByRole('button', { name: 'Satışı Tamamla' }).click();
    },
    request: path('/api/vendor/pos'),
    switchTo: 'b2',
    shows: async (ctx) => (await ctx.page.getByTestId('receipt-dialog').count()) > 0,
    // The till picks its branch itself: a sidebar branch change leaves its sale be, and the receipt shows.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) => (back ? tillAsStored(ctx) : (await ctx.page.getByTestId('receipt-dialog').count()) > 0),
    failRead: true,
  },
  {
    name: 'quick sale: a coupon code checked',
    skip: { b: 'checks a code: nothing stored is written', b2: 'not a status change', b3: 'a check, not a save', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a check, not a save' },
    page: 'pos',
    prepare: tillOf,
    ready: withCoffeeInCart,
    start: async (ctx, i = 0) => {
      if (i > 0) await ctx.slot.getByTestId('applied-coupon').getByRole('button', { name: 'Kaldır' }).click();
      await ctx.slot.getByLabel('Kupon kodu').fill('HAFTASONU10');
      await ctx.slot.getByRole('button', { name: 'Uygula' }).click();
    },
    request: path('/api/coupons'),
    switchTo: 'b2',
    shows: async (ctx) => (await ctx.page.getByTestId('applied-coupon').count()) > 0,
    // The till picks its branch itself: a sidebar branch change leaves the check be, and the coupon comes off the cart.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) => (back ? tillAsStored(ctx) : (await ctx.page.getByTestId('applied-coupon').count()) > 0),
    failRead: true,
  },
];

// ---- tables and QR -------------------------------------------------------------------

const table = (ctx, id) => ctx.slot.locator(`[data-table-id="${id}"]`);
const tablesShown = (ctx) => table(ctx, 'table_1').waitFor();
const branchPatch = path('/api/vendor/businesses/branches');
const businessProducts = (state) => {
  state.products = state.products.filter((p) => !p.branchId);
};
async function sheetWithCoffee(ctx) {
  await table(ctx, 'table_1').getByRole('button', { name: 'Sipariş Ver' }).click();
  const sheet = ctx.page.getByTestId('order-sheet');
  await sheet.locator('[data-product-id="p1"]').getByRole('button').click();
  await sheet.getByTestId('sheet-cart').waitFor();
}
const sheetShown = async (ctx) => (await ctx.page.getByTestId('order-sheet').count()) > 0;

const QR_ROWS = [
  {
    name: 'tables: a table added',
    skip: {
      b2: 'not a status change',
      d: 'one form of one record: no two rows to start',
      e: "the table list is written under one busy mark: a second table write cannot start before the first's answer",
    },
    ready: tablesShown,
    start: async (ctx) => {
      await ctx.slot.getByLabel('Masa adı (ör. Masa 1)').fill('Teras 9');
      await ctx.slot.getByLabel('Masa adı (ör. Masa 1)').press('Enter');
    },
    request: branchPatch,
    switchBranch: 'br2',
    shows: async (ctx) => (await ctx.slot.getByText('Teras 9').count()) > 0,
    // Another device occupied table 1 and added a table after the page read the list.
    changeElsewhere: (state) => {
      Object.assign(tableOf(state, 'table_1'), { status: 'occupied', occupiedAt: new Date().toISOString() });
      merkez(state).qrTables.push({ id: 'table_x', name: 'Başka Cihazdan', status: 'empty', occupiedAt: null });
    },
    kept: (state) => tableOf(state, 'table_1').status === 'occupied' && tableOf(state, 'table_x') !== undefined,
    edit: (ctx) => ctx.slot.getByLabel('Masa adı (ör. Masa 1)').fill('Teras 9'),
    save: (ctx) => ctx.slot.getByLabel('Masa adı (ör. Masa 1)').press('Enter'),
    // The next table's name typed while this one saves.
    typeWhileSaving: (ctx) => ctx.slot.getByLabel('Masa adı (ör. Masa 1)').fill('Teras 10'),
    typedShows: async (ctx) => (await ctx.slot.getByLabel('Masa adı (ör. Masa 1)').inputValue()) === 'Teras 10',
    failRead: true,
  },
  {
    name: 'tables: a table occupied',
    skip: { b3: 'no form: a single press', d: "the table list is written under one busy mark: a second table write cannot start before the first's answer", e: "the table list is written under one busy mark: a second table write cannot start before the first's answer", f: 'no form: a single press' },
    ready: tablesShown,
    start: (ctx) => table(ctx, 'table_1').getByRole('button', { name: 'Doldur' }).click(),
    request: branchPatch,
    switchBranch: 'br2',
    changeElsewhere: (state) => {
      tableOf(state, 'table_3').name = 'Bahçe 3';
    },
    kept: (state) => tableOf(state, 'table_3').name === 'Bahçe 3',
    // Occupied on another device meanwhile: occupied again here, its auto-release would start over.
    statusElsewhere: (state) => void Object.assign(tableOf(state, 'table_1'), { status: 'occupied', occupiedAt: new Date().toISOString() }),
    failRead: true,
  },
  {
    name: 'tables: a table deleted',
    skip: { b2: 'not a status change', b3: 'no form: a single press', d: "the table list is written under one busy mark: a second table write cannot start before the first's answer", e: "the table list is written under one busy mark: a second table write cannot start before the first's answer", f: 'no form: a single press' },
    ready: tablesShown,
    start: (ctx) => table(ctx, 'table_3').getByRole('button', { name: 'Masayı sil' }).click(),
    request: branchPatch,
    switchBranch: 'br2',
    changeElsewhere: (state) => {
      Object.assign(tableOf(state, 'table_2'), { status: 'empty', occupiedAt: null });
    },
    kept: (state) => tableOf(state, 'table_2').status === 'empty' && tableOf(state, 'table_3') === undefined,
    failRead: true,
  },
  {
    name: 'tables: the auto-release time',
    skip: {
      b2: 'not a status change',
      d: 'one form of one record: no two rows to start',
      e: 'the tables are locked while the time saves: the list cannot be written beside it',
    },
    ready: tablesShown,
    start: async (ctx) => {
      await ctx.slot.getByLabel('Otomatik boşalma süresi', { exact: true }).fill('45');
      await ctx.slot.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click();
    },
    request: branchPatch,
    switchBranch: 'br2',
    // Another device occupied a table and added one after the page read the branch.
    changeElsewhere: (state) => {
      Object.assign(tableOf(state, 'table_1'), { status: 'occupied', occupiedAt: new Date().toISOString() });
      merkez(state).qrTables.push({ id: 'table_x', name: 'Başka Cihazdan', status: 'empty', occupiedAt: null });
    },
    kept: (state) => tableOf(state, 'table_1').status === 'occupied' && tableOf(state, 'table_x') !== undefined && merkez(state).qrAutoReleaseMinutes === 45,
    edit: (ctx) => ctx.slot.getByLabel('Otomatik boşalma süresi', { exact: true }).fill('45'),
    save: (ctx) => ctx.slot.getByTestId('auto-release').getByRole('button', { name: 'Kaydet' }).click(),
    // Another time typed while this one saves.
    typeWhileSaving: (ctx) => ctx.slot.getByLabel('Otomatik boşalma süresi', { exact: true }).fill('50'),
    typedShows: async (ctx) => (await ctx.slot.getByLabel('Otomatik boşalma süresi', { exact: true }).inputValue()) === '50',
    failRead: true,
  },
  {
    name: "tables: a guest's waiting order accepted",
    skip: { b: 'a status change sends the status alone: b2 asks the stored status', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    // A second table with a waiting guest order beside table 4's.
    prepare: (state) => {
      const waiting = orderOf(state, 'o1');
      state.orders.push({ ...waiting, id: 'q2', orderNumber: 1050, tableId: 'table_1', tableName: 'Masa 1', createdAt: new Date().toISOString() });
    },
    ready: (ctx) => table(ctx, 'table_1').getByTestId('pending-order').waitFor(),
    start: (ctx, i = 0) => table(ctx, ['table_4', 'table_1'][i]).getByRole('button', { name: 'Onayla' }).click(),
    request: path('/api/vendor/orders'),
    switchBranch: 'br2',
    failRead: 'GET /api/vendor/orders',
    busy: (ctx, i) => disabled(table(ctx, ['table_4', 'table_1'][i]).getByRole('button', { name: 'Onayla' })),
    // The guest cancelled table 4's order after the page read it.
    statusElsewhere: (state) => void (orderOf(state, 'o1').status = 'cancelled'),
  },
  {
    name: "tables: the staff's order for a table",
    skip: {
      b: 'a new record: nothing stored of it to change elsewhere',
      b2: 'not a status change',
      b3: 'a new record: nothing stored of it to change while the sheet is filled',
      d: 'one form of one record: no two rows to start',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'the sheet locks its cart and note while the order saves',
    },
    prepare: businessProducts,
    // The sheet is open with its cart before the business read fails.
    ready: sheetWithCoffee,
    start: (ctx) => ctx.page.getByTestId('order-sheet').getByRole('button', { name: 'Siparişi oluştur' }).click(),
    request: path('/api/vendor/orders/qr'),
    switchBranch: 'br2',
    shows: sheetShown,
    failRead: true,
  },
  {
    name: "tables: cash for the sheet's orders and the table freed",
    skip: {
      b: 'the payment sends the payment alone: nothing else of the order is written',
      b2: 'asked by the tables case of the sheet, where an order made earlier in it is cancelled elsewhere: a row opens the sheet with no such order',
      b3: 'no form: a single press',
      d: 'one form of one record: no two rows to start',
      e: 'each write sends one record of its own: no stored list is written whole',
      f: 'no form: a single press',
    },
    prepare: businessProducts,
    ready: sheetWithCoffee,
    start: (ctx) => ctx.page.getByTestId('order-sheet').getByRole('button', { name: 'Nakit tahsil et ve kapat' }).click(),
    // The last of its steps, the table freed after the cart's order and its payment: every step runs in
    // the sheet's own branch, so the one held across a switch is the one whose answer is left to land.
    request: (method, at) => method === 'PATCH' && at === '/api/vendor/businesses/branches',
    switchBranch: 'br2',
    shows: sheetShown,
    failRead: true,
  },
];

writeTable(h, [
  ...[...ORDER_ROWS, ...REQUEST_ROWS].map((row) => ({ page: 'siparisler', business: 'b1', ...row })),
  ...POS_ROWS.map((row) => ({ business: 'b1', ...row })),
  ...QR_ROWS.map((row) => ({ page: 'qr-menu', business: 'b1', branch: 'br1', ...row })),
]);

// ---- fields ------------------------------------------------------------------------------

async function openOn(pageId, record = { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } }) {
  const opened = await h.openPanel({ page: pageId, record });
  return { ...opened, slot: opened.page.locator(`main#icerik [data-panel-slot="${pageId}"]`) };
}

describe('amount and time fields', () => {
  // Typed text, what is sent (null: refused, named under the field, nothing sent) and the text named.
  const QUOTES = [
    ['1.250,50', 1250.5],
    ['1.500', 1500],
    ['22,5', 22.5],
    ['2,125', 2.125],
    ['-5', null, 'Tutar eksi olamaz'],
    ['abc', null, 'Geçerli bir tutar girin (ör. 1.250,50)'],
  ];

  it('reads the quote amount with the kit reader, and shows a stored quote in the same notation', async () => {
    bookingOf(h.state, 'bk2').quotedPrice = 2.125;
    const { page, slot, problems } = await openOn('siparisler');
    await slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
    const card = slot.locator('[data-request-id="bk2"]');
    await card.getByRole('button', { name: 'Teklif ver' }).click();
    const field = card.getByLabel('Teklif tutarı');
    assert.equal(await field.inputValue(), '2,125');
    const save = card.getByRole('button', { name: 'Teklifi kaydet' });
    const sent = () => h.state.log.filter((r) => bookingPatch(r.method, r.path)).map((r) => r.body.quotedPrice);
    await save.click();
    await h.until(() => sent().length === 1, 'the stored quote saved back');
    assert.deepEqual(sent(), [2.125]);
    await card.getByTestId('quote-panel').waitFor({ state: 'detached' });
    for (const [typed, value, named] of QUOTES) {
      const before = sent().length;
      await card.getByRole('button', { name: 'Teklif ver' }).click();
      await field.fill(typed);
      if (value === null) {
        await card.getByRole('alert').getByText(named).waitFor();
        assert.equal(await save.isDisabled(), true, `"${typed}" can be saved`);
        await field.press('Enter');
        await h.settled();
        assert.equal(sent().length, before, `"${typed}" was sent`);
        await card.getByRole('button', { name: 'Teklif ver' }).click();
      } else {
        await save.click();
        await h.until(() => sent().length === before + 1, `the quote of "${typed}"`);
        assert.equal(sent().at(-1), value, `"${typed}"`);
        await card.getByTestId('quote-panel').waitFor({ state: 'detached' });
      }
    }

    // While a quote saves, its panel takes no typing: the answer closes it over what it holds.
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, p) => (bookingPatch(method, p) ? held : null);
    const before = sent().length;
    await card.getByRole('button', { name: 'Teklif ver' }).click();
    await field.fill('900');
    await save.click();
    await h.until(() => sent().length === before + 1, 'the held quote');
    const scope = card.getByLabel('Teklif kapsamı, dahil olan işler, ödeme notu');
    assert.equal(await scope.isDisabled(), true, 'the scope can be typed into while its quote saves');
    assert.equal(await field.isDisabled(), true, 'the amount can be typed into while its quote saves');
    release();
    h.state.holdAnswer = null;
    await card.getByTestId('quote-panel').waitFor({ state: 'detached' });
    assert.deepEqual(problems, []);
  });

  it('saves an inspection time typed short and sent with Enter, and refuses one without a time', async () => {
    const { page, slot } = await openOn('siparisler');
    await slot.getByRole('tab', { name: /^Paket Talepleri/ }).click();
    const card = slot.locator('[data-request-id="bk2"]');
    await card.getByRole('button', { name: 'Keşif planla' }).click();
    await card.getByLabel('Keşif tarihi').fill('2026-12-20');
    await card.getByRole('button', { name: 'Keşfi kaydet' }).click();
    await card.getByRole('alert').getByText('Keşif tarihi ve saatini girin.').waitFor();
    await h.settled();
    assert.equal(h.state.log.filter((r) => bookingPatch(r.method, r.path)).length, 0, 'an inspection without its time was sent');
    await card.getByLabel('Keşif saati').fill('1730');
    await card.getByLabel('Keşif saati').press('Enter');
    await h.until(() => bookingOf(h.state, 'bk2').inspectionTime !== undefined, 'the inspection saved');
    assert.equal(bookingOf(h.state, 'bk2').inspectionTime, '17:30');
  });

  // Whole minutes, kept within 5..480.
  const MINUTES = [
    ['1.500', 480],
    ['45', 45],
    ['1.250,50', null, 'Küsurat girilemez, tam sayı yazın'],
    ['22,5', null, 'Küsurat girilemez, tam sayı yazın'],
    ['2,125', null, 'Küsurat girilemez, tam sayı yazın'],
    ['-5', null, 'Tutar eksi olamaz'],
    ['abc', null, 'Geçerli bir tutar girin (ör. 1.250,50)'],
  ];

  it('reads the auto-release minutes with the kit reader and saves the stored value back unchanged', async () => {
    const { page, slot, problems } = await openOn('qr-menu');
    const box = slot.getByTestId('auto-release');
    const field = box.getByLabel('Otomatik boşalma süresi', { exact: true });
    assert.equal(await field.inputValue(), '90');
    const save = box.getByRole('button', { name: 'Kaydet' });
    const sent = () => h.requests('/api/vendor/businesses/branches').filter((r) => r.method === 'PATCH').map((r) => r.body.qrAutoReleaseMinutes);
    await save.click();
    await h.until(() => sent().length === 1, 'the stored time saved back');
    assert.deepEqual(sent(), [90]);
    for (const [typed, value, named] of MINUTES) {
      const before = sent().length;
      await field.fill(typed);
      if (value === null) {
        await box.getByRole('alert').getByText(named).waitFor();
        assert.equal(await save.isDisabled(), true, `"${typed}" can be saved`);
        await field.press('Enter');
        await h.settled();
        assert.equal(sent().length, before, `"${typed}" was sent`);
      } else {
        await save.click();
        await h.until(() => sent().length === before + 1, `the time of "${typed}"`);
        assert.equal(sent().at(-1), value, `"${typed}"`);
      }
    }

    // Typed while the previous one saves: neither the next time nor the next table's name is gone after its answer.
    const hold = () => {
      let release;
      const held = new Promise((r) => (release = r));
      h.state.holdAnswer = (method, p) => (method === 'PATCH' && p === '/api/vendor/businesses/branches' ? held : null);
      return release;
    };
    let release = hold();
    let before = sent().length;
    await field.fill('45');
    await save.click();
    await h.until(() => sent().length === before + 1, 'the time of "45"');
    await field.fill('50');
    release();
    h.state.holdAnswer = null;
    await h.settled();
    assert.equal(await field.inputValue(), '50', 'the time typed while the last one saved is gone');

    const name = slot.getByLabel('Masa adı (ör. Masa 1)', { exact: true });
    release = hold();
    before = h.requests('/api/vendor/businesses/branches').length;
    await name.fill('Teras 1');
    await slot.getByRole('button', { name: 'Masa Ekle' }).click();
    await h.until(() => h.requests('/api/vendor/businesses/branches').length > before, 'the new table');
    await name.fill('Teras 2');
    release();
    h.state.holdAnswer = null;
    await h.settled();
    assert.equal(await name.inputValue(), 'Teras 2', "the next table's name typed while the last one saved is gone");
    assert.deepEqual(problems, []);
  });
});
