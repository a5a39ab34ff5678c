// Task tours in Chromium against the fake service: each step sits on its
// target or on the fallback its definition names, since the card never clicks
// for the user (forms stay closed, the settings page keeps its own tab).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const card = (page) => page.getByTestId('tour-card');

/**
 * Walks the open tour to its end: each step, in order, must come to sit on the
 * mark listed with it (a page still drawing may show a fallback first).
 */
async function walk(page, steps) {
  for (const [i, [id, mark]] of steps.entries()) {
    try {
      await page.waitForFunction(
        ([step, want]) => {
          const el = document.querySelector('[data-testid="tour-frame"]');
          return el?.dataset.step === step && el.dataset.mark === want;
        },
        [id, mark],
        { timeout: 10_000 },
      );
    } catch {
      const now = await page.getByTestId('tour-frame').evaluate((el) => `${el.dataset.step} on "${el.dataset.mark}"`);
      assert.fail(`${id} should sit on ${mark}; the frame shows ${now}`);
    }
    const last = i === steps.length - 1;
    assert.equal(await card(page).getByRole('button', { name: last ? 'Bitir' : 'İleri' }).count(), 1, id);
    if (!last) await card(page).getByRole('button', { name: 'İleri' }).click();
  }
}

async function start(page, id) {
  await page.evaluate((task) => window.__movarkTest.tour.startTaskTour(task), id);
  await card(page).waitFor();
}

describe('task tours', () => {
  it('point at the products page, falling back from the closed form to its add button', async () => {
    const { page } = await h.openPanel();
    await start(page, 'product-add');
    await walk(page, [
      ['product-add:tab', 'products-tab-trigger'],
      ['product-add:button', 'products-add-button'],
      ['product-add:form', 'products-add-button'],
    ]);
    await card(page).getByRole('button', { name: 'Bitir' }).click();
    await card(page).waitFor({ state: 'detached' });

    await start(page, 'service-add');
    await walk(page, [
      ['service-add:tab', 'services-tab-trigger'],
      ['service-add:button', 'services-add-button'],
      ['service-add:form', 'services-add-button'],
    ]);
    // A click on the backdrop closes the tour.
    await page.getByTestId('tour-backdrop').click({ position: { x: 900, y: 600 } });
    await card(page).waitFor({ state: 'detached' });
  });

  it('walk the settings tabs, falling back where the page keeps its own tab', async () => {
    const { page } = await h.openPanel();
    await start(page, 'settings-tabs');
    // The page shows the general tab whatever a tour asks: other panels fall back to the panels' box.
    await walk(page, [
      ['settings-tabs:general', 'settings-tab-general'],
      ['settings-tabs:general:panel', 'settings-panel-general'],
      ['settings-tabs:general:settings-cover-button', 'settings-cover-button'],
      ['settings-tabs:general:settings-logo-button', 'settings-logo-button'],
      ['settings-tabs:hours', 'settings-tab-hours'],
      ['settings-tabs:hours:panel', 'settings-tab-panel'],
      ['settings-tabs:features', 'settings-tab-features'],
      ['settings-tabs:features:panel', 'settings-tab-panel'],
      ['settings-tabs:payment', 'settings-tab-payment'],
      ['settings-tabs:payment:panel', 'settings-tab-panel'],
      // The page has no notifications tab: the strip stands in for it.
      ['settings-tabs:notifications', 'settings-tabs-list'],
      ['settings-tabs:notifications:panel', 'settings-tab-panel'],
      ['settings-tabs:gallery', 'settings-tab-gallery'],
      ['settings-tabs:gallery:panel', 'settings-tab-panel'],
      ['settings-tabs:gallery:settings-gallery-add', 'settings-tab-panel'],
      ['settings-tabs:reviews', 'settings-tab-reviews'],
      ['settings-tabs:reviews:panel', 'settings-tab-panel'],
    ]);
    await card(page).getByRole('button', { name: 'Bitir' }).click();
    await card(page).waitFor({ state: 'detached' });

    await start(page, 'cover-logo-add');
    await walk(page, [
      ['cover-logo-add:tab', 'settings-tab-general'],
      ['cover-logo-add:cover', 'settings-cover-button'],
      ['cover-logo-add:logo', 'settings-logo-button'],
      ['cover-logo-add:save', 'settings-save-bar'],
    ]);
  });
});
