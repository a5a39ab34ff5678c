// Every write of the employees and branches pages through the four checks of
// the write table (scope, fresh record, failed read, busy rows), and the
// fields of those pages that hold times and numbers: a stored value saved
// back unchanged, text typed short or cleared, text that is no number.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { writeTable } from './write-table.mjs';

const h = pageHarness();

const is = (method, path) => (m, p) => m === method && (typeof path === 'string' ? p === path : path.test(p));
const b1 = (state) => state.businesses.find((b) => b.id === 'b1');
const member = (state, id) => state.staff.find((m) => m.id === id);
/** Busy: the control is there and disabled (a row that left after its answer is not busy). */
// Read at once, without waiting: the control may go between a count and a read.
const busyOf = (control) => control.evaluateAll((els) => els.length === 1 && (els[0].disabled === true || els[0].getAttribute('aria-disabled') === 'true'));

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
  if (!(await dialog.isVisible())) await staffRow(slot, id).getByRole('button', { name: button }).click();
  return dialog;
};
const confirm = (page, name) => page.getByTestId('confirm-dialog').getByRole('button', { name }).click();
const SWITCHED = ['st2', 'st4'];
const EDITED = ['st2', 'st4'];
const PROFESSIONS = ['Baş Barista', 'Kıdemli Barista'];
const manager = (slot, id) => slot.getByTestId('managers-section').locator(`[data-manager="${id}"]`);

const employeeRows = [
  {
    ...employees,
    name: 'employees: invite a member',
    request: is('POST', '/api/vendor/staff'),
    start: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Davet Et' }).click();
      const dialog = page.getByTestId('invite-dialog');
      await dialog.getByLabel('Telefon veya E-posta').fill('+90 555 000 00 01');
      await dialog.getByRole('button', { name: 'Davet Gönder' }).click();
    },
  },
  {
    ...employees,
    name: 'employees: add oneself',
    request: is('PUT', '/api/vendor/staff'),
    start: ({ slot }) => slot.getByRole('button', { name: 'Kendimi Ekle' }).click(),
  },
  {
    ...employees,
    name: 'employees: switch a member on or off',
    request: is('PATCH', /^\/api\/vendor\/staff\/st\d$/),
    start: ({ slot }, i = 0) => staffRow(slot, SWITCHED[i]).getByRole('switch').click(),
    busy: ({ slot }, i) => busyOf(staffRow(slot, SWITCHED[i]).getByRole('switch')),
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
    request: is('PATCH', /^\/api\/vendor\/staff\/st[24]$/),
    start: async (ctx, i = 0) => {
      const dialog = await openStaffDialog(ctx, EDITED[i], 'Düzenle', 'edit-dialog');
      await dialog.getByLabel('Meslek / Uzmanlık').fill(PROFESSIONS[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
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
    request: is('PATCH', '/api/vendor/staff/st2'),
    failRead: 'GET /api/vendor/businesses/shared-catalog',
    start: async (ctx) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'Hizmetler', 'services-dialog');
      // With the catalogue read failed there is nothing to tick: the save alone must not go.
      const second = dialog.locator('[data-service-id="ortak_svc_2"] input');
      await dialog.getByText(/Mert Kaya/).waitFor();
      if ((await second.count()) > 0) await second.check();
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    changeElsewhere: (state) => {
      member(state, 'st2').serviceIds = [...member(state, 'st2').serviceIds, 'svc_elsewhere'];
    },
    kept: (state) => ['ortak_svc_1', 'ortak_svc_2', 'svc_elsewhere'].every((id) => member(state, 'st2').serviceIds.includes(id)),
  },
  {
    ...employees,
    name: 'employees: remove a member',
    request: is('DELETE', '/api/vendor/staff/st5'),
    start: async ({ page, slot }) => {
      await staffRow(slot, 'st5').getByRole('button', { name: 'Kaldır' }).click();
      await confirm(page, 'Kaldır');
    },
  },
  {
    ...employees,
    name: 'employees: add a day off',
    request: is('POST', '/api/vendor/staff/st2/blocked-dates'),
    start: async (ctx) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'İzin Günleri', 'days-off-dialog');
      const date = dialog.locator('input[type="date"]');
      await date.fill(await date.getAttribute('min'));
      await dialog.getByRole('button', { name: 'Ekle' }).click();
    },
  },
  {
    ...employees,
    name: 'employees: remove a day off',
    request: is('DELETE', '/api/vendor/staff/st2/blocked-dates/bd1'),
    start: async (ctx) => {
      const dialog = await openStaffDialog(ctx, 'st2', 'İzin Günleri', 'days-off-dialog');
      await dialog.getByTestId('days-off').getByRole('button', { name: 'İzni kaldır' }).click();
    },
  },
  {
    ...employees,
    name: 'employees: assign a branch manager',
    request: is('POST', '/api/vendor/businesses/managers'),
    start: async ({ page, slot }) => {
      await slot.getByTestId('managers-section').getByRole('button', { name: 'Yönetici Ata' }).click();
      const dialog = page.getByTestId('manager-dialog');
      await dialog.getByLabel('Şube').selectOption('br2');
      await dialog.getByPlaceholder('yonetici@ornek.com').fill('yeni@example.com');
      await dialog.getByRole('button', { name: 'Ata' }).click();
    },
  },
  {
    ...employees,
    name: 'employees: remove a branch manager',
    request: is('DELETE', '/api/vendor/businesses/managers'),
    start: async ({ page, slot }) => {
      await manager(slot, 'u30').getByRole('button').click();
      await confirm(page, 'Sil');
    },
  },
];

