// The branches page in Chromium against the fake service: branches added,
// edited, reopened and deleted; publishing the shared catalogue; a shared
// service edited without losing its option groups or a concurrent change;
// authorities at this page's levels and a member's hours.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { enabled } from './read-failure-table.mjs';

const h = pageHarness();

async function openBranches(opts = {}) {
  const opened = await h.openPanel({ page: 'subeler', viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('branches-page').waitFor();
  return opened;
}

const b1 = () => h.state.businesses.find((b) => b.id === 'b1');
const bodies = (method, path) => h.state.log.filter((r) => r.method === method && r.path === path).map((r) => r.body);
const card = (page, id) => page.getByTestId('branch-list').locator(`[data-branch-id="${id}"]`);

describe('branches page', () => {
  it('adds, edits, reopens and deletes a branch; the main branch stays', async () => {
    const { page, problems } = await openBranches();
    await card(page, 'br1').getByText('Bağdat Caddesi No: 214, Çankaya, Ankara').waitFor();
    await card(page, 'br1').getByTestId('main-badge').getByText('Merkez').waitFor();
    await card(page, 'br1').getByTestId('open-status').waitFor();
    assert.equal(await card(page, 'br1').getByRole('button', { name: /^Sil/ }).count(), 0);
    await card(page, 'br2').getByRole('button', { name: /^Sil/ }).waitFor();

    await page.getByRole('button', { name: 'Şube Ekle' }).click();
    const form = page.getByTestId('branch-form');
    assert.equal(await form.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    await form.getByLabel('Şube Adı').fill('  Moda  ');
    await form.getByLabel('Şehir').fill('İstanbul ');
    h.state.failures = { 'POST /api/payment/branch-add': [402, { error: 'Ödeme alınamadı' }] };
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await form.getByRole('alert').getByText('Ödeme alınamadı').waitFor();
    h.state.failures = {};
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('şube eklendi!').waitFor();
    assert.deepEqual(bodies('POST', '/api/payment/branch-add')[1], {
      businessId: 'b1', quantity: 1, branch: { name: 'Moda', address: '', city: 'İstanbul', district: '', phone: '', email: '', isActive: true },
    });
    const added = b1().branches.at(-1).id;
    await card(page, added).waitFor();
    await page.getByTestId('branch-count').getByText('3 şube').waitFor();

    await card(page, added).getByRole('button', { name: 'Düzenle' }).click();
    await form.getByLabel('İlçe').fill('Kadıköy');
    await form.getByTestId('branch-active').click();
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await card(page, added).getByText('Pasif', { exact: true }).waitFor();
    const patch = h.state.log.find((r) => r.method === 'PATCH' && r.path === '/api/vendor/businesses/branches');
    // Only what the user changed goes: a field changed on another device meanwhile stays.
    assert.deepEqual(patch.body, { businessId: 'b1', id: added, district: 'Kadıköy', isActive: false });

    await card(page, added).getByRole('button', { name: 'Yeniden aç' }).click();
    await page.getByTestId('toast').getByText('Şube yeniden açıldı!').waitFor();
    assert.deepEqual(bodies('POST', '/api/payment/branch-add')[2], { businessId: 'b1', reactivateBranchId: added });
    await h.until(async () => (await card(page, added).getByText('Pasif', { exact: true }).count()) === 0, 'the reopened branch');

    await card(page, added).getByRole('button', { name: /^Sil/ }).click();
    const question = page.getByTestId('branch-delete');
    await question.locator('strong', { hasText: 'Moda' }).waitFor();
    await question.getByText('isimli şubeyi silmek istediğinizden emin misiniz?').waitFor();
    await question.getByRole('button', { name: 'Sil' }).click();
    await h.until(async () => (await card(page, added).count()) === 0, 'the deleted branch to leave');
    assert.deepEqual(bodies('DELETE', '/api/vendor/businesses/branches')[0], { id: added, businessId: 'b1' });
    assert.deepEqual(problems, []);
  });

  it('offers no delete for a lone branch', async () => {
    const lone = b1().branches[1];
    b1().branches = [lone];
    const { page } = await openBranches();
    await card(page, 'br2').getByRole('button', { name: 'Düzenle' }).waitFor();
    assert.equal(await card(page, 'br2').getByRole('button', { name: /^Sil/ }).count(), 0);
  });

  it('shows a failed read as the server\'s text, not as a business without branches', async () => {
    h.state.failures = { 'GET /api/vendor/businesses/branches': [500, { error: 'Şube listesi alınamadı' }] };
    const { page } = await openBranches();
    await page.getByTestId('branches-tab').getByRole('alert').getByText('Şube listesi alınamadı').waitFor();
    assert.equal(await page.getByText('Şube Yok').count(), 0);

    h.state.failures = {};
    await h.pressRetry(page.getByTestId('branches-tab').getByRole('alert'), 'Yenile');
    await card(page, 'br1').waitFor();
    assert.equal(await page.getByTestId('branches-tab').getByRole('alert').count(), 0);
  });

  it('publishes the shared catalogue in a branch', async () => {
    const { page } = await openBranches();
    await card(page, 'br2').getByRole('button', { name: 'Ortak kataloğu şubeye ekle' }).click();
    await page.getByText('Ortak katalog şubeye eklendi — Ürün ve hizmetler bu şubede artık görünecek.').waitFor();
    assert.deepEqual(bodies('POST', '/api/vendor/businesses/shared-catalog/sync-branch')[0], { branchId: 'br2', businessId: 'b1' });
    assert.deepEqual(b1().branchOrtakProductIds.find((r) => r.branchId === 'br2').productIds, ['ortak_1', 'ortak_2', 'ortak_3', 'ortak_4']);
  });

  it('edits a shared service keeping its option groups and a change made meanwhile', async () => {
    const groups = [{ id: 'g-boy', name: 'Grup boyutu', type: 'radio', required: true, options: [{ id: 'o1', name: '4 kişi', priceAdd: 0, isAvailable: true }] }];
    b1().defaultServices[0].optionGroups = groups;
    b1().defaultServices[0].sortOrder = 3;
    const { page } = await openBranches();
    await page.getByRole('tab', { name: 'Ortak Hizmetler' }).click();
    const list = page.getByTestId('shared-entries');
    await list.locator('[data-entry-id="ortak_svc_1"]').getByRole('button', { name: 'Düzenle Kahve tadım atölyesi' }).click();
    const dialog = page.getByRole('dialog').filter({ hasText: 'Ortak Hizmeti Düzenle' });
    await dialog.getByLabel('Fiyat (TL) *').fill('400');
    // Another window adds a shared service while this form is open.
    b1().defaultServices.push({ id: 'ortak_svc_9', name: 'Latte sanatı', price: 500, category: 'Atölye', isActive: true });
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => b1().defaultServices[0].price === 400, 'the saved price');
    const saved = b1().defaultServices;
    assert.deepEqual(saved.map((s) => s.id), ['ortak_svc_1', 'ortak_svc_2', 'ortak_svc_9']);
    assert.deepEqual(saved[0].optionGroups, groups);
    assert.equal(saved[0].sortOrder, 3);
    await page.getByTestId('shared-count').getByText('3 hizmet').waitFor();

    // A new shared service gets the shared prefix and is appended to a fresh read.
    await page.getByRole('button', { name: 'Hizmet Ekle' }).click();
    const create = page.getByRole('dialog').filter({ hasText: 'Ortak Hizmet Ekle' });
    await create.getByLabel('Ad *').fill('Soğuk demleme atölyesi');
    await create.getByLabel('Fiyat (TL) *').fill('250');
    await create.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('shared-count').getByText('4 hizmet').waitFor();
    const created = b1().defaultServices.at(-1);
    assert.match(created.id, /^ortak_svc_\d+$/);
    assert.equal(created.category, 'Diger');
    assert.equal(created.isActive, true);
  });

  it('deletes two shared services one after the other, so neither comes back', async () => {
    const { page } = await openBranches();
    await page.getByRole('tab', { name: 'Ortak Hizmetler' }).click();
    const list = page.getByTestId('shared-entries');
    // The first delete reaches the service only after the second was started.
    let release;
    const held = new Promise((r) => (release = r));
    let puts = 0;
    h.state.holdRequest = (method, path) => (method === 'PUT' && path === '/api/vendor/businesses/shared-catalog' && puts++ === 0 ? held : null);
    for (const name of ['Kahve tadım atölyesi', 'Barista eğitimi (başlangıç)']) {
      await list.getByRole('button', { name: `Sil ${name}` }).click();
      await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Sil' }).click();
    }
    await h.until(() => puts === 1, 'the first delete');
    release();
    await h.until(() => bodies('PUT', '/api/vendor/businesses/shared-catalog').length === 2, 'both deletes');
    await h.settled();
    assert.deepEqual(b1().defaultServices, []);
    await page.getByTestId('shared-count').getByText('0 hizmet').waitFor();
  });

  it('adds and removes authorities at this page\'s levels and sets a member\'s hours back to the branch', async () => {
    const st2 = h.state.staff.find((m) => m.id === 'st2');
    st2.workingHours = [{ day: 'saturday', closed: false, timeRanges: [{ start: '10:00', end: '16:00' }] }];
    const { page } = await openBranches();
    await page.getByRole('tab', { name: 'Yetkililer' }).click();
    const rows = page.getByTestId('authority-list');
    await rows.locator('[data-user-id="u30"]').getByText('Tam Yetki').waitFor();
    // A level this page does not know shows as it came.
    await rows.locator('[data-user-id="u32"]').getByText('custom_mix').waitFor();

    for (const [level, label] of [['readonly', 'Sadece Görüntüle'], ['products_full', 'Ürün Yöneticisi']]) {
      await page.getByRole('button', { name: 'Yetkili Ekle' }).click();
      const dialog = page.getByTestId('authority-dialog');
      await dialog.getByLabel('E-posta').fill(` ${level}@ornek.com `);
      await dialog.getByLabel('Şube', { exact: true }).selectOption('br2');
      await dialog.getByLabel('Yetki', { exact: true }).selectOption({ label });
      await dialog.getByRole('button', { name: 'Ekle' }).click();
      await rows.getByText(`${level}@ornek.com`).first().waitFor();
    }
    const posts = bodies('POST', '/api/vendor/businesses/managers');
    assert.deepEqual(posts[0], { email: 'readonly@ornek.com', branchId: 'br2', role: 'readonly', allBranches: false, businessId: 'b1' });
    assert.equal(posts[1].role, 'products_full');

    await page.getByTestId('authority-search').fill('KEMAL');
    await h.until(async () => (await rows.locator('li').count()) === 1, 'the folded search');
    await rows.locator('[data-user-id="u30"]').getByRole('button', { name: 'Yetkiliyi Kaldır' }).click();
    await page.getByText('Sonuç bulunamadı.').waitFor();
    assert.deepEqual(bodies('DELETE', '/api/vendor/businesses/managers')[0], { branchId: 'br1', userId: 'u30', businessId: 'b1' });

    const member = page.getByTestId('staff-list').locator('[data-staff-id="st2"]');
    await member.getByRole('button', { name: 'Hizmetler' }).click();
    const choice = page.getByTestId('staff-services-dialog');
    await choice.getByText('1/2 seçili').waitFor();
    await choice.getByRole('button', { name: 'Tümünü seç' }).click();
    await choice.getByText('2/2 seçili').waitFor();
    await choice.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Hizmetler kaydedildi').waitFor();
    assert.deepEqual(bodies('PATCH', '/api/vendor/staff/st2')[0], { serviceIds: ['ortak_svc_1', 'ortak_svc_2'] });
    await member.getByText('2 hizmet atandı').waitFor();

    await member.getByRole('button', { name: 'Saatler' }).click();
    const hours = page.getByTestId('staff-hours-dialog');
    await hours.getByText('Çalışana özel saatler aktif').waitFor();
    await hours.getByTestId('custom-hours').click();
    await hours.getByText('Şube / işletme saatlerini kullanıyor').waitFor();
    await hours.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Çalışma saatleri kaydedildi').waitFor();
    assert.deepEqual(bodies('PATCH', '/api/vendor/staff/st2').at(-1), { workingHours: null });
    assert.equal(st2.workingHours, null);
  });

  it('stores each category change on the lists as stored, a removed name gone from every list', async () => {
    const { page } = await openBranches();
    await page.getByRole('tab', { name: 'Kategoriler' }).click();
    const list = page.getByTestId('category-list');
    await list.getByText('Soğuk İçecekler').waitFor();
    const input = page.getByPlaceholder('Yeni kategori adı...');
    await input.fill('Tatlılar');
    await input.press('Enter');
    await input.fill('  Kahvaltı ');
    await input.press('Enter');
    await list.getByText('Kahvaltı').waitFor();
    await list.getByRole('button', { name: 'Sıcak İçecekler kaldır' }).click();
    const LISTS = ['customCategories', 'customProductCategories', 'customServiceCategories'];
    const stored = () => {
      const cafe = h.state.businesses.find((b) => b.id === 'b1');
      return [...new Set(LISTS.flatMap((l) => cafe[l] ?? []))].sort();
    };
    const want = ['Kahvaltı', 'Soğuk İçecekler', 'Tatlılar'];
    await h.until(() => JSON.stringify(stored()) === JSON.stringify(want), 'the stored categories');
    await list.getByRole('button', { name: 'Sıcak İçecekler kaldır' }).waitFor({ state: 'detached' });
  });

  it("points every tab at its own panel", async () => {
    const { page, problems } = await openBranches();
    await card(page, 'br1').waitFor();
    const tabs = page.getByRole('tab');
    assert.equal(await tabs.count(), 6);
    for (const tab of await tabs.all()) {
      await tab.click();
      const panel = await page.evaluate((id) => {
        const el = document.getElementById(id);
        return el && { role: el.getAttribute('role'), labelledBy: el.getAttribute('aria-labelledby'), hidden: el.hidden };
      }, await tab.getAttribute('aria-controls'));
      assert.deepEqual(panel, { role: 'tabpanel', labelledBy: await tab.getAttribute('id'), hidden: false }, await tab.innerText());
      // The other tabs' panels are there too, hidden.
      for (const other of await tabs.all()) {
        const id = await other.getAttribute('aria-controls');
        assert.equal(await page.locator(`[id="${id}"][role="tabpanel"]`).count(), 1, id);
      }
    }
    assert.deepEqual(problems, []);
  });

  // [the read that fails, the tabs built from it with what each draws once its reads answer,
  //  the tabs that stay usable beside its failure with the button that still adds]
  const gates = [
    [
      'GET /api/vendor/businesses?businessId',
      [['Ortak Ürünler', 'branch-entries'], ['Ortak Hizmetler', 'branch-entries'], ['Kategoriler', 'categories-tab']],
      // The shared lists are built from the shared catalogue alone.
      [['Ortak Ürünler', 'Ürün Ekle'], ['Ortak Hizmetler', 'Hizmet Ekle']],
    ],
    ['GET /api/vendor/businesses/branches', [['Şubeler', 'branch-list'], ['Ortak Paketler', 'branch-packages']]],
    ['GET /api/vendor/businesses/shared-catalog', [['Ortak Ürünler', 'branch-entries'], ['Ortak Ürünler', 'shared-entries']]],
    ['GET /api/vendor/business-service-packages', [['Ortak Paketler', 'shared-packages']]],
    ['GET /api/vendor/staff', [['Yetkililer', 'staff-list']]],
    ['GET /api/vendor/businesses/managers', [['Yetkililer', 'authority-list']]],
  ];
  for (const [read, tabs, usable = []] of gates) {
    it(`draws nothing of a tab from a failed ${read.replace('GET ', '')} read`, async () => {
      h.state.failures = { [read]: [500, { error: 'Okuma başarısız' }] };
      const { page } = await openBranches();
      const panel = page.locator('[role="tabpanel"]:not([hidden])');
      for (const [tab, content] of tabs) {
        await page.getByRole('tab', { name: tab }).click();
        // A tab of two parts built from the read shows its failure in each.
        await panel.getByTestId('load-error').getByText('Okuma başarısız').first().waitFor();
        assert.equal(await panel.getByTestId(content).count(), 0, tab);
      }
      for (const [tab, add] of usable) {
        await page.getByRole('tab', { name: tab }).click();
        await panel.getByTestId('shared-entries').locator('[data-entry-id]').first().waitFor();
        await enabled(panel, [add]);
      }
      if (usable.length > 0) {
        // A shared entry is still added, beside the failure.
        await panel.getByRole('button', { name: usable.at(-1)[1], exact: true }).click();
        const create = page.getByRole('dialog').filter({ hasText: 'Ortak Hizmet Ekle' });
        await create.getByLabel('Ad *').fill('Soğuk demleme atölyesi');
        await create.getByLabel('Fiyat (TL) *').fill('250');
        await create.getByRole('button', { name: 'Kaydet' }).click();
        await h.until(() => b1().defaultServices.some((e) => e.name === 'Soğuk demleme atölyesi'), 'the shared service added');
        await create.waitFor({ state: 'hidden' });
        await page.getByRole('tab', { name: tabs.at(-1)[0] }).click();
      }
      h.state.failures = {};
      // The read's own retry may answer first and take the button away.
      await panel.getByTestId('load-error').getByRole('button').first().click({ timeout: 5_000 }).catch(() => {});
      await panel.getByTestId(tabs.at(-1)[1]).waitFor();
      assert.equal(await panel.getByTestId('load-error').count(), 0);
    });
  }

  it('draws the branch list and its buttons from the branch read while the business record fails', async () => {
    h.state.failures = { 'GET /api/vendor/businesses?businessId': [500, { error: 'Okuma başarısız' }] };
    const { page, problems } = await openBranches();
    await page.getByTestId('business-failure').getByText('Okuma başarısız').waitFor();
    await enabled(card(page, 'br2'), ['Düzenle', 'Ortak kataloğu şubeye ekle']);
    await enabled(page, ['Şube Ekle']);
    await card(page, 'br2').getByRole('button', { name: /^Sil/ }).click();
    await page.getByTestId('branch-delete').getByRole('button', { name: 'Sil' }).click();
    await h.until(async () => (await card(page, 'br2').count()) === 0, 'the deleted branch to leave');
    assert.deepEqual(bodies('DELETE', '/api/vendor/businesses/branches'), [{ id: 'br2', businessId: 'b1' }]);
    // The business's failure stays above the list until its read answers.
    h.state.failures = {};
    await h.pressRetry(page.getByTestId('business-failure'));
    await h.until(async () => (await page.getByTestId('business-failure').count()) === 0, 'the failure to go');
    assert.deepEqual(problems, []);
  });

  it('draws the shared packages while the branch read fails; only a branch\'s own wait for it', async () => {
    h.state.failures = { 'GET /api/vendor/businesses/branches': [500, { error: 'Okuma başarısız' }] };
    const { page, problems } = await openBranches();
    await page.getByRole('tab', { name: 'Ortak Paketler' }).click();
    const packages = page.getByTestId('shared-packages');
    await packages.locator('[data-package-id]').first().waitFor();
    await packages.getByTestId('load-error').getByText('Okuma başarısız').waitFor();
    assert.equal(await packages.getByTestId('branch-packages').count(), 0);
    assert.deepEqual(problems, []);
  });

  it('counts in the plural helper in English', async () => {
    b1().branches = [b1().branches[0]];
    const { page } = await openBranches({ language: 'en' });
    await page.getByTestId('branch-count').getByText('1 branch', { exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Authorities' }).click();
    await page.getByTestId('authority-search').fill('Kemal');
    await page.getByTestId('authority-count').getByText('1 authority', { exact: true }).waitFor();
    await page.getByTestId('staff-list').locator('[data-staff-id="st2"]').getByText('1 service assigned', { exact: true }).waitFor();
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openBranches({ theme });
      await card(page, 'br2').getByTestId('open-status').waitFor();
      await h.screenshot(page, `branches-${theme}`);
    });
  }
});
