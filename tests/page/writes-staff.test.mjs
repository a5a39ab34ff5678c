// Every write of the employees page through the four checks of the write
// table (scope, fresh record, failed read, busy rows), and its years field:
// a stored value saved back unchanged, text typed short, text that is no number.
// The branches page's writes are in writes-branches.test.mjs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { ANOTHER_BRANCH, busyOf, is, member, ONE_DIALOG, refusing, sameIds } from './staff-writes.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();

// ---- employees --------------------------------------------------------------

const staffRow = (slot, id) => slot.getByTestId('staff-table').locator(`tr[data-row-id="${id}"]`);
const employees = {
  page: 'calisanlar',
  business: 'b1',
  switchTo: 'b3',
  failRead: true,
  ready: async ({ slot }) => {
    await staffRow(slot, 'st2').waitFor();
    await slot.getByTestId('managers-section').locator('[data-manager="u30"]').waitFor();
  },
};
const openStaffDialog = async ({ page, slot }, id, button, testId) => {
  const dialog = page.getByTestId(testId);
  if (!(await dialog.isVisible())) {
    await staffRow(slot, id).getByRole('button', { name: button }).click();
    // A check polled again must find the dialog open, not press the row's button under its backdrop.
    await dialog.waitFor();
  }
  return dialog;
};
const confirm = (page, name) => page.getByTestId('confirm-dialog').getByRole('button', { name }).click();
const SWITCHED = ['st2', 'st4'];
const EDITED = ['st2', 'st4'];
const PROFESSIONS = ['Baş Barista', 'Kıdemli Barista'];
const manager = (slot, id) => slot.getByTestId('managers-section').locator(`[data-manager="${id}"]`);
const INVITED = ['+90 555 000 00 01', '+90 555 000 00 02'];
const REMOVED = ['st5', 'st3'];
const CHOSEN = ['st2', 'st1'];
const DAYS_OFF = ['bd1', 'bd2'];
const MANAGERS = ['yeni@example.com', 'ikinci@example.com'];
const UNASSIGNED = ['u30', 'u31'];
/** The staff table lists what is stored for the business, with the dialog named closed. */
const staffShown = async ({ h: harness, page, slot }, dialog) => {
  if (dialog && (await page.getByTestId(dialog).count()) > 0) return false;
  const shown = await slot.getByTestId('staff-table').locator('tr[data-row-id]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-row-id')));
  return sameIds(shown, harness.state.staff.filter((m) => m.businessId === 'b1').map((m) => m.id));
};
/** The managers section lists the business's stored managers, with the dialog named closed. */
const managersShown = async ({ h: harness, page, slot }, dialog) => {
  if ((await page.getByTestId(dialog).count()) > 0) return false;
  const shown = await slot.getByTestId('managers-section').locator('[data-manager]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-manager')));
  return sameIds(shown, harness.state.managers.filter((m) => m.businessId === 'b1').map((m) => m.userId));
};
/** A day `n` days after `date` (yyyy-mm-dd). */
const dayAfter = (date, n) => {
  const d = new Date(`${date}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
};
/** The member's days off as the dialog lists them, matched to what is stored (the dialog opened when it is not). */
const daysOffShown = async (ctx, id) => {
  const dialog = await openStaffDialog(ctx, id, 'İzin Günleri', 'days-off-dialog');
  const shown = await dialog.locator('[data-day]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-day')));
  return sameIds(shown, member(ctx.h.state, id).blockedDates.map((d) => d.date));
};
// Why a row cannot have a question.
const ONE_RECORD = 'each write sends one record of its own: no stored list is written whole';
const SWITCH = 'not a status change: the switch sends the state chosen, the same whatever is stored meanwhile';

const employeeRows = [
  {
    ...employees,
    name: 'employees: invite a member',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('POST', '/api/vendor/staff'),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Davet Et' }).click();
      const dialog = page.getByTestId('invite-dialog');
      await dialog.getByLabel('Telefon veya E-posta').fill(INVITED[i]);
      await dialog.getByRole('button', { name: 'Davet Gönder' }).click();
    },
    ...ANOTHER_BRANCH,
    landed: (ctx) => staffShown(ctx, 'invite-dialog'),
  },
  {
    ...employees,
    name: 'employees: add oneself',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'no form: a single press', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    // The owner left the staff list earlier and adds herself back (a second add is refused: already there).
    prepare: (state) => {
      member(state, 'st1').status = 'removed';
    },
    request: is('PUT', '/api/vendor/staff'),
    start: ({ slot }) => slot.getByRole('button', { name: 'Kendimi Ekle' }).click(),
    ...ANOTHER_BRANCH,
    landed: (ctx) => staffShown(ctx),
  },
  {
    ...employees,
    name: 'employees: switch a member on or off',
    skip: { b2: SWITCH, b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    request: is('PATCH', /^\/api\/vendor\/staff\/st\d$/),
    start: ({ slot }, i = 0) => staffRow(slot, SWITCHED[i]).getByRole('switch').click(),
    busy: ({ slot }, i) => busyOf(staffRow(slot, SWITCHED[i]).getByRole('switch')),
    // The bio written on another device after the page read the member.
    changeElsewhere: (state) => {
      member(state, 'st2').bio = 'Başka cihazdan yazıldı';
    },
    kept: (state) => member(state, 'st2').bio === 'Başka cihazdan yazıldı' && member(state, 'st2').isActive === false,
    // The staff are the business's: switched in one branch, the member shows switched in the other.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async ({ h: harness, slot }, i) => {
      const on = member(harness.state, SWITCHED[i]).isActive === true;
      const control = staffRow(slot, SWITCHED[i]).getByRole('switch');
      return (await control.count()) === 1 && (await control.isEnabled()) && (await control.getAttribute('aria-checked')) === String(on);
    },
  },
  {
    ...employees,
    name: 'employees: edit a profile',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PATCH', /^\/api\/vendor\/staff\/st[24]$/),
    start: async (ctx, i = 0) => {
      const dialog = await openStaffDialog(ctx, EDITED[i], 'Düzenle', 'edit-dialog');
      await dialog.getByLabel('Meslek / Uzmanlık').fill(PROFESSIONS[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async (ctx) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'Düzenle', 'edit-dialog');
      await dialog.getByLabel('Meslek / Uzmanlık').fill(PROFESSIONS[0]);
    },
    save: ({ page }) => page.getByTestId('edit-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    // The staff are the business's: the profile saved shows in another branch.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async ({ page, slot }, i) =>
      (await staffRow(slot, EDITED[i]).getByText(PROFESSIONS[i]).count()) > 0 && (await page.getByTestId('edit-dialog').count()) === 0,
    changeElsewhere: (state) => {
      member(state, 'st2').bio = 'Başka cihazdan yazıldı';
    },
    kept: (state) => member(state, 'st2').bio === 'Başka cihazdan yazıldı' && member(state, 'st2').profession === 'Baş Barista',
  },
  {
    ...employees,
    name: "employees: choose a member's services",
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PATCH', /^\/api\/vendor\/staff\/st[12]$/),
    failRead: 'GET /api/vendor/businesses/shared-catalog',
    start: async (ctx, i = 0) => {
      const dialog = await openStaffDialog(ctx, CHOSEN[i], 'Hizmetler', 'services-dialog');
      // With the catalogue read failed there is nothing to tick: the save alone must not go.
      const second = dialog.locator('[data-service-id="ortak_svc_2"] input');
      await dialog.locator('[data-service-id="ortak_svc_1"]').or(dialog.getByRole('alert')).first().waitFor();
      if ((await second.count()) > 0) await second.check();
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async (ctx) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'Hizmetler', 'services-dialog');
      await dialog.locator('[data-service-id="ortak_svc_2"] input').check();
    },
    save: ({ page }) => page.getByTestId('services-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    // Saved, the dialog closes; opened again on the member, it shows the stored choice.
    landed: async (ctx, i) => {
      if ((await ctx.page.getByTestId('services-dialog').count()) > 0) return false;
      const dialog = await openStaffDialog(ctx, CHOSEN[i], 'Hizmetler', 'services-dialog');
      await dialog.locator('[data-service-id="ortak_svc_2"]').waitFor();
      const ticked = await dialog.locator('[data-service-id="ortak_svc_2"] input').isChecked();
      await dialog.getByRole('button', { name: 'Vazgeç' }).click();
      await dialog.waitFor({ state: 'detached' });
      return ticked === member(ctx.h.state, CHOSEN[i]).serviceIds.includes('ortak_svc_2') && ticked;
    },
    changeElsewhere: (state) => {
      member(state, 'st2').serviceIds = [...member(state, 'st2').serviceIds, 'svc_elsewhere'];
    },
    kept: (state) => ['ortak_svc_1', 'ortak_svc_2', 'svc_elsewhere'].every((id) => member(state, 'st2').serviceIds.includes(id)),
  },
  {
    ...employees,
    name: 'employees: remove a member',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    request: is('DELETE', /^\/api\/vendor\/staff\/st[35]$/),
    busy: ({ slot }, i) => busyOf(staffRow(slot, REMOVED[i]).getByRole('button', { name: 'Kaldır' })),
    beforeBusy: refusing('DELETE /api/vendor/staff'),
    start: async ({ page, slot }, i = 0) => {
      await staffRow(slot, REMOVED[i]).getByRole('button', { name: 'Kaldır' }).click();
      await confirm(page, 'Kaldır');
    },
    ...ANOTHER_BRANCH,
    landed: (ctx) => staffShown(ctx, 'confirm-dialog'),
  },
  {
    ...employees,
    name: 'employees: add a day off',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: ONE_RECORD, f: 'a modal dialog that cannot be closed while its save runs: nothing is left behind it; the employees case checks a note typed while a day off saves stays' },
    request: is('POST', '/api/vendor/staff/st2/blocked-dates'),
    start: async (ctx, i = 0) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'İzin Günleri', 'days-off-dialog');
      const date = dialog.locator('input[type="date"]');
      await date.fill(dayAfter(await date.getAttribute('min'), i));
      await dialog.getByRole('button', { name: 'Ekle' }).click();
    },
    ...ANOTHER_BRANCH,
    landed: async (ctx, i) =>
      member(ctx.h.state, 'st2').blockedDates.length === 2 + i && (await daysOffShown(ctx, 'st2')),
  },
  {
    ...employees,
    name: 'employees: remove a day off',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a single press', e: ONE_RECORD, f: 'no form: a single press' },
    prepare: (state) => {
      const days = member(state, 'st2').blockedDates;
      days.push({ id: 'bd2', date: dayAfter(days[0].date, 3), note: null });
    },
    request: is('DELETE', /^\/api\/vendor\/staff\/st2\/blocked-dates\/bd[12]$/),
    start: async (ctx, i = 0) => {
      const day = member(ctx.h.state, 'st2').blockedDates.find((d) => d.id === DAYS_OFF[i]).date;
      // Its row's date, for busy: the service forgets the day before its answer comes.
      (ctx.days ??= [])[i] = day;
      // A dialog a question before left open lists the days as they were then: opened again, it reads them anew.
      const open = ctx.page.getByTestId('days-off-dialog');
      if ((await open.isVisible()) && (await open.locator(`[data-day="${day}"]`).count()) === 0) {
        await open.getByRole('button', { name: 'Kapat' }).click();
        await open.waitFor({ state: 'detached' });
      }
      const dialog = await openStaffDialog(ctx, 'st2', 'İzin Günleri', 'days-off-dialog');
      await dialog.locator(`[data-day="${day}"]`).getByRole('button', { name: 'İzni kaldır' }).click();
    },
    busy: (ctx, i) => busyOf(ctx.page.getByTestId('days-off-dialog').locator(`[data-day="${ctx.days[i]}"]`).getByRole('button', { name: 'İzni kaldır' })),
    beforeBusy: refusing('DELETE /api/vendor/staff/blocked-dates'),
    ...ANOTHER_BRANCH,
    landed: async (ctx, i) =>
      member(ctx.h.state, 'st2').blockedDates.length === 1 - i && (await daysOffShown(ctx, 'st2')),
  },
  {
    ...employees,
    name: 'employees: assign a branch manager',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('POST', '/api/vendor/businesses/managers'),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByTestId('managers-section').getByRole('button', { name: 'Yönetici Ata' }).click();
      const dialog = page.getByTestId('manager-dialog');
      await dialog.getByLabel('Şube').selectOption('br2');
      await dialog.getByPlaceholder('yonetici@ornek.com').fill(MANAGERS[i]);
      await dialog.getByRole('button', { name: 'Ata' }).click();
    },
    ...ANOTHER_BRANCH,
    landed: (ctx) => managersShown(ctx, 'manager-dialog'),
  },
  {
    ...employees,
    name: 'employees: remove a branch manager',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    request: is('DELETE', '/api/vendor/businesses/managers'),
    busy: ({ slot }, i) => busyOf(manager(slot, UNASSIGNED[i]).getByRole('button')),
    beforeBusy: refusing('DELETE /api/vendor/businesses/managers'),
    start: async ({ page, slot }, i = 0) => {
      await manager(slot, UNASSIGNED[i]).getByRole('button').click();
      await confirm(page, 'Sil');
    },
    ...ANOTHER_BRANCH,
    landed: (ctx) => managersShown(ctx, 'confirm-dialog'),
  },
];

writeTable(h, employeeRows);

// ---- fields -------------------------------------------------------------------

const patches = (id) => h.state.log.filter((r) => r.method === 'PATCH' && r.path === `/api/vendor/staff/${id}`).map((r) => r.body);

describe("a member's years field", () => {
  async function openEdit() {
    const { page, problems } = await h.openPanel({ page: 'calisanlar' });
    await page.getByTestId('staff-table').locator('tr[data-row-id="st2"]').getByRole('button', { name: 'Düzenle' }).click();
    return { page, problems, dialog: page.getByTestId('edit-dialog') };
  }

  // [typed, the years stored after the save] — st2 has 4 stored.
  for (const [typed, years] of [[null, 4], ['3,5', 3], ['12', 12]]) {
    it(`${typed === null ? 'keeps the stored years when saved unchanged' : `stores ${JSON.stringify(typed)} as ${years}`}`, async () => {
      const { page, dialog, problems } = await openEdit();
      assert.equal(await dialog.getByLabel('Kıdem (yıl)').inputValue(), '4');
      if (typed !== null) await dialog.getByLabel('Kıdem (yıl)').fill(typed);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
      await page.getByTestId('toast').getByText('Kaydedildi', { exact: true }).waitFor();
      assert.equal(member(h.state, 'st2').experience, years);
      assert.deepEqual(problems, []);
    });
  }

  for (const typed of ['abc', '-5']) {
    it(`refuses ${JSON.stringify(typed)} under the field and saves nothing`, async () => {
      const { dialog } = await openEdit();
      await dialog.getByLabel('Kıdem (yıl)').fill(typed);
      await dialog.getByText('Kıdemi yıl olarak yazın (ör. 3)').waitFor();
      assert.equal(await dialog.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
      await dialog.getByLabel('Kıdem (yıl)').press('Enter');
      await new Promise((r) => setTimeout(r, 200));
      assert.deepEqual(patches('st2'), []);
      assert.equal(member(h.state, 'st2').experience, 4);
    });
  }
});
