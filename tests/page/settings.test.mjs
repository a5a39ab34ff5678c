// The settings page in Chromium against the fake service: the general tab
// (slug check, categories, uploads, saving and its failures), hours,
// features with their dependants, the gallery, the payment tab, the guard,
// and every tab drawn in both themes.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { leaveAsked } from './write-table.mjs';

const h = pageHarness();

const cafe = () => h.state.businesses.find((b) => b.id === 'b1');
/** The café edited as a business: without branches the page edits the business itself. */
function withoutBranches() {
  cafe().branches = [];
}

async function openSettings(opts = {}) {
  const opened = await h.openPanel({ page: 'ayarlar', ...opts });
  await opened.page.getByTestId('general-tab').waitFor();
  return opened;
}

const barText = (page) => page.getByTestId('save-bar-text').textContent();
const tab = (page, name) => page.getByRole('tab', { name, exact: true });
const writes = (method, p) => h.state.log.filter((r) => r.method === method && r.path === p).map((r) => r.body);
async function waitForText(page, text) {
  await h.until(async () => (await barText(page)) === text, `the save bar to read ${text}`);
}

describe('settings page', () => {
  it('checks the slug cleaned, saves it cleaned and shows the save bar states', async () => {
    withoutBranches();
    const { page, problems } = await openSettings();
    assert.equal(await barText(page), 'Değişiklik yok.');
    const slug = page.getByTestId('slug-input');
    await slug.fill('Çiçek Evi?x=1');
    await h.until(async () => (await slug.getAttribute('data-slug-state')) === 'taken', 'the taken mark');
    assert.equal(await page.getByTestId('slug-note').textContent(), 'Bu URL zaten kullanılıyor, başka bir tane seçin');
    assert.equal(await slug.inputValue(), 'Çiçek Evi?x=1');
    const checks = h.state.log.filter((r) => r.path === '/api/vendor/businesses/check-slug');
    assert.deepEqual(checks.at(-1).query, { slug: 'cicek-evi', bizId: 'b1' });

    await slug.fill('Ayşe’nin Yeri');
    await h.until(async () => (await slug.getAttribute('data-slug-state')) === 'available', 'the available mark');
    await page.getByTestId('field-city').fill('');
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    // The whole record, built from the stored one with the changes laid on it:
    // the untouched categories go back as stored, the emptied city is cleared.
    const body = writes('PUT', '/api/vendor/businesses').at(-1);
    assert.deepEqual(body, {
      name: 'Ayşe Kafe',
      slug: 'ayse-nin-yeri',
      description: 'Kadıköy’ün ara sokaklarında ev yapımı tatlılar ve demleme kahveler.',
      phone: '+90 216 555 01 02',
      email: 'merhaba@aysekafe.test',
      whatsapp: '+90 532 555 01 02',
      address: 'Caferağa Mah. Moda Cad. No: 12',
      categoryId: 'kafe',
      categoryIds: ['cafe'],
      primaryCategoryId: 'cafe',
      website: 'https://aysekafe.test',
      socialMedia: { instagram: 'aysekafe', facebook: '' },
      logo: '/uploads/logos/ayse-kafe.png',
      city: '',
      district: 'Çankaya',
      location: { lat: 40.9869, lng: 29.0259 },
    });
    assert.equal(cafe().slug, 'ayse-nin-yeri');
    assert.deepEqual([cafe().categoryId, cafe().categoryIds, cafe().primaryCategoryId], ['kafe', ['cafe'], 'cafe']);
    await waitForText(page, 'Değişiklik yok.');
    assert.deepEqual(problems, []);
  });

  it('sends a slug only after the check said that very address is free', async () => {
    withoutBranches();
    const { page, problems } = await openSettings();
    const slug = page.getByTestId('slug-input');
    const puts = () => writes('PUT', '/api/vendor/businesses');
    const saveRefused = async (what) => {
      await page.getByTestId('settings-save').click();
      await h.until(async () => puts().length > 0 || (await page.getByTestId('settings-error').isVisible()), 'the save refused or sent');
      await h.settled();
      assert.deepEqual(puts(), [], `${what} was sent`);
      assert.notEqual(await barText(page), '✓ Kaydedildi.', `${what} was reported saved`);
    };
    // Called taken by the check.
    await slug.fill('Çiçek Evi');
    await h.until(async () => (await slug.getAttribute('data-slug-state')) === 'taken', 'the taken mark');
    await page.getByTestId('field-phone').fill('+90 216 555 01 03');
    await saveRefused('a taken slug');
    assert.equal(await page.getByTestId('settings-error').textContent(), 'Bu URL zaten kullanılıyor, başka bir tane seçin');
    // Never checked: the check fails.
    h.state.failures['GET /api/vendor/businesses/check-slug'] = [500, { error: 'Adres denetlenemedi' }];
    await slug.fill('yeni-adres');
    await h.until(() => h.requests('/api/vendor/businesses/check-slug').some((r) => r.query.slug === 'yeni-adres'), 'the failed check');
    await saveRefused('an unchecked slug');
    // Saved before the field's own check ran: the save asks first.
    delete h.state.failures['GET /api/vendor/businesses/check-slug'];
    await slug.fill('Ayşe Pastane');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    const sentAt = h.state.log.findIndex((r) => r.method === 'PUT' && r.path === '/api/vendor/businesses');
    const checkedBefore = h.state.log.slice(0, sentAt).filter((r) => r.path === '/api/vendor/businesses/check-slug').map((r) => r.query.slug);
    assert.equal(puts()[0].slug, 'ayse-pastane');
    assert.equal(checkedBefore.at(-1), 'ayse-pastane', 'the slug was sent before its check');
    assert.equal(cafe().slug, 'ayse-pastane');
    assert.deepEqual(problems, []);
  });

  it('keeps one group per category and reverts', async () => {
    withoutBranches();
    const { page } = await openSettings();
    await page.getByTestId('category-group-beauty_care').click();
    await page.getByTestId('category-barber').click();
    await page.getByTestId('category-beauty_salon').click();
    assert.equal(await page.getByTestId('category-barber').getAttribute('aria-pressed'), 'false');
    assert.equal(await page.getByTestId('category-beauty_salon').getAttribute('aria-pressed'), 'true');
    await page.getByTestId('category-chip-beauty_salon').click();
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    // A click on the map moves the point.
    const before = await page.getByTestId('coordinates').textContent();
    await page.locator('[data-testid="settings-map"] .leaflet-tile-pane').waitFor({ state: 'attached' });
    await page.getByTestId('settings-map').click({ position: { x: 300, y: 200 } });
    await h.until(async () => (await page.getByTestId('coordinates').textContent()) !== before, 'the new point');
    await page.getByTestId('settings-revert').click();
    await waitForText(page, 'Değişiklik yok.');
    assert.equal(await page.getByTestId('category-chip-beauty_salon').count(), 0);
    assert.equal(await page.getByTestId('coordinates').textContent(), before);
  });

  it('keeps the values of a failed save and shows the service’s text, also when the user left while it ran', async () => {
    h.state.failures = { 'PATCH /api/vendor/businesses/branches': [500, { error: 'Şube kaydedilemedi' }] };
    const { page } = await openSettings();
    // The page's own field: on the return the page's last snapshot may cover it a moment.
    const phone = page.locator('[data-panel-slot]').getByTestId('field-phone');
    const error = page.getByTestId('settings-error').filter({ hasText: 'Şube kaydedilemedi' });
    await phone.fill('+90 555 111 22 33');
    await page.getByTestId('settings-save').click();
    await error.waitFor();
    assert.equal(await phone.inputValue(), '+90 555 111 22 33');
    assert.equal(await barText(page), 'Kaydedilmemiş değişiklikler var.');

    // A save on its way is unsaved until its answer: a notification of another business asks, offers
    // no "Geri Al" for what was sent, and after İptal the failure shows beside the form.
    let release;
    h.state.holdRequest = (method, path) =>
      method === 'PATCH' && path === '/api/vendor/businesses/branches' ? new Promise((r) => { release = r; }) : null;
    const sent = () => h.state.log.filter((r) => r.method === 'PATCH' && r.path === '/api/vendor/businesses/branches').length;
    const where = () => page.evaluate(() => [window.__movarkTest.store.getState().businessId, window.__movarkTest.store.getState().activePage]);
    const openHotel = () => page.evaluate(() => window.__movarkTest.openRecord({ business: 'b2', page: 'dashboard' }));
    const guard = page.getByTestId('unsaved-dialog');
    const saveHeld = async () => {
      const before = sent();
      await page.getByTestId('settings-save').click();
      await error.waitFor({ state: 'detached' });
      await h.until(() => sent() > before, 'the save to reach the service');
      await openHotel();
      await guard.getByText('Bu sayfada bir kayıt sürüyor.', { exact: false }).waitFor();
      assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for a save already sent');
    };
    await saveHeld();
    await guard.getByRole('button', { name: 'İptal' }).click();
    release();
    await error.waitFor();
    assert.deepEqual(await where(), ['b1', 'ayarlar']);
    assert.equal(await phone.inputValue(), '+90 555 111 22 33');
    assert.equal(await barText(page), 'Kaydedilmemiş değişiklikler var.');

    // Left to run ("Kaydet ve Devam Et"): its failure is shown where the user is, naming the business
    // and page, and the typed phone waits for the return.
    await saveHeld();
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await where())[0] === 'b2', 'the other business');
    release();
    await page.getByTestId('toast').filter({ hasText: 'Ayşe Kafe — Merkez — Ayarlar: değişiklikler kaydedilemedi.' }).waitFor();
    h.state.holdRequest = null;
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b1', branch: 'br1', page: 'ayarlar' }));
    await h.until(async () => (await phone.inputValue()) === '+90 555 111 22 33', 'the typed phone on the return');
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
  });

  it('uploads a logo into the branch folder and saves the branch without business fields', async () => {
    const { page } = await openSettings();
    await page.getByText('Şu anda Merkez bilgilerini düzenliyorsunuz.', { exact: false }).waitFor();
    await page.getByTestId('logo-file').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('png') });
    await page.getByTestId('logo-image').waitFor();
    assert.equal(h.state.uploads.at(-1).folder, 'b1/br1/logo');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    const body = writes('PATCH', '/api/vendor/businesses/branches').at(-1);
    assert.equal(body.id, 'br1');
    assert.match(body.logo, /logo\.png$/);
    for (const key of ['slug', 'categoryIds', 'website', 'socialMedia']) assert.equal(key in body, false, key);
    // The branch's whole record as stored, the new logo laid on it.
    const { logo: _logo, ...rest } = body;
    assert.deepEqual(rest, {
      id: 'br1',
      name: 'Merkez',
      description: '',
      phone: '0216 555 12 34',
      email: 'merkez@aysekafe.com',
      whatsapp: '',
      address: 'Bağdat Caddesi No: 214',
      city: 'Ankara',
      district: 'Çankaya',
    });
  });

  it('saves general first, then hours, when leaving through the guard', async () => {
    withoutBranches();
    const { page } = await openSettings();
    await page.getByTestId('field-name').fill('Ayşe Kafe & Pastane');
    await tab(page, 'Saatler').click();
    await page.getByTestId('preset-weekdays8').click();
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await page.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await page.waitForFunction(() => document.querySelector('[data-page="dashboard"][aria-current="page"]') !== null);
    const puts = writes('PUT', '/api/vendor/businesses');
    assert.equal(puts.length, 2);
    assert.equal(puts[0].name, 'Ayşe Kafe & Pastane');
    assert.equal(puts[1].workingHours[5].closed, false);
    assert.equal(puts[1].workingHours[6].closed, true);
  });

  it('keeps the other tabs’ edits after one tab is saved', async () => {
    withoutBranches();
    const { page } = await openSettings();
    await page.getByTestId('field-name').fill('Yeni Ad');
    await tab(page, 'Galeri').click();
    await page.getByTestId('gallery-grid').waitFor();
    await page.getByTestId('gallery-file').setInputFiles([
      { name: 'bir.png', mimeType: 'image/png', buffer: Buffer.from('1') },
      { name: 'iki.png', mimeType: 'image/png', buffer: Buffer.from('2') },
    ]);
    await h.until(async () => (await page.locator('[data-testid="gallery-grid"] li').count()) === 4, 'four pictures');
    assert.equal(h.state.uploads.at(-1).folder, 'b1/gallery');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.equal(writes('PUT', '/api/vendor/businesses').at(-1).gallery.length, 4);
    await tab(page, 'Genel').click();
    assert.equal(await page.getByTestId('field-name').inputValue(), 'Yeni Ad');
    assert.equal(await barText(page), 'Kaydedilmemiş değişiklikler var.');
  });

  it('shows the business’s gallery with a branch selected and adds none of a failed batch', async () => {
    cafe().branches[0].gallery = ['https://localhost/uploads/b1/br1/kendi.png'];
    const { page } = await openSettings();
    await tab(page, 'Galeri').click();
    await h.until(async () => (await page.locator('[data-testid="gallery-grid"] li').count()) === 2, 'the business gallery');
    h.state.failures = { 'POST /api/upload': [500, { error: 'Depolama dolu' }] };
    await page.getByTestId('gallery-file').setInputFiles([{ name: 'a.png', mimeType: 'image/png', buffer: Buffer.from('1') }]);
    await page.getByTestId('settings-error').filter({ hasText: 'Depolama dolu' }).waitFor();
    assert.equal(await page.locator('[data-testid="gallery-grid"] li').count(), 2);
  });

  it('keeps a long reason clear of the feature name in a 1024-pixel window', async () => {
    withoutBranches();
    cafe().features = { order: false, appointment: false, campaigns: false };
    const { page } = await openSettings({ viewport: { width: 1024, height: 700 } });
    await tab(page, 'Özellikler').click();
    const reason = page.getByTestId('reason-campaigns');
    await reason.waitFor();
    const name = page.getByTestId('features-tab').getByText('Kampanya Yönetimi', { exact: true });
    const [r, n] = [await reason.boundingBox(), await name.boundingBox()];
    const overlaps = r.x < n.x + n.width && n.x < r.x + r.width && r.y < n.y + n.height && n.y < r.y + r.height;
    assert.equal(overlaps, false, `${JSON.stringify(r)} over ${JSON.stringify(n)}`);
  });

  it('asks before turning off a feature others need', async () => {
    withoutBranches();
    cafe().features = { order: false, appointment: true, campaigns: true, qrMenu: false, wifi: true };
    const { page } = await openSettings();
    await tab(page, 'Özellikler').click();
    await page.getByTestId('features-tab').waitFor();
    assert.equal(await page.getByTestId('reason-qrMenu').textContent(), 'Önce order açılmalı');
    assert.equal(await page.getByTestId('switch-qrMenu').isDisabled(), true);
    const dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await page.getByTestId('switch-appointment').click();
    await dialog.getByText('Randevu & Rezervasyon kapanınca şunlar da kapanır: Kampanya Yönetimi').waitFor();
    await dialog.getByRole('button', { name: 'Vazgeç' }).click();
    assert.equal(await page.getByTestId('switch-appointment').getAttribute('aria-checked'), 'true');
    await page.getByTestId('switch-appointment').click();
    await dialog.getByRole('button', { name: 'Kapat' }).click();
    await h.until(async () => (await page.getByTestId('switch-campaigns').getAttribute('aria-checked')) === 'false', 'campaigns off');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.deepEqual(writes('PUT', '/api/vendor/businesses').at(-1).features, { order: false, appointment: false, campaigns: false, qrMenu: false, wifi: true });
  });

  it('saves the payment methods of the selected branch', async () => {
    const { page } = await openSettings();
    await tab(page, 'Ödeme').click();
    await page.getByTestId('provider-status').filter({ hasText: 'iyzico: aktif' }).waitFor();
    await page.getByTestId('method-online').click();
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    const body = writes('PUT', '/api/vendor/payment-settings').at(-1);
    assert.deepEqual(body, { businessId: 'b1', branchId: 'br1', paymentSettings: { cash: { enabled: true }, online: { enabled: false, installments: [1, 3] } } });
    await tab(page, 'Hakkında').click();
    assert.equal(await barText(page), 'Bu sekmede kaydetme yok.');
    assert.equal(await page.getByTestId('settings-save').isDisabled(), true);
    assert.equal(await page.getByTestId('settings-revert').isDisabled(), true);
  });

  it('counts the payment methods stored when the features after them fail, and "Geri Al" draws them', async () => {
    const { page } = await openSettings();
    await tab(page, 'Ödeme').click();
    await page.getByTestId('provider-status').filter({ hasText: 'iyzico: aktif' }).waitFor();
    await page.getByTestId('method-online').click();
    await page.getByTestId('feature-takeAway').click();
    h.state.failures = { 'PATCH /api/vendor/businesses/branches': [500, { error: 'Sunucu bakımda' }] };
    await page.getByTestId('settings-save').click();
    await page.getByTestId('settings-error').filter({ hasText: 'Sunucu bakımda' }).waitFor();
    assert.equal(h.state.paymentSettings['b1|br1'].online.enabled, false);
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    await page.getByTestId('settings-revert').click();
    await waitForText(page, 'Değişiklik yok.');
    assert.equal(await page.getByTestId('feature-takeAway').getAttribute('aria-checked'), 'false');
    assert.equal(await page.getByTestId('method-online').getAttribute('aria-checked'), 'false', 'the methods drawn are not the stored ones');
  });

  it("sends the payment tab's features too when the user left its save for another business", async () => {
    const { page } = await openSettings();
    await tab(page, 'Ödeme').click();
    await page.getByTestId('provider-status').filter({ hasText: 'iyzico: aktif' }).waitFor();
    await page.getByTestId('method-online').click();
    await page.getByTestId('feature-takeAway').click();
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'PUT' && path === '/api/vendor/payment-settings' ? held : null);
    await page.getByTestId('settings-save').click();
    await h.until(() => writes('PUT', '/api/vendor/payment-settings').length === 1, 'the methods sent');
    await page.getByTestId('business-select').selectOption('b2');
    await page.getByTestId('unsaved-dialog').getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await page.getByTestId('business-select').inputValue()) === 'b2', 'the hotel');
    h.state.holdAnswer = null;
    release();
    await h.settled();
    assert.deepEqual(writes('PATCH', '/api/vendor/businesses/branches').map((b) => [b.id, b.features?.takeAway]), [['br1', true]], "the features' change was dropped");
  });

  it('keeps the branch overlay in the store, follows only a pending devices tab, and refreshes', async () => {
    const { page } = await openSettings();
    const store = (fn) => page.evaluate(fn);
    await h.until(async () => (await store(() => window.__movarkTest.store.getState().businessFeatures.delivery)) === true, 'the overlay');
    assert.equal(await store(() => window.__movarkTest.store.getState().businessFeatures.order), true);

    await store(() => window.__movarkTest.store.getState().setPendingSettingsTab('reviews'));
    await h.until(async () => (await store(() => window.__movarkTest.store.getState().pendingSettingsTab)) === null, 'the request cleared');
    assert.equal(await tab(page, 'Genel').getAttribute('aria-selected'), 'true');
    await store(() => window.__movarkTest.store.getState().setPendingSettingsTab('active-devices'));
    await h.until(async () => (await tab(page, 'Aktif cihazlar').getAttribute('aria-selected')) === 'true', 'the devices tab');

    await tab(page, 'Genel').click();
    // Refresh keeps what is being edited, also when the service has nothing new; what was not
    // touched follows the read.
    const phone = page.getByTestId('field-phone');
    await phone.fill('0');
    await page.getByTestId('settings-refresh').click();
    await h.settled();
    assert.equal(await phone.inputValue(), '0');
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    cafe().branches[0].phone = '+90 216 000 00 00';
    cafe().branches[0].email = 'sahil@ayse.test';
    await page.getByTestId('settings-refresh').click();
    await h.until(async () => (await page.getByTestId('field-email').inputValue()) === 'sahil@ayse.test', 'the re-read e-mail');
    assert.equal(await phone.inputValue(), '0');
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    // The baseline stays the edit's start: going back to what is stored now is still a change.
    await phone.fill('+90 216 000 00 00');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.equal(cafe().branches[0].phone, '+90 216 000 00 00');
  });

  it('ignores a slug answer that comes after a newer one', async () => {
    withoutBranches();
    const { page } = await openSettings();
    let release;
    let asked = false;
    const held = new Promise((r) => { release = r; });
    await page.route('**/api/vendor/businesses/check-slug?slug=eski-adres*', async (route) => {
      asked = true;
      await held;
      await route.continue();
    });
    const slug = page.getByTestId('slug-input');
    await slug.fill('eski adres');
    await h.until(() => asked, 'the first check');
    await slug.fill('movark');
    await h.until(async () => (await slug.getAttribute('data-slug-state')) === 'taken', 'the newer answer');
    const older = page.waitForResponse((r) => r.url().includes('slug=eski-adres'));
    release();
    await older;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal(await slug.getAttribute('data-slug-state'), 'taken');
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      withoutBranches();
      const { page } = await openSettings({ theme });
      await page.getByTestId('category-picker').waitFor();
      await h.screenshot(page, `settings-general-${theme}`);
      for (const [name, id] of [['Saatler', 'hours-tab'], ['Özellikler', 'features-tab'], ['Ödeme', 'payment-form'], ['Galeri', 'gallery-tab']]) {
        await tab(page, name).click();
        await page.getByTestId(id).waitFor();
        await h.screenshot(page, `settings-${id.replace(/-(tab|form)$/, '')}-${theme}`);
      }
    });
  }
});

