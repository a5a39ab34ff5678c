// The writes of the start page, campaigns and customers through the four
// checks of the write table, and the campaign form's number fields: stored
// values saved back unchanged, Turkish text read right, refused text named
// with nothing saved. (Content alerts, reports and account analytics only
// read; none of these pages has a time field.)
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();

// A second pending appointment today and a second blocked customer, so that
// two rows can be started at once (each question of a row on fresh data).
const secondRows = (state) => {
  state.appointments.find((a) => a.id === 'a1').status = 'pending';
  state.customers.find((c) => c.id === 'cu1').isBlocked = true;
};
beforeEach(() => secondRows(h.state));

const FAILED = [409, { error: 'Bu işlem şu an yapılamıyor' }];
const campaignOf = (state, id) => state.campaigns.find((c) => c.campaignId === id);
const card = (ctx, id) => ctx.slot.locator(`[data-campaign-id="${id}"]`);

// ---- the start page -------------------------------------------------------------

const APPOINTMENTS = ['a2', 'a1'];
const appointment = (ctx, i) => ctx.slot.locator(`[data-testid="today-appointments"] [data-row-id="${APPOINTMENTS[i]}"]`);
const shown = async (locator) => (await locator.count()) > 0;
const OTHER_BRANCH = { branchTo: 'br2', wide: true, again: 1 };
const dashboard = {
  page: 'dashboard',
  business: 'b1',
  prepare: secondRows,
  ready: (ctx) => appointment(ctx, 0).getByRole('button', { name: 'Onayla' }).waitFor(),
  request: (method, path) => method === 'PATCH' && path === '/api/vendor/appointments',
};

// ---- campaigns ---------------------------------------------------------------------

const campaigns = {
  page: 'kampanyalar',
  business: 'b1',
  ready: (ctx) => card(ctx, 'k5').waitFor(),
};
const EDITED = ['k1', 'k4'];
const EDITED_NAMES = ['Kahve Keyfi Plus', 'Sadık Müşteri Plus'];
const notice = (text) => async (ctx) => (await ctx.page.getByTestId('campaign-notice').getByText(text).count()) > 0;

async function saveForm(ctx, fill) {
  const form = ctx.page.getByTestId('campaign-form');
  await fill(form);
  await form.getByRole('button', { name: 'Kaydet' }).click();
}

// ---- customers -------------------------------------------------------------------------

// A dialog of another customer may still be open with its write on its way.
async function closeDialog(ctx) {
  const dialog = ctx.page.getByTestId('customer-dialog');
  if (await dialog.count()) {
    await ctx.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  }
  return dialog;
}

async function openCustomer(ctx, id, tab) {
  const dialog = await closeDialog(ctx);
  await ctx.slot.getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
  await ctx.slot.getByTestId('customer-table').locator(`[data-row-id="${id}"]`).getByRole('button', { name: 'Detay →' }).click();
  return dialog;
}

const customers = (action, ids, tab, method) => ({
  page: 'musteriler',
  business: 'b1',
  prepare: secondRows,
  ready: (ctx) => ctx.slot.getByTestId('customer-table').locator('[data-row-id="cu2"]').waitFor(),
  start: async (ctx, i = 0) => {
    const dialog = await openCustomer(ctx, ids[i], tab);
    await dialog.getByRole('button', { name: action }).click();
    await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: action }).click();
  },
  request: (m, path) => m === method && /^\/api\/vendor\/customers\/[^/]+\/block$/.test(path),
  // The list read again after one row's answer may already show the other customer under the other tab.
  busy: async (ctx, i) => {
    await closeDialog(ctx);
    for (const shown of ['Aktif', 'Engelliler']) {
      await ctx.slot.getByRole('tab', { name: new RegExp(`^${shown}`) }).click();
      const row = ctx.slot.getByTestId('customer-table').locator(`[data-row-id="${ids[i]}"]`);
      if (await row.count()) return (await row.locator('[data-row-busy]').count()) > 0;
    }
    return false;
  },
  // Customers are the business's: a block or unblock answered in another branch shows there,
  // the customer listed under the tab it moved to.
  landed: async (ctx, i) => {
    await closeDialog(ctx);
    await ctx.slot.getByRole('tab', { name: new RegExp(`^${method === 'POST' ? 'Engelliler' : 'Aktif'}`) }).click();
    return (await ctx.slot.getByTestId('customer-table').locator(`[data-row-id="${ids[i]}"]`).count()) > 0;
  },
});

