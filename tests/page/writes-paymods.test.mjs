// The writes of the payments, modules and suspended products pages through
// the four checks of the write table, and the hand-over quantity field read
// with the kit's reader.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { leaveAsked, moveTo, writeTable } from './write-table.mjs';

const h = pageHarness();

const business = (state, id) => state.businesses.find((b) => b.id === id);
const branch = (state, id, branchId) => business(state, id).branches.find((b) => b.id === branchId);
const enableFund = (state) => {
  business(state, 'b1').features.suspendedProduct = true;
};
const shown = (locator) => locator.count().then((n) => n > 0);

// ---- payments ------------------------------------------------------------------

const paymentsReady = ({ slot }) => slot.getByTestId('method-cash').and(slot.locator(':enabled')).waitFor();
const paymentsSaved = ({ slot }) => shown(slot.getByTestId('payment-footer').getByText('✓ Kaydedildi.'));
const switchedOn = async (locator) => (await locator.getAttribute('aria-checked')) === 'true';
// Refused after the user left: back here, cash is switched off again, unsaved.
const cashOffBack = async ({ slot }) => !(await switchedOn(slot.getByTestId('method-cash')));
const saveMethods = async ({ slot }) => {
  await slot.getByTestId('method-cash').click();
  await slot.getByRole('button', { name: 'Kaydet' }).click();
};
const saveTakeAway = async ({ slot }) => {
  await slot.getByTestId('feature-takeAway').click();
  await slot.getByRole('button', { name: 'Kaydet' }).click();
};
/** The settings page's payment tab, opened while the payments page's save runs (its form is left to that save). */
const settingsPaymentTab = async ({ h: harness, page }) => {
  await page.locator('[data-testid="sidebar-entries"] [data-page="ayarlar"]').click();
  const guard = page.getByTestId('unsaved-dialog');
  const opened = page.locator('[data-page="ayarlar"][aria-current="page"]');
  await harness.until(async () => (await guard.isVisible()) || (await opened.count()) > 0, 'the settings page');
  if (await guard.isVisible()) await leaveAsked(guard);
  const settings = page.locator('main#icerik [data-panel-slot="ayarlar"]');
  await settings.getByRole('tab', { name: 'Ödeme', exact: true }).click();
  const online = settings.getByTestId('method-online');
  await harness.until(async () => (await online.count()) > 0 && (await online.isEnabled()), 'the payment settings');
};
/** The taxi page's deposit saved while the payments page's save runs (its form is left to that save). */
const taxiDeposit = async ({ h: harness, page }) => {
  await page.locator('[data-testid="sidebar-entries"] [data-page="taksi"]').click();
  const guard = page.getByTestId('unsaved-dialog');
  const opened = page.locator('[data-page="taksi"][aria-current="page"]');
  await harness.until(async () => (await guard.isVisible()) || (await opened.count()) > 0, 'the taxi page');
  if (await guard.isVisible()) await leaveAsked(guard);
  const taxi = page.locator('main#icerik [data-panel-slot="taksi"]');
  const deposit = taxi.getByLabel('Kapora tutarı (TRY)');
  await harness.until(async () => (await deposit.inputValue().catch(() => '')) === '100', 'the stored deposit');
  await deposit.fill('75');
  await taxi.getByTestId('taxi-deposit').getByRole('button', { name: 'Kaydet' }).click();
};
const methodsRequest = (method, path) => method === 'PUT' && path === '/api/vendor/payment-settings';
const branchFeaturesRequest = (method, path) => method === 'PATCH' && path === '/api/vendor/businesses/branches';