describe('settings features: switching off', () => {
  it('asks only about dependants it switches off, leaving one that is on in the modules alone', async () => {
    withoutBranches();
    cafe().features = { order: false, appointment: true, wifi: true };
    cafe().modules = { pos: true, campaigns: true };
    const { page } = await openSettings();
    await tab(page, 'Özellikler').click();
    await page.getByTestId('features-tab').waitFor();
    await page.getByTestId('switch-appointment').click();
    // Nothing to confirm: campaigns is not in this record, so it is not switched off here.
    await h.until(async () => (await page.getByTestId('switch-appointment').getAttribute('aria-checked')) === 'false', 'appointment off');
    assert.equal(await page.getByRole('alertdialog').or(page.getByRole('dialog')).count(), 0);
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.deepEqual(writes('PUT', '/api/vendor/businesses').at(-1).features, { order: false, appointment: false, wifi: true });
  });
});

describe('settings features: the store after a save', () => {
  it('lays the saved branch switches over the business ones in the store before the re-read comes', async () => {
    const { page } = await openSettings();
    const features = () => page.evaluate(() => window.__movarkTest.store.getState().businessFeatures);
    await h.until(async () => (await features()).delivery === true, 'the overlay');
    await tab(page, 'Özellikler').click();
    await page.getByTestId('switch-delivery').click();
    let release;
    const held = new Promise((r) => { release = r; });
    const saved = () => h.state.log.some((r) => r.method === 'PATCH' && r.path === '/api/vendor/businesses/branches');
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/businesses' && saved() ? held : null);
    await page.getByTestId('settings-save').click();
    try {
      await h.until(async () => (await features()).delivery === false, 'the saved switch in the store');
      const store = await features();
      // The business's own switches stay: the branch record alone would drop them.
      assert.deepEqual([store.order, store.qrMenu, store.campaigns], [true, true, true]);
    } finally {
      release();
    }
    await waitForText(page, '✓ Kaydedildi.');
    assert.deepEqual(writes('PATCH', '/api/vendor/businesses/branches').at(-1), { id: 'br1', features: { delivery: false } });
  });
});

