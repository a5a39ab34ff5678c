// The writes of the products page and its packages tab through the shared
// table of write checks, the faults named for them (a write built from a read
// that failed, the categories union written whole, a stored stock read back
// in another notation), and every number field of their forms against the
// same typed texts.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { moveTo, writeTable } from './write-table.mjs';

const h = pageHarness();

const product = (state, id) => state.products.find((p) => p.id === id);
const service = (state, id) => state.services.find((s) => s.id === id);
const b1 = (state) => state.businesses.find((b) => b.id === 'b1');
const pkg = (state, id) => state.servicePackages.find((p) => p.id === id);
const entry = (slot, id) => slot.locator(`[data-testid="entry"][data-entry-id="${id}"]`);
const packageCard = (slot, id) => slot.locator(`[data-testid="package-card"][data-package-id="${id}"]`);
const categoryUnion = (b) => [...new Set([...(b.customCategories ?? []), ...(b.customProductCategories ?? []), ...(b.customServiceCategories ?? [])])];

/** The answer held in check (a) is a refusal: whatever it shows must not reach the scope the user moved to. */
const REFUSAL = 'Eski kapsamın cevabı';
const refuse = (h, key) => {
  h.state.failures[key] = [500, { error: REFUSAL }];
};
/** Refused while an answer is held (a switch, busy rows): the other questions need the write stored. */
const refuseHeld = (h, key) => {
  if (h.state.holdAnswer) refuse(h, key);
};
const showsRefusal = async ({ page }) => (await page.getByText(REFUSAL).count()) > 0;
const showsPackageAnswer = async (ctx) => (await showsRefusal(ctx)) || (await ctx.page.getByTestId('package-notice').count()) > 0;

const onTab = (name, shown) => async ({ slot }) => {
  await slot.getByRole('tab', { name: new RegExp(`^${name}`) }).click();
  await shown(slot).waitFor();
};
const productsReady = onTab('Ürünler', (slot) => entry(slot, 'bp2'));
const servicesReady = onTab('Hizmetler', (slot) => entry(slot, 'bs1'));
const packagesReady = onTab('Hizmet Paketleri', (slot) => packageCard(slot, 'pk1'));
const categoriesReady = onTab('Kategoriler', (slot) => slot.getByTestId('custom-categories'));

/** Whether a row's delete button waits for its answer; a row its answer removed is free. */
const disabled = (button) => button.evaluateAll((found) => found.length > 0 && found[0].disabled);
const deleteBusy = (ids) => async ({ slot }, i) => disabled(entry(slot, ids[i]).getByRole('button', { name: 'Sil' }));
const packageBusy = async ({ slot }, i) => disabled(packageCard(slot, PACKAGES[i]).getByRole('button', { name: 'Sil' }));

/** The tab shown, chosen again when the page started anew (in another branch or back in its business). */
const onPackages = (slot) => onTab('Hizmet Paketleri', (x) => x.getByTestId('package-card').first())({ slot });
const onCategories = (slot) => onTab('Kategoriler', (x) => x.getByTestId('custom-categories'))({ slot });
// Packages and categories are the business's: the branch switch is made first with the answer held, then
// the business switch on the second row.
const OTHER_BRANCH = { branchTo: 'br2', wide: true, again: 1 };
const PACKAGES = ['pk1', 'pk2'];
const PACKAGES_ON = [true, false];
/** The packages tab's own words for a refused write. */
const refusedNotice = async ({ page }) => (await page.getByTestId('package-notice').and(page.getByRole('alert')).count()) > 0;
const NEW_PACKAGES = ['Logo tasarımı', 'Kartvizit tasarımı'];
const EDITED_PACKAGES = ['Kafe menüsü tasarımı', 'Ofis kahve ikramı (30 kişi)'];
const REMOVED_CATEGORIES = ['Tatlılar', 'Sıcak İçecekler'];
const ADDED_CATEGORIES = ['Vegan Tatlılar', 'Çorbalar', 'Kahvaltılıklar'];
const poolEntry = (slot, id) => slot.locator(`[data-testid="pool-entry"][data-entry-id="${id}"]`);
// Why a row cannot have a question.
const ONE_DIALOG = 'one dialog at a time: it stays open, busy, until its answer, so no second row starts meanwhile';
const ONE_CHANGE = 'one change of the list at a time on this page: its controls wait for the answer (two pages at once are asked of the add row)';
const BRANCH_COPY = "a new record: the branch's copy is made from what the user saw; the shared entry is not written";
const SWITCH = 'not a status change: the switch sends the state chosen, the same whatever is stored meanwhile';

const SHARED_PRICES = ['90', '95'];
const MOVED = ['bp2', 'bp1', 'bp4'];
const PRODUCT_ROW = { page: 'urunler', business: 'b1', branch: 'br1', ready: productsReady };
const EDITED_SERVICE = 'Doğum günü organizasyonu';
const SERVICES = ['bs1', 'bs2'];
/** A second service of the branch's own, for two rows at once. */
const secondService = (state) => {
  state.services.push({ id: 'bs2', businessId: 'b1', branchId: 'br1', name: 'Barista atölyesi', duration: 90, price: 450, category: 'Atölye', isActive: true, variants: [] });
};