const paymentRows = [
  {
    name: 'payments: save the payment methods',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', f: 'the form is read-only while its save runs: nothing can be typed' },
    page: 'odeme', business: 'b1', branch: 'br1',
    ready: paymentsReady, start: saveMethods, request: methodsRequest, typedBack: cashOffBack,
    // Cash switched off and left unsaved while the page reads again.
    edit: ({ slot }) => slot.getByTestId('method-cash').click(),
    save: ({ slot }) => slot.getByRole('button', { name: 'Kaydet' }).click(),
    switchTo: 'b2', shows: paymentsSaved,
    // The provider's installments changed on another device after the page read them.
    changeElsewhere: (state) => {
      state.paymentSettings['b1|br1'].online.installments = [1, 3, 6, 9];
    },
    kept: (state) => JSON.stringify(state.paymentSettings['b1|br1']) === JSON.stringify({ cash: { enabled: false }, online: { enabled: true, installments: [1, 3, 6, 9] } }),
    failRead: true,
    // The second at the same time on the settings page's payment tab, which writes the same record.
    twoAtOnce: true,
    start: async (ctx, i = 0) => {
      if (i === 0) return saveMethods(ctx);
      await settingsPaymentTab(ctx);
      const settings = ctx.page.locator('main#icerik [data-panel-slot="ayarlar"]');
      await settings.getByTestId('method-online').click();
      await settings.getByTestId('settings-save').click();
    },
    bothKept: (state) => {
      const stored = state.paymentSettings['b1|br1'];
      return stored.cash.enabled === false && stored.online.enabled === false;
    },
  },
  {
    name: 'payments: save the payment methods, answered in another branch',
    skip: { b: 'asked by the row of the same write above', b2: 'not a status change', b3: 'asked by the row of the same write above', c: 'asked by the row of the same write above', d: 'one form of one record: no two rows to start', e: 'asked by the row of the same write above', f: 'asked by the row of the same write above' },
    page: 'odeme', business: 'b1', branch: 'br1',
    ready: paymentsReady, start: saveMethods, request: methodsRequest, typedBack: cashOffBack,
    switchBranch: 'br2', shows: paymentsSaved,
  },
  {
    name: "payments: save a branch's features",
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: "asked by the settings page's row of the features, which saves this branch at once with the payments page's features", f: 'the form is read-only while its save runs: nothing can be typed' },
    page: 'odeme', business: 'b1', branch: 'br1',
    ready: paymentsReady, start: saveTakeAway, request: branchFeaturesRequest,
    switchTo: 'b2', shows: paymentsSaved,
    // Another device switched delivery off and wifi on, and cash off.
    changeElsewhere: (state) => {
      branch(state, 'b1', 'br1').features = { delivery: false, wifi: true };
      state.paymentSettings['b1|br1'].cash.enabled = false;
    },
    kept: (state) =>
      JSON.stringify(branch(state, 'b1', 'br1').features) === JSON.stringify({ delivery: false, wifi: true, takeAway: true }) &&
      state.paymentSettings['b1|br1'].cash.enabled === false,
    failRead: true,
    // "Gel Al" switched on and left unsaved while the page reads again.
    edit: ({ slot }) => slot.getByTestId('feature-takeAway').click(),
    save: ({ slot }) => slot.getByRole('button', { name: 'Kaydet' }).click(),
  },
  {
    name: "payments: save a branch's features, answered in another branch",
    skip: { b: 'asked by the row of the same write above', b2: 'not a status change', b3: 'asked by the row of the same write above', c: 'asked by the row of the same write above', d: 'one form of one record: no two rows to start', e: 'asked by the row of the same write above', f: 'asked by the row of the same write above' },
    page: 'odeme', business: 'b1', branch: 'br1',
    ready: paymentsReady, start: saveTakeAway, request: branchFeaturesRequest,
    switchBranch: 'br2', shows: paymentsSaved,
  },
  {
    name: "payments: save the business's features",
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', f: 'the form is read-only while its save runs: nothing can be typed' },
    page: 'odeme', business: 'b4',
    ready: paymentsReady,
    start: async (ctx, i = 0) => {
      if (i === 1) return taxiDeposit(ctx);
      await ctx.slot.getByTestId('feature-order').click();
      await ctx.slot.getByRole('button', { name: 'Kaydet' }).click();
    },
    // The second at the same time on the taxi page, whose deposit is kept on the same business.
    twoAtOnce: true,
    bothKept: (state) => business(state, 'b4').features.order === true && business(state, 'b4').businessTypeConfig.taxi.depositAmount === 75,
    // Orders switched on and left unsaved while the page reads again.
    edit: ({ slot }) => slot.getByTestId('feature-order').click(),
    // Refused after the user left: back here, orders are switched on again, unsaved.
    typedBack: ({ slot }) => switchedOn(slot.getByTestId('feature-order')),
    save: ({ slot }) => slot.getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/businesses',
    switchTo: 'b8', shows: paymentsSaved,
    changeElsewhere: (state) => {
      business(state, 'b4').features.wifi = true;
    },
    kept: (state) => business(state, 'b4').features.wifi === true && business(state, 'b4').features.order === true,
    failRead: true,
  },
];

