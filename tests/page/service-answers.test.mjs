// Service answers read through their schemas, in Chromium against the fake
// service: names the service keeps per language ({tr, en, az}) where pages
// used to read a plain text (option groups and their options, the product a
// copied group comes from, the till's coupons, the taxi rank's staff and
// drivers) are drawn in the page's language and written back whole, and a
// name of the wrong shape is the read's failure with its retry, never a blank.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

/** `base` per language, each marked with its language but the Turkish one: {tr: 'Süt', en: 'Süt (en)', az: 'Süt (az)'}. */
const perLanguage = (base) => ({ tr: base, en: `${base} (en)`, az: `${base} (az)` });

const bp1 = () => h.state.products.find((p) => p.id === 'bp1');
const entry = (page, id) => page.locator(`[data-testid="entry"][data-entry-id="${id}"]`);

async function openProducts({ tab = true } = {}) {
  const opened = await h.openPanel({ page: 'urunler' });
  await opened.page.getByTestId('products-page').waitFor();
  if (tab) await opened.page.getByRole('tab', { name: /^Ürünler/ }).click();
  return opened;
}

describe('names kept per language in answers read by schemas', () => {
  it('edits option groups named per language: shown in Turkish, a price change saved with every name kept', async () => {
    const [group] = bp1().optionGroups;
    group.name = perLanguage('Süt seçimi');
    for (const o of group.options) o.name = perLanguage(o.name);
    const stored = structuredClone(group);
    const { page, problems } = await openProducts();
    await entry(page, 'bp1').getByRole('button', { name: 'Seçenekler' }).click();
    const dialog = page.getByTestId('modifiers-dialog');
    const groupName = dialog.getByLabel('Grup adı (ör: Boyut, Ekstralar)');
    await h.until(async () => (await groupName.inputValue()) === 'Süt seçimi', 'the group name in Turkish');
    assert.deepEqual(await dialog.getByLabel('Seçenek adı').evaluateAll((els) => els.map((e) => e.value)), stored.options.map((o) => o.name.tr));
    const yulaf = stored.options.findIndex((o) => o.id === 'o-yulaf');
    await dialog.getByLabel('+₺0').nth(yulaf).fill('20');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [patch] = h.requests('/api/vendor/products/bp1/modifiers').map((r) => r.body);
    stored.options[yulaf].priceAdd = 20;
    assert.deepEqual(patch.optionGroups, [stored]);
    assert.deepEqual(problems, []);
  });

  it('names the product a copied group comes from and the group in the copy dialog', async () => {
    const source = bp1();
    source.name = perLanguage('Soğuk Demleme');
    source.optionGroups[0].name = perLanguage('Süt seçimi');
    const { page } = await openProducts();
    await entry(page, 'bp2').getByRole('button', { name: 'Seçenekler' }).click();
    await page.getByTestId('modifiers-dialog').getByRole('button', { name: 'Mevcut gruplardan kopyala' }).click();
    const copy = page.getByTestId('copy-groups-dialog');
    const group = copy.getByRole('button', { name: /İnek sütü/ });
    await group.waitFor();
    const shown = await group.textContent();
    assert.match(shown, /^Süt seçimi/);
    assert.match(shown, /Soğuk Demleme/);
    assert.doesNotMatch(shown, /\(en\)|\(az\)|\[object Object\]/);
  });

  it('names the till coupons kept per language, offered and applied', async () => {
    for (const c of h.state.coupons) c.name = perLanguage(c.name);
    const { page } = await h.openPanel({ page: 'pos', language: 'en' });
    await page.getByTestId('pos-items').waitFor();
    await page.locator('[data-item-id]').first().click();
    const offered = page.locator('[data-coupon="cmp1"]');
    await offered.filter({ hasText: 'Hafta Sonu %10 (en)' }).waitFor();
    await offered.click();
    await page.getByTestId('applied-coupon').filter({ hasText: 'Hafta Sonu %10 (en)' }).waitFor();
  });

  it('names the taxi staff and drivers by the names they keep per language, not their accounts', async () => {
    for (const person of [...h.state.rides.staff, ...h.state.rides.profiles]) {
      if (typeof person.displayName === 'string') person.displayName = perLanguage(person.displayName);
    }
    const { page } = await h.openPanel({ page: 'taksi', record: { version: 3, state: { businessId: 'b4' } } });
    const root = page.locator('[data-panel-slot]').getByTestId('taxi-page');
    const staff = root.getByTestId('taxi-new-driver').getByLabel('Çalışan', { exact: true });
    await staff.locator('option', { hasText: 'Zehra Er' }).waitFor({ state: 'attached' });
    assert.deepEqual(await staff.locator('option').allTextContents(), ['Aktif çalışan seç', 'Zehra Er · zehra@example.com', 'Murat']);
    await root.getByTestId('taxi-drivers').getByText('Kemal Sürücü', { exact: true }).waitFor();
  });

  it('shows a name of the wrong shape as the read failing, with a retry that reads it again', async () => {
    bp1().optionGroups[0].name = ['Süt seçimi'];
    const { page } = await openProducts({ tab: false });
    const error = page.getByTestId('load-error');
    await error.waitFor();
    assert.equal(await entry(page, 'bp1').count(), 0);
    bp1().optionGroups[0].name = perLanguage('Süt seçimi');
    await h.pressRetry(error);
    await page.getByRole('tab', { name: /^Ürünler/ }).click();
    await entry(page, 'bp1').waitFor();
  });
});