describe('settings: values that would be saved as something else', () => {
  // An emptied field shows the stored slug again; a text that cleans to nothing says why it is not used.
  for (const [typed, shown, note] of [
    ['', 'ayse-kafe', null],
    ['???', '???', 'Bu adres kullanılamaz; kayıtlı adres korunacak'],
  ]) {
    it(`keeps the stored slug when the field is ${typed ? `"${typed}"` : 'emptied'}`, async () => {
      withoutBranches();
      const { page } = await openSettings();
      const slug = page.getByTestId('slug-input');
      await slug.fill(typed);
      assert.equal(await slug.inputValue(), shown);
      if (note) await page.getByTestId('slug-note').filter({ hasText: note }).waitFor();
      await page.getByTestId('field-city').fill('Kadıköy');
      await page.getByTestId('settings-save').click();
      await waitForText(page, '✓ Kaydedildi.');
      const body = writes('PUT', '/api/vendor/businesses').at(-1);
      assert.deepEqual([body.slug, body.city], ['ayse-kafe', 'Kadıköy']);
      assert.equal(cafe().slug, 'ayse-kafe');
      assert.equal(h.requests('/api/vendor/businesses/check-slug').length, 0);
    });
  }

  it('refuses to save a cleared opening time and names its channel and day', async () => {
    withoutBranches();
    const { page } = await openSettings();
    await tab(page, 'Saatler').click();
    await page.getByTestId('preset-weekdays8').click();
    const monday = page.getByTestId('day-0');
    const opens = monday.getByLabel('Açılış').first();
    await opens.fill('');
    await page.getByTestId('settings-save').click();
    await page.getByTestId('settings-error').filter({ hasText: 'Genel — Pazartesi: açılış ve kapanış saatini girin ya da günü kapalı yapın' }).waitFor();
    assert.equal(writes('PUT', '/api/vendor/businesses').length, 0);
    // The day keeps its range, waiting for the time; it does not read closed.
    await monday.getByText('1 çalışma saati', { exact: true }).waitFor();
  });

  it('refuses a closing time it cannot read when the question saves on leaving, and keeps the page', async () => {
    withoutBranches();
    const { page } = await openSettings();
    await tab(page, 'Saatler').click();
    await page.getByTestId('preset-weekdays8').click();
    await page.getByTestId('settings-save').click();
    await h.until(() => writes('PUT', '/api/vendor/businesses').length === 1, 'the hours saved');
    await page.getByTestId('day-0').getByLabel('Kapanış').first().fill('25:00');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await guard.waitFor({ state: 'hidden' });
    await page.getByTestId('settings-error').filter({ hasText: 'Saat okunamadı: saatleri 17:30 gibi yazın.' }).waitFor();
    await page.getByTestId('hours-tab').getByText('Saat okunamadı (ör. 17:30)').waitFor();
    await h.settled();
    assert.equal(writes('PUT', '/api/vendor/businesses').length, 1, 'saved with a time it cannot read');
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().activePage), 'ayarlar');
  });

  it('changes only the Turkish name of a name kept per language', async () => {
    withoutBranches();
    const { page } = await openSettings();
    // Stored per language after the panel listed the businesses: the page reads it on its refresh.
    cafe().name = { tr: 'Ayşe Kafe', en: 'Ayse Cafe', az: 'Ayşe Kafe' };
    await page.getByTestId('settings-refresh').click();
    await h.settled();
    const name = page.getByTestId('field-name');
    await h.until(async () => (await name.inputValue()) === 'Ayşe Kafe', 'the Turkish name');
    await name.fill('Ayşe Kafe & Pastane');
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.deepEqual(cafe().name, { tr: 'Ayşe Kafe & Pastane', en: 'Ayse Cafe', az: 'Ayşe Kafe' });
  });
});

