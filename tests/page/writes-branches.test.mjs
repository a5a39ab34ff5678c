// Every write of the branches page through the four checks of the write table
// (scope, fresh record, failed read, busy rows), and a member's hours fields
// there: a stored time saved back unchanged, text typed short or cleared.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { ANOTHER_BRANCH, b1, busyOf, is, member, ONE_DIALOG, refusing, sameIds } from './staff-writes.mjs';
import { moveTo, writeTable } from './write-table.mjs';

const h = pageHarness();
const confirm = (page, name) => page.getByTestId('confirm-dialog').getByRole('button', { name }).click();

// ---- branches ---------------------------------------------------------------

const card = (slot, id) => slot.getByTestId('branch-list').locator(`[data-branch-id="${id}"]`);
const branches = (tab, shown) => ({
  page: 'subeler',
  business: 'b1',
  switchTo: 'b2',
  failRead: true,
  // The tab a question chose stays chosen: the branch list's own is chosen again between two.
  reset: async ({ slot }) => {
    if (tab) await slot.getByRole('tab', { name: 'Şubeler', exact: true }).click();
  },
  ready: async ({ slot }) => {
    await card(slot, 'br2').waitFor();
    if (tab) {
      await slot.getByRole('tab', { name: tab }).click();
      await slot.getByTestId(shown).first().waitFor();
    }
  },
});
const oldBranch = (state, extra = {}) => b1(state).branches.push({ id: 'br9', name: 'Eski Şube', isActive: true, isMain: false, ...extra });
const olderBranch = (state, extra = {}) => b1(state).branches.push({ id: 'br8', name: 'Daha Eski Şube', isActive: true, isMain: false, ...extra });
const REOPENED = ['br9', 'br8'];
const DELETED = ['br9', 'br8'];
const ADDED_BRANCHES = ['Moda', 'Kadıköy'];
const DISTRICTS = [['br2', 'Moda'], ['br1', 'Kadıköy']];
const PUBLISHED = ['br1', 'br2'];
const SHARED_FROM_BRANCH = ['bp1', 'bp2'];
const SHARED_SERVICES_FROM_BRANCH = ['bs1', 'bs2'];
const ownService = (state, id) => state.services.find((s) => s.id === id);
/** A second service of the branch's own, for two rows at once. */
const ownServices = (state) => {
  state.services.push({ id: 'bs2', businessId: 'b1', branchId: 'br1', name: 'Barista atölyesi', duration: 90, price: 450, category: 'Atölye', isActive: true, variants: [] });
};
const SERVICE_PRICES = [['Kahve tadım atölyesi', 400], ['Barista eğitimi (başlangıç)', 1600]];
const NEW_CATEGORIES = ['Çorbalar', 'Salatalar', 'Kahvaltılıklar'];
const AUTHORITIES = ['yeni@ornek.com', 'ikinci@ornek.com'];
const UNLISTED = ['u30', 'u31'];
const MEMBERS = ['st2', 'st4'];
const MONDAY_STARTS = ['08:00', '07:30'];
const idsIn = (list, attribute) => list.evaluateAll((els, a) => els.map((e) => e.getAttribute(a)), attribute);
const closed = async (page, testId) => (await page.getByTestId(testId).count()) === 0;
/** The branch cards list the stored branches, those closed with their reopen button. */
const branchesShown = async ({ h: harness, slot }) => {
  const stored = b1(harness.state).branches;
  if (!sameIds(await idsIn(slot.getByTestId('branch-list').locator('[data-branch-id]'), 'data-branch-id'), stored.map((b) => b.id))) return false;
  const passive = stored.filter((b) => b.isActive === false).map((b) => b.id);
  const reopenable = await slot.getByTestId('branch-list').locator('[data-branch-id]').evaluateAll((cards) =>
    cards.filter((c) => [...c.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Yeniden aç')).map((c) => c.getAttribute('data-branch-id')));
  return sameIds(reopenable, passive);
};
/** The page started anew (back in its business) shows its first tab: the row's own is chosen again. */
const onTab = async (slot, name) => {
  const tab = slot.getByRole('tab', { name });
  if ((await tab.getAttribute('aria-selected')) !== 'true') await tab.click();
};
/** `landed` on the row's own tab. */
const onItsTab = (name, landed) => async (ctx, ...rest) => {
  await onTab(ctx.slot, name);
  return landed(ctx, ...rest);
};
/** The shared list of a kind lists the stored entries, each with its stored price. */
const sharedShown = async ({ h: harness, slot }, kind) => {
  const stored = kind === 'service' ? sharedServices(harness.state) : b1(harness.state).defaultProducts;
  const list = slot.getByTestId('shared-entries').locator('[data-entry-id]');
  if (!sameIds(await idsIn(list, 'data-entry-id'), stored.map((e) => e.id))) return false;
  const prices = await list.evaluateAll((els) => els.map((e) => e.innerText));
  return stored.every((e) => prices.some((text) => text.includes(new Intl.NumberFormat('tr-TR').format(e.price))));
};
/** The authorities listed are the business's stored managers. */
const authoritiesShown = async ({ h: harness, slot }) =>
  sameIds(await idsIn(slot.getByTestId('authority-list').locator('[data-user-id]'), 'data-user-id'), harness.state.managers.filter((m) => m.businessId === 'b1').map((m) => m.userId));
const staffMember = (slot, id) => slot.getByTestId('staff-list').locator(`[data-staff-id="${id}"]`);
const sharedServices = (state) => b1(state).defaultServices;
const sharedProduct = (state, id) => b1(state).defaultProducts.find((e) => e.id === id);
const product = (state, id) => state.products.find((p) => p.id === id);
// [entry, name as stored, name given]
const SHARED_RENAMED = [['ortak_4', 'Etiyopya Kahve Çekirdeği', 'Etiyopya Yirgacheffe'], ['ortak_2', 'Ev Yapımı Limonata', 'Limonata (ev yapımı)']];
const sharedProductDialog = (page) => page.getByRole('dialog').filter({ hasText: 'Ortak Ürünü Düzenle' });
const editSharedProduct = async ({ page, slot }, i) => {
  await slot.getByTestId('shared-entries').getByRole('button', { name: `Düzenle ${SHARED_RENAMED[i][1]}` }).click();
  await sharedProductDialog(page).getByLabel('Ad *').fill(SHARED_RENAMED[i][2]);
};
/** Another page of the panel, opened from the sidebar; the first stays mounted with its write running. */
const pageSlot = async ({ h: harness, page }, id) => {
  // A write started here may still run: leaving asks first.
  await moveTo(harness, page, id);
  return page.locator(`main#icerik [data-panel-slot="${id}"]`);
};

const branchRows = [
  {
    ...branches(),
    name: 'branches: add a branch',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', c: 'a new branch is built from its form alone: no read holds it', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    // A new branch is built from its form alone: no read holds it.
    failRead: false,
    request: is('POST', '/api/payment/branch-add'),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Şube Ekle' }).click();
      const form = page.getByTestId('branch-form');
      await form.getByLabel('Şube Adı').fill(ADDED_BRANCHES[i]);
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    // The branches are the business's: a write lands in another branch, and after a dropped answer the page
    // back in its business shows what is stored.
    ...ANOTHER_BRANCH,
    landed: async (ctx) => (await closed(ctx.page, 'branch-form')) && branchesShown(ctx),
  },
  {
    ...branches(),
    name: 'branches: edit a branch',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PATCH', '/api/vendor/businesses/branches'),
    start: async ({ page, slot }, i = 0) => {
      const [id, district] = DISTRICTS[i];
      await card(slot, id).getByRole('button', { name: 'Düzenle' }).click();
      const form = page.getByTestId('branch-form');
      await form.getByLabel('İlçe').fill(district);
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await card(slot, 'br2').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('branch-form').getByLabel('İlçe').fill('Moda');
    },
    save: ({ page }) => page.getByTestId('branch-form').getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    landed: async ({ h: harness, page, slot }, i) => {
      const [id, district] = DISTRICTS[i];
      return (await closed(page, 'branch-form')) && b1(harness.state).branches.find((b) => b.id === id).district === district && (await card(slot, id).getByText(district).count()) > 0;
    },
    changeElsewhere: (state) => {
      b1(state).branches[1].phone = '0216 999 00 00';
    },
    kept: (state) => b1(state).branches[1].phone === '0216 999 00 00' && b1(state).branches[1].district === 'Moda',
  },
  {
    ...branches(),
    name: 'branches: reopen a branch',
    skip: { b2: 'not a status change: a reopen only opens, so a branch reopened elsewhere stays open', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    prepare: (state) => {
      oldBranch(state, { isActive: false });
      olderBranch(state, { isActive: false });
    },
    request: is('POST', '/api/payment/branch-add'),
    start: ({ slot }, i = 0) => card(slot, REOPENED[i]).getByRole('button', { name: 'Yeniden aç' }).click(),
    // Renamed on another device while closed.
    changeElsewhere: (state) => {
      b1(state).branches.find((b) => b.id === 'br9').name = 'Eski Şube (Moda)';
    },
    kept: (state) => {
      const b = b1(state).branches.find((x) => x.id === 'br9');
      return b.name === 'Eski Şube (Moda)' && b.isActive !== false;
    },
    ...ANOTHER_BRANCH,
    landed: (ctx) => branchesShown(ctx),
    // A reopened branch loses its reopen button; its edit button stays, busy with the row.
    busy: ({ slot }, i) => busyOf(card(slot, REOPENED[i]).getByRole('button', { name: 'Düzenle' })),
  },
  {
    ...branches(),
    name: 'branches: publish the shared catalogue in a branch',
    skip: { b2: 'not a status change', b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    request: is('POST', '/api/vendor/businesses/shared-catalog/sync-branch'),
    start: ({ slot }, i = 0) => card(slot, PUBLISHED[i]).getByRole('button', { name: 'Ortak kataloğu şubeye ekle' }).click(),
    // A shared entry added on another device after the page read the business.
    changeElsewhere: (state) => {
      b1(state).defaultProducts.push({ id: 'ortak_9', name: 'Başka şubeden eklenen', price: 10 });
    },
    kept: (state) => b1(state).defaultProducts.some((e) => e.id === 'ortak_9'),
    busy: ({ slot }, i) => busyOf(card(slot, PUBLISHED[i]).getByRole('button', { name: 'Ortak kataloğu şubeye ekle' })),
    // What it stores is drawn on the products page, not here: in another branch its answer says so; back, nothing of it shows.
    ...ANOTHER_BRANCH,
    landed: async ({ slot }, i, back) => back || (await slot.getByText('Ortak katalog şubeye eklendi').count()) > 0,
  },
  {
    ...branches(),
    name: 'branches: delete a branch',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', d: 'its dialog stays open, busy, until its answer: no second branch is deleted meanwhile', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    prepare: (state) => {
      oldBranch(state);
      olderBranch(state);
    },
    request: is('DELETE', '/api/vendor/businesses/branches'),
    start: async ({ page, slot }, i = 0) => {
      await card(slot, DELETED[i]).getByRole('button', { name: /^Sil / }).click();
      await page.getByTestId('branch-delete').getByRole('button', { name: 'Sil', exact: true }).click();
    },
    ...ANOTHER_BRANCH,
    landed: async (ctx) => (await closed(ctx.page, 'branch-delete')) && branchesShown(ctx),
  },
  {
    ...branches('Ortak Ürünler', 'branch-entries'),
    name: "branches: share a branch's own product",
    skip: { b2: 'not a status change', b3: 'no form: a single press', e: "each write sends one product's id: the service adds it, no stored list is written whole", f: 'no form: a single press' },
    request: is('POST', '/api/vendor/businesses/shared-catalog/add-from-branch'),
    start: ({ slot }, i = 0) => slot.getByTestId('branch-entries').locator(`[data-entry-id="${SHARED_FROM_BRANCH[i]}"]`).getByRole('button').click(),
    busy: ({ slot }, i) => busyOf(slot.getByTestId('branch-entries').locator(`[data-entry-id="${SHARED_FROM_BRANCH[i]}"]`).getByRole('button')),
    beforeBusy: refusing('POST /api/vendor/businesses/shared-catalog/add-from-branch'),
    changeElsewhere: (state) => {
      b1(state).defaultProducts.push({ id: 'ortak_9', name: 'Başka şubeden eklenen', price: 10 });
    },
    kept: (state) => ['Başka şubeden eklenen', product(state, 'bp1').name].every((name) => b1(state).defaultProducts.some((e) => e.name === name)),
    ...ANOTHER_BRANCH,
    landed: onItsTab('Ortak Ürünler', (ctx) => sharedShown(ctx, 'product')),
  },
  {
    ...branches('Ortak Hizmetler', 'branch-entries'),
    name: "branches: share a branch's own service",
    skip: { b2: 'not a status change', b3: 'no form: a single press', e: "each write sends one service's id: the service adds it, no stored list is written whole", f: 'no form: a single press' },
    prepare: ownServices,
    request: is('POST', '/api/vendor/businesses/shared-catalog/add-service-from-branch'),
    start: ({ slot }, i = 0) => slot.getByTestId('branch-entries').locator(`[data-entry-id="${SHARED_SERVICES_FROM_BRANCH[i]}"]`).getByRole('button').click(),
    busy: ({ slot }, i) => busyOf(slot.getByTestId('branch-entries').locator(`[data-entry-id="${SHARED_SERVICES_FROM_BRANCH[i]}"]`).getByRole('button')),
    beforeBusy: refusing('POST /api/vendor/businesses/shared-catalog/add-service-from-branch'),
    changeElsewhere: (state) => {
      sharedServices(state).push({ id: 'ortak_svc_9', name: 'Latte sanatı', price: 500, category: 'Atölye', isActive: true });
    },
    kept: (state) => ['Latte sanatı', ownService(state, 'bs1').name].every((name) => sharedServices(state).some((e) => e.name === name)),
    ...ANOTHER_BRANCH,
    landed: onItsTab('Ortak Hizmetler', (ctx) => sharedShown(ctx, 'service')),
  },
  {
    ...branches('Ortak Hizmetler', 'shared-entries'),
    name: 'branches: edit a shared service',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: ONE_DIALOG, f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    start: async ({ page, slot }, i = 0) => {
      const [name, price] = SERVICE_PRICES[i];
      await slot.getByTestId('shared-entries').getByRole('button', { name: `Düzenle ${name}` }).click();
      const dialog = page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' });
      await dialog.getByLabel('Fiyat (TL) *').fill(String(price));
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await slot.getByTestId('shared-entries').getByRole('button', { name: `Düzenle ${SERVICE_PRICES[0][0]}` }).click();
      await page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' }).getByLabel('Fiyat (TL) *').fill(String(SERVICE_PRICES[0][1]));
    },
    save: ({ page }) => page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' }).getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    landed: onItsTab('Ortak Hizmetler', async (ctx, i) =>
      (await ctx.page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' }).count()) === 0 &&
      sharedServices(ctx.h.state).find((s) => s.name === SERVICE_PRICES[i][0])?.price === SERVICE_PRICES[i][1] &&
      sharedShown(ctx, 'service')),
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
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: ONE_DIALOG, f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    start: async (ctx, i = 0) => {
      await editSharedProduct(ctx, i);
      await sharedProductDialog(ctx.page).getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: (ctx) => editSharedProduct(ctx, 0),
    save: ({ page }) => sharedProductDialog(page).getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    landed: onItsTab('Ortak Ürünler', async (ctx, i) =>
      (await sharedProductDialog(ctx.page).count()) === 0 &&
      sharedProduct(ctx.h.state, SHARED_RENAMED[i][0]).name === SHARED_RENAMED[i][2] &&
      (await ctx.slot.getByTestId('shared-entries').getByText(SHARED_RENAMED[i][2], { exact: true }).count()) > 0),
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
    skip: { b2: 'not a status change', b3: 'no form: a press and its confirmation', f: 'no form: a press and its confirmation' },
    request: is('PUT', '/api/vendor/businesses/shared-catalog'),
    changeElsewhere: (state) => {
      sharedServices(state).push({ id: 'ortak_svc_9', name: 'Latte sanatı', price: 500, category: 'Atölye', isActive: true });
    },
    kept: (state) => sharedServices(state).map((s) => s.id).join() === 'ortak_svc_2,ortak_svc_9',
    // With a service of a branch moved into the same list on the products page at the same time.
    twoAtOnce: true,
    busy: (ctx, i) =>
      i === 1
        ? busyOf(ctx.page.locator('main#icerik [data-panel-slot="urunler"] [data-testid="entry"][data-entry-id="bs1"]').getByRole('button', { name: 'Sil' }))
        : // Its page is hidden meanwhile, kept as it was.
          busyOf(ctx.slot.getByTestId('shared-entries').getByRole('button', { name: 'Sil Kahve tadım atölyesi', includeHidden: true })),
    beforeBusy: refusing('PUT /api/vendor/businesses/shared-catalog'),
    // Row 2: the other shared service deleted, for the business switch after the branch switch.
    ...ANOTHER_BRANCH,
    again: 2,
    landed: onItsTab('Ortak Hizmetler', async (ctx) => (await closed(ctx.page, 'confirm-dialog')) && sharedShown(ctx, 'service')),
    start: async (ctx, i = 0) => {
      if (i !== 1) {
        await ctx.slot.getByTestId('shared-entries').getByRole('button', { name: `Sil ${['Kahve tadım atölyesi', '', 'Barista eğitimi (başlangıç)'][i]}` }).click();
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
    skip: { b2: 'not a status change', b3: 'no form: a single press', d: 'one field: it takes one name at a time, the next waits for the answer', f: 'no form: a single press' },
    request: is('PUT', '/api/vendor/businesses'),
    // The second at the same time on the products page's categories, which are the same list.
    start: async (ctx, i = 0) => {
      const here = i === 1 ? await pageSlot(ctx, 'urunler') : ctx.slot;
      if (i === 1) await here.getByRole('tab', { name: /^Kategoriler/ }).click();
      const input = here.getByPlaceholder('Yeni kategori adı...');
      await input.fill(NEW_CATEGORIES[i]);
      await input.press('Enter');
    },
    twoAtOnce: true,
    bothKept: (state) => {
      const b = b1(state);
      const names = [...(b.customCategories ?? []), ...(b.customProductCategories ?? []), ...(b.customServiceCategories ?? [])];
      return NEW_CATEGORIES.slice(0, 2).every((name) => names.includes(name));
    },
    ...ANOTHER_BRANCH,
    again: 2,
    // The list also names the categories of the branch's own entries: every stored one is among them.
    landed: onItsTab('Kategoriler', async ({ h: harness, slot }) => {
      const shown = await slot.getByTestId('category-list').locator('li').allInnerTexts();
      return b1(harness.state).customCategories.every((name) => shown.some((text) => text.trim() === name));
    }),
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
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('POST', '/api/vendor/businesses/managers'),
    start: async ({ page, slot }, i = 0) => {
      await slot.getByRole('button', { name: 'Yetkili Ekle' }).click();
      const dialog = page.getByTestId('authority-dialog');
      await dialog.getByLabel('E-posta').fill(AUTHORITIES[i]);
      await dialog.getByLabel('Şube', { exact: true }).selectOption('br2');
      await dialog.getByRole('button', { name: 'Ekle' }).click();
    },
    ...ANOTHER_BRANCH,
    landed: onItsTab('Yetkililer', async (ctx) => (await closed(ctx.page, 'authority-dialog')) && authoritiesShown(ctx)),
  },
  {
    ...branches('Yetkililer', 'authority-list'),
    name: 'branches: remove an authority',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    request: is('DELETE', '/api/vendor/businesses/managers'),
    start: ({ slot }, i = 0) => slot.getByTestId('authority-list').locator(`[data-user-id="${UNLISTED[i]}"]`).first().getByRole('button', { name: 'Yetkiliyi Kaldır' }).click(),
    busy: ({ slot }, i) => busyOf(slot.getByTestId('authority-list').locator(`[data-user-id="${UNLISTED[i]}"]`).first().getByRole('button', { name: 'Yetkiliyi Kaldır' })),
    beforeBusy: refusing('DELETE /api/vendor/businesses/managers'),
    ...ANOTHER_BRANCH,
    landed: onItsTab('Yetkililer', (ctx) => authoritiesShown(ctx)),
  },
  {
    ...branches('Yetkililer', 'staff-list'),
    name: "branches: choose a member's services",
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PATCH', /^\/api\/vendor\/staff\/st[24]$/),
    start: async ({ page, slot }, i = 0) => {
      await staffMember(slot, MEMBERS[i]).getByRole('button', { name: 'Hizmetler' }).click();
      const dialog = page.getByTestId('staff-services-dialog');
      await dialog.getByRole('button', { name: 'Tümünü seç' }).click();
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await staffMember(slot, 'st2').getByRole('button', { name: 'Hizmetler' }).click();
      await page.getByTestId('staff-services-dialog').getByRole('button', { name: 'Tümünü seç' }).click();
    },
    save: ({ page }) => page.getByTestId('staff-services-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    // Saved, the dialog closes and the member's line counts the services stored.
    landed: onItsTab('Yetkililer', async ({ h: harness, page, slot }, i) =>
      (await closed(page, 'staff-services-dialog')) &&
      member(harness.state, MEMBERS[i]).serviceIds.length === 2 &&
      (await staffMember(slot, MEMBERS[i]).getByTestId('services-assigned').innerText()).includes('2')),
    changeElsewhere: (state) => {
      member(state, 'st2').serviceIds = [...member(state, 'st2').serviceIds, 'svc_elsewhere'];
    },
    kept: (state) => ['ortak_svc_1', 'ortak_svc_2', 'svc_elsewhere'].every((id) => member(state, 'st2').serviceIds.includes(id)),
  },
  {
    ...branches('Yetkililer', 'staff-list'),
    name: "branches: set a member's personal hours",
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    request: is('PATCH', /^\/api\/vendor\/staff\/st[24]$/),
    start: async ({ page, slot }, i = 0) => {
      await staffMember(slot, MEMBERS[i]).getByRole('button', { name: 'Saatler' }).click();
      const dialog = page.getByTestId('staff-hours-dialog');
      await dialog.getByTestId('custom-hours').click();
      await dialog.getByLabel('Pzt 1', { exact: true }).fill(MONDAY_STARTS[i]);
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await staffMember(slot, 'st2').getByRole('button', { name: 'Saatler' }).click();
      const dialog = page.getByTestId('staff-hours-dialog');
      await dialog.getByTestId('custom-hours').click();
      await dialog.getByLabel('Pzt 1', { exact: true }).fill(MONDAY_STARTS[0]);
    },
    save: ({ page }) => page.getByTestId('staff-hours-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    ...ANOTHER_BRANCH,
    // Saved, the dialog closes; opened again on the member, it shows the stored Monday.
    landed: onItsTab('Yetkililer', async ({ h: harness, page, slot }, i) => {
      if (!(await closed(page, 'staff-hours-dialog'))) return false;
      const stored = (member(harness.state, MEMBERS[i]).workingHours ?? []).find((d) => d.day === 'monday')?.timeRanges[0].start;
      await staffMember(slot, MEMBERS[i]).getByRole('button', { name: 'Saatler' }).click();
      const dialog = page.getByTestId('staff-hours-dialog');
      const field = dialog.getByLabel('Pzt 1', { exact: true });
      const shown = (await field.count()) > 0 ? await field.inputValue() : null;
      await dialog.getByRole('button', { name: 'İptal' }).click();
      await dialog.waitFor({ state: 'detached' });
      return stored === MONDAY_STARTS[i] && shown === stored;
    }),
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

writeTable(h, branchRows);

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