// ---- branches ---------------------------------------------------------------

const card = (slot, id) => slot.getByTestId('branch-list').locator(`[data-branch-id="${id}"]`);
const branches = (tab, shown) => ({
  page: 'subeler',
  business: 'b1',
  switchTo: 'b2',
  failRead: true,
  ready: async ({ slot }) => {
    await card(slot, 'br2').waitFor();
    if (tab) {
      await slot.getByRole('tab', { name: tab }).click();
      await slot.getByTestId(shown).first().waitFor();
    }
  },
});
const oldBranch = (state, extra = {}) => b1(state).branches.push({ id: 'br9', name: 'Eski Şube', isActive: true, isMain: false, ...extra });
const REOPENED = ['br2', 'br9'];
const staffMember = (slot, id) => slot.getByTestId('staff-list').locator(`[data-staff-id="${id}"]`);
const sharedServices = (state) => b1(state).defaultServices;
const sharedProduct = (state, id) => b1(state).defaultProducts.find((e) => e.id === id);
/** Another page of the panel, opened from the sidebar; the first stays mounted with its write running. */
const pageSlot = async ({ h: harness, page }, id) => {
  await harness.goTo(page, id);
  return page.locator(`main#icerik [data-panel-slot="${id}"]`);
};

const branchRows = [
  {
    ...branches(),
    name: 'branches: add a branch',
    // A new branch is built from its form alone: no read holds it.
    failRead: false,
    request: is('POST', '/api/payment/branch-add'),
    start: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Şube Ekle' }).click();
      const form = page.getByTestId('branch-form');
      await form.getByLabel('Şube Adı').fill('Moda');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
  },
  {
    ...branches(),
    name: 'branches: edit a branch',
    request: is('PATCH', '/api/vendor/businesses/branches'),
    start: async ({ page, slot }) => {
      await card(slot, 'br2').getByRole('button', { name: 'Düzenle' }).click();
      const form = page.getByTestId('branch-form');
      await form.getByLabel('İlçe').fill('Moda');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    changeElsewhere: (state) => {
      b1(state).branches[1].phone = '0216 999 00 00';
    },
    kept: (state) => b1(state).branches[1].phone === '0216 999 00 00' && b1(state).branches[1].district === 'Moda',
  },
  {
    ...branches(),
    name: 'branches: reopen a branch',
    prepare: (state) => {
      b1(state).branches[1].isActive = false;
      oldBranch(state, { isActive: false });
    },
    request: is('POST', '/api/payment/branch-add'),
    start: ({ slot }, i = 0) => card(slot, REOPENED[i]).getByRole('button', { name: 'Yeniden aç' }).click(),
    // A reopened branch loses its reopen button; its edit button stays, busy with the row.
    busy: ({ slot }, i) => busyOf(card(slot, REOPENED[i]).getByRole('button', { name: 'Düzenle' })),
  },
  {
    ...branches(),
    name: 'branches: publish the shared catalogue in a branch',
    request: is('POST', '/api/vendor/businesses/shared-catalog/sync-branch'),
    start: ({ slot }, i = 0) => card(slot, ['br1', 'br2'][i]).getByRole('button', { name: 'Ortak kataloğu şubeye ekle' }).click(),
    busy: ({ slot }, i) => busyOf(card(slot, ['br1', 'br2'][i]).getByRole('button', { name: 'Ortak kataloğu şubeye ekle' })),
  },
  {
    ...branches(),
    name: 'branches: delete a branch',
    prepare: (state) => oldBranch(state),
    request: is('DELETE', '/api/vendor/businesses/branches'),
    start: async ({ page, slot }) => {
      await card(slot, 'br9').getByRole('button', { name: 'Sil Eski Şube' }).click();
      await page.getByTestId('branch-delete').getByRole('button', { name: 'Sil' }).click();
    },
  },
  {
    ...branches('Ortak Ürünler', 'branch-entries'),
    name: "branches: share a branch's own product",
    request: is('POST', '/api/vendor/businesses/shared-catalog/add-from-branch'),
    start: ({ slot }) => slot.getByTestId('branch-entries').locator('[data-entry-id="bp1"]').getByRole('button').click(),
  },
  {
    ...branches('Ortak Hizmetler', 'shared-entries'),
    name: 'branches: edit a shared service',
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    start: async ({ page, slot }) => {
      await slot.getByTestId('shared-entries').getByRole('button', { name: 'Düzenle Kahve tadım atölyesi' }).click();
      const dialog = page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' });
      await dialog.getByLabel('Fiyat (TL) *').fill('400');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    // Another entry added, and the very entry's description and length written, on another device.
    changeElsewhere: (state) => {
      sharedServices(state).push({ id: 'ortak_svc_9', name: 'Latte sanatı', price: 500, category: 'Atölye', isActive: true });
      Object.assign(sharedServices(state)[0], { description: 'Başka cihazda yazılan açıklama', duration: 75 });
    },
    kept: (state) => {
      const edited = sharedServices(state)[0];
      return sharedServices(state).some((s) => s.id === 'ortak_svc_9') && edited.price === 400 && edited.description === 'Başka cihazda yazılan açıklama' && edited.duration === 75;
    },
  },
  {
    ...branches('Ortak Ürünler', 'shared-entries'),
    name: 'branches: edit a shared product',
    // The scope and the failed read are the shared service's above: this row is about the stored entry.
    switchTo: undefined,
    failRead: undefined,
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    start: async ({ page, slot }) => {
      await slot.getByTestId('shared-entries').getByRole('button', { name: 'Düzenle Etiyopya Kahve Çekirdeği' }).click();
      const dialog = page.getByRole('dialog').filter({ hasText: 'Ortak Ürünü Düzenle' });
      await dialog.getByLabel('Ad *').fill('Etiyopya Yirgacheffe');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    // Sales took the stock down and a description was written while the form was open.
    changeElsewhere: (state) => void Object.assign(sharedProduct(state, 'ortak_4'), { stock: 1.75, description: 'Yıkanmış işlem' }),
    kept: (state) => {
      const e = sharedProduct(state, 'ortak_4');
      // Lists it never had stay away: only what the user changed is written.
      return e.name === 'Etiyopya Yirgacheffe' && e.stock === 1.75 && e.description === 'Yıkanmış işlem' && !('deliveryOptions' in e) && !('variants' in e);
    },
  },
  {
    ...branches('Ortak Hizmetler', 'shared-entries'),
    name: 'branches: delete a shared service',
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    changeElsewhere: (state) => {
      sharedServices(state).push({ id: 'ortak_svc_9', name: 'Latte sanatı', price: 500, category: 'Atölye', isActive: true });
    },
    kept: (state) => sharedServices(state).map((s) => s.id).join() === 'ortak_svc_2,ortak_svc_9',
    // With a service of a branch moved into the same list on the products page at the same time.
    twoAtOnce: true,
    start: async (ctx, i = 0) => {
      if (i === 0) {
        await ctx.slot.getByTestId('shared-entries').getByRole('button', { name: 'Sil Kahve tadım atölyesi' }).click();
        await confirm(ctx.page, 'Sil');
        return;
      }
      const products = await pageSlot(ctx, 'urunler');
      await products.getByRole('tab', { name: /^Hizmetler/ }).click();
      await products.locator('[data-testid="entry"][data-entry-id="bs1"]').getByRole('button', { name: 'Ortak Kataloga Taşı' }).click();
    },
    bothKept: (state) => {
      const names = sharedServices(state).map((s) => s.name);
      return !names.includes('Kahve tadım atölyesi') && names.includes(state.services.find((x) => x.id === 'bs1').name);
    },
  },
  {
    ...branches('Kategoriler', 'category-list'),
    name: "branches: add one of the business's categories",
    request: is('PUT', '/api/vendor/businesses'),
    start: async ({ slot }) => {
      const input = slot.getByPlaceholder('Yeni kategori adı...');
      await input.fill('Çorbalar');
      await input.press('Enter');
    },
    // Another device added one name and removed another after the page read the list.
    changeElsewhere: (state) => {
      b1(state).customCategories = ['Sıcak İçecekler', 'Kahvaltı'];
    },
    kept: (state) => {
      const names = b1(state).customCategories;
      return names.includes('Kahvaltı') && names.includes('Çorbalar') && !names.includes('Tatlılar');
    },
  },
  {
    ...branches('Yetkililer', 'authority-list'),
    name: 'branches: add an authority',
    request: is('POST', '/api/vendor/businesses/managers'),
    start: async ({ page, slot }) => {
      await slot.getByRole('button', { name: 'Yetkili Ekle' }).click();
      const dialog = page.getByTestId('authority-dialog');
      await dialog.getByLabel('E-posta').fill('yeni@ornek.com');
      await dialog.getByLabel('Şube', { exact: true }).selectOption('br2');
      await dialog.getByRole('button', { name: 'Ekle' }).click();
    },
  },
  {
    ...branches('Yetkililer', 'authority-list'),
    name: 'branches: remove an authority',
    request: is('DELETE', '/api/vendor/businesses/managers'),
    start: ({ slot }) => slot.getByTestId('authority-list').locator('[data-user-id="u30"]').getByRole('button', { name: 'Yetkiliyi Kaldır' }).click(),
  },
  {
    ...branches('Yetkililer', 'staff-list'),
    name: "branches: choose a member's services",
    request: is('PATCH', '/api/vendor/staff/st2'),
    start: async ({ page, slot }) => {
      await staffMember(slot, 'st2').getByRole('button', { name: 'Hizmetler' }).click();
      const dialog = page.getByTestId('staff-services-dialog');
      await dialog.getByRole('button', { name: 'Tümünü seç' }).click();
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    changeElsewhere: (state) => {
      member(state, 'st2').serviceIds = [...member(state, 'st2').serviceIds, 'svc_elsewhere'];
    },
    kept: (state) => ['ortak_svc_1', 'ortak_svc_2', 'svc_elsewhere'].every((id) => member(state, 'st2').serviceIds.includes(id)),
  },
  {
    ...branches('Yetkililer', 'staff-list'),
    name: "branches: set a member's personal hours",
    request: is('PATCH', '/api/vendor/staff/st2'),
    start: async ({ page, slot }) => {
      await staffMember(slot, 'st2').getByRole('button', { name: 'Saatler' }).click();
      const dialog = page.getByTestId('staff-hours-dialog');
      await dialog.getByTestId('custom-hours').click();
      await dialog.getByLabel('Pzt 1', { exact: true }).fill('08:00');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    // Saturday was set on another device after the page read the member.
    changeElsewhere: (state) => {
      member(state, 'st2').workingHours = [{ day: 'saturday', closed: false, timeRanges: [{ start: '11:00', end: '15:00' }] }];
    },
    kept: (state) => {
      const week = member(state, 'st2').workingHours ?? [];
      const day = (name) => week.find((d) => d.day === name);
      return day('saturday')?.timeRanges[0].start === '11:00' && day('monday')?.timeRanges[0].start === '08:00';
    },
  },
];

writeTable(h, [...employeeRows, ...branchRows]);

// ---- fields -------------------------------------------------------------------

const patches = (id) => h.state.log.filter((r) => r.method === 'PATCH' && r.path === `/api/vendor/staff/${id}`).map((r) => r.body);

async function openHours(stored) {
  member(h.state, 'st2').workingHours = stored;
  const { page, problems } = await h.openPanel({ page: 'subeler' });
  await page.getByRole('tab', { name: 'Yetkililer' }).click();
  await page.getByTestId('staff-list').locator('[data-staff-id="st2"]').getByRole('button', { name: 'Saatler' }).click();
  return { page, problems, dialog: page.getByTestId('staff-hours-dialog') };
}

const MONDAY = [{ day: 'monday', closed: false, timeRanges: [{ start: '10:00', end: '16:30' }] }];
const mondayOf = () => member(h.state, 'st2').workingHours.find((d) => d.day === 'monday').timeRanges[0];

describe("a member's hours fields", () => {
  // [what, the user's steps in the Monday fields (true: they sent the form), the stored Monday after the save]
  const saved = [
    ['a stored time saved back unchanged', async () => false, { start: '10:00', end: '16:30' }],
    ['"1730" sent with Enter', async (d) => {
      await d.getByLabel('Pzt 1 –').fill('1730');
      await d.getByLabel('Pzt 1 –').press('Enter');
      return true;
    }, { start: '10:00', end: '17:30' }],
    ['"830" left for the next field', async (d) => {
      await d.getByLabel('Pzt 1', { exact: true }).fill('830');
      await d.getByLabel('Pzt 1 –').focus();
      return false;
    }, { start: '08:30', end: '16:30' }],
  ];
  for (const [what, steps, monday] of saved) {
    it(`stores ${what}`, async () => {
      const { page, dialog, problems } = await openHours(MONDAY);
      assert.equal(await dialog.getByLabel('Pzt 1', { exact: true }).inputValue(), '10:00');
      if (!(await steps(dialog))) await dialog.getByRole('button', { name: 'Kaydet' }).click();
      await page.getByTestId('toast').getByText('Çalışma saatleri kaydedildi').waitFor();
      assert.deepEqual(mondayOf(), monday);
      assert.deepEqual(problems, []);
    });
  }

  for (const field of ['Pzt 1', 'Pzt 1 –']) {
    it(`refuses a cleared ${field.endsWith('–') ? 'closing' : 'opening'} time and names its day`, async () => {
      const { dialog } = await openHours(MONDAY);
      await dialog.getByLabel(field, { exact: true }).fill('');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
      await dialog.getByRole('alert').getByText('Pazartesi: başlangıç ve bitiş saatini girin').waitFor();
      assert.deepEqual(patches('st2'), []);
      assert.deepEqual(mondayOf(), MONDAY[0].timeRanges[0]);
    });
  }
});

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