describe('settings: what stays through a failed re-read and a branch change', () => {
  const BUSINESS_READ = 'GET /api/vendor/businesses?businessId';
  const replyOf = (page) => page.getByTestId('review-rows').locator('[data-review="site-rv2"]').getByPlaceholder('Yanıtınızı yazın...');

  /** Holds the answers of one write; `release` lets them go, `answered` says when one went out. */
  function holdWrites(method, path) {
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    const state = { answered: false, release: () => release() };
    h.state.holdAnswer = (m, p) => (m === method && p === path ? held.then(() => void (state.answered = true)) : null);
    return state;
  }

  /** Switches the branch in the sidebar, leaving a save that still runs to itself. */
  async function switchBranch(page, branchId) {
    const select = page.getByTestId('branch-select');
    await select.selectOption(branchId);
    const guard = page.getByTestId('unsaved-dialog');
    await h.until(async () => (await select.inputValue()) === branchId || (await guard.isVisible()), 'the switch');
    if (await guard.isVisible()) await leaveAsked(guard);
    await h.until(async () => (await select.inputValue()) === branchId, 'the switch');
  }

  it('replaces the page only on the first read; a failed re-read shows beside the tabs and what is typed', async () => {
    h.state.failures[BUSINESS_READ] = [500, { error: 'İşletme okunamadı' }];
    const { page, problems } = await h.openPanel({ page: 'ayarlar' });
    const first = page.getByTestId('settings-page').getByTestId('load-error');
    await first.getByText('İşletme okunamadı').waitFor();
    assert.equal(await page.getByRole('tab', { name: 'Yorumlar', exact: true }).count(), 0);
    delete h.state.failures[BUSINESS_READ];
    await h.pressRetry(first);
    await page.getByTestId('general-tab').waitFor();

    const link = page.getByTestId('external-reviews').getByPlaceholder('https://maps.app.goo.gl/...');
    await tab(page, 'Yorumlar').click();
    await link.fill('https://maps.app.goo.gl/teras');
    await page.getByTestId('review-rows').locator('[data-review="site-rv2"]').getByRole('button', { name: 'Yanıtla' }).click();
    await replyOf(page).fill('Teşekkürler, yine bekleriz.');

    h.state.failures[BUSINESS_READ] = [500, { error: 'İşletme okunamadı' }];
    await page.evaluate(() => window.__movarkTest.revalidate());
    const beside = page.getByTestId('settings-read-failure');
    await beside.getByText('İşletme okunamadı').waitFor();
    assert.equal(await page.getByTestId('settings-page').getByTestId('load-error').count(), 0, 'the page was replaced by the failure');
    assert.equal(await replyOf(page).inputValue(), 'Teşekkürler, yine bekleriz.');
    assert.equal(await link.inputValue(), 'https://maps.app.goo.gl/teras');
    await tab(page, 'Genel').click();
    await page.getByTestId('general-tab').waitFor();

    delete h.state.failures[BUSINESS_READ];
    await h.pressRetry(beside);
    await beside.waitFor({ state: 'detached' });
    await tab(page, 'Yorumlar').click();
    assert.equal(await replyOf(page).inputValue(), 'Teşekkürler, yine bekleriz.');
    assert.deepEqual(problems, []);
  });

  it('holds Kaydet and the picture pickers beside a failed re-read of the business, and saves once it answers', async () => {
    const { page, problems } = await openSettings();
    const name = page.getByTestId('field-name');
    await name.fill('Ayşe Kafe Moda');
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
    h.state.failures[BUSINESS_READ] = [500, { error: 'İşletme okunamadı' }];
    await page.evaluate(() => window.__movarkTest.revalidate());
    await page.getByTestId('settings-read-failure').getByText('İşletme okunamadı').waitFor();
    assert.equal(await page.getByTestId('settings-save').isDisabled(), true, 'Kaydet can be pressed while it cannot save');
    // Said beside the button that waits, too.
    const bar = page.getByTestId('settings-save-bar');
    await bar.getByTestId('save-bar-failure').getByText('İşletme okunamadı').waitFor();
    assert.equal(await page.getByTestId('logo-button').isDisabled(), true, 'the logo picker takes a file it drops');
    assert.equal(await page.getByTestId('cover-button').isDisabled(), true, 'the cover picker takes a file it drops');
    await tab(page, 'Galeri').click();
    assert.equal(await page.getByTestId('gallery-tab').getByRole('button', { name: 'Fotoğraf ekle' }).isDisabled(), true, 'the gallery picker takes files it drops');
    await tab(page, 'Genel').click();
    assert.equal(await name.inputValue(), 'Ayşe Kafe Moda');

    delete h.state.failures[BUSINESS_READ];
    await h.pressRetry(bar.getByTestId('save-bar-failure'));
    await page.getByTestId('settings-save').and(page.locator(':enabled')).waitFor();
    await page.getByTestId('settings-save').click();
    await waitForText(page, '✓ Kaydedildi.');
    assert.equal(writes('PUT', '/api/vendor/businesses').length + writes('PATCH', '/api/vendor/businesses/branches').length, 1);
    assert.deepEqual(problems, []);
  });

  it('an untouched payment tab follows the stored methods when they are read again', async () => {
    const { page, problems } = await openSettings();
    await tab(page, 'Ödeme').click();
    const cash = page.getByTestId('method-cash');
    await h.until(async () => (await cash.getAttribute('aria-checked')) === 'true', 'cash taken');
    // Switched off elsewhere (the payments page, another device).
    h.state.paymentSettings ??= {};
    h.state.paymentSettings['b1|br1'] = { cash: { enabled: false }, online: { enabled: true } };
    await page.evaluate(() => window.__movarkTest.revalidate());
    await h.until(async () => (await cash.getAttribute('aria-checked')) === 'false', 'the stored cash switch');
    assert.equal(await barText(page), 'Değişiklik yok.');
    assert.deepEqual(problems, []);
  });

  it('adds the pictures of a gallery upload answered after a branch change', async () => {
    const { page } = await openSettings();
    await tab(page, 'Galeri').click();
    const pictures = page.locator('[data-testid="gallery-grid"] li');
    await h.until(async () => (await pictures.count()) === 2, 'the business gallery');
    const upload = holdWrites('POST', '/api/upload');
    await page.getByTestId('gallery-file').setInputFiles([{ name: 'teras.png', mimeType: 'image/png', buffer: Buffer.from('1') }]);
    await h.until(() => h.state.uploads.length > 0, 'the upload to reach the service');
    await switchBranch(page, 'br2');
    await h.settled(1_000);
    upload.release();
    await h.until(() => upload.answered, 'the held answer');
    h.state.holdAnswer = null;
    // The gallery is the business's: the picture is in it, to be saved from this branch.
    await h.until(async () => (await pictures.count()) === 3, 'the uploaded picture in the gallery');
    assert.equal(await page.getByTestId('settings-error').count(), 0);
    await waitForText(page, 'Kaydedilmemiş değişiklikler var.');
  });

  it('draws a branch’s saved payment methods after its save was answered in another branch', async () => {
    const { page } = await openSettings();
    await tab(page, 'Ödeme').click();
    const online = page.getByTestId('method-online');
    await h.until(async () => (await online.getAttribute('aria-checked')) === 'true', 'br1 takes cards');
    await online.click();
    const save = holdWrites('PUT', '/api/vendor/payment-settings');
    await page.getByTestId('settings-save').click();
    await h.until(() => writes('PUT', '/api/vendor/payment-settings').length === 1, 'the save to reach the service');
    await switchBranch(page, 'br2');
    await h.settled(1_000);
    save.release();
    await h.until(() => save.answered, 'the held answer');
    h.state.holdAnswer = null;
    await h.settled();
    assert.equal(h.state.paymentSettings['b1|br1'].online.enabled, false);

    await switchBranch(page, 'br1');
    await h.until(async () => (await online.getAttribute('aria-checked')) === 'false', 'the stored methods of br1');
    await page.evaluate(() => window.__movarkTest.revalidate());
    await h.settled();
    assert.equal(await online.getAttribute('aria-checked'), 'false', 'a re-read brought back the methods from before the save');
    assert.equal(await barText(page), 'Değişiklik yok.');
  });
});

