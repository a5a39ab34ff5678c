// The products page in Chromium against the fake service: a branch's shared
// and own entries, a product added by barcode (typed and read from a picture),
// edited and switched off and on, shared-scope edits over a catalogue that
// changed meanwhile, branch overrides, taking entries from the shared
// catalogue, option groups, categories and failures.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { chromium } from 'playwright-core';
import { ean13Png, ean13Video } from './barcode-image.mjs';
import { CHROMIUM, pageHarness } from './harness.mjs';

const h = pageHarness();

async function openProducts(tabName, opts = {}) {
  const opened = await h.openPanel({ page: 'urunler', ...opts });
  await opened.page.getByTestId('products-page').waitFor();
  if (tabName) await opened.page.getByRole('tab', { name: new RegExp(`^${tabName}`) }).click();
  return opened;
}

const entry = (page, id) => page.locator(`[data-testid="entry"][data-entry-id="${id}"]`);
const writes = (path, method) => h.requests(path).filter((r) => r.method === method).map((r) => r.body);
const b1 = () => h.state.businesses.find((b) => b.id === 'b1');

async function waitForWrites(path, method, n) {
  await h.until(() => writes(path, method).length >= n, `${n} ${method} ${path}`);
  return writes(path, method);
}

describe('products page', () => {
  it('lists the shared entries a branch took over first, then its own, with stock in the unit', async () => {
    const { page, problems } = await openProducts('Ürünler');
    const shared = page.getByTestId('shared-section');
    await shared.getByRole('heading', { name: 'Ortak ürünler (3)' }).waitFor();
    assert.deepEqual(await shared.getByTestId('entry-name').allTextContents(), ['Filtre Kahve', 'Ev Yapımı Limonata', 'Çekirdek Kahve (öğütülmüş)']);
    const own = page.getByTestId('own-section');
    assert.deepEqual(await own.getByTestId('entry-name').allTextContents(), ['San Sebastian Cheesecake', 'Soğuk Demleme (Cold Brew)', 'Mevsim Meyveli Cheesecake']);
    assert.equal(await entry(page, 'bp3').getByTestId('entry-stock').textContent(), 'Stok: 3,75\u00a0kg');
    assert.equal(await entry(page, 'bp1').getByTestId('entry-price').textContent(), '110,00 ₺ ve üzeri');
    // A search folds Turkish letters and also finds barcodes.
    await page.getByTestId('products-search').fill('SOGUK');
    await h.until(async () => (await page.getByTestId('entry').count()) === 1, 'one match');
    await page.getByTestId('products-search').fill('8690000000028');
    await h.until(async () => (await page.getByTestId('entry').count()) === 1, 'the barcode match');
    await page.getByTestId('products-search').fill('');
    await h.screenshot(page, 'products-light');
    assert.deepEqual(problems, []);
  });

  it('looks a barcode up, adds the product, edits it and switches it off and on again', async () => {
    const { page } = await openProducts('Ürünler');
    await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
    const form = page.getByTestId('product-form');
    // Seven characters are no barcode to look up.
    await form.getByLabel('Barkod').fill('1234567');
    await form.getByLabel('Barkod').press('Enter');
    await form.getByLabel('Barkod').fill('3017620422003');
    await form.getByLabel('Barkod').press('Enter');
    const suggestions = form.getByTestId('barcode-suggestions');
    await suggestions.getByRole('button', { name: 'Nutella Kakaolu Fındık Kreması (TR)' }).click();
    assert.deepEqual(await suggestions.getByRole('button').allTextContents(),
      ['Nutella Kakaolu Fındık Kreması (TR)', 'Nutella - Hazelnut spread (EN)', 'Nutella (Genel)']);
    assert.equal(h.requests('/api/public/barcode/1234567').length, 0);
    assert.equal(h.requests('/api/public/barcode/3017620422003').length, 1);
    // The public database is asked without the session or the client header.
    const [publicRead] = h.requests('/api/v0/product/3017620422003.json');
    assert.equal(publicRead.authorization, null);
    assert.equal(publicRead.client, null);
    assert.equal(await form.getByLabel('Ad *').inputValue(), 'Nutella Kakaolu Fındık Kreması');
    assert.equal(await form.getByLabel('Kategori').inputValue(), 'Kahvaltılık');
    await form.getByLabel('Fiyat (TL) *').fill('45');
    // "1.250" pieces is one thousand two hundred and fifty.
    await form.getByLabel('Stok (adet)').fill('1.250');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    const [added] = await waitForWrites('/api/vendor/products', 'POST', 1);
    assert.deepEqual(added, {
      name: 'Nutella Kakaolu Fındık Kreması', description: '', price: 45, category: 'Kahvaltılık', barcode: '3017620422003',
      images: ['https://localhost/uploads/barkod/nutella.jpg'], deliveryOptions: [], isAvailable: true, unitType: 'piece', variants: [],
      stock: 1250, businessId: 'b1', branchId: 'br1', optionGroups: [],
    });
    await form.waitFor({ state: 'detached' });
    const id = h.state.products.at(-1).id;
    const added1 = entry(page, id);
    await added1.waitFor();

    await added1.getByRole('button', { name: 'Düzenle' }).click();
    await form.getByLabel('Fiyat (TL) *').fill('49.90');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    // An edit sends only what the user changed.
    const [edited] = await waitForWrites('/api/vendor/products', 'PUT', 1);
    assert.deepEqual(edited, { price: 49.9, productId: id, businessId: 'b1', branchId: 'br1' });
    await form.waitFor({ state: 'detached' });

    // The service keeps isActive as it is; the switch still works both ways.
    await added1.getByTestId('entry-switch').click();
    await h.until(async () => (await added1.getByTestId('entry-switch').getAttribute('aria-checked')) === 'false', 'switched off');
    await added1.getByTestId('entry-switch').click();
    await h.until(async () => (await added1.getByTestId('entry-switch').getAttribute('aria-checked')) === 'true', 'switched on');
    const switches = writes('/api/vendor/products', 'PUT').slice(1);
    assert.deepEqual(switches, [
      { productId: id, isAvailable: false, businessId: 'b1', branchId: 'br1' },
      { productId: id, isAvailable: true, businessId: 'b1', branchId: 'br1' },
    ]);
    assert.equal(h.state.products.at(-1).isActive, true);

    await added1.getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    await added1.waitFor({ state: 'detached' });
    assert.deepEqual(h.requests('/api/vendor/products').find((r) => r.method === 'DELETE').query, { id, businessId: 'b1', branchId: 'br1' });
  });

  it('reads a barcode from a picture in the scanner', async () => {
    const { page } = await openProducts('Ürünler');
    await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
    await page.getByTestId('product-form').getByRole('button', { name: 'Tara' }).click();
    const scanner = page.getByTestId('scanner-dialog');
    await scanner.getByRole('tab', { name: 'Resimden Oku' }).click();
    await scanner.getByTestId('scanner-file').setInputFiles({ name: 'barkod.png', mimeType: 'image/png', buffer: ean13Png('8690504000013') });
    await scanner.waitFor({ state: 'detached' });
    const form = page.getByTestId('product-form');
    assert.equal(await form.getByLabel('Barkod').inputValue(), '8690504000013');
    await form.getByTestId('barcode-suggestions').getByRole('button', { name: 'Pınar - Ayran 200 ml (TR)' }).waitFor();
    // The service knew it: the public database is not asked.
    assert.equal(h.requests('/api/v0/product/8690504000013.json').length, 0);
  });

  it('reads a barcode with the camera', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'movark-barcode-'));
    const video = path.join(dir, 'barkod.y4m');
    fs.writeFileSync(video, ean13Video('3017620422003'));
    const camera = await chromium.launch({
      executablePath: CHROMIUM,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--use-fake-ui-for-media-stream',
        '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`,
        `--host-resolver-rules=MAP * 127.0.0.1:${h.service.port}, EXCLUDE 127.0.0.1`],
    });
    const plain = h.browser;
    h.browser = camera;
    try {
      const { page } = await openProducts('Ürünler', { ownContext: true });
      h.browser = plain;
      await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
      await page.getByTestId('product-form').getByRole('button', { name: 'Tara' }).click();
      await page.getByTestId('scanner-dialog').waitFor({ state: 'detached', timeout: 20_000 });
      const form = page.getByTestId('product-form');
      assert.equal(await form.getByLabel('Barkod').inputValue(), '3017620422003');
      await form.getByTestId('barcode-suggestions').waitFor();
    } finally {
      h.browser = plain;
      await camera.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('changes one shared entry of the catalogue as it is now, keeping its other fields', async () => {
    const { page } = await openProducts('Ürünler');
    await entry(page, 'ortak_1').waitFor();
    // Meanwhile another branch added an entry and orders used up stock.
    b1().defaultProducts.push({ id: 'ortak_9', name: 'Başka şubeden eklenen', price: 10 });
    b1().defaultProducts.find((e) => e.id === 'ortak_2').stock = 3;
    await entry(page, 'ortak_1').getByRole('button', { name: 'Düzenle' }).click();
    const scope = page.getByTestId('scope-dialog');
    await scope.getByText('Filtre Kahve için düzenleme kapsamını seçin.').waitFor();
    await scope.getByRole('button', { name: 'Ortak kataloğu düzenle' }).click();
    const form = page.getByTestId('product-form');
    assert.equal(await form.getByLabel('Ad *').inputValue(), 'Filtre Kahve');
    await form.getByLabel('Fiyat (TL) *').fill('90');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    const [written] = await waitForWrites('/api/vendor/businesses/shared-catalog', 'PUT', 1);
    assert.deepEqual(written.defaultProducts.map((e) => e.id), ['ortak_1', 'ortak_2', 'ortak_3', 'ortak_4', 'ortak_9']);
    const changed = written.defaultProducts[0];
    assert.equal(changed.price, 90);
    assert.equal(changed.sortOrder, 1);
    assert.equal(changed.description, 'Günün çekirdeğiyle demlenir');
    assert.deepEqual(changed.deliveryOptions, ['standard']);
    assert.equal(written.defaultProducts[1].stock, 3);
    await entry(page, 'ortak_1').getByTestId('entry-price').filter({ hasText: '90,00 ₺' }).waitFor();

    // Moving an own entry appends it to the catalogue as it is then; the branch keeps its entry.
    b1().defaultProducts.push({ id: 'ortak_10', name: 'Yine başka şubeden', price: 12 });
    await entry(page, 'bp2').getByRole('button', { name: 'Ortak Kataloga Taşı' }).click();
    const [, moved] = await waitForWrites('/api/vendor/businesses/shared-catalog', 'PUT', 2);
    assert.deepEqual(moved.defaultProducts.slice(0, -1).map((e) => e.id), ['ortak_1', 'ortak_2', 'ortak_3', 'ortak_4', 'ortak_9', 'ortak_10']);
    const appended = moved.defaultProducts.at(-1);
    assert.match(appended.id, /^ortak_\d+$/);
    assert.deepEqual({ ...appended, id: 'x' }, {
      id: 'x', name: 'Mevsim Meyveli Cheesecake', description: '', price: 165, category: 'Tatlılar', isActive: true,
      images: [], stock: 0, isAvailable: true, deliveryOptions: [], unitType: 'portion', variants: [],
    });
    await entry(page, 'bp2').waitFor();
  });

  it('saves a branch override of a shared entry for the branch only', async () => {
    const { page } = await openProducts('Ürünler');
    await entry(page, 'ortak_2').getByRole('button', { name: 'Düzenle' }).click();
    const scope = page.getByTestId('scope-dialog');
    await scope.getByText('Şubeye özel kaydet').click();
    await scope.getByRole('button', { name: 'Düzenleme formunu aç' }).click();
    const form = page.getByTestId('product-form');
    await form.getByLabel('Ad *').fill('Limonata (Merkez)');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    const [override] = await waitForWrites('/api/vendor/businesses/shared-catalog/customize-for-branch', 'POST', 1);
    // Only what the user changed becomes the branch's own.
    assert.deepEqual(override, { businessId: 'b1', branchId: 'br1', type: 'product', itemId: 'ortak_2', overrides: { name: 'Limonata (Merkez)' } });
    assert.equal(writes('/api/vendor/businesses/shared-catalog', 'PUT').length, 0);
    await page.getByTestId('entry-name').filter({ hasText: 'Limonata (Merkez)' }).waitFor();
  });

  it('takes entries from the shared catalogue into another branch', async () => {
    const { page } = await openProducts('Ürünler');
    await page.getByTestId('products-toolbar').getByLabel('Şube').selectOption('br2');
    const pool = page.getByTestId('shared-pool');
    await pool.getByRole('button', { name: 'Tümünü ekle (3)' }).click();
    const taken = await waitForWrites('/api/vendor/products', 'POST', 3);
    assert.deepEqual(taken.map((b) => [b.ortakProductId, b.branchId, b.businessId]), [
      ['ortak_2', 'br2', 'b1'], ['ortak_3', 'br2', 'b1'], ['ortak_4', 'br2', 'b1'],
    ]);
    assert.equal(taken[2].unitType, 'kg');
    await h.until(async () => (await pool.getByText('Eklendi').count()) === 4, 'all marked added');

    await page.getByRole('tab', { name: /^Hizmetler/ }).click();
    await page.getByRole('button', { name: 'Ortaktan Ekle' }).click();
    const dialog = page.getByTestId('shared-pick-dialog');
    await dialog.getByRole('button', { name: /Barista eğitimi/ }).click();
    await dialog.getByRole('button', { name: 'Seçilenleri ekle (1)' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [service] = await waitForWrites('/api/vendor/services', 'POST', 1);
    assert.equal(service.ortakServiceId, 'ortak_svc_2');
    assert.equal(service.branchId, 'br2');
  });

  // Left for another branch while the first entry's answer is held: every entry still goes into the
  // branch the take started in; a later one refused is told where the user is, and the ones stored
  // before it are drawn as taken back there.
  for (const { name, refusedAt } of [
    { name: 'takes every entry into its branch when the user leaves while the first is sent', refusedAt: null },
    { name: 'tells a refused later entry of a take the user left, and draws the ones stored before it as taken', refusedAt: 3 },
  ]) {
    it(name, async () => {
      const { page, problems } = await openProducts('Ürünler');
      const branch = page.getByTestId('branch-select');
      await branch.selectOption('br2');
      const pool = page.getByTestId('shared-pool');
      let release;
      const held = new Promise((r) => (release = r));
      const taking = (method, p) => method === 'POST' && p === '/api/vendor/products';
      h.state.holdAnswer = (method, p) => (taking(method, p) ? held : null);
      let seen = 0;
      h.state.refuseRequest = (method, p) => (taking(method, p) && ++seen === refusedAt ? [500, { error: 'Sunucu bakımda' }] : null);
      await pool.getByRole('button', { name: 'Tümünü ekle (3)' }).click();
      await h.until(() => writes('/api/vendor/products', 'POST').length === 1, 'the first entry sent');
      await branch.selectOption('br1');
      const guard = page.getByTestId('unsaved-dialog');
      await guard.waitFor();
      await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
      await h.until(async () => (await branch.inputValue()) === 'br1', 'the central branch');
      h.state.holdAnswer = null;
      release();
      await h.settled();
      const sent = writes('/api/vendor/products', 'POST');
      assert.deepEqual(sent.map((b) => [b.ortakProductId, b.branchId, b.businessId]), [
        ['ortak_2', 'br2', 'b1'], ['ortak_3', 'br2', 'b1'], ['ortak_4', 'br2', 'b1'],
      ], 'the take stopped when the user left, or went into the branch the user moved to');
      const told = page.getByTestId('toast').filter({ hasText: 'kaydedilemedi' });
      if (refusedAt === null) assert.equal(await told.count(), 0, 'a stored take was told as failed');
      else await told.filter({ hasText: 'Ayşe Kafe — Sahil Şubesi' }).filter({ hasText: 'Ürün/Hizmetler' }).waitFor();
      const inBr2 = h.state.products.filter((p) => p.branchId === 'br2' && p.ortakProductId).map((p) => p.ortakProductId);
      assert.deepEqual(inBr2.sort(), refusedAt === null ? ['ortak_2', 'ortak_3', 'ortak_4'] : ['ortak_2', 'ortak_3']);
      await branch.selectOption('br2');
      // Filtre Kahve was the branch's before.
      await h.until(async () => (await pool.getByText('Eklendi', { exact: true }).count()) === inBr2.length + 1, 'the stored entries drawn as taken');
      assert.equal(await pool.getByText('Şubeye ekle', { exact: true }).count(), 3 - inBr2.length);
      assert.deepEqual(problems, []);
    });
  }

  it('shows the server text of a failed write, else its fallback, and checks option groups before saving', async () => {
    const { page } = await openProducts('Hizmetler');
    h.state.failures['POST /api/vendor/services'] = [500, { error: 'Hizmet kotası doldu' }];
    await page.getByRole('button', { name: 'Normal Ekle' }).click();
    const form = page.getByTestId('service-form');
    await form.getByLabel('Ad *').fill('Soğuk kahve atölyesi');
    assert.equal(await form.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    await form.getByLabel('Fiyat (TL) *').fill('400');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.getByRole('alert').filter({ hasText: 'Hizmet kotası doldu' }).waitFor();
    await page.getByTestId('page-error').filter({ hasText: 'Hizmet kotası doldu' }).waitFor();
    h.state.failures['POST /api/vendor/services'] = [503, {}];
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.getByRole('alert').filter({ hasText: 'Hata oluştu' }).waitFor();
    delete h.state.failures['POST /api/vendor/services'];
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.waitFor({ state: 'detached' });

    await page.getByRole('tab', { name: /^Ürünler/ }).click();
    await entry(page, 'bp2').getByRole('button', { name: 'Seçenekler' }).click();
    const dialog = page.getByTestId('modifiers-dialog');
    await dialog.getByRole('button', { name: 'Grup Ekle' }).click();
    await dialog.getByLabel('Grup adı (ör: Boyut, Ekstralar)').fill('Boyut');
    await dialog.getByRole('button', { name: 'Seçeneği kaldır' }).click();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByRole('alert').filter({ hasText: '"Boyut" grubuna en az bir seçenek ekleyin.' }).waitFor();
    await dialog.getByRole('button', { name: 'Seçenek ekle' }).click();
    await dialog.getByLabel('Seçenek adı').fill('Büyük dilim');
    await dialog.getByLabel('+₺0').fill('20');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [patch] = h.requests('/api/vendor/products/bp2/modifiers').map((r) => r.body);
    assert.equal(patch.businessId, 'b1');
    assert.equal(patch.branchId, 'br1');
    assert.deepEqual(patch.optionGroups.map((g) => [g.name, g.type, g.options.map((o) => [o.name, o.priceAdd])]), [['Boyut', 'radio', [['Büyük dilim', 20]]]]);
    assert.equal(patch.optionGroups[0].id.length, 12);
  });

  it('copies option groups of other entries with new ids', async () => {
    const { page } = await openProducts('Ürünler');
    await entry(page, 'bp2').getByRole('button', { name: 'Seçenekler' }).click();
    const dialog = page.getByTestId('modifiers-dialog');
    await dialog.getByRole('button', { name: 'Mevcut gruplardan kopyala' }).click();
    const copy = page.getByTestId('copy-groups-dialog');
    await copy.getByText('İnek sütü, Yulaf sütü, Badem sütü, Soya sütü, +1 daha').click();
    await copy.getByRole('button', { name: '1 Grubu Ekle' }).click();
    await dialog.getByTestId('group-counter').filter({ hasText: '1 grup · 5 seçenek' }).waitFor();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [patch] = h.requests('/api/vendor/products/bp2/modifiers').map((r) => r.body);
    assert.equal(patch.optionGroups[0].name, 'Süt seçimi');
    assert.notEqual(patch.optionGroups[0].id, 'g-sut');
    assert.equal(patch.optionGroups[0].sourceItemName, undefined);
    assert.equal(new Set(patch.optionGroups[0].options.map((o) => o.id)).has('o-inek'), false);
  });

  it('keeps the custom categories, ignoring default chips', async () => {
    const { page } = await openProducts('Kategoriler');
    const tab = page.getByTestId('categories-tab');
    await tab.getByLabel('Yeni kategori adı...').fill('genel');
    await tab.getByRole('button', { name: 'Ekle', exact: true }).click();
    await tab.getByLabel('Yeni kategori adı...').fill('Vegan Tatlılar');
    await tab.getByLabel('Yeni kategori adı...').press('Enter');
    const [stored] = await waitForWrites('/api/vendor/businesses', 'PUT', 1);
    // Added to the general list; the product list keeps its own names.
    assert.deepEqual(stored, { customCategories: ['Sıcak İçecekler', 'Tatlılar', 'Vegan Tatlılar'] });
    await tab.getByTestId('custom-categories').getByText('Vegan Tatlılar').waitFor();
    assert.equal(writes('/api/vendor/businesses', 'PUT').length, 1);
  });

  it('offers a retry when the first load fails', async () => {
    h.state.failures['GET /api/vendor/businesses?businessId'] = [500, { error: 'İşletme kaydı okunamadı' }];
    const { page } = await openProducts();
    const error = page.getByTestId('load-error');
    await error.getByText('İşletme kaydı okunamadı').waitFor();
    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await h.pressRetry(error);
    await page.getByRole('tab', { name: 'Hizmetler (2)' }).waitFor();
  });

  it('shows the page in the dark theme', async () => {
    const { page } = await openProducts('Ürünler', { theme: 'dark' });
    await entry(page, 'bp1').waitFor();
    await page.getByTestId('products-toolbar').getByRole('button', { name: 'Liste gorunumu' }).click();
    await h.screenshot(page, 'products-dark');
  });
});

describe('products page: option prices typed as amounts', () => {
  it('sends "1.500" as one thousand five hundred and names a price it cannot read', async () => {
    const { page } = await openProducts('Ürünler');
    await entry(page, 'bp2').getByRole('button', { name: 'Seçenekler' }).click();
    const dialog = page.getByTestId('modifiers-dialog');
    await dialog.getByRole('button', { name: 'Grup Ekle' }).click();
    await dialog.getByLabel('Grup adı (ör: Boyut, Ekstralar)').fill('Boyut');
    await dialog.getByLabel('Seçenek adı').fill('Aile boyu');
    const price = dialog.getByLabel('+₺0');
    await price.fill('12,3');
    await dialog.getByRole('alert').filter({ hasText: 'Yalnızca 0,50 TL adımlarla yazılabilir' }).waitFor();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.getByRole('alert').filter({ hasText: '"Boyut" grubundaki bir seçeneğin fiyatı geçersiz.' }).waitFor();
    await h.screenshot(page, 'products-option-price-refused');
    assert.equal(h.requests('/api/vendor/products/bp2/modifiers').length, 0);
    await price.fill('1.500');
    assert.equal(await price.inputValue(), '1.500');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [patch] = h.requests('/api/vendor/products/bp2/modifiers').map((r) => r.body);
    assert.deepEqual(patch.optionGroups[0].options.map((o) => [o.name, o.priceAdd]), [['Aile boyu', 1500]]);
  });
});

describe('products page with thousands of products', () => {
  for (const view of ['card', 'list']) {
    it(`draws only what is near the screen in the ${view} view, reaches the last product by scrolling and finds it by search`, async () => {
      const total = 3_000;
      const name = (i) => `Ürün ${String(i).padStart(4, '0')}`;
      h.state.products.push(...Array.from({ length: total }, (_, i) => ({
        id: `many-${i}`, businessId: 'b1', branchId: 'br1', name: name(i), price: 10 + i, category: 'Tatlılar', stock: null, isActive: true,
      })));
      const lastId = `many-${total - 1}`;
      const { page, problems } = await openProducts('Ürünler');
      const own = page.getByTestId('own-section');
      await own.getByRole('heading', { name: `Özel ürünler (${total + 3})` }).waitFor();
      if (view === 'list') await page.getByRole('button', { name: /^Liste g/ }).click();
      await entry(page, 'many-0').waitFor();
      assert.ok((await page.getByTestId('entry').count()) < 150, 'entries far below the screen are not drawn');
      await h.screenshot(page, `products-thousands-${view}`);

      const area = page.locator('main');
      // Rows are measured as they come into view, so the end moves while scrolling to it.
      await h.until(async () => {
        await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
        return (await entry(page, lastId).count()) === 1;
      }, 'the last product after scrolling');
      assert.equal(await entry(page, 'many-0').count(), 0, 'the first product is no longer drawn');
      await entry(page, lastId).getByTestId('entry-switch').click();
      await waitForWrites('/api/vendor/products', 'PUT', 1);
      assert.deepEqual(writes('/api/vendor/products', 'PUT'), [{ productId: lastId, isAvailable: false, businessId: 'b1', branchId: 'br1' }]);

      await area.evaluate((el) => el.scrollTo({ top: 0 }));
      await page.getByTestId('products-search').fill(name(total - 1));
      await h.until(async () => (await page.getByTestId('entry').count()) === 1, 'one match');
      await entry(page, lastId).waitFor();
      assert.deepEqual(problems, []);
    });
  }
});

describe('products page under a branch switch from outside the page', () => {
  it('closes a form opened for one branch, so nothing typed there is saved into the next', async () => {
    const { page, problems } = await openProducts('Ürünler');
    await entry(page, 'bp2').waitFor();
    await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
    const form = page.getByTestId('product-form');
    await form.getByLabel('Ad *').fill('Yarım kalan ürün');
    // A notification of another branch switches the sidebar's branch.
    await page.evaluate(() => window.__movarkTest.store.getState().setSelectedBranchId('br2'));
    await form.waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('products-toolbar').getByLabel('Şube').inputValue(), 'br2');
    await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
    assert.equal(await page.getByTestId('product-form').getByLabel('Ad *').inputValue(), '');
    assert.deepEqual(h.state.log.filter((r) => r.method !== 'GET' && r.path.startsWith('/api/vendor/')).map((r) => r.path), []);
    assert.deepEqual(problems, []);
  });
});