// ---- modules -------------------------------------------------------------------

const moduleSwitch = ({ slot }, key) => slot.locator(`[data-module="${key}"]`).getByRole('switch').click();
const saveModules = ({ slot }) => slot.getByRole('button', { name: 'Kaydet' }).click();

const moduleRows = [
  {
    name: 'modules: save the type and modules',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'only this page writes the modules, from its one form: no second write of them to meet' },
    page: 'moduller', business: 'b2',
    ready: ({ slot }) => slot.locator('[data-module="valet"]').getByTestId('module-status').getByText('Pasif').waitFor(),
    // Valet switched on; for the business switch, housekeeping switched off.
    start: async (ctx, i = 0) => {
      await moduleSwitch(ctx, ['valet', 'housekeeping'][i]);
      await saveModules(ctx);
    },
    edit: (ctx) => moduleSwitch(ctx, 'valet'),
    save: saveModules,
    typeWhileSaving: (ctx) => moduleSwitch(ctx, 'housekeeping'),
    typedShows: ({ slot }) => shown(slot.locator('[data-module="housekeeping"]').getByTestId('module-status').getByText('Pasif')),
    request: (method, path) => method === 'PATCH' && path === '/api/businesses/deniz-otel/modules',
    // The hotel's answer must not land in the café (nor its type).
    switchTo: 'b1',
    // The modules are the business's: saved in one building, they show in the other.
    branchTo: 'br3-ek',
    wide: true,
    again: 1,
    landed: ({ slot }, i) => shown(slot.locator(`[data-module="${['valet', 'housekeeping'][i]}"]`).getByTestId('module-status').getByText(['Aktif', 'Pasif'][i], { exact: true })),
    shows: ({ slot }) => shown(slot.getByRole('status').getByText('Kaydedildi.')),
    // Room charges were switched off elsewhere after the page read the business.
    changeElsewhere: (state) => {
      delete business(state, 'b2').modules.roomCharge;
    },
    kept: (state) => business(state, 'b2').modules.roomCharge !== true && business(state, 'b2').modules.valet === true,
    failRead: true,
  },
];

// ---- suspended products --------------------------------------------------------

const fundUpdate = (method, path) => method === 'PUT' && path === '/api/vendor/businesses/update';
const switchReady = ({ slot }) => slot.getByTestId('feature-switch').getByLabel('Açık').and(slot.locator(':enabled')).waitFor();
const switchOff = ({ slot }) => slot.getByTestId('feature-switch').getByLabel('Açık').click();
const switchSaved = ({ slot }) => shown(slot.getByTestId('feature-switch').getByText('Kaydedildi.'));
const mark = ({ slot }, id) => slot.getByTestId('donatable').locator(`[data-product-id="${id}"]`).getByLabel('Askıya alınabilir');
const saveMarks = ({ slot }) => slot.getByTestId('donatable').getByRole('button', { name: 'Kaydet' }).click();
// Row 1 of the marks is the branches page's write of the same list; row 2 marks the first product.
const MARKED = ['ortak_2', null, 'ortak_1'];
const markSecond = async (ctx) => {
  await mark(ctx, 'ortak_2').check();
  await saveMarks(ctx);
};
/** The branches page renames a shared product: its write stores the same products, whole. */
const renameShared = async (ctx) => {
  await moveTo(ctx.h, ctx.page, 'subeler');
  const branches = ctx.page.locator('main#icerik [data-panel-slot="subeler"]');
  await branches.getByRole('tab', { name: 'Ortak Ürünler' }).click();
  await branches.getByTestId('shared-entries').getByRole('button', { name: 'Düzenle Etiyopya Kahve Çekirdeği' }).click();
  const dialog = ctx.page.getByRole('dialog').filter({ hasText: 'Ortak Ürünü Düzenle' });
  await dialog.getByLabel('Ad *').fill('Etiyopya Yirgacheffe');
  await dialog.getByRole('button', { name: 'Kaydet' }).click();
};
const sharedPut = (method, path) => method === 'PUT' && path === '/api/vendor/businesses/shared-catalog';

