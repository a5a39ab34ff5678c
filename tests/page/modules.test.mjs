// The modules page in Chromium against the fake service: switching off
// with dependants, the type change question, the save by slug with the
// sidebar following, the unsaved-changes guard and a failed save.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openModules({ businessId = 'b1', ...opts } = {}) {
  const record = { version: 3, state: { businessId } };
  const opened = await h.openPanel({ page: 'moduller', record, viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('modules-page').waitFor();
  return opened;
}

const moduleRow = (page, key) => page.locator(`[data-module="${key}"]`);
const shownModules = (page) => page.locator('[data-module]').evaluateAll((els) => els.map((e) => e.dataset.module));
const saves = () => h.state.log.filter((r) => r.method === 'PATCH' && r.path.endsWith('/modules'));
const sidebarHas = (page, id) => page.locator(`[data-testid="sidebar-entries"] [data-page="${id}"]`).count().then((n) => n > 0);

describe('modules page', () => {
  it('switches rooms off with its dependants, saves by slug and the sidebar follows', async () => {
    const { page, problems } = await openModules({ businessId: 'b2' });
    await page.getByTestId('stored-type').getByText('İşletme tipiniz: Otel').waitFor();
    assert.deepEqual(await shownModules(page), ['rooms', 'housekeeping', 'valet', 'roomCharge', 'reservation']);
    assert.equal(await sidebarHas(page, 'otel'), true);
    assert.equal(await moduleRow(page, 'valet').getByTestId('module-status').textContent(), 'Pasif');

    await moduleRow(page, 'rooms').getByRole('switch').click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Oda / Konaklama kapanınca şunlar da kapanır: Kat Hizmetleri, Oda Hesabı, Rezervasyon').waitFor();
    await confirm.getByRole('button', { name: 'Kapat' }).click();
    await h.until(async () => (await moduleRow(page, 'housekeeping').getByTestId('module-status').textContent()) === 'Önce Oda / Konaklama açılmalı', 'the blocked line');
    assert.equal(await moduleRow(page, 'housekeeping').getByRole('switch').isDisabled(), true);
    assert.equal(await moduleRow(page, 'rooms').getByRole('switch').getAttribute('aria-checked'), 'false');

    await page.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByRole('status').getByText('Kaydedildi.').waitFor();
    assert.equal(saves().length, 1);
    assert.equal(saves()[0].path, '/api/businesses/deniz-otel/modules');
    assert.equal(saves()[0].body.businessType, 'hotel');
    assert.deepEqual(Object.entries(saves()[0].body.modules).filter(([, on]) => on), []);
    await h.until(async () => !(await sidebarHas(page, 'otel')), 'the hotel entries to leave the sidebar');
    assert.deepEqual(problems, []);
  });

  it('asks before a type change that drops modules, and guards the unsaved choice', async () => {
    const { page } = await openModules({ businessId: 'b2' });
    await moduleRow(page, 'rooms').waitFor();
    await page.locator('[data-type="cafe"]').click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Yeni tipe uygun olmayan aktif modüller kapatılacak. Devam edilsin mi?').waitFor();
    await confirm.getByRole('button', { name: 'Vazgeç' }).click();
    assert.equal(await page.locator('[data-type="hotel"]').getAttribute('aria-pressed'), 'true');

    await page.locator('[data-type="cafe"]').click();
    await confirm.getByRole('button', { name: 'Devam et' }).click();
    await h.until(async () => (await shownModules(page)).join() === 'pos', 'the cafe modules');
    assert.equal(await moduleRow(page, 'pos').getByRole('switch').getAttribute('aria-checked'), 'false');

    await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();
    await guard.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByRole('status').getByText('Kaydedildi.').waitFor();
    assert.equal(saves()[0].body.businessType, 'cafe');
    assert.deepEqual(Object.entries(saves()[0].body.modules).filter(([, on]) => on), []);
    await page.getByTestId('stored-type').getByText('İşletme tipiniz: Kafe').waitFor();
    assert.equal(h.state.businesses.find((b) => b.id === 'b2').businessType, 'cafe');
  });

  it('lists only pos for a market in this build and tells a failed save', async () => {
    const { page } = await openModules();
    await moduleRow(page, 'pos').waitFor();
    await page.locator('[data-type="market"]').click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Devam et' }).click();
    await page.locator('[data-type="market"][aria-pressed="true"]').waitFor();
    assert.deepEqual(await shownModules(page), ['pos']);
    assert.equal(await moduleRow(page, 'pos').getByRole('switch').getAttribute('aria-checked'), 'true');
    await page.locator('[data-type="classic"]').click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Devam et' }).click();
    await page.getByTestId('no-modules').getByText('Bu işletme tipi için modül tanımlı değil.').waitFor();

    h.state.failures = { 'PATCH /api/businesses/modules': [500, {}] };
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Modüller kaydedilemedi').waitFor();
    assert.equal(await page.locator('[data-type="classic"]').getAttribute('aria-pressed'), 'true');
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openModules({ businessId: 'b2', theme });
      await moduleRow(page, 'valet').waitFor();
      await h.screenshot(page, `modules-${theme}`);
    });
  }
});
