// The read-failure table of the catalogue pages (products, service packages,
// branches): each read fails alone as the page opens and on a re-read, and
// what is not built from it stays drawn and usable (read-failure-table.mjs).
import assert from 'node:assert/strict';
import { pageHarness } from './harness.mjs';
import { enabled, readFailureTable } from './read-failure-table.mjs';

const h = pageHarness();

const writes = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path);
const entry = (page, id) => page.locator(`[data-testid="entry"][data-entry-id="${id}"]`);
const pkg = (page, id) => page.locator(`[data-package-id="${id}"]`);
const panel = (page) => page.locator('[role="tabpanel"]:not([hidden])');

const tab = (pageTestId, name) => async ({ page }) => {
  await page.getByTestId(pageTestId).waitFor();
  await page.getByRole('tab', { name }).click();
};
const productsTab = (name) => tab('products-page', new RegExp(`^${name}`));
const branchesTab = (name) => tab('branches-page', name);

async function editProduct({ page }) {
  await entry(page, 'bp2').getByRole('button', { name: 'Düzenle' }).click();
  const form = page.getByTestId('product-form');
  const field = form.getByLabel('Ad *');
  await field.fill('Mevsim Tatlısı');
  return { form, field, text: 'Mevsim Tatlısı', save: form.getByRole('button', { name: 'Kaydet' }) };
}

async function editPackage({ page }) {
  await pkg(page, 'pk1').getByRole('button', { name: 'Düzenle' }).click();
  const form = page.getByTestId('package-form');
  const field = form.getByLabel('Başlık');
  await field.fill('Kahve tadımı (iki kişi)');
  return { form, field, text: 'Kahve tadımı (iki kişi)', save: form.getByRole('button', { name: 'Güncelle' }) };
}

/** "Yeni Paket" opens its form, drawn with what has been read; closed again. */
async function newPackageOpens(page, check = async () => {}) {
  await page.getByRole('button', { name: 'Yeni Paket' }).click();
  const form = page.getByTestId('package-form');
  await form.getByLabel('Başlık').waitFor();
  await check(form);
  await form.getByRole('button', { name: 'İptal' }).click();
  await form.waitFor({ state: 'detached' });
}

/** The member's services dialog, its choice made: all services chosen. */
async function chooseServices({ page }) {
  await page.getByTestId('staff-list').locator('[data-staff-id="st2"]').getByRole('button', { name: 'Hizmetler' }).click();
  const form = page.getByTestId('staff-services-dialog');
  await form.getByRole('button', { name: 'Tümünü seç' }).click();
  await form.getByText('2/2 seçili').waitFor();
  return form;
}

const packageCards = ({ page }) => pkg(page, 'pk1').waitFor();

