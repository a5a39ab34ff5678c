// The frame around the pages keeps to the selected business: names sent per
// language, the page kept or left on a switch, the business list kept through
// a failed re-read, a record opened from outside
// only in its own business, questions and tours that end with their scope,
// and a consent that is asked in every session until it is given.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const record = (businessId, extra = {}) => ({ version: 3, state: { businessId, ...extra } });

async function switchTo(page, businessId) {
  await page.getByTestId('business-select').selectOption(businessId);
  await h.until(async () => (await page.getByTestId('business-select').inputValue()) === businessId, `business ${businessId}`);
}

describe('names sent per language', () => {
  const cases = [
    { language: 'tr', business: 'Deniz Otel', branch: 'Ana Bina' },
    { language: 'en', business: 'Sea Hotel', branch: 'Main Building' },
    // No Azerbaijani name: the Turkish one.
    { language: 'az', business: 'Deniz Otel', branch: 'Ana Bina' },
  ];
  for (const c of cases) {
    it(`draws a business and branch name in the page's language (${c.language})`, async () => {
      const hotel = h.state.businesses.find((b) => b.id === 'b2');
      hotel.name = { tr: 'Deniz Otel', en: 'Sea Hotel' };
      hotel.branches[0].name = { tr: 'Ana Bina', en: 'Main Building' };
      for (const theme of c.language === 'az' ? ['light'] : ['light', 'dark']) {
        const { page, problems } = await h.openPanel({ record: record('b2'), language: c.language, theme });
        await h.until(async () => (await page.getByTestId('business-select').inputValue()) === 'b2', 'the hotel');
        const select = page.getByTestId('business-select');
        assert.equal(await select.locator('option:checked').innerText(), c.business);
        assert.equal(await page.getByTestId('branch-select').locator('option:checked').innerText(), c.branch);
        assert.equal(await page.getByTestId('panel').count(), 1, 'the error screen took the panel');
        if (c.language !== 'az') await h.screenshot(page, `sidebar-per-language-name-${c.language}-${theme}`, { element: page.getByTestId('sidebar') });
        assert.deepEqual(problems, []);
      }
    });
  }
});

describe('a business switch', () => {
  // The service-wide settings only add a page: their failure keeps no page of another kind of business.
  for (const globalFails of [false, true]) {
    it(`opens the new business's dashboard when it has no such page, and keeps a page it has${globalFails ? ', the service-wide settings failing' : ''}`, async () => {
      if (globalFails) h.state.failures['GET /api/settings/global'] = [500, { error: 'Ayarlar okunamadı' }];
      const { page } = await h.openPanel({ page: 'otel', record: record('b2') });
      await switchTo(page, 'b6');
      await h.settled();
      assert.equal(await page.locator('[data-page="otel"][aria-current="page"]').count(), 1, 'a hotel keeps the front desk');
      await switchTo(page, 'b4');
      await page.locator('[data-page="dashboard"][aria-current="page"]').waitFor();
      assert.equal(await page.locator('[data-page="otel"]').count(), 0);
      // A taxi station without branches says so rather than an empty choice.
      assert.equal(await page.getByTestId('branch-select').locator('option:checked').innerText(), 'Şube yok');
    });
  }

  it('ends an open tour', async () => {
    const { page } = await h.openPanel({ record: record('b1') });
    await page.evaluate(() => window.__movarkTest.tour.startGeneralTour());
    await page.getByTestId('tour').waitFor({ state: 'attached' });
    await switchTo(page, 'b2');
    await page.getByTestId('tour').waitFor({ state: 'detached' });
  });
});