const suspendedRows = [
  {
    name: 'suspended products: switch the feature',
    skip: { b2: 'not a status change', b3: 'no form: a single press', d: 'asked by the row of the switch and the marks at once', e: 'asked by the row of the switch and the marks at once (one business record) and by the row of the marks (a list the branches page writes too)', f: 'no form: a single press' },
    page: 'askida-urun', business: 'b1', branch: 'br1', prepare: enableFund,
    ready: switchReady, request: fundUpdate,
    // Off; for the business switch, on again.
    start: ({ slot }) => slot.getByTestId('feature-switch').getByRole('checkbox').click(),
    switchTo: 'b5', shows: switchSaved,
    // The switch is the business's: saved in one branch, it shows in the other.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async ({ slot }, i) => {
      const box = slot.getByTestId('feature-switch').getByRole('checkbox');
      return (await box.isEnabled()) && (await box.isChecked()) === (i === 1);
    },
    changeElsewhere: (state) => {
      business(state, 'b1').features.wifi = true;
    },
    kept: (state) => business(state, 'b1').features.wifi === true && business(state, 'b1').features.suspendedProduct === false,
    failRead: true,
  },
  {
    name: 'suspended products: save the donatable marks',
    skip: { b2: 'not a status change', d: 'asked by the row of the switch and the marks at once' },
    page: 'askida-urun', business: 'b1', branch: 'br1', prepare: enableFund,
    ready: ({ slot }) => slot.getByTestId('donatable').locator('[data-product-id="ortak_2"]').waitFor(),
    // The second product marked; for the business switch, the first.
    start: async (ctx, i = 0) => {
      if (i === 1) return renameShared(ctx);
      await mark(ctx, MARKED[i]).check();
      await saveMarks(ctx);
    },
    // The marks and the branches page's shared catalogue are one stored list, each written whole.
    request: (method, path) => fundUpdate(method, path) || sharedPut(method, path),
    twoAtOnce: true,
    bothKept: (state) => {
      const list = business(state, 'b1').defaultProducts;
      return list.find((p) => p.id === 'ortak_2').suspendable === true && list.find((p) => p.id === 'ortak_4').name === 'Etiyopya Yirgacheffe';
    },
    switchTo: 'b5',
    // The marks are the business's: saved in one branch, they show in the other.
    branchTo: 'br2',
    wide: true,
    again: 2,
    landed: async (ctx, i) =>
      (await mark(ctx, MARKED[i]).isChecked()) && (await shown(ctx.slot.getByTestId('donatable').getByRole('button', { name: 'Kaydet' }))),
    shows: ({ slot }) => shown(slot.getByTestId('donatable').getByText('Kaydedildi.')),
    // Orders used stock of another shared product meanwhile, and another device marked a third one.
    changeElsewhere: (state) => {
      const list = business(state, 'b1').defaultProducts;
      list.find((p) => p.id === 'ortak_4').stock = 1.75;
      list.find((p) => p.id === 'ortak_3').suspendable = true;
    },
    kept: (state) => {
      const list = business(state, 'b1').defaultProducts;
      return list.find((p) => p.id === 'ortak_4').stock === 1.75 && list.find((p) => p.id === 'ortak_3').suspendable === true && list.find((p) => p.id === 'ortak_2').suspendable === true;
    },
    failRead: true,
    edit: (ctx, i) => (i === 0 ? mark(ctx, 'ortak_2').check() : mark(ctx, 'ortak_1').check()),
    save: saveMarks,
    typeWhileSaving: (ctx) => mark(ctx, 'ortak_4').check(),
    typedShows: (ctx) => mark(ctx, 'ortak_4').isChecked(),
  },
  {
    // The switch and the marks are two rows of the page: each is busy until its own answer. Both
    // change the business record, so the marks wait for the switch's answer before they read it.
    name: 'suspended products: the switch and the marks at once',
    skip: { a: 'asked by the rows of the switch and of the marks', b: 'asked by the rows of the switch and of the marks', b2: 'not a status change', b3: 'asked by the row of the marks', c: 'asked by the rows of the switch and of the marks', f: 'asked by the row of the marks', g: 'asked by the rows of the switch and of the marks', g2: 'asked by the rows of the switch and of the marks' },
    takesTurns: true,
    // Both at once on a slow line: the marks' write, read after the switch's, keeps the switch off.
    twoAtOnce: true,
    bothKept: (state) => business(state, 'b1').features.suspendedProduct === false && business(state, 'b1').defaultProducts.find((p) => p.id === 'ortak_2').suspendable === true,
    page: 'askida-urun', business: 'b1', branch: 'br1', prepare: enableFund,
    ready: switchReady,
    start: (ctx, i) => (i === 0 ? switchOff(ctx) : markSecond(ctx)),
    request: fundUpdate,
    busy: async ({ slot }, i) =>
      i === 0
        ? slot.getByTestId('feature-switch').getByRole('checkbox').isDisabled()
        : shown(slot.getByTestId('donatable').getByRole('button', { name: 'Kaydediliyor...' })),
  },
  {
    name: 'suspended products: record a hand-over',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'each hand-over is a record of its own, counted by the service: no stored list is written whole' },
    page: 'askida-urun', business: 'b1', branch: 'br1', prepare: enableFund,
    ready: ({ slot }) => slot.getByLabel('Teslim Miktarı: Türk Kahvesi').waitFor(),
    start: async ({ slot }) => {
      const form = slot.getByTestId('handover');
      await form.getByLabel('Teslim Miktarı: Türk Kahvesi').fill('1');
      await form.getByLabel('Not (zorunlu)').fill('Gönüllülere');
      await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/businesses/ayse-kafe/suspended-fund/dispense',
    switchTo: 'b5',
    shows: ({ slot }) => shown(slot.getByText('Teslim kaydedildi.')),
    failRead: true,
    // Two coffees given to the fund after the page read it.
    changeElsewhere: (state) => {
      state.suspendedFunds.b1.items.find((i) => i.productId === 'p1').donated = 16;
    },
    kept: (state) => {
      const coffee = state.suspendedFunds.b1.items.find((i) => i.productId === 'p1');
      return coffee.donated === 16 && coffee.dispensed === 10;
    },
    // The hand-over typed, left unsent while the page reads again.
    edit: async ({ slot }) => {
      const form = slot.getByTestId('handover');
      await form.getByLabel('Teslim Miktarı: Türk Kahvesi').fill('1');
      await form.getByLabel('Not (zorunlu)').fill('Gönüllülere');
    },
    save: ({ slot }) => slot.getByTestId('handover').getByRole('button', { name: 'Teslimi Kaydet' }).click(),
    // The next hand-over's note typed while this one saves.
    typeWhileSaving: ({ slot }) => slot.getByTestId('handover').getByLabel('Not (zorunlu)').fill('Sonraki teslim'),
    typedShows: async ({ slot }) => (await slot.getByTestId('handover').getByLabel('Not (zorunlu)').inputValue()) === 'Sonraki teslim',
  },
];

