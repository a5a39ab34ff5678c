// Guided tours in Chromium against the fake service: the general tour that
// starts by itself for a new user and business, skipping it for good, and
// every offered page tour walked step by step with the mark each frame sits on.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const seen = (page, business) => page.evaluate((k) => localStorage.getItem(k), `kolvu_onboarding_seen:u1:${business}`);

const card = (page) => page.getByTestId('tour-card');
const frame = (page) => page.getByTestId('tour-frame');

/**
 * Waits until the frame shows the step with this id on the mark wanted ("none":
 * the default rectangle); a page still drawing may show a fallback first.
 */
async function frameOn(page, id, want) {
  try {
    await page.waitForFunction(
      ([step, mark]) => {
        const el = document.querySelector('[data-testid="tour-frame"]');
        return el?.dataset.step === step && el.dataset.mark === mark;
      },
      [id, want],
      { timeout: 10_000 },
    );
  } catch {
    const now = await frame(page).evaluate((el) => `${el.dataset.step} on "${el.dataset.mark}"`);
    assert.fail(`${id} should sit on ${want}; the frame shows ${now}`);
  }
}

/** The id of the step after the one with id `old`. */
async function nextStepId(page, old) {
  const handle = await page.waitForFunction(
    (prev) => {
      const step = document.querySelector('[data-testid="tour-frame"]')?.dataset.step;
      return step && step !== prev ? step : null;
    },
    old,
  );
  return handle.jsonValue();
}

/** The assistant step sits on the button, which is there whenever a business is selected. */
async function assistantMark(page) {
  assert.equal(await page.getByTestId('assistant-button').count(), 1, 'the assistant button is on the panel');
  return 'assistant-button';
}

describe('general tour', () => {
  it('starts by itself for a new user and business, runs to its end, and stays closed once skipped', async () => {
    const { page } = await h.openPanel({ tours: true });
    await card(page).waitFor();
    assert.equal(await card(page).getByText('Adım 1 / 3').count(), 1);
    await frameOn(page, 'business-context', 'business-selector');
    assert.equal(await card(page).getByRole('button', { name: 'Geri' }).isDisabled(), true);

    await card(page).getByRole('button', { name: 'İleri' }).click();
    await frameOn(page, 'dashboard', 'nav-dashboard');
    await card(page).getByRole('button', { name: 'İleri' }).click();
    await frameOn(page, 'assistant', await assistantMark(page));
    assert.equal(await card(page).getByText('Adım 3 / 3').count(), 1);
    await h.screenshot(page, 'tours-step-light');

    await card(page).getByRole('button', { name: 'Bitir' }).click();
    await card(page).waitFor({ state: 'detached' });
    assert.equal(await seen(page, 'b1'), '1');

    // Another business is new to this user: its tour starts; "Atla" stores its key.
    await page.getByTestId('business-select').selectOption('b2');
    await card(page).waitFor();
    await card(page).getByRole('button', { name: 'Atla' }).click();
    await card(page).waitFor({ state: 'detached' });
    assert.equal(await seen(page, 'b2'), '1');

    await page.reload();
    await page.getByTestId('panel').waitFor();
    await page.locator('[data-onboarding-id="nav-dashboard"]').waitFor();
    // Well past the start delay: nothing opens.
    await page.waitForTimeout(1500);
    assert.equal(await card(page).count(), 0);
  });

  it('falls back to the dashboard entry with the sidebar collapsed, keeps the focus and closes on Escape', async () => {
    const { page } = await h.openPanel({ tours: true, theme: 'dark', record: { version: 3, state: { sidebarCollapsed: true } } });
    await card(page).waitFor();
    await frameOn(page, 'business-context', 'nav-dashboard');
    await h.screenshot(page, 'tours-step-dark');
    for (let i = 0; i < 5; i += 1) {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement?.closest('[data-testid="tour-card"]') !== null), true);
    }
    await page.keyboard.press('Escape');
    await card(page).waitFor({ state: 'detached' });
    assert.equal(await seen(page, 'b1'), '1');
  });
});