describe('the business list read again', () => {
  it("keeps offering the hotel's pages in the sidebar and the palette while a re-read of the list fails", async () => {
    const { page, problems } = await h.openPanel({ page: 'otel', record: record('b2') });
    const sidebar = page.getByTestId('sidebar');
    const hotelPages = ['otel', 'otel-odalar', 'rezervasyonlar'];
    await sidebar.locator('[data-page="otel-odalar"]').waitFor();
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br3', 'the hotel’s branch');

    h.state.failures['GET /api/vendor/businesses?businessId='] = [500, { error: 'Liste okunamadı' }];
    await page.evaluate(() => window.__movarkTest.revalidate());
    const failure = sidebar.getByRole('alert').filter({ hasText: 'Liste okunamadı' });
    await failure.waitFor();
    for (const id of hotelPages) assert.equal(await sidebar.locator(`[data-page="${id}"]`).count(), 1, `the sidebar lost ${id}`);
    assert.equal(await page.getByTestId('business-select').inputValue(), 'b2');
    assert.equal(await page.getByTestId('branch-select').inputValue(), 'br3');
    assert.equal(await page.getByTestId('business-select').isEnabled(), true);
    await page.keyboard.press('Control+K');
    const palette = page.getByTestId('command-palette');
    for (const id of hotelPages) await palette.locator(`[cmdk-item][data-entry="page:${id}"]`).waitFor();
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });

    delete h.state.failures['GET /api/vendor/businesses?businessId='];
    await h.pressRetry(failure);
    await failure.waitFor({ state: 'detached' });
    assert.equal(await page.locator('[data-page="otel"][aria-current="page"]').count(), 1);
    assert.deepEqual(problems, []);
  });
});

describe('the English sidebar', () => {
  it('upper-cases its group headings in English after a switch from Turkish', async () => {
    const { page } = await h.openPanel({ record: record('b1') });
    const headings = () => page.locator('[data-testid="sidebar-entries"] li > p').allInnerTexts();
    await h.until(async () => (await headings()).includes('OPERASYONLAR') || (await headings()).length > 0, 'the headings');
    await page.getByTestId('panel-header').locator('button[aria-haspopup="listbox"]').click();
    await page.getByRole('option').getByRole('button', { name: 'English' }).click();
    await h.until(async () => (await headings()).some((t) => /[A-Z]/.test(t) && !/İ/.test(t)), 'English headings');
    for (const text of await headings()) assert.doesNotMatch(text, /İ/, `a Turkish dotted capital in "${text}"`);
  });
});

describe('the language the service hears', () => {
  it('sends and stores Turkish for a stored language the panel has no texts for', async () => {
    await h.openPanel({ record: record('b1'), language: 'de' });
    await h.until(() => h.state.locales.length === 1, 'the locale write');
    assert.deepEqual(h.state.locales.map((l) => l.locale), ['tr']);
    const heard = new Set(h.state.log.filter((r) => r.path.startsWith('/api/')).map((r) => r.language));
    assert.deepEqual([...heard], ['tr']);
  });
});

describe('the assistant', () => {
  it("offers a cafe only its own pages' tours", async () => {
    const { page } = await h.openPanel({ record: record('b1') });
    await page.getByTestId('assistant-button').click();
    const sheet = page.getByTestId('assistant-sheet');
    await sheet.waitFor();
    const tours = await sheet.locator('[data-tour-id]').evaluateAll((els) => els.map((e) => e.dataset.tourId));
    assert.ok(tours.length > 0, 'no tour offered');
    assert.ok(!tours.some((id) => /otel|taksi|otopark/.test(id)), `tours of other kinds of business: ${tours}`);
    assert.doesNotMatch(await sheet.getByTestId('assistant-subtitle').innerText(), /\bb1\b/);
  });

  it('names no business by its id when the business list fails', async () => {
    h.state.failures['GET /api/vendor/businesses'] = [500, { error: 'Sunucu hatası' }];
    const { page } = await h.openPanel({ record: record('b1') });
    // The list has failed, not merely not answered yet.
    await page.getByTestId('sidebar').getByRole('alert').getByText('Sunucu hatası').waitFor();
    await page.getByTestId('assistant-button').click();
    const subtitle = await page.getByTestId('assistant-subtitle').innerText();
    assert.doesNotMatch(subtitle, /\bb1\b/);
  });
});

describe('the legal consent', () => {
  it('is asked again after a sign-out and a new sign-in until it is given', async () => {
    h.state.needsConsent = true;
    const { page } = await h.openPanel();
    const dialog = page.getByTestId('consent-dialog');
    await dialog.waitFor();
    const accept = dialog.getByRole('button', { name: 'Kabul et ve devam et' });
    assert.equal(await accept.isDisabled(), true, 'accept is enabled before both boxes');
    await dialog.getByRole('button', { name: 'Çıkış yap' }).click();
    await page.getByTestId('auth-card').waitFor();
    await h.signIn(page, 'ayse@example.com', 'dogru-sifre');
    await dialog.waitFor();
  });
});