writeTable(h, [...paymentRows, ...moduleRows, ...suspendedRows]);

// ---- business-wide writes across a branch change ----------------------------------

// The fund and the switch are the business's: a branch change neither drops
// their answer nor leaves the page showing what was stored before them.
describe('suspended products: a hand-over and the switch answered after a branch change', () => {
  it('shows both as stored and records the hand-over once', async () => {
    enableFund(h.state);
    const { page, problems } = await h.openPanel({ page: 'askida-urun', record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
    const slot = page.locator('main#icerik [data-panel-slot="askida-urun"]');
    const select = page.getByTestId('branch-select');
    const coffee = () => slot.getByTestId('fund-items').locator('tr', { hasText: 'Türk Kahvesi' }).locator('td').allInnerTexts();
    // The service acts on each write only once the page is in the other branch, as on a slow line.
    const holdUntil = (request) => {
      let release;
      const held = new Promise((r) => (release = r));
      h.state.holdRequest = (method, path) => (request(method, path) ? held : null);
      return release;
    };
    const dispense = (method, path) => method === 'POST' && path === '/api/businesses/ayse-kafe/suspended-fund/dispense';

    const form = slot.getByTestId('handover');
    await form.getByLabel('Teslim Miktarı: Türk Kahvesi').fill('1');
    await form.getByLabel('Not (zorunlu)').fill('Gönüllülere');
    let release = holdUntil(dispense);
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await h.until(() => h.state.log.some((r) => dispense(r.method, r.path)), 'the hand-over');
    await select.selectOption('br2');
    // A running hand-over is asked about first: it runs on while the user moves, never given up.
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).waitFor();
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0);
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await coffee()).length > 0, "the fund in the seaside branch");
    release();
    await h.until(async () => JSON.stringify(await coffee()) === JSON.stringify(['Türk Kahvesi', '14', '10', '4']), 'the hand-over shown as stored');
    assert.equal(h.state.suspendedFunds.b1.items.find((i) => i.productId === 'p1').dispensed, 10);

    release = holdUntil(fundUpdate);
    await slot.getByTestId('feature-switch').getByLabel('Açık').click();
    await h.until(() => h.state.log.some((r) => fundUpdate(r.method, r.path)), 'the switch');
    await select.selectOption('br1');
    await slot.getByTestId('feature-switch').waitFor();
    release();
    await h.until(async () => !(await slot.getByTestId('feature-switch').getByRole('checkbox').isChecked()), 'the switch shown off as stored');
    await h.settled();
    assert.equal(business(h.state, 'b1').features.suspendedProduct, false);
    assert.deepEqual(problems, []);
  });
});