describe('settings reviews: replies typed and not sent', () => {
  it('keeps a reply while a chip, a star row or the closed card hides its review, and asks about it meanwhile', async () => {
    const { page, problems } = await openSettings();
    await tab(page, 'Yorumlar').click();
    const rows = page.getByTestId('review-rows');
    const chip = (name) => page.getByTestId('reviews-card').getByRole('button', { name, exact: true });
    const siteReply = () => rows.locator('[data-review="site-rv2"]').getByPlaceholder('Yanıtınızı yazın...');
    await rows.locator('[data-review="site-rv2"]').getByRole('button', { name: 'Yanıtla' }).click();
    await siteReply().fill('Hafta sonu ekibi büyüttük.');

    // Another source's chip, then every source again.
    await chip('Google (3)').click();
    await rows.locator('[data-review="site-rv2"]').waitFor({ state: 'detached' });
    await chip('Hepsi (7)').click();
    await rows.locator('[data-review="site-rv2"]').waitFor();
    assert.equal(await siteReply().count(), 1, "the source chip took the site review's reply");
    assert.equal(await siteReply().inputValue(), 'Hafta sonu ekibi büyüttük.');

    // A star row without the review: the reply is still unsaved while it is hidden.
    const fiveStars = page.locator('[data-stars="google"]').getByRole('button').first();
    await fiveStars.click();
    await rows.locator('[data-review="site-rv2"]').waitFor({ state: 'detached' });
    const guard = page.getByTestId('unsaved-dialog');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal', exact: true }).click();
    await fiveStars.click();
    await rows.locator('[data-review="site-rv2"]').waitFor();
    assert.equal(await siteReply().inputValue(), 'Hafta sonu ekibi büyüttük.');
    // "Yanıtla" pressed again gives nothing typed up: only its İptal or the question's "Geri Al" does.
    await rows.locator('[data-review="site-rv2"]').getByRole('button', { name: 'Yanıtla' }).click();
    await h.settled();
    assert.equal(await siteReply().count(), 1, '"Yanıtla" closed a reply typed and not sent');
    assert.equal(await siteReply().inputValue(), 'Hafta sonu ekibi büyüttük.');

    // A catalogue review's reply through a target chip and the card closed and opened again.
    const catalogue = page.getByTestId('catalog-reviews');
    const opener = catalogue.getByRole('button', { name: /Ürün ve hizmet yorumları/ });
    await opener.click();
    const cr1 = () => catalogue.locator('[data-catalog-review="cr1"]').locator('textarea');
    await cr1().fill('Afiyet olsun, yine bekleriz!');
    await catalogue.getByRole('button', { name: /Brownie/ }).click();
    await catalogue.locator('[data-catalog-review="cr1"]').waitFor({ state: 'detached' });
    await catalogue.getByRole('button', { name: 'Tümü', exact: true }).click();
    await catalogue.locator('[data-catalog-review="cr1"]').waitFor();
    assert.equal(await cr1().inputValue(), 'Afiyet olsun, yine bekleriz!', "the target chip took the catalogue review's reply");
    await opener.click();
    await catalogue.locator('[data-catalog-review="cr1"]').waitFor({ state: 'detached' });
    await opener.click();
    await catalogue.locator('[data-catalog-review="cr1"]').waitFor();
    assert.equal(await cr1().inputValue(), 'Afiyet olsun, yine bekleriz!', "closing the card took the catalogue review's reply");

    // Sent, each reply leaves its box; nothing is left to ask about.
    await catalogue.locator('[data-catalog-review="cr1"]').getByRole('button', { name: 'Yanıtı kaydet' }).click();
    await rows.locator('[data-review="site-rv2"]').getByRole('button', { name: 'Gönder' }).click();
    await h.until(() => h.state.siteReviews.find((r) => r.id === 'rv2').reply === 'Hafta sonu ekibi büyüttük.', 'the site reply');
    await h.until(async () => (await cr1().inputValue()) === '', 'the catalogue reply stored');
    await h.settled();
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await page.locator('[data-page="dashboard"][aria-current="page"]').waitFor();
    assert.deepEqual(problems, []);
  });
});