writeTable(h, [
  {
    ...PRODUCT_ROW,
    name: 'products: add a product',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async ({ h, page, slot }) => {
      refuseHeld(h, 'POST /api/vendor/products');
      await slot.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
      const form = page.getByTestId('product-form');
      await form.getByLabel('Ad *').fill('Limonlu kek');
      await form.getByLabel('Fiyat (TL) *').fill('60');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/products',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: add a service',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    ready: servicesReady,
    start: async ({ h, page, slot }) => {
      refuseHeld(h, 'POST /api/vendor/services');
      await slot.getByRole('button', { name: 'Normal Ekle' }).click();
      const form = page.getByTestId('service-form');
      await form.getByLabel('Ad *').fill('Latte sanatı atölyesi');
      await form.getByLabel('Fiyat (TL) *').fill('400');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/services',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: edit a product',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async ({ page, slot }) => {
      await entry(slot, 'bp2').getByRole('button', { name: 'Düzenle' }).click();
      const form = page.getByTestId('product-form');
      await form.getByLabel('Ad *').fill('Frambuazlı Cheesecake');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await entry(slot, 'bp2').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('product-form').getByLabel('Ad *').fill('Frambuazlı Cheesecake');
    },
    save: ({ page }) => page.getByTestId('product-form').getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/products',
    switchBranch: 'br2',
    // Orders used up stock while the form was open.
    changeElsewhere: (state) => {
      product(state, 'bp2').stock = 7;
    },
    kept: (state) => product(state, 'bp2').stock === 7 && product(state, 'bp2').name === 'Frambuazlı Cheesecake',
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: switch a product off',
    skip: { b2: SWITCH, b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    start: async ({ h, slot }, i = 0) => {
      refuseHeld(h, 'PUT /api/vendor/products');
      await entry(slot, ['bp2', 'bp1'][i]).getByTestId('entry-switch').click();
    },
    // Orders used up stock after the page read the list.
    changeElsewhere: (state) => {
      product(state, 'bp2').stock = 7;
    },
    kept: (state) => product(state, 'bp2').stock === 7 && product(state, 'bp2').isAvailable === false,
    request: (method, path) => method === 'PUT' && path === '/api/vendor/products',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
    busy: deleteBusy(['bp2', 'bp1']),
  },
  {
    ...PRODUCT_ROW,
    name: 'products: delete a product',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    start: async ({ h, page, slot }, i = 0) => {
      refuseHeld(h, 'DELETE /api/vendor/products');
      await entry(slot, ['bp2', 'bp1'][i]).getByRole('button', { name: 'Sil' }).click();
      await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    },
    request: (method, path) => method === 'DELETE' && path === '/api/vendor/products',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
    busy: deleteBusy(['bp2', 'bp1']),
  },
  {
    ...PRODUCT_ROW,
    name: 'products: move an own product to the shared catalogue',
    skip: { b2: 'not a status change', b3: 'no form: a single press', f: 'no form: a single press' },
    // Two of the central branch's products; the third, for the business switch, the seaside branch's own.
    start: async ({ slot }, i = 0) => {
      await entry(slot, MOVED[i]).getByRole('button', { name: 'Ortak Kataloga Taşı' }).click();
    },
    request: (method, path) => method === 'PUT' && path === '/api/vendor/businesses/shared-catalog',
    switchTo: 'b2',
    // The shared catalogue is the business's: the moved product shows as a shared entry in another
    // branch (in its list or in the pool to take from).
    branchTo: 'br2',
    wide: true,
    again: 2,
    landed: async ({ h: harness, slot }, i) => {
      const name = product(harness.state, MOVED[i]).name;
      const shared = b1(harness.state).defaultProducts.find((e) => e.name === name);
      // Back in the business, the page opens on its first tab.
      await slot.getByRole('tab', { name: /^Ürünler/ }).click();
      return shared !== undefined && (await slot.locator(`[data-entry-id="${shared.id}"]`).count()) > 0;
    },
    changeElsewhere: (state) => {
      b1(state).defaultProducts.push({ id: 'ortak_9', name: 'Başka şubeden eklenen', price: 10 });
    },
    kept: (state) => b1(state).defaultProducts.some((e) => e.id === 'ortak_9'),
    failRead: true,
    busy: deleteBusy(['bp2', 'bp1']),
    twoAtOnce: true,
    bothKept: (state) => ['bp2', 'bp1'].every((id) => b1(state).defaultProducts.some((e) => e.name === product(state, id).name)),
  },
  {
    ...PRODUCT_ROW,
    name: 'products: edit an entry of the shared catalogue',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: ONE_DIALOG, f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async ({ page, slot }, i = 0) => {
      await entry(slot, 'ortak_1').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('scope-dialog').getByRole('button', { name: 'Ortak kataloğu düzenle' }).click();
      const form = page.getByTestId('product-form');
      await form.getByLabel('Fiyat (TL) *').fill(SHARED_PRICES[i]);
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await entry(slot, 'ortak_1').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('scope-dialog').getByRole('button', { name: 'Ortak kataloğu düzenle' }).click();
      await page.getByTestId('product-form').getByLabel('Fiyat (TL) *').fill(SHARED_PRICES[0]);
    },
    save: ({ page }) => page.getByTestId('product-form').getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/businesses/shared-catalog',
    switchTo: 'b2',
    // The shared entry is the business's: its new price shows where the other branch lists it.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async ({ page, slot }, i) => {
      await slot.getByRole('tab', { name: /^Ürünler/ }).click();
      return (await entry(slot, 'ortak_1').getByText(`${SHARED_PRICES[i]},00 ₺`).count()) > 0 && (await page.getByTestId('product-form').count()) === 0;
    },
    // Another branch's manager rewrote the description meanwhile.
    changeElsewhere: (state) => {
      b1(state).defaultProducts.find((e) => e.id === 'ortak_1').description = 'Yeni hasat çekirdek';
    },
    kept: (state) => {
      const e = b1(state).defaultProducts.find((x) => x.id === 'ortak_1');
      return e.description === 'Yeni hasat çekirdek' && e.price === 90;
    },
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: save a shared entry for the branch only',
    skip: { b: BRANCH_COPY, b2: 'not a status change', b3: BRANCH_COPY, d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async ({ h, page, slot }) => {
      refuseHeld(h, 'POST /api/vendor/businesses/shared-catalog/customize-for-branch');
      await entry(slot, 'ortak_2').getByRole('button', { name: 'Düzenle' }).click();
      const scope = page.getByTestId('scope-dialog');
      await scope.getByText('Şubeye özel kaydet').click();
      await scope.getByRole('button', { name: 'Düzenleme formunu aç' }).click();
      const form = page.getByTestId('product-form');
      await form.getByLabel('Ad *').fill('Limonata (Merkez)');
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/businesses/shared-catalog/customize-for-branch',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: take an entry of the shared catalogue into the branch',
    skip: { b: BRANCH_COPY, b2: 'not a status change', b3: 'no form: a single press', d: 'the pool takes one entry at a time: all of it waits for the answer, so no second row starts', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    start: async ({ h, slot }) => {
      refuseHeld(h, 'POST /api/vendor/products');
      await poolEntry(slot, 'ortak_3').getByRole('button', { name: 'Şubeye ekle' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/products',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: save the option groups of a product',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    start: async ({ page, slot }) => {
      await entry(slot, 'bp1').getByRole('button', { name: 'Seçenekler' }).click();
      const dialog = page.getByTestId('modifiers-dialog');
      await dialog.getByLabel('Grup adı (ör: Boyut, Ekstralar)').first().fill('Süt');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await entry(slot, 'bp1').getByRole('button', { name: 'Seçenekler' }).click();
      await page.getByTestId('modifiers-dialog').getByLabel('Grup adı (ör: Boyut, Ekstralar)').first().fill('Süt');
    },
    save: ({ page }) => page.getByTestId('modifiers-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PATCH' && path === '/api/vendor/products/bp1/modifiers',
    switchBranch: 'br2',
    // The same product's groups got a size group from another window.
    changeElsewhere: (state) => {
      product(state, 'bp1').optionGroups.push({ id: 'g-boy', name: 'Boy', type: 'radio', required: false, options: [{ id: 'o-b', name: 'Büyük', priceAdd: 10, isAvailable: true }] });
    },
    kept: (state) => {
      const groups = product(state, 'bp1').optionGroups;
      return groups.map((g) => g.name).join('|') === 'Süt|Boy';
    },
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: edit a service',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    ready: servicesReady,
    start: async ({ page, slot }) => {
      await entry(slot, 'bs1').getByRole('button', { name: 'Düzenle' }).click();
      const form = page.getByTestId('service-form');
      await form.getByLabel('Ad *').fill(EDITED_SERVICE);
      await form.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await entry(slot, 'bs1').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('service-form').getByLabel('Ad *').fill(EDITED_SERVICE);
    },
    save: ({ page }) => page.getByTestId('service-form').getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/services',
    switchBranch: 'br2',
    // The deposit was raised from another window while the form was open.
    changeElsewhere: (state) => {
      service(state, 'bs1').depositAmount = 750;
    },
    kept: (state) => service(state, 'bs1').depositAmount === 750 && service(state, 'bs1').name === EDITED_SERVICE,
    failRead: true,
  },
  {
    ...PRODUCT_ROW,
    name: 'products: delete a service',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    prepare: secondService,
    ready: servicesReady,
    start: async ({ h, page, slot }, i = 0) => {
      refuseHeld(h, 'DELETE /api/vendor/services');
      await entry(slot, SERVICES[i]).getByRole('button', { name: 'Sil' }).click();
      await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    },
    request: (method, path) => method === 'DELETE' && path === '/api/vendor/services',
    switchBranch: 'br2',
    shows: showsRefusal,
    failRead: true,
    busy: deleteBusy(SERVICES),
  },
  {
    ...PRODUCT_ROW,
    name: "products: save a service's option groups",
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    prepare: (state) => {
      service(state, 'bs1').optionGroups = [{ id: 'g-sure', name: 'Süre', type: 'radio', required: true, options: [{ id: 'o-2s', name: '2 saat', priceAdd: 0, isAvailable: true }] }];
    },
    ready: servicesReady,
    start: async ({ page, slot }) => {
      await entry(slot, 'bs1').getByRole('button', { name: 'Seçenekler' }).click();
      const dialog = page.getByTestId('modifiers-dialog');
      await dialog.getByLabel('Grup adı (ör: Boyut, Ekstralar)').first().fill('Etkinlik süresi');
      await dialog.getByRole('button', { name: 'Kaydet' }).click();
    },
    edit: async ({ page, slot }) => {
      await entry(slot, 'bs1').getByRole('button', { name: 'Seçenekler' }).click();
      await page.getByTestId('modifiers-dialog').getByLabel('Grup adı (ör: Boyut, Ekstralar)').first().fill('Etkinlik süresi');
    },
    save: ({ page }) => page.getByTestId('modifiers-dialog').getByRole('button', { name: 'Kaydet' }).click(),
    request: (method, path) => method === 'PATCH' && path === '/api/vendor/services/bs1/modifiers',
    switchBranch: 'br2',
    // The same service got a catering group from another window.
    changeElsewhere: (state) => {
      service(state, 'bs1').optionGroups.push({ id: 'g-ikram', name: 'İkram', type: 'checkbox', required: false, options: [{ id: 'o-pasta', name: 'Pasta', priceAdd: 800, isAvailable: true }] });
    },
    kept: (state) => service(state, 'bs1').optionGroups.map((g) => g.name).join('|') === 'Etkinlik süresi|İkram',
    failRead: true,
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'products: remove a category',
    skip: { b2: 'not a status change', b3: 'no form: a single press', d: ONE_CHANGE, e: ONE_CHANGE, f: 'no form: a single press' },
    ready: categoriesReady,
    start: async ({ h, slot }, i = 0) => {
      refuseHeld(h, 'PUT /api/vendor/businesses');
      await onCategories(slot);
      await slot.getByRole('button', { name: `${REMOVED_CATEGORIES[i]} kategorisini kaldır` }).click();
    },
    // A name added on another device after the page read the list.
    changeElsewhere: (state) => {
      b1(state).customCategories.push('Kış Menüsü');
    },
    kept: (state) => categoryUnion(b1(state)).includes('Kış Menüsü') && !categoryUnion(b1(state)).includes(REMOVED_CATEGORIES[0]),
    request: (method, path) => method === 'PUT' && path === '/api/vendor/businesses',
    switchTo: 'b2',
    shows: showsRefusal,
    // The categories are the business's: refused in another branch, the refusal shows there; back in
    // the business the name is still listed.
    ...OTHER_BRANCH,
    landed: async (ctx, i, back) => {
      if (!back) return showsRefusal(ctx);
      await onCategories(ctx.slot);
      return (await ctx.slot.getByTestId('custom-categories').getByText(REMOVED_CATEGORIES[i], { exact: true }).count()) > 0;
    },
    failRead: true,
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'products: add a category',
    skip: { b2: 'not a status change', d: 'one field: it takes one name at a time, the next waits for the answer' },
    ready: categoriesReady,
    // The second at the same time on the branches page's categories, which are the same list.
    start: async ({ h: harness, page, slot }, i = 0) => {
      let here = slot;
      if (i === 1) {
        // The first name is still on its way: leaving asks, and the user lets it run.
        await moveTo(harness, page, 'subeler');
        here = page.locator('main#icerik [data-panel-slot="subeler"]');
        await here.getByRole('tab', { name: 'Kategoriler' }).click();
      } else await onCategories(slot);
      const input = i === 1 ? here.getByPlaceholder('Yeni kategori adı...') : here.getByLabel('Yeni kategori adı...');
      await input.fill(ADDED_CATEGORIES[i]);
      await input.press('Enter');
    },
    edit: ({ slot }, i) => slot.getByLabel('Yeni kategori adı...').fill(ADDED_CATEGORIES[i]),
    save: ({ slot }) => slot.getByLabel('Yeni kategori adı...').press('Enter'),
    // The next name typed while this one saves.
    typeWhileSaving: ({ slot }) => slot.getByLabel('Yeni kategori adı...').fill('Mevsim Tatlıları'),
    typedShows: async ({ slot }) => (await slot.getByLabel('Yeni kategori adı...').inputValue()) === 'Mevsim Tatlıları',
    request: (method, path) => method === 'PUT' && path === '/api/vendor/businesses',
    switchTo: 'b2',
    shows: showsRefusal,
    // The categories are the business's: added in another branch, the name shows there; back in the
    // business after the business switch, the name stored meanwhile is listed.
    ...OTHER_BRANCH,
    again: 2,
    landed: async (ctx, i) => {
      await onCategories(ctx.slot);
      return (await ctx.slot.getByTestId('custom-categories').getByText(ADDED_CATEGORIES[i], { exact: true }).count()) > 0;
    },
    failRead: true,
    changeElsewhere: (state) => {
      b1(state).customCategories.push('Kış Menüsü');
    },
    kept: (state) => ['Kış Menüsü', 'Vegan Tatlılar'].every((c) => categoryUnion(b1(state)).includes(c)),
    twoAtOnce: true,
    bothKept: (state) => ['Vegan Tatlılar', 'Çorbalar'].every((c) => categoryUnion(b1(state)).includes(c)),
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'packages: create a package',
    skip: { b: 'a new record: nothing stored of it to change elsewhere', b2: 'not a status change', b3: 'a new record: nothing stored of it to change elsewhere', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    ready: packagesReady,
    start: async ({ page, slot }, i = 0) => {
      await onPackages(slot);
      await slot.getByRole('button', { name: 'Yeni Paket' }).click();
      const form = page.getByTestId('package-form');
      await form.getByLabel('Başlık').fill(NEW_PACKAGES[i]);
      await form.getByLabel('Fiyat (₺)').fill('1.500');
      await form.getByRole('button', { name: 'Oluştur' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/business-service-packages',
    switchTo: 'b2',
    shows: showsPackageAnswer,
    // Packages are the business's: one created in another branch is listed there, its form closed.
    ...OTHER_BRANCH,
    landed: async ({ page, slot }, i) => {
      if ((await page.getByTestId('package-form').count()) > 0) return false;
      await onPackages(slot);
      return (await slot.getByTestId('package-card').getByText(NEW_PACKAGES[i]).count()) > 0;
    },
    // The form names the category it sends: without the categories it cannot start.
    failRead: 'GET /api/job-categories',
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'packages: edit a package',
    skip: { b2: 'not a status change', d: ONE_DIALOG, e: 'each write sends one record of its own: no stored list is written whole', f: 'a dialog: its fields are locked while its save runs (the kit test and the employees case check it)' },
    ready: packagesReady,
    start: async ({ page, slot }, i = 0) => {
      await onPackages(slot);
      await packageCard(slot, PACKAGES[i]).getByRole('button', { name: 'Düzenle' }).click();
      const form = page.getByTestId('package-form');
      await form.getByLabel('Başlık').fill(EDITED_PACKAGES[i]);
      await form.getByRole('button', { name: 'Güncelle' }).click();
    },
    edit: async ({ page, slot }) => {
      await onPackages(slot);
      await packageCard(slot, 'pk1').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByTestId('package-form').getByLabel('Başlık').fill(EDITED_PACKAGES[0]);
    },
    save: ({ page }) => page.getByTestId('package-form').getByRole('button', { name: 'Güncelle' }).click(),
    request: (method, path) => method === 'PATCH' && PACKAGES.some((id) => path === `/api/vendor/business-service-packages/${id}`),
    switchTo: 'b2',
    ...OTHER_BRANCH,
    landed: async ({ page, slot }, i) => {
      if ((await page.getByTestId('package-form').count()) > 0) return false;
      await onPackages(slot);
      return (await packageCard(slot, PACKAGES[i]).getByText(EDITED_PACKAGES[i]).count()) > 0;
    },
    // A staff member was assigned from another window meanwhile.
    changeElsewhere: (state) => {
      Object.assign(pkg(state, 'pk1'), { staffAssignable: true, assignedStaffIds: ['st2'] });
    },
    kept: (state) => pkg(state, 'pk1').title === 'Kafe menüsü tasarımı' && pkg(state, 'pk1').assignedStaffIds.join() === 'st2',
    failRead: true,
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'packages: switch a package',
    skip: { b2: SWITCH, b3: 'no form: a single press', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    ready: packagesReady,
    start: async ({ h, slot }, i = 0) => {
      refuseHeld(h, 'PATCH /api/vendor/business-service-packages');
      await onPackages(slot);
      await packageCard(slot, PACKAGES[i]).getByTestId('package-switch').click();
    },
    // A staff member was assigned from another window meanwhile.
    changeElsewhere: (state) => {
      Object.assign(pkg(state, 'pk1'), { staffAssignable: true, assignedStaffIds: ['st2'] });
    },
    kept: (state) => pkg(state, 'pk1').assignedStaffIds.join() === 'st2' && pkg(state, 'pk1').isActive === false,
    request: (method, path) => method === 'PATCH' && path.startsWith('/api/vendor/business-service-packages/'),
    switchTo: 'b2',
    shows: showsPackageAnswer,
    ...OTHER_BRANCH,
    // Refused: the refusal shows in the other branch; back in the business the switch shows as stored.
    landed: async (ctx, i, back) => {
      if (!back) return refusedNotice(ctx);
      await onPackages(ctx.slot);
      return (await packageCard(ctx.slot, PACKAGES[i]).getByTestId('package-switch').getAttribute('aria-checked')) === String(PACKAGES_ON[i]);
    },
    failRead: true,
    busy: packageBusy,
  },
  {
    page: 'urunler',
    business: 'b1',
    name: 'packages: delete a package',
    skip: { b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation' },
    ready: packagesReady,
    // Refused, so both packages stay listed while each waits for its own answer.
    start: async ({ h, page, slot }, i = 0) => {
      refuseHeld(h, 'DELETE /api/vendor/business-service-packages');
      await onPackages(slot);
      await packageCard(slot, PACKAGES[i]).getByRole('button', { name: 'Sil' }).click();
      await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    },
    request: (method, path) => method === 'DELETE' && path.startsWith('/api/vendor/business-service-packages/'),
    switchTo: 'b2',
    shows: showsPackageAnswer,
    ...OTHER_BRANCH,
    // Refused: the refusal shows in the other branch; back in the business the package is still listed.
    landed: async (ctx, i, back) => {
      if (!back) return refusedNotice(ctx);
      await onPackages(ctx.slot);
      return (await packageCard(ctx.slot, PACKAGES[i]).count()) > 0;
    },
    failRead: true,
    busy: packageBusy,
  },
]);

const FAILED = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
const sent = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);

async function openProducts(tab, { business = 'b1' } = {}) {
  const opened = await h.openPanel({ page: 'urunler', record: { version: 3, state: { businessId: business, selectedBranchId: 'br1' } } });
  const slot = opened.page.locator('main#icerik [data-panel-slot="urunler"]');
  await slot.getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
  return { ...opened, slot };
}

describe('writes built from reads that failed meanwhile', () => {
  it('does not add a product without its branch after the business read failed under the open form', async () => {
    const { page, slot, problems } = await openProducts('Ürünler');
    await entry(slot, 'bp2').waitFor();
    await slot.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
    const form = page.getByTestId('product-form');
    await form.getByLabel('Ad *').fill('Limonlu kek');
    await form.getByLabel('Fiyat (TL) *').fill('60');
    h.state.failures['GET /api/vendor/businesses?businessId'] = FAILED;
    await page.evaluate(() => window.__movarkTest.revalidate());
    await slot.getByTestId('load-error').waitFor();
    // The form waits for the read, its failure beside the fields.
    await form.getByTestId('read-failure').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    assert.equal(await form.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    await form.getByLabel('Ad *').press('Enter');
    assert.deepEqual(sent('POST', '/api/vendor/products'), []);
    // Read again, the same form saves into its branch.
    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await page.evaluate(() => window.__movarkTest.revalidate());
    await entry(slot, 'bp2').waitFor();
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.waitFor({ state: 'detached' });
    assert.deepEqual(sent('POST', '/api/vendor/products').map((r) => [r.body.name, r.body.branchId]), [['Limonlu kek', 'br1']]);
    assert.deepEqual(problems, []);
  });

  it('does not save a package with its category id for a name after the job categories failed', async () => {
    const { page, slot } = await openProducts('Hizmet Paketleri');
    await packageCard(slot, 'pk1').getByRole('button', { name: 'Düzenle' }).click();
    const form = page.getByTestId('package-form');
    await form.getByLabel('Kategori').selectOption('grafik');
    h.state.failures['GET /api/job-categories'] = FAILED;
    await page.evaluate(() => window.__movarkTest.revalidate());
    await slot.getByTestId('packages-error').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    await form.getByTestId('read-failure').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    assert.equal(await form.getByRole('button', { name: 'Güncelle' }).isDisabled(), true);
    await form.getByLabel('Başlık').press('Enter');
    assert.deepEqual(sent('PATCH', '/api/vendor/business-service-packages/pk1'), []);
    assert.equal(pkg(h.state, 'pk1').categoryName, 'Menü tasarımı');
  });
});

describe('the categories union', () => {
  it('removes a name kept in the product list too, so it does not come back', async () => {
    const { slot, problems } = await openProducts('Kategoriler');
    const list = slot.getByTestId('custom-categories');
    await list.getByText('Soğuk İçecekler').waitFor();
    await slot.getByRole('button', { name: 'Soğuk İçecekler kategorisini kaldır' }).click();
    await h.until(() => sent('PUT', '/api/vendor/businesses').length === 1, 'the removal');
    await h.until(async () => (await list.getByText('Soğuk İçecekler').count()) === 0, 'the name gone from the list');
    assert.deepEqual(sent('PUT', '/api/vendor/businesses')[0].body, { customProductCategories: [] });
    assert.deepEqual(categoryUnion(b1(h.state)), ['Sıcak İçecekler', 'Tatlılar']);
    assert.deepEqual(await list.getByRole('listitem').allInnerTexts(), ['Sıcak İçecekler', 'Tatlılar']);
    assert.deepEqual(problems, []);
  });

  it('applies a name to the list as stored now, read right before the write', async () => {
    const { slot } = await openProducts('Kategoriler');
    await slot.getByTestId('custom-categories').getByText('Tatlılar').waitFor();
    // Removed on another device after the page read the list.
    b1(h.state).customCategories = ['Sıcak İçecekler'];
    await slot.getByLabel('Yeni kategori adı...').fill('Vegan Tatlılar');
    const from = h.state.log.length;
    await slot.getByRole('button', { name: 'Ekle', exact: true }).click();
    await h.until(() => sent('PUT', '/api/vendor/businesses').length === 1, 'the write');
    const since = h.state.log.slice(from);
    const write = since.findIndex((r) => r.method === 'PUT' && r.path === '/api/vendor/businesses');
    assert.ok(since.slice(0, write).some((r) => r.method === 'GET' && r.path === '/api/vendor/businesses' && r.query.businessId === 'b1'), 'the list was not read afresh before the write');
    assert.deepEqual(sent('PUT', '/api/vendor/businesses')[0].body, { customCategories: ['Sıcak İçecekler', 'Vegan Tatlılar'] });
  });

  it('saves a name once when Enter is pressed again while it is being saved', async () => {
    const { slot } = await openProducts('Kategoriler');
    await slot.getByTestId('custom-categories').getByText('Tatlılar').waitFor();
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method, path) => (method === 'PUT' && path === '/api/vendor/businesses' ? held : null);
    const field = slot.getByLabel('Yeni kategori adı...');
    await field.fill('Vegan Tatlılar');
    await field.press('Enter');
    await h.until(() => sent('PUT', '/api/vendor/businesses').length === 1, 'the first save');
    await field.press('Enter');
    await field.press('Enter');
    release();
    await slot.getByTestId('custom-categories').getByText('Vegan Tatlılar').waitFor();
    await h.until(async () => (await field.inputValue()) === '', 'the field emptied');
    assert.equal(sent('PUT', '/api/vendor/businesses').length, 1);
  });
});

// ---- number fields ------------------------------------------------------------------

const REFUSED = 'refused';
const TEXTS = ['1.250,50', '1.500', '22,5', '2,125', '-5', 'abc'];

const openEntry = (tab, id, formId, button = 'Düzenle') => async (page, slot) => {
  await slot.getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
  await entry(slot, id).getByRole('button', { name: button }).click();
  return page.getByTestId(formId);
};
const openPackage = (id) => async (page, slot) => {
  await slot.getByRole('tab', { name: /^Hizmet Paketleri/ }).click();
  await packageCard(slot, id).getByRole('button', { name: 'Düzenle' }).click();
  return page.getByTestId('package-form');
};

// open: the form with the field; field: the field in it; submit: its save
// button's name; shown: the stored value as the field shows it; stored: the
// value as the service keeps it; reads: what each of TEXTS is saved as.
const FIELDS = [
  {
    name: 'product stock (kg)',
    prepare: (s) => Object.assign(product(s, 'bp2'), { unitType: 'kg', stock: 2.125 }),
    open: openEntry('Ürünler', 'bp2', 'product-form'),
    field: (form) => form.getByLabel('Stok (kg)'),
    submit: 'Kaydet',
    shown: '2,125',
    stored: (s) => product(s, 'bp2').stock,
    reads: [1250.5, 1500, 22.5, 2.125, REFUSED, REFUSED],
  },
  {
    name: 'product price',
    prepare: (s) => Object.assign(product(s, 'bp2'), { price: 165.5 }),
    open: openEntry('Ürünler', 'bp2', 'product-form'),
    field: (form) => form.getByLabel('Fiyat (TL) *'),
    submit: 'Kaydet',
    shown: '165,5',
    stored: (s) => product(s, 'bp2').price,
    reads: [1250.5, 1500, 22.5, 2.125, REFUSED, REFUSED],
  },
  {
    name: 'variant price',
    open: openEntry('Ürünler', 'bp1', 'product-form'),
    field: (form) => form.getByLabel('Fiyat', { exact: true }).first(),
    submit: 'Kaydet',
    shown: '110',
    stored: (s) => product(s, 'bp1').variants[0].price,
    reads: [1250.5, 1500, 22.5, 2.125, REFUSED, REFUSED],
  },
  {
    name: 'service duration (whole minutes)',
    open: openEntry('Hizmetler', 'bs1', 'service-form'),
    field: (form) => form.getByLabel('Sure (dakika)'),
    submit: 'Kaydet',
    shown: '240',
    stored: (s) => service(s, 'bs1').duration,
    reads: [REFUSED, 1500, REFUSED, REFUSED, REFUSED, REFUSED],
  },
  {
    name: 'service deposit',
    prepare: (s) => Object.assign(service(s, 'bs1'), { depositAmount: 500.75 }),
    open: openEntry('Hizmetler', 'bs1', 'service-form'),
    field: (form) => form.getByLabel('Kapora Tutarı (TL)'),
    submit: 'Kaydet',
    shown: '500,75',
    stored: (s) => service(s, 'bs1').depositAmount,
    reads: [1250.5, 1500, 22.5, 2.125, REFUSED, REFUSED],
  },
  {
    name: 'option price (steps of 0,50)',
    open: openEntry('Ürünler', 'bp1', 'modifiers-dialog', 'Seçenekler'),
    field: (dialog) => dialog.getByLabel('+₺0').nth(1),
    submit: 'Kaydet',
    shown: '15',
    stored: (s) => product(s, 'bp1').optionGroups[0].options[1].priceAdd,
    reads: [1250.5, 1500, 22.5, REFUSED, REFUSED, REFUSED],
  },
  {
    name: 'most choices of an option group (whole)',
    prepare: (s) => Object.assign(product(s, 'bp1').optionGroups[0], { type: 'checkbox', maxSelections: 2 }),
    open: openEntry('Ürünler', 'bp1', 'modifiers-dialog', 'Seçenekler'),
    field: (dialog) => dialog.getByLabel('Maks'),
    submit: 'Kaydet',
    shown: '2',
    stored: (s) => product(s, 'bp1').optionGroups[0].maxSelections,
    reads: [REFUSED, 1500, REFUSED, REFUSED, REFUSED, REFUSED],
  },
  {
    name: 'package price',
    prepare: (s) => Object.assign(pkg(s, 'pk1'), { fixedPrice: 2500.5 }),
    open: openPackage('pk1'),
    field: (form) => form.getByLabel('Fiyat (₺)'),
    submit: 'Güncelle',
    shown: '2500,5',
    stored: (s) => pkg(s, 'pk1').fixedPrice,
    reads: [1250.5, 1500, 22.5, 2.125, REFUSED, REFUSED],
  },
  {
    name: 'package delivery days (whole)',
    open: openPackage('pk1'),
    field: (form) => form.getByLabel('Teslim (gün)'),
    submit: 'Güncelle',
    shown: '5',
    stored: (s) => pkg(s, 'pk1').deliveryDays,
    reads: [REFUSED, 1500, REFUSED, REFUSED, REFUSED, REFUSED],
  },
  {
    name: 'package revisions (whole)',
    open: openPackage('pk1'),
    field: (form) => form.getByLabel('Revizyon'),
    submit: 'Güncelle',
    shown: '2',
    stored: (s) => pkg(s, 'pk1').revisionCount,
    reads: [REFUSED, 1500, REFUSED, REFUSED, REFUSED, REFUSED],
  },
];

/** The field's form once it shows `text`: the page's read of the last save may still be on its way. */
async function openShowing(f, page, slot, text) {
  let form;
  await h.until(async () => {
    form = await f.open(page, slot);
    if ((await f.field(form).inputValue()) === text) return true;
    await form.getByRole('button', { name: 'İptal' }).click();
    await form.waitFor({ state: 'detached' });
    return false;
  }, `the form to show "${text}"`);
  return form;
}

describe('number fields of the products page', () => {
  for (const f of FIELDS) {
    it(`${f.name}: shows the stored value, saves it back unchanged and reads typed texts with the kit reader`, async () => {
      f.prepare?.(h.state);
      const before = f.stored(h.state);
      const { page, slot, problems } = await openProducts('Ürünler');
      await entry(slot, 'bp2').waitFor();
      const writes = () => h.state.log.filter((r) => r.method !== 'GET').length;
      const save = async (form) => {
        const count = writes();
        await form.getByRole('button', { name: f.submit }).click();
        await form.waitFor({ state: 'detached' });
        assert.ok(writes() > count, 'the form was not saved');
      };

      let form = await f.open(page, slot);
      assert.equal(await f.field(form).inputValue(), f.shown, 'the stored value as the field shows it');
      await save(form);
      assert.equal(f.stored(h.state), before, 'saved back unchanged');

      // Refused texts are named under the field, and nothing is sent.
      form = await f.open(page, slot);
      const field = f.field(form);
      for (const [i, text] of TEXTS.entries()) {
        if (f.reads[i] !== REFUSED) continue;
        await field.fill(text);
        assert.equal(await field.getAttribute('aria-invalid'), 'true', `"${text}" is not named as refused`);
        const reason = page.locator(`[id="${await field.getAttribute('aria-describedby')}"]`);
        assert.notEqual((await reason.innerText()).trim(), '', `"${text}" has no reason under the field`);
        const count = writes();
        await form.getByRole('button', { name: f.submit }).click({ force: true, timeout: 2_000 }).catch(() => {});
        await new Promise((r) => setTimeout(r, 200));
        assert.equal(writes(), count, `"${text}" was sent`);
      }
      await form.getByRole('button', { name: 'İptal' }).click();
      await form.waitFor({ state: 'detached' });
      assert.equal(f.stored(h.state), before);

      // Each value saved is the one the form shows next time, in the same notation.
      let shown = f.shown;
      for (const [i, text] of TEXTS.entries()) {
        if (f.reads[i] === REFUSED) continue;
        form = await openShowing(f, page, slot, shown);
        await f.field(form).fill(text);
        await save(form);
        assert.equal(f.stored(h.state), f.reads[i], `"${text}" read as ${f.stored(h.state)}`);
        shown = String(f.reads[i]).replace('.', ',');
      }
      await openShowing(f, page, slot, shown);
      assert.deepEqual(problems, []);
    });
  }
});