// ---- the hand-over quantity field ---------------------------------------------

// Türk Kahvesi has 5 to hand out. typed: what the user types; field: what
// the field holds then; sent: the quantity sent; problem: the text named
// under the field, and nothing is sent.
const READ = [
  { typed: '3', field: '3', sent: 3 },
  { typed: '1.500', field: '5', sent: 5 },
];
const REFUSED = [
  { typed: '1.250,50', problem: 'Küsurat girilemez, tam sayı yazın' },
  { typed: '22,5', problem: 'Küsurat girilemez, tam sayı yazın' },
  { typed: '2,125', problem: 'Küsurat girilemez, tam sayı yazın' },
  { typed: '-5', problem: 'Tutar eksi olamaz' },
  { typed: 'abc', problem: 'Geçerli bir tutar girin (ör. 1.250,50)' },
];

async function openHandover() {
  enableFund(h.state);
  const opened = await h.openPanel({ page: 'askida-urun', record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
  const form = opened.page.getByTestId('handover');
  await form.getByLabel('Not (zorunlu)').fill('Gönüllülere');
  return { ...opened, form, quantity: form.getByLabel('Teslim Miktarı: Türk Kahvesi') };
}

const dispenses = () => h.requests('/api/businesses/ayse-kafe/suspended-fund/dispense');

describe('suspended products: the hand-over quantity', () => {
  for (const { typed, field, sent } of READ) {
    it(`reads ${JSON.stringify(typed)} as ${sent}`, async () => {
      const { form, quantity, problems } = await openHandover();
      await quantity.fill(typed);
      assert.equal(await quantity.inputValue(), field);
      await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
      await form.getByText('Teslim kaydedildi.').waitFor();
      assert.deepEqual(dispenses().map((r) => r.body.items), [[{ productId: 'p1', quantity: sent }]]);
      assert.deepEqual(problems, []);
    });
  }

  it('names a refused text under the field and sends nothing', async () => {
    const { page, form, quantity, problems } = await openHandover();
    for (const { typed, problem } of REFUSED) {
      await quantity.fill(typed);
      await form.locator('[data-product-id="p1"]').getByRole('alert').getByText(problem).waitFor();
      await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
      await h.settled();
      assert.equal(await quantity.inputValue(), typed, typed);
      assert.deepEqual(dispenses(), [], typed);
    }

    // The next hand-over typed while one saves stays after its answer.
    await quantity.fill('1');
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/businesses/ayse-kafe/suspended-fund/dispense' ? held : null);
    await form.getByRole('button', { name: 'Teslimi Kaydet' }).click();
    await h.until(() => dispenses().length === 1, 'the hand-over');
    await quantity.fill('2');
    await form.getByLabel('Not (zorunlu)').fill('Sabah vardiyasına');
    release();
    h.state.holdAnswer = null;
    await form.getByText('Teslim kaydedildi.').waitFor();
    await h.settled();
    assert.equal(await form.getByLabel('Not (zorunlu)').inputValue(), 'Sabah vardiyasına', "the next hand-over's note is gone");
    assert.equal(await quantity.inputValue(), '2');
    assert.deepEqual(problems, []);
  });
});