writeTable(h, [
  {
    ...dashboard,
    name: 'dashboard: confirm an appointment',
    skip: { b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    start: (ctx, i = 0) => appointment(ctx, i).getByRole('button', { name: 'Onayla' }).click(),
    switchTo: 'b3',
    // The day's appointments are the business's, read for it whichever branch is chosen.
    ...OTHER_BRANCH,
    landed: async (ctx, i) => !(await shown(appointment(ctx, i).getByRole('button', { name: 'Onayla' }))),
    changeElsewhere: (state) => {
      state.appointments.find((a) => a.id === 'a2').time = '16:30';
    },
    kept: (state) => state.appointments.find((a) => a.id === 'a2').time === '16:30',
    statusElsewhere: (state) => void (state.appointments.find((a) => a.id === 'a2').status = 'cancelled'),
    failRead: true,
    // A confirmed row loses its buttons once the figures are read again; its busy mark stays until its own answer.
    busy: async (ctx, i) => (await appointment(ctx, i).getAttribute('aria-busy')) === 'true',
  },
  {
    ...dashboard,
    name: 'dashboard: a cancel that fails after the user left the business',
    skip: { b: 'asked by the row of the same write above', b2: 'asked by the row of the same write above', b3: 'no form: a press and its confirmation', c: 'asked by the row of the same write above', d: 'asked by the row of the same write above', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation', g2: 'its start has the service refuse the write: asked by the row of the same write above' },
    start: async (ctx, i = 0) => {
      h.state.failures['PATCH /api/vendor/appointments'] = FAILED;
      await appointment(ctx, i).getByRole('button', { name: 'Vazgeç' }).click();
    },
    switchTo: 'b3',
    ...OTHER_BRANCH,
    // Refused: the refusal shows in the other branch; back in the business the appointment still waits.
    landed: async (ctx, i, back) => {
      if (!back) {
        const toast = ctx.page.getByTestId('toast').filter({ hasText: 'Bu işlem şu an yapılamıyor' });
        if (!(await shown(toast))) return false;
        // Closed, so that the business switch after it meets no toast of this one.
        await toast.getByRole('button').last().click();
        return true;
      }
      return shown(appointment(ctx, i).getByRole('button', { name: 'Vazgeç' }));
    },
  },
  {
    ...campaigns,
    name: 'campaigns: create a campaign',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async (ctx) => {
      await ctx.slot.getByRole('button', { name: 'Yeni Kampanya' }).click();
      await saveForm(ctx, async (form) => {
        await form.getByPlaceholder('ör. Yaz İndirimi').fill('Akşam Fırsatı');
        await form.getByPlaceholder('20', { exact: true }).fill('10');
      });
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/campaigns',
    // A campaign belongs to the branch it is created under.
    switchBranch: 'br2',
    shows: notice('Kampanya oluşturuldu'),
    failRead: true,
  },
  {
    ...campaigns,
    name: 'campaigns: edit a campaign',
    skip: { b2: 'not a status change', d: 'one dialog at a time, and it stays open until its answer: no second campaign to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async (ctx, i = 0) => {
      await card(ctx, EDITED[i]).getByRole('button', { name: 'Düzenle' }).click();
      await saveForm(ctx, (form) => form.getByPlaceholder('ör. Yaz İndirimi').fill(EDITED_NAMES[i]));
    },
    request: (method, path) => method === 'PUT' && path === '/api/vendor/campaigns',
    switchTo: 'b5',
    // The seed campaigns are the business's, not of the branch they are edited in: listed in every branch.
    ...OTHER_BRANCH,
    landed: async (ctx, i) => shown(card(ctx, EDITED[i]).getByText(EDITED_NAMES[i])),
    shows: notice('Kampanya güncellendi'),
    changeElsewhere: (state) => Object.assign(campaignOf(state, 'k1'), { description: 'Başka cihazdan', maxUsageCount: 300 }),
    kept: (state) => {
      const k1 = campaignOf(state, 'k1');
      return k1.name === 'Kahve Keyfi Plus' && k1.description === 'Başka cihazdan' && k1.maxUsageCount === 300;
    },
    failRead: true,
    // The new name typed into the open form while the page reads again.
    edit: async (ctx) => {
      const form = ctx.page.getByTestId('campaign-form');
      if ((await form.count()) === 0) await card(ctx, EDITED[0]).getByRole('button', { name: 'Düzenle' }).click();
      await form.getByPlaceholder('ör. Yaz İndirimi').fill(EDITED_NAMES[0]);
    },
    save: (ctx) => ctx.page.getByTestId('campaign-form').getByRole('button', { name: 'Kaydet' }).click(),
  },
  {
    ...campaigns,
    name: 'campaigns: switch a campaign on or off',
    skip: { b2: 'two states only: switched elsewhere, the campaign already stands as the press asks', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    start: (ctx, i = 0) => card(ctx, ['k1', 'k4'][i]).getByTestId('campaign-switch').click(),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/campaigns',
    switchTo: 'b5',
    changeElsewhere: (state) => {
      campaignOf(state, 'k1').description = 'Başka cihazdan';
    },
    kept: (state) => campaignOf(state, 'k1').description === 'Başka cihazdan' && campaignOf(state, 'k1').isActive === false,
    failRead: true,
    busy: (ctx, i) => card(ctx, ['k1', 'k4'][i]).getByTestId('campaign-switch').isDisabled(),
  },
  {
    ...campaigns,
    name: 'campaigns: delete a campaign',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', d: "the service deletes a campaign before its answer: the list read after one row's answer no longer holds the other row's campaign, so no row is left to stay busy", e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    start: async (ctx, i = 0) => {
      await card(ctx, ['k5', 'k3'][i]).getByRole('button', { name: 'Sil' }).click();
      await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    },
    request: (method, path) => method === 'DELETE' && path === '/api/vendor/campaigns',
    switchTo: 'b5',
    shows: notice('Kampanya silindi'),
    failRead: true,
    // No two-row check: the list read again after one row's answer no longer holds the other row's
    // campaign, deleted on the service before its answer came; the switch row checks the cards' marks.
  },
  {
    ...customers('Engelle', ['cu2', 'cu3'], 'Aktif', 'POST'),
    name: 'customers: block a customer',
    // Marked VIP on another device after the page read the customer.
    changeElsewhere: (state) => void (state.customers.find((c) => c.id === 'cu2').isVip = true),
    kept: (state) => {
      const cu2 = state.customers.find((c) => c.id === 'cu2');
      return cu2.isVip === true && cu2.isBlocked === true;
    },
    skip: { b2: 'two states only: blocked elsewhere, the customer already stands as the press asks', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    switchTo: 'b3',
    branchTo: 'br2',
    wide: true,
    again: 1,
    failRead: true,
  },
  {
    ...customers('Engelle', ['cu2'], 'Aktif', 'POST'),
    name: 'customers: a block that fails after the user left the business',
    skip: { b: 'asked by the row of the same write above', b2: 'asked by the row of the same write above', b3: 'no form: a press and its confirmation', c: 'asked by the row of the same write above', d: 'asked by the row of the same write above', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation', g2: 'its start has the service refuse the write: asked by the row of the same write above' },
    start: async (ctx) => {
      h.state.failures['POST /api/vendor/customers/block'] = FAILED;
      const dialog = await openCustomer(ctx, 'cu2', 'Aktif');
      await dialog.getByRole('button', { name: 'Engelle' }).click();
      await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: 'Engelle' }).click();
    },
    busy: undefined,
    landed: undefined,
    switchTo: 'b3',
  },
  {
    ...customers('Engeli Kaldır', ['cu5', 'cu1'], 'Engelliler', 'DELETE'),
    name: 'customers: unblock a customer',
    // Marked VIP on another device after the page read the customer.
    changeElsewhere: (state) => void (state.customers.find((c) => c.id === 'cu5').isVip = true),
    kept: (state) => {
      const cu5 = state.customers.find((c) => c.id === 'cu5');
      return cu5.isVip === true && cu5.isBlocked === false;
    },
    skip: { b2: 'two states only: unblocked elsewhere, the customer already stands as the press asks', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    switchTo: 'b3',
    branchTo: 'br2',
    wide: true,
    again: 1,
    failRead: true,
  },
]);

// ---- the campaign form's number fields ------------------------------------------------

const FIELDS = {
  fixed: { pick: (form) => form.getByPlaceholder('50', { exact: true }), key: 'discountValue', fixed: true },
  percent: { pick: (form) => form.getByPlaceholder('20', { exact: true }), key: 'discountValue' },
  minOrder: { pick: (form) => form.getByLabel('Minimum Sipariş Tutarı (opsiyonel)'), key: 'minOrderAmount' },
  maxUsage: { pick: (form) => form.getByLabel('Maksimum Kullanım Sayısı'), key: 'maxUsageCount' },
};

// What each field makes of each text: the value sent, or the text that names the refusal.
const REFUSED_AMOUNT = 'Geçerli bir tutar girin (ör. 1.250,50)';
const NEGATIVE = 'Tutar eksi olamaz';
const CASES = [
  ['1.250,50', { fixed: 1250.5, percent: "Yüzde indirim 100'ü geçemez", minOrder: 1250.5, maxUsage: 'Kullanım limiti 1 veya daha büyük bir tam sayı olmalıdır' }],
  ['1.500', { fixed: 1500, percent: "Yüzde indirim 100'ü geçemez", minOrder: 1500, maxUsage: 1500 }],
  ['22,5', { fixed: 22.5, percent: 22.5, minOrder: 22.5, maxUsage: 'Kullanım limiti 1 veya daha büyük bir tam sayı olmalıdır' }],
  ['2,125', { fixed: 2.125, percent: 2.125, minOrder: 2.125, maxUsage: 'Kullanım limiti 1 veya daha büyük bir tam sayı olmalıdır' }],
  ['-5', { fixed: NEGATIVE, percent: NEGATIVE, minOrder: NEGATIVE, maxUsage: NEGATIVE }],
  ['abc', { fixed: REFUSED_AMOUNT, percent: REFUSED_AMOUNT, minOrder: REFUSED_AMOUNT, maxUsage: REFUSED_AMOUNT }],
];

const posts = () => h.state.log.filter((r) => r.method === 'POST' && r.path === '/api/vendor/campaigns');

describe('campaign form number fields', () => {
  it('shows stored numbers as the field reads them and saves them back unchanged', async () => {
    Object.assign(campaignOf(h.state, 'k2'), { discountValue: 2.125, minOrderAmount: 1250.5, maxUsageCount: 1500 });
    const { page, problems } = await h.openPanel({ page: 'kampanyalar' });
    await page.locator('[data-campaign-id="k2"]').getByRole('button', { name: 'Düzenle' }).click();
    const form = page.getByTestId('campaign-form');
    const shown = await Promise.all(['fixed', 'minOrder', 'maxUsage'].map((f) => FIELDS[f].pick(form).inputValue()));
    assert.deepEqual(shown, ['2,125', '1250,5', '1500']);
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.waitFor({ state: 'detached' });
    const [sent] = h.state.log.filter((r) => r.method === 'PUT' && r.path === '/api/vendor/campaigns');
    assert.deepEqual([sent.body.discountValue, sent.body.minOrderAmount, sent.body.maxUsageCount], [2.125, 1250.5, 1500]);
    assert.deepEqual(problems, []);
  });

  for (const [field, { pick, key, fixed }] of Object.entries(FIELDS)) {
    it(`reads the ${field} field's Turkish text and names what it refuses`, async () => {
      const { page } = await h.openPanel({ page: 'kampanyalar' });
      const form = page.getByTestId('campaign-form');
      for (const [text, outcomes] of CASES) {
        const expected = outcomes[field];
        if ((await form.count()) === 0) await page.getByRole('button', { name: 'Yeni Kampanya' }).click();
        await form.getByPlaceholder('ör. Yaz İndirimi').fill('Alan denemesi');
        if (fixed) await form.locator('select').first().selectOption('fixed');
        // The discount itself is required: another field's case sets a valid one.
        if (key !== 'discountValue') await form.getByPlaceholder('20', { exact: true }).fill('10');
        await pick(form).fill(text);
        const before = posts().length;
        await form.getByRole('button', { name: 'Kaydet' }).click();
        if (typeof expected === 'number') {
          await h.until(() => posts().length === before + 1, `${text} in ${field} sent`);
          assert.equal(posts().at(-1).body[key], expected, `${text} in ${field}`);
          await form.waitFor({ state: 'detached' });
        } else {
          await form.getByText(expected).first().waitFor();
          await h.settled();
          assert.equal(posts().length, before, `${text} in ${field} was saved`);
        }
      }
    });
  }
});