readFailureTable(h, [
  {
    name: "products: the shared catalogue, with the business record's lists in its place",
    page: 'urunler',
    shot: 'read-failures-products-shared-light',
    read: 'GET /api/vendor/businesses/shared-catalog',
    go: productsTab('Ürünler'),
    failure: ({ page }) => page.getByTestId('shared-failure'),
    failed: async ({ page }) => {
      await page.getByTestId('shared-section').getByText('Filtre Kahve').waitFor();
      await enabled(page, ['Ürün Ekle']);
      await enabled(entry(page, 'bp2'), ['Düzenle', 'Sil', 'Ortak Kataloga Taşı']);
      await entry(page, 'bp2').getByTestId('entry-switch').click();
      await h.until(() => writes('PUT', '/api/vendor/products').length === 1, 'the switch');
    },
    drawn: ({ page }) => page.getByTestId('shared-section').getByText('Filtre Kahve').waitFor(),
    open: async ({ page }) => {
      await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).click();
      const form = page.getByTestId('product-form');
      const field = form.getByLabel('Ad *');
      await field.fill('Yaz Limonatası');
      await form.getByLabel('Fiyat (TL) *').fill('90');
      return { form, field, text: 'Yaz Limonatası', save: form.getByRole('button', { name: 'Kaydet' }) };
    },
    kept: ({ page }) => page.getByTestId('shared-section').getByText('Filtre Kahve').waitFor(),
  },
  {
    name: 'products: the business record',
    page: 'urunler',
    theme: 'dark',
    shot: 'read-failures-products-business-dark',
    read: 'GET /api/vendor/businesses?businessId',
    go: productsTab('Ürünler'),
    failure: ({ page }) => page.getByTestId('products-page').locator('[data-testid="load-error"]:visible'),
    failed: async ({ page }) => {
      assert.equal(await page.getByRole('button', { name: 'Ürün Ekle', exact: true }).count(), 0);
      // The packages are not built from it: listed, and a new one can be started.
      await page.getByRole('tab', { name: /^Hizmet Paketleri/ }).click();
      await packageCards({ page });
      await newPackageOpens(page);
      await page.getByRole('tab', { name: /^Ürünler/ }).click();
    },
    drawn: ({ page }) => entry(page, 'bp2').waitFor(),
    open: async (ctx) => ({ ...(await editProduct(ctx)), waits: true }),
  },
  {
    name: 'packages: the staff',
    page: 'urunler',
    read: 'GET /api/vendor/staff',
    go: productsTab('Hizmet Paketleri'),
    failure: ({ page }) => page.getByTestId('packages-error'),
    failed: async ({ page }) => {
      await packageCards({ page });
      await enabled(page, ['Yeni Paket']);
      await enabled(pkg(page, 'pk1'), ['Düzenle', 'Sil']);
      await newPackageOpens(page, async (form) => {
        // The staff to choose from are what is missing: their failure stands where they would be.
        await form.getByText('Çalışan atamayı etkinleştir').click();
        await form.getByTestId('package-staff-failure').waitFor();
        assert.equal(await form.getByRole('button', { name: 'Oluştur' }).isEnabled(), true);
      });
    },
    drawn: packageCards,
    open: editPackage,
  },
  {
    name: 'packages: the job categories a package is built from',
    page: 'urunler',
    read: 'GET /api/job-categories',
    go: productsTab('Hizmet Paketleri'),
    failure: ({ page }) => page.getByTestId('packages-error'),
    failed: async ({ page }) => {
      await packageCards({ page });
      await enabled(pkg(page, 'pk1'), ['Sil']);
      assert.equal(await pkg(page, 'pk1').getByTestId('package-switch').isEnabled(), true);
      assert.equal(await page.getByRole('button', { name: 'Yeni Paket' }).isDisabled(), true);
    },
    drawn: ({ page }) => page.getByRole('button', { name: 'Yeni Paket' }).and(page.locator(':enabled')).waitFor(),
    open: async (ctx) => ({ ...(await editPackage(ctx)), waits: true }),
  },
  {
    name: 'packages: the package list',
    page: 'urunler',
    read: 'GET /api/vendor/business-service-packages',
    go: productsTab('Hizmet Paketleri'),
    failure: ({ page }) => page.getByTestId('packages-tab').getByTestId('load-error'),
    failed: async ({ page }) => {
      await enabled(page, ['Yeni Paket']);
      await newPackageOpens(page);
    },
    drawn: packageCards,
    open: editPackage,
  },
  {
    name: 'packages: the business record with the branches to choose from',
    page: 'urunler',
    read: 'GET /api/vendor/businesses?businessId',
    go: productsTab('Hizmet Paketleri'),
    failure: ({ page }) => page.getByTestId('packages-error'),
    failed: async ({ page }) => {
      await packageCards({ page });
      await enabled(page, ['Yeni Paket']);
      await newPackageOpens(page, (form) => form.getByTestId('package-branches-failure').waitFor());
    },
    drawn: ({ page }) => page.getByTestId('packages-error').waitFor({ state: 'detached' }),
    open: editPackage,
    kept: ({ page }) => page.getByTestId('package-form').getByTestId('package-branches-failure').waitFor(),
  },
  {
    name: 'branches: the staff, on the authorities tab',
    page: 'subeler',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/staff',
    go: branchesTab('Yetkililer'),
    failure: ({ page }) => panel(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      await page.getByTestId('authority-list').locator('[data-user-id="u30"]').waitFor();
      await enabled(page.getByTestId('authority-list').locator('[data-user-id="u30"]'), ['Yetkiliyi Kaldır']);
      await enabled(panel(page), ['Yetkili Ekle']);
    },
    drawn: ({ page }) => page.getByTestId('staff-list').locator('[data-staff-id="st2"]').waitFor(),
    open: async ({ page }) => {
      await page.getByRole('button', { name: 'Yetkili Ekle' }).click();
      const form = page.getByTestId('authority-dialog');
      await form.getByLabel('Şube', { exact: true }).selectOption('br2');
      const field = form.getByLabel('E-posta');
      await field.fill('yeni@ornek.com');
      return { form, field, text: 'yeni@ornek.com', save: form.getByRole('button', { name: 'Ekle' }) };
    },
  },
  {
    name: 'branches: the shared catalogue, under a shared entry form and the staff services',
    page: 'subeler',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses/shared-catalog',
    go: branchesTab('Ortak Ürünler'),
    failure: ({ page }) => panel(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      // The authorities and the staff are drawn; only the services to choose from wait.
      await page.getByRole('tab', { name: 'Yetkililer' }).click();
      await page.getByTestId('authority-list').locator('[data-user-id="u30"]').waitFor();
      const member = page.getByTestId('staff-list').locator('[data-staff-id="st2"]');
      await enabled(member, ['Hizmetler', 'Saatler']);
      await member.getByRole('button', { name: 'Hizmetler' }).click();
      const dialog = page.getByTestId('staff-services-dialog');
      await dialog.getByTestId('read-failure').getByRole('button').waitFor();
      assert.equal(await dialog.getByText('Henüz hizmet tanımlanmamış.').count(), 0);
      assert.equal(await dialog.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
      await dialog.getByRole('button', { name: 'İptal' }).click();
      await page.getByRole('tab', { name: 'Ortak Ürünler' }).click();
    },
    drawn: ({ page }) => panel(page).getByTestId('shared-products').waitFor(),
    open: async ({ page }) => {
      await panel(page).getByRole('button', { name: 'Ürün Ekle' }).click();
      const form = page.getByTestId('product-form');
      const field = form.getByLabel('Ad *');
      await field.fill('Ortak Kurabiye');
      await form.getByLabel('Fiyat (TL) *').fill('45');
      return { form, field, text: 'Ortak Kurabiye', save: form.getByRole('button', { name: 'Kaydet' }), waits: true };
    },
  },
  {
    name: 'branches: the authorities',
    page: 'subeler',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses/managers',
    go: branchesTab('Yetkililer'),
    failure: ({ page }) => panel(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      await enabled(page.getByTestId('staff-list').locator('[data-staff-id="st2"]'), ['Hizmetler', 'Saatler']);
      await enabled(panel(page), ['Yetkili Ekle']);
    },
    drawn: ({ page }) => page.getByTestId('authority-list').locator('[data-user-id="u30"]').waitFor(),
    open: async (ctx) => {
      const form = await chooseServices(ctx);
      return { form, shows: form.getByText('2/2 seçili'), save: form.getByRole('button', { name: 'Kaydet' }) };
    },
  },
  {
    name: 'branches: the branch list',
    page: 'subeler',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses/branches',
    go: branchesTab('Şubeler'),
    failure: ({ page }) => panel(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      await enabled(panel(page), ['Şube Ekle']);
      // The staff are drawn on the authorities tab; adding one waits for the branches it offers.
      await page.getByRole('tab', { name: 'Yetkililer' }).click();
      await page.getByTestId('staff-list').locator('[data-staff-id="st2"]').waitFor();
      await page.getByRole('button', { name: 'Yetkili Ekle' }).click();
      const dialog = page.getByTestId('authority-dialog');
      await dialog.getByTestId('read-failure').getByRole('button').waitFor();
      await dialog.getByRole('button', { name: 'İptal' }).click();
      await page.getByRole('tab', { name: 'Şubeler' }).click();
    },
    drawn: ({ page }) => page.getByTestId('branch-list').locator('[data-branch-id="br1"]').waitFor(),
    open: async ({ page }) => {
      await page.getByRole('button', { name: 'Şube Ekle' }).click();
      const form = page.getByTestId('branch-form');
      const field = form.getByLabel('Şube Adı');
      await field.fill('Moda Şubesi');
      return { form, field, text: 'Moda Şubesi', save: form.getByRole('button', { name: 'Kaydet' }) };
    },
  },
  {
    name: 'branches: the business record, under a typed category name',
    page: 'subeler',
    viewport: { width: 1280, height: 900 },
    read: 'GET /api/vendor/businesses?businessId',
    go: branchesTab('Kategoriler'),
    failure: ({ page }) => panel(page).getByTestId('load-error'),
    failed: async ({ page }) => {
      assert.equal(await page.getByPlaceholder('Yeni kategori adı...').count(), 0);
      await page.getByRole('tab', { name: 'Yetkililer' }).click();
      await page.getByTestId('authority-list').locator('[data-user-id="u30"]').waitFor();
      await page.getByTestId('staff-list').locator('[data-staff-id="st2"]').waitFor();
      await page.getByRole('tab', { name: 'Kategoriler' }).click();
    },
    drawn: ({ page }) => page.getByTestId('category-list').getByText('Soğuk İçecekler').waitFor(),
    open: async ({ page }) => {
      const field = page.getByPlaceholder('Yeni kategori adı...');
      await field.fill('Kahvaltı');
      return { form: panel(page), field, text: 'Kahvaltı', save: panel(page).getByRole('button', { name: 'Ekle', exact: true }), hidden: true };
    },
  },
]);