// The sidebar entry each offered tour starts from, and the business whose panel shows it.
const PAGE_TOURS = [
  ['/kolvu', 'nav-dashboard', 'b1'],
  ['/kolvu/urunler', 'nav-products-services', 'b1'],
  ['/kolvu/siparisler', 'nav-orders', 'b1'],
  ['/kolvu/pos', 'nav-pos', 'b1'],
  ['/kolvu/qr-menu', 'nav-qr-menu', 'b1'],
  ['/kolvu/randevular', 'nav-appointments', 'b1'],
  ['/kolvu/musteriler', 'nav-customers', 'b1'],
  ['/kolvu/teslimat-bolgeleri', 'nav-delivery-zones', 'b1'],
  ['/kolvu/kampanyalar', 'nav-campaigns', 'b1'],
  ['/kolvu/subeler', 'nav-branches', 'b1'],
  ['/kolvu/mesajlar', 'nav-messages', 'b1'],
  ['/kolvu/ayarlar', 'nav-settings', 'b1'],
  ['/kolvu/otopark', 'nav-parking', 'b2'],
  ['/kolvu/otel', 'nav-hotel-dashboard', 'b2'],
  ['/kolvu/servis-takip', 'nav-service-tracking', 'b3'],
];

describe('page tours', () => {
  it('start the general tour when not offered, and find every step of every offered page tour on its page', { timeout: 240_000 }, async () => {
    const { page } = await h.openPanel({ viewport: { width: 1400, height: 900 } });
    assert.equal(await page.evaluate(() => typeof window.__movarkTest?.tour?.startPageTour), 'function', 'a test build');

    // A page tour that is not offered starts the general tour instead.
    await page.evaluate(() => window.__movarkTest.tour.startPageTour('/kolvu/hesap-analitik'));
    await card(page).waitFor();
    assert.equal(await page.getByTestId('tour').getAttribute('data-tour'), 'general');
    await frameOn(page, 'business-context', 'business-selector');
    await card(page).getByRole('button', { name: 'Atla' }).click();
    await card(page).waitFor({ state: 'detached' });

    let business = 'b1';
    for (const [route, navId, owner] of PAGE_TOURS) {
      if (owner !== business) {
        await page.getByTestId('business-select').selectOption(owner);
        await page.waitForFunction((id) => window.__movarkTest.store.getState().businessId === id, owner);
        business = owner;
      }
      await page.evaluate((id) => window.__movarkTest.tour.startPageTour(id), route);
      await card(page).waitFor();
      await page.waitForFunction((r) => document.querySelector('[data-testid="tour"]')?.dataset.tour === r, route);
      // The card's buttons are clicked in the general tour; here the steps advance through the hook.
      const seen = [];
      let old = null;
      for (;;) {
        const id = await nextStepId(page, old);
        assert.ok(id.startsWith(`${route}:`), id);
        const part = id.slice(route.length + 1);
        const want =
          part === 'menu' ? navId : part === 'content' ? 'page-tour-body' : part === 'assistant' ? await assistantMark(page) : part;
        await frameOn(page, id, want);
        seen.push(part);
        old = id;
        if (part === 'assistant') break;
        await page.evaluate(() => window.__movarkTest.tour.nextStep());
      }
      assert.equal(seen[0], 'menu', route);
      assert.equal(seen[1], 'content', route);
      assert.equal(seen.at(-1), 'assistant', route);
      assert.ok(seen.length > 3, `${route} has steps of its own`);
      await card(page).getByRole('button', { name: 'Bitir' }).click();
      await card(page).waitFor({ state: 'detached' });
    }
  });
});

