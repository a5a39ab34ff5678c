// The taxi calls page in Chromium against the fake service: requests by the
// rank's object id, assigning a driver (and the toast when it fails), staff
// made drivers, availability, the deposit setting and the idle prefetch.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const RANK = { version: 3, state: { businessId: 'b4' } };

async function openTaxi(opts = {}) {
  const opened = await h.openPanel({ page: 'taksi', record: RANK, ...opts });
  await opened.page.getByTestId('taxi-page').waitFor();
  return opened;
}

// The page itself, not the snapshot that may cover it a moment on a return.
const root = (page) => page.locator('[data-panel-slot]').getByTestId('taxi-page');
const card = (page, id) => root(page).locator(`[data-request-id="${id}"]`);
const posts = (path) => h.requests(path).filter((r) => r.method === 'POST');
const toast = (page) => page.getByTestId('toast');

describe('taxi calls page', () => {
  for (const theme of ['light', 'dark']) {
    it(`lists the rank's requests with fares and places (${theme})`, async () => {
      const { page, problems } = await openTaxi({ theme });
      await card(page, 'rr1').waitFor();
      assert.equal(await card(page, 'rr1').getByTestId('fare').textContent(), '12,4 km · 25 dk · 1.250 - 1.400,5 TRY');
      assert.match(await card(page, 'rr1').textContent(), /Varış:Ankara \/ Etimesgut/);
      assert.match(await card(page, 'rr3').textContent(), /^Müşteri.*Sürücü yolda/);
      assert.equal(await card(page, 'rr3').getByRole('button', { name: 'Sürücüye Ata' }).count(), 0);
      const drivers = root(page).getByTestId('taxi-drivers');
      assert.match(await drivers.locator('[data-profile-id="dp1"]').textContent(), /Kemal Sürücü.*Araç: 06 TKS 001.*Boşta \/ online/);
      assert.match(await drivers.locator('[data-profile-id="dp2"]').textContent(), /Hasan Direksiyon.*Araç atanmamış.*Son ping: Yok.*Offline/);
      // The shown tab's read and the idle prefetch can reach the service in either order.
      const ridesQueries = h.requests('/api/vendor/rides/requests').map((r) => r.query);
      assert.ok(ridesQueries.some((q) => q.status === 'active'), JSON.stringify(ridesQueries));
      assert.ok(ridesQueries.every((q) => q.businessId === 'b4-uuid'), JSON.stringify(ridesQueries));
      // The other tab is read while the browser is idle, before it is opened.
      await h.until(() => h.requests('/api/vendor/rides/requests').some((r) => r.query.status === 'history'), 'the idle prefetch');
      await h.screenshot(page, `taxi-${theme}`);
      if (theme === 'dark') {
        // The fare's figures follow the panel's language.
        await page.evaluate(() => window.__movarkTest.store.getState().setLanguage('en'));
        await h.until(async () => (await card(page, 'rr1').getByTestId('fare').textContent()) === '12.4 km · 25 min · 1,250 - 1,400.5 TRY', 'the English fare');
        return;
      }
      await root(page).getByRole('tab', { name: 'Geçmiş Çağrılar' }).click();
      await card(page, 'rr5').waitFor();
      assert.match(await card(page, 'rr5').textContent(), /Süresi doldu.*Alış:Konum seçildi/);
      assert.deepEqual(problems, []);
    });
  }

  it('assigns a driver, offering only his own vehicles, and keeps the choices when it fails', async () => {
    const { page } = await openTaxi();
    const c = card(page, 'rr1');
    await c.waitFor();
    const assign = c.getByRole('button', { name: 'Sürücüye Ata' });
    assert.equal(await assign.isDisabled(), true);
    await c.getByLabel('Sürücü seç').selectOption('dp1');
    assert.deepEqual(await c.getByLabel('Araç seç').locator('option').allTextContents(), ['Araç seç', '06 TKS 001 · Fiat Egea', '06 TKS 002 · Toyota Corolla']);
    await c.getByLabel('Sürücü seç').selectOption('dp2');
    assert.deepEqual(await c.getByLabel('Araç seç').locator('option').allTextContents(), ['Araç seç', '06 TKS 001 · Fiat Egea', '06 TKS 002 · Toyota Corolla', '06 TKS 003']);
    await c.getByLabel('Sürücü seç').selectOption('dp1');
    await c.getByLabel('Araç seç').selectOption('v2');

    h.state.failures['POST /api/vendor/rides/:id/assign'] = [409, { error: 'Sürücü şu an başka bir yolculukta' }];
    await assign.click();
    await toast(page).getByText('Sürücü şu an başka bir yolculukta').waitFor();
    assert.equal(await c.getByLabel('Sürücü seç').inputValue(), 'dp1');
    assert.equal(await c.getByLabel('Araç seç').inputValue(), 'v2');
    h.state.failures['POST /api/vendor/rides/:id/assign'] = [500, {}];
    await assign.click();
    await toast(page).getByText('İşlem tamamlanamadı. Lütfen tekrar deneyin.').waitFor();

    delete h.state.failures['POST /api/vendor/rides/:id/assign'];
    await assign.click();
    await h.until(() => h.state.rides.requests.find((r) => r.id === 'rr1').status === 'accepted', 'the assignment');
    assert.deepEqual(posts('/api/vendor/rides/rr1/assign').at(-1).body, { businessId: 'b4-uuid', profileId: 'dp1', vehicleId: 'v2' });
    await h.until(async () => (await card(page, 'rr1').getByRole('button', { name: 'Sürücüye Ata' }).count()) === 0, 'the accepted card');
  });

  it('makes a staff member a driver with a free vehicle or a new plate', async () => {
    const { page } = await openTaxi();
    const panel = root(page).getByTestId('taxi-new-driver');
    await card(page, 'rr1').waitFor();
    // The form is drawn once the staff, drivers and vehicles have answered, after the calls.
    await panel.getByLabel('Çalışan', { exact: true }).locator('option', { hasText: 'Zehra Er' }).waitFor({ state: 'attached' });
    await panel.getByLabel('Araç', { exact: true }).locator('option', { hasText: '06 TKS 003' }).waitFor({ state: 'attached' });
    // A staff member who already drives is not offered.
    assert.deepEqual(await panel.getByLabel('Çalışan', { exact: true }).locator('option').allTextContents(), ['Aktif çalışan seç', 'Zehra Er · zehra@example.com', 'Murat']);
    assert.deepEqual(await panel.getByLabel('Araç', { exact: true }).locator('option').allTextContents(), ['Mevcut boş araç seç', '06 TKS 003']);
    const add = panel.getByRole('button', { name: 'Sürücü Olarak Ekle' });
    await panel.getByLabel('Çalışan', { exact: true }).selectOption('st2');
    assert.equal(await add.isDisabled(), true);
    await panel.getByLabel('Araç', { exact: true }).selectOption('v3');
    assert.equal(await panel.getByPlaceholder('veya yeni plaka: 34 TKS 003').isDisabled(), true);
    await add.click();
    await toast(page).getByText('Taksi sürücüsü eklendi: Çalışan artık durak sürücüsü olarak atanabilir.').waitFor();
    assert.deepEqual(posts('/api/vendor/rides/drivers').at(-1).body, { businessId: 'b4-uuid', staffMemberId: 'st2', vehicleId: 'v3' });
    await root(page).getByTestId('taxi-drivers').getByText('Zehra Er').waitFor();
    assert.equal(await panel.getByLabel('Çalışan', { exact: true }).inputValue(), '');

    h.state.failures['POST /api/vendor/rides/drivers'] = [500, {}];
    await panel.getByLabel('Çalışan', { exact: true }).selectOption('st3');
    await panel.getByPlaceholder('veya yeni plaka: 34 TKS 003').fill(' 06 TKS 777 ');
    await add.click();
    await toast(page).getByText('Sürücü ekleme başarısız').waitFor();
    delete h.state.failures['POST /api/vendor/rides/drivers'];
    await add.click();
    await h.until(() => posts('/api/vendor/rides/drivers').length === 3, 'the second driver');
    assert.deepEqual(posts('/api/vendor/rides/drivers').at(-1).body, { businessId: 'b4-uuid', staffMemberId: 'st3', plate: '06 TKS 777' });
    await panel.getByRole('option', { name: 'Uygun aktif çalışan yok' }).waitFor({ state: 'attached' });
  });

  it("asks about a call's chosen driver before another business opens, and assigns it from the question", async () => {
    const { page, problems } = await openTaxi();
    const c = card(page, 'rr1');
    await c.getByLabel('Sürücü seç').locator('option[value="dp1"]').waitFor({ state: 'attached' });
    await c.getByLabel('Sürücü seç').selectOption('dp1');
    await c.getByLabel('Araç seç').selectOption('v2');
    const business = page.getByTestId('business-select');
    const guard = page.getByTestId('unsaved-dialog');
    await business.selectOption('b1');
    await h.until(async () => (await guard.isVisible()) || (await business.inputValue()) === 'b1', 'the question or the switch');
    assert.equal(await guard.isVisible(), true, 'the switch took the chosen driver without asking');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et', exact: true }).click();
    await h.until(async () => (await business.inputValue()) === 'b1', 'the switch');
    await h.until(() => h.state.rides.requests.find((r) => r.id === 'rr1').status === 'accepted', 'the assignment');
    assert.deepEqual(posts('/api/vendor/rides/rr1/assign').at(-1).body, { businessId: 'b4-uuid', profileId: 'dp1', vehicleId: 'v2' });
    assert.deepEqual(problems, []);
  });

  it('shows a failed read of the drivers with its retry and offers no driver from it', async () => {
    h.state.failures['GET /api/vendor/rides/drivers'] = [500, { error: 'Sürücüler okunamadı' }];
    const { page, problems } = await openTaxi();
    await card(page, 'rr1').waitFor();
    const drivers = root(page).getByTestId('taxi-drivers');
    const failed = drivers.getByTestId('load-error');
    await failed.getByText('Sürücüler okunamadı').waitFor();
    // A failure is not "no drivers": no empty text, no driver to assign, no staff to make a driver.
    assert.equal(await drivers.getByText('Henüz onaylı taksi sürücüsü yok', { exact: false }).count(), 0);
    assert.equal(await card(page, 'rr1').getByLabel('Sürücü seç').count(), 0);
    assert.equal(await root(page).getByTestId('taxi-new-driver').getByLabel('Çalışan', { exact: true }).count(), 0);
    await h.screenshot(page, 'taxi-drivers-read-failed');

    delete h.state.failures['GET /api/vendor/rides/drivers'];
    await h.pressRetry(failed, 'Tekrar dene');
    await drivers.locator('[data-profile-id="dp1"]').waitFor();
    await card(page, 'rr1').getByLabel('Sürücü seç').locator('option[value="dp1"]').waitFor({ state: 'attached' });
    assert.deepEqual(problems, []);
  });

  it('saves the deposit read as a Turkish amount, switches it off, and refuses a negative one', async () => {
    const { page } = await openTaxi();
    const deposit = root(page).getByTestId('taxi-deposit');
    const field = deposit.getByLabel('Kapora tutarı (TRY)');
    await h.until(async () => (await field.inputValue()) === '100', 'the stored deposit');
    const puts = () => h.requests('/api/vendor/businesses').filter((r) => r.method === 'PUT');

    await field.fill('-5');
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await toast(page).getByText('Geçersiz tutar: Kapora tutarı 0 veya pozitif bir sayı olmalı.').waitFor();
    assert.equal(puts().length, 0);

    await field.fill('1.250,50');
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await toast(page).getByText('Kapora ayarı kaydedildi: Yeni kapora: 1.250,50 ₺').waitFor();
    assert.deepEqual(puts()[0].body, { businessTypeConfig: { taxi: { depositAmount: 1250.5, nightSurcharge: true } } });
    assert.equal(puts()[0].query.businessId, 'b4');
    await h.until(async () => (await field.inputValue()) === '1250,5', 'the saved deposit read back');

    await field.fill('');
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await toast(page).getByText('Kapora ayarı kaydedildi: Kapora kapatıldı.').waitFor();
    assert.equal(puts()[1].body.businessTypeConfig.taxi.depositAmount, 0);

    h.state.failures['PUT /api/vendor/businesses'] = [500, {}];
    await field.fill('150,5');
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await toast(page).getByText('Kapora ayarı kaydedilemedi').waitFor();
    assert.equal(await field.inputValue(), '150,5');

    // Leaving while the deposit is on its way takes back nothing that was sent: no "Geri Al", and
    // waiting for it moves on once it is stored.
    delete h.state.failures['PUT /api/vendor/businesses'];
    let release;
    h.state.holdRequest = (method, path) => (method === 'PUT' && path === '/api/vendor/businesses' ? new Promise((r) => { release = r; }) : null);
    const before = puts().length;
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => puts().length > before, 'the held save');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.waitFor();
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for a deposit already sent');
    await guard.getByRole('button', { name: 'Bekle ve Devam Et' }).click();
    await guard.getByRole('button', { name: 'Bekleniyor...' }).waitFor();
    assert.equal(await page.evaluate(() => window.__movarkTest.store.getState().activePage), 'taksi');
    release();
    await page.waitForFunction(() => document.querySelector('[data-page="dashboard"][aria-current="page"]') !== null);
    h.state.holdRequest = null;
    assert.equal(puts().at(-1).body.businessTypeConfig.taxi.depositAmount, 150.5);

    // Left to run into another business ("Kaydet ve Devam Et") and failed there: the failure is told
    // where the user is, and the typed deposit is in the field again on the return.
    const where = () => page.evaluate(() => window.__movarkTest.store.getState().businessId);
    await page.locator('[data-testid="sidebar-entries"] [data-page="taksi"]').click();
    await h.until(async () => (await field.inputValue()) === '150,5', 'the stored deposit');
    h.state.failures['PUT /api/vendor/businesses'] = [500, {}];
    h.state.holdRequest = (method, path) => (method === 'PUT' && path === '/api/vendor/businesses' ? new Promise((r) => { release = r; }) : null);
    const sent = puts().length;
    await field.fill('175');
    await deposit.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => puts().length > sent, 'the held save');
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b1', page: 'dashboard' }));
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await where()) === 'b1', 'the other business');
    release();
    await toast(page).filter({ hasText: /— Taksi Çağrıları: değişiklikler kaydedilemedi\./ }).waitFor();
    h.state.holdRequest = null;
    delete h.state.failures['PUT /api/vendor/businesses'];
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b4', page: 'taksi' }));
    await h.until(async () => (await field.inputValue()) === '175', 'the typed deposit on the return');
    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();
  });
});