/** The card's and the button's rectangles once the card stopped moving. */
async function cardBesideButton(page) {
  const rects = () =>
    page.evaluate(() => {
      const box = (sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      return { card: box('[data-testid="tour-card"]'), button: box('[data-testid="assistant-button"]') };
    });
  let last = null;
  for (let i = 0; i < 40; i += 1) {
    const now = await rects();
    if (last && JSON.stringify(now) === JSON.stringify(last)) break;
    last = now;
    await page.waitForTimeout(100);
  }
  const { card: c, button: b } = last;
  const apart = c.right <= b.left || b.right <= c.left || c.bottom <= b.top || b.bottom <= c.top;
  assert.ok(apart, `the card ${JSON.stringify(c)} covers the button ${JSON.stringify(b)}`);
  return last;
}

describe('the assistant step with the button where users see it', () => {
  for (const theme of ['light', 'dark']) {
    it(`keeps the card of the general tour's last step off the button (${theme})`, async () => {
      const { page } = await h.openPanel({ tours: true, theme, assistantAt: null, viewport: { width: 1280, height: 800 } });
      await card(page).waitFor();
      for (const step of ['business-context', 'dashboard']) {
        await frameOn(page, step, step === 'dashboard' ? 'nav-dashboard' : 'business-selector');
        await card(page).getByRole('button', { name: 'İleri' }).click();
      }
      await frameOn(page, 'assistant', 'assistant-button');
      const { button } = await cardBesideButton(page);
      // The button's default place: the window's right, low down.
      assert.ok(button.right > 1200 && button.top > 500, JSON.stringify(button));
      await h.screenshot(page, `tours-assistant-step-${theme}`);
    });
  }

  it("keeps the card of a page tour's last step off the button", async () => {
    const { page } = await h.openPanel({ assistantAt: null, viewport: { width: 1280, height: 800 } });
    await page.evaluate(() => window.__movarkTest.tour.startPageTour('/kolvu/siparisler'));
    await card(page).waitFor();
    let old = null;
    for (;;) {
      const id = await nextStepId(page, old);
      old = id;
      if (id.endsWith(':assistant')) break;
      await page.evaluate(() => window.__movarkTest.tour.nextStep());
    }
    await frameOn(page, '/kolvu/siparisler:assistant', 'assistant-button');
    await cardBesideButton(page);
  });
});

describe('the tour under the consent dialog', () => {
  it('stays open and unseen when Escape is pressed in the consent dialog', async () => {
    h.state.needsConsent = true;
    const { page } = await h.openPanel({ tours: true });
    const consent = page.getByTestId('consent-dialog');
    await consent.waitFor();
    await card(page).waitFor();
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    assert.equal(await card(page).count(), 1, 'the tour is still open');
    assert.equal(await consent.isVisible(), true);
    assert.equal(await seen(page, 'b1'), null);

    // Once consent is given, Escape is the tour's again.
    await consent.locator('input[type="checkbox"]').nth(0).check();
    await consent.locator('input[type="checkbox"]').nth(1).check();
    await consent.getByRole('button', { name: 'Kabul et ve devam et' }).click();
    await consent.waitFor({ state: 'detached' });
    await page.keyboard.press('Escape');
    await card(page).waitFor({ state: 'detached' });
    assert.equal(await seen(page, 'b1'), '1');
  });
});

/** The brightness (0-255) of one screen point, read from a one-pixel screenshot. */
async function brightness(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  const { inflateSync } = await import('node:zlib');
  let at = 8;
  const data = [];
  let channels = 3;
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IHDR') channels = png[at + 8 + 9] === 6 ? 4 : 3;
    if (type === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  // One pixel: whatever the row's filter, it has no neighbours to add.
  const [, r, g, b] = inflateSync(Buffer.concat(data)).subarray(0, 1 + channels);
  return (r + g + b) / 3;
}

describe('the tour backdrop', () => {
  it('darkens the light panel around the lit step', async () => {
    const { page } = await h.openPanel({ tours: true, theme: 'light', assistantAt: null, viewport: { width: 1280, height: 800 } });
    await card(page).waitFor();
    await frameOn(page, 'business-context', 'business-selector');
    await page.waitForTimeout(300);
    const lit = await frame(page).boundingBox();
    const inside = await brightness(page, Math.round(lit.x + 12), Math.round(lit.y + lit.height / 2));
    // An empty stretch of the page's background, far from the card.
    const outside = await brightness(page, 1240, 780);
    assert.ok(inside > 230, `the lit step is ${inside}`);
    assert.ok(outside < 160, `the panel around it is ${outside}, not darkened`);
    await h.screenshot(page, 'tours-backdrop-light');
  });
});
