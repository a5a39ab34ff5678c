// The delivery zones page in Chromium against the fake service, which also
// serves the city boundaries and the map tiles: ticking on the map and in the
// list, the bulk fee, saving and reverting under the unsaved-changes guard, a
// background refetch and a branch change that keep the ticks, and names with
// markup shown as text.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openZones(opts = {}) {
  const opened = await h.openPanel({ page: 'teslimat-bolgeleri', ...opts });
  await opened.page.getByTestId('delivery-zones-page').waitFor();
  await opened.page.locator('[data-testid="delivery-map"][data-ready]').waitFor();
  await opened.page.locator('path.zone-hood-ankaya-kizilay-mah').waitFor();
  return opened;
}

const root = (page) => page.getByTestId('delivery-zones-page');
const status = (page) => root(page).getByTestId('zone-status');
const zone = (page, id) => root(page).locator(`[data-zone-id="${id}"]`);
const group = (page, district) => root(page).locator(`[data-district="${district}"]`);
const puts = () => h.requests('/api/vendor/businesses').filter((r) => r.method === 'PUT');
const businessReads = () => h.requests('/api/vendor/businesses').filter((r) => r.method === 'GET' && r.query.businessId === 'b1').length;
const ticked = (page) => page.locator('path.zone-ticked').evaluateAll((paths) => paths.map((p) => [...p.classList].find((c) => c.startsWith('zone-hood-')).slice(10)).sort());
const MARKUP_ID = 'ankaya-img-srcx-onerrorwindowzonexss1-mah';

async function openGroup(page, district) {
  const g = group(page, district);
  if ((await g.getByRole('button', { expanded: false }).count()) > 0) await g.getByRole('button', { expanded: false }).click();
  return g;
}

describe('delivery zones page', () => {
  for (const theme of ['light', 'dark']) {
    it(`draws the chosen district from the local tile, its outlines by tick, and markup as text (${theme})`, async () => {
      const { page, problems } = await openZones({ theme, viewport: { width: 1280, height: 1150 } });
      assert.deepEqual(h.requests('/api/geo/boundaries').map((r) => r.query), [{ city: 'ankara' }]);
      await h.until(async () => (await page.locator('img.leaflet-tile-loaded').count()) > 0, 'a loaded map tile');
      assert.ok(h.state.log.some((r) => /^\/\d+\/\d+\/\d+\.png$/.test(r.path)), 'the tile came from the fake service');
      assert.deepEqual(await ticked(page), ['ankaya-bahcelievler-mah', 'ankaya-kizilay-mah']);
      assert.equal(await page.locator('path.zone-district-ankaya').getAttribute('stroke'), '#3b82f6');
      assert.equal(await page.locator(`path.zone-hood-${MARKUP_ID}`).getAttribute('stroke'), '#64748b');
      assert.equal(await status(page).textContent(), '3 seçili');

      await openGroup(page, 'Çankaya');
      assert.equal(await zone(page, MARKUP_ID).textContent(), '<img src=x onerror="window.__zoneXss=1"> Mah.');
      await page.locator(`path.zone-hood-${MARKUP_ID}`).hover();
      const tooltip = page.locator('.leaflet-tooltip');
      await tooltip.waitFor();
      assert.equal(await tooltip.textContent(), '<img src=x onerror="window.__zoneXss=1"> Mah.Çankaya · Tıkla seç');
      assert.equal(await tooltip.locator('img').count(), 0);
      assert.equal(await page.evaluate(() => window.__zoneXss), undefined);
      await h.screenshot(page, `delivery-zones-${theme}`);
      assert.deepEqual(problems, []);
    });
  }

  it('offers to read the district boundaries again after a failed read', async () => {
    h.state.failures['GET /api/geo/boundaries'] = [500, {}];
    const { page } = await h.openPanel({ page: 'teslimat-bolgeleri' });
    const failed = page.getByTestId('district-card').getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/geo/boundaries'];
    await h.pressRetry(failed, 'Tekrar dene');
    await page.getByTestId('district-list').getByLabel('Keçiören').waitFor();
  });

  it('ticks on the map and in the list, applies a bulk fee and saves every ticked zone', async () => {
    const { page } = await openZones();
    // A neighbourhood outline toggles it.
    await page.locator('path.zone-hood-ankaya-ayranci-mah').click();
    await h.until(async () => (await ticked(page)).includes('ankaya-ayranci-mah'), 'the map tick');
    assert.equal(await page.locator('path.zone-district-ankaya').getAttribute('stroke'), '#3b82f6');
    // The list ticks too; the whole district is then green.
    const cankaya = await openGroup(page, 'Çankaya');
    await zone(page, MARKUP_ID).getByRole('checkbox').check();
    await h.until(async () => (await page.locator('path.zone-district-ankaya').getAttribute('stroke')) === '#22c55e', 'the all-ticked district');
    assert.equal(await cankaya.getByTestId('group-count').textContent(), '(4/4)');
    assert.equal(await status(page).textContent(), 'Kaydedilmemiş değişiklikler');

    // Another district, ticked whole by a click on its label.
    await root(page).getByTestId('district-list').getByLabel('Keçiören').check();
    await page.locator('.zone-district-label', { hasText: 'Keçiören' }).click();
    await h.until(async () => (await ticked(page)).length === 6, 'the Keçiören ticks');
    assert.match(await root(page).getByTestId('neighbourhood-count').textContent(), /Mahalleler 6 \/ 6 seçili/);
    // Unticking and ticking again keeps the amounts.
    await zone(page, 'ankaya-kizilay-mah').getByRole('checkbox').uncheck();
    await zone(page, 'ankaya-kizilay-mah').getByRole('checkbox').check();
    assert.equal(await zone(page, 'ankaya-kizilay-mah').getByLabel('Min. Sepet (₺)').inputValue(), '150');

    // A bulk fee with an empty minimum keeps each minimum.
    const bulk = root(page).getByTestId('bulk');
    assert.match(await bulk.textContent(), /Toplu Ayar \(6 mahalle\):/);
    assert.equal(await bulk.getByRole('button', { name: 'Uygula' }).isDisabled(), true);
    await bulk.getByLabel('Teslimat Ücreti (₺)').fill('15');
    await bulk.getByRole('button', { name: 'Uygula' }).click();
    const fee = zone(page, 'ankaya-kizilay-mah').getByLabel('Teslimat Ücreti (₺)');
    await h.until(async () => (await fee.inputValue()) === '15', 'the bulk fee in the row');
    // A text that is no amount is named and holds the save; "1.500" is fifteen hundred.
    await zone(page, 'ankaya-ayranci-mah').getByLabel('Min. Sepet (₺)').fill('abc');
    await zone(page, 'ankaya-ayranci-mah').getByText('Geçerli bir tutar girin (ör. 1.250,50)').waitFor();
    assert.equal(await root(page).getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    await zone(page, 'ankaya-ayranci-mah').getByLabel('Min. Sepet (₺)').fill('1.500');

    // A failed save keeps everything and says so; the next one goes through.
    h.state.failures['PUT /api/vendor/businesses'] = [500, { error: 'Bölgeler kaydedilemedi' }];
    await root(page).getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Bölgeler kaydedilemedi').waitFor();
    assert.equal(await status(page).textContent(), 'Kaydedilmemiş değişiklikler');
    // A save on its way is unsaved until its answer: leaving asks, offers no "Geri Al" for what was
    // sent, İptal keeps the page, and its failure leaves the zones unsaved beside it.
    let release;
    h.state.holdRequest = (method, path) => (method === 'PUT' && path === '/api/vendor/businesses' ? new Promise((r) => { release = r; }) : null);
    const sent = puts().length;
    await root(page).getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => puts().length > sent, 'the held save');
    await page.locator('[data-testid="sidebar-entries"] [data-page="siparisler"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByText('Bu sayfada bir kayıt sürüyor.', { exact: false }).waitFor();
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for zones already sent');
    await guard.getByRole('button', { name: 'İptal' }).click();
    release();
    h.state.holdRequest = null;
    await h.until(async () => (await status(page).textContent()) === 'Kaydedilmemiş değişiklikler', 'the failed save unsaved again');
    assert.equal(await root(page).isVisible(), true);
    delete h.state.failures['PUT /api/vendor/businesses'];
    await root(page).getByRole('button', { name: 'Kaydet' }).click();
    await root(page).getByRole('button', { name: 'Kaydedildi' }).waitFor();
    assert.equal(await status(page).textContent(), '✓ Kaydedildi');
    const body = puts().at(-1).body;
    assert.deepEqual([...body.deliveryNeighborhoods].sort(), [
      'ankaya-ayranci-mah', 'ankaya-bahcelievler-mah', MARKUP_ID, 'ankaya-kizilay-mah', 'kecioren-baglum-cumhuriyet-ehit-er-mustafa-yildirimturk-mah',
      'kecioren-etlik-mah', 'konak-alsancak-mah',
    ].sort());
    const settings = Object.fromEntries(body.deliveryZoneSettings.map((s) => [s.neighborhoodId, [s.minOrderAmount, s.deliveryFee]]));
    assert.deepEqual(settings['ankaya-kizilay-mah'], [150, 15]);
    assert.deepEqual(settings['ankaya-ayranci-mah'], [1500, 15]);
    assert.deepEqual(settings['kecioren-etlik-mah'], [0, 15]);
    // The other branch's zone is not in the view and keeps its own amounts.
    assert.deepEqual(settings['konak-alsancak-mah'], [250, 30]);
    await h.until(async () => (await status(page).textContent()) === '7 seçili', 'the saved count');
  });

  it('guards leaving with unsaved ticks, reverts them, and keeps them through a background refetch and a branch change', async () => {
    const { page } = await openZones();
    await page.locator('path.zone-hood-ankaya-ayranci-mah').click();
    await h.until(async () => (await status(page).textContent()) === 'Kaydedilmemiş değişiklikler', 'the dirty page');

    // Switching to another page asks first.
    await page.locator('[data-testid="sidebar-entries"] [data-page="siparisler"]').click();
    const guard = page.getByTestId('unsaved-dialog');
    await guard.waitFor();
    await guard.getByRole('button', { name: 'İptal' }).click();
    await guard.waitFor({ state: 'detached' });
    assert.equal(await root(page).isVisible(), true);

    // A background refetch (the connection coming back) keeps the unsaved tick.
    const reads = businessReads();
    await page.evaluate(() => window.dispatchEvent(new Event('offline')));
    await page.getByTestId('connection-banner').getByText('Bağlantı kesildi', { exact: false }).waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await h.until(() => businessReads() > reads, 'the background refetch');
    await page.waitForTimeout(300);
    assert.deepEqual(await ticked(page), ['ankaya-ayranci-mah', 'ankaya-bahcelievler-mah', 'ankaya-kizilay-mah']);
    assert.equal(await status(page).textContent(), 'Kaydedilmemiş değişiklikler');

    // Geri Al restores the saved ticks.
    await root(page).getByRole('button', { name: 'Geri Al' }).click();
    await h.until(async () => (await status(page).textContent()) === '3 seçili', 'the reverted page');
    assert.deepEqual(await ticked(page), ['ankaya-bahcelievler-mah', 'ankaya-kizilay-mah']);

    // The refresh button refills from the service, dropping unsaved edits.
    await page.locator('path.zone-hood-ankaya-ayranci-mah').click();
    h.state.businesses.find((b) => b.id === 'b1').deliveryNeighborhoods.push('ankaya-ayranci-mah');
    await root(page).getByRole('button', { name: 'Yenile' }).click();
    await h.until(async () => (await status(page).textContent()) === '4 seçili', 'the refilled page');
    assert.equal(puts().length, 0);

    // Another branch shows its own city; the ticks of this one stay and are saved with it.
    await root(page).getByTestId('zone-branch').selectOption('br2');
    await h.until(() => h.requests('/api/geo/boundaries').some((r) => r.query.city === 'izmir'), 'the İzmir boundaries');
    await root(page).getByTestId('district-list').getByLabel('Konak').waitFor();
    assert.equal(await root(page).getByTestId('map-card').count(), 0);
    await root(page).getByTestId('district-list').getByLabel('Konak').check();
    await page.locator('path.zone-hood-konak-goztepe-mah').waitFor();
    assert.deepEqual(await ticked(page), ['konak-alsancak-mah']);
    await page.locator('path.zone-hood-konak-goztepe-mah').click();
    await root(page).getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => puts().length === 1, 'the save');
    assert.deepEqual([...puts()[0].body.deliveryNeighborhoods].sort(), [
      'ankaya-ayranci-mah', 'ankaya-bahcelievler-mah', 'ankaya-kizilay-mah', 'konak-alsancak-mah', 'konak-goztepe-mah',
    ]);
    const kizilay = puts()[0].body.deliveryZoneSettings.find((z) => z.neighborhoodId === 'ankaya-kizilay-mah');
    assert.deepEqual([kizilay.minOrderAmount, kizilay.deliveryFee], [150, 20]);
  });
});

describe('delivery zones refreshed while the service fails', () => {
  it('keeps the edits when the read of "Yenile" fails and says what the service said', async () => {
    const { page } = await openZones();
    await page.locator('path.zone-hood-ankaya-ayranci-mah').click();
    await h.until(async () => (await status(page).textContent()) === 'Kaydedilmemiş değişiklikler', 'the dirty page');
    h.state.failures['GET /api/vendor/businesses?businessId'] = [500, { error: 'Bölgeler şu an okunamıyor' }];
    await root(page).getByRole('button', { name: 'Yenile' }).click();
    const failed = root(page).getByTestId('load-error');
    await failed.getByText('Bölgeler şu an okunamıyor').waitFor();
    assert.equal(await page.getByText('Yüklenemedi').count(), 0);

    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await h.pressRetry(failed, 'Tekrar dene');
    await page.locator('path.zone-hood-ankaya-ayranci-mah').waitFor();
    assert.equal(await status(page).textContent(), 'Kaydedilmemiş değişiklikler');
    assert.deepEqual(await ticked(page), ['ankaya-ayranci-mah', 'ankaya-bahcelievler-mah', 'ankaya-kizilay-mah']);
    assert.equal(puts().length, 0);
  });
});

describe('delivery zones written over the service’s zones', () => {
  it('keeps a zone unticked and an amount changed on another device while the user edits', async () => {
    // Only the list is used here, not the map.
    const { page } = await h.openPanel({ page: 'teslimat-bolgeleri' });
    await group(page, 'Çankaya').waitFor();
    await openGroup(page, 'Çankaya');
    await zone(page, 'ankaya-ayranci-mah').getByRole('checkbox').check();
    await zone(page, 'ankaya-kizilay-mah').getByLabel('Teslimat Ücreti (₺)').fill('22');

    // Meanwhile another device unticks Bahçelievler and raises Alsancak's minimum.
    const cafe = h.state.businesses.find((b) => b.id === 'b1');
    cafe.deliveryNeighborhoods = ['ankaya-kizilay-mah', 'konak-alsancak-mah'];
    cafe.deliveryZoneSettings = [
      { neighborhoodId: 'ankaya-kizilay-mah', minOrderAmount: 150, deliveryFee: 20 },
      { neighborhoodId: 'konak-alsancak-mah', minOrderAmount: 300, deliveryFee: 30 },
    ];
    await root(page).getByRole('button', { name: 'Kaydet' }).click();
    await root(page).getByRole('button', { name: 'Kaydedildi' }).waitFor();
    const body = puts().at(-1).body;
    assert.deepEqual(body.deliveryNeighborhoods, ['ankaya-kizilay-mah', 'konak-alsancak-mah', 'ankaya-ayranci-mah']);
    const settings = Object.fromEntries(body.deliveryZoneSettings.map((s) => [s.neighborhoodId, [s.minOrderAmount, s.deliveryFee]]));
    assert.deepEqual(settings, { 'ankaya-kizilay-mah': [150, 22], 'konak-alsancak-mah': [300, 30], 'ankaya-ayranci-mah': [0, 0] });
    await h.until(async () => (await zone(page, 'ankaya-bahcelievler-mah').getByRole('checkbox').isChecked()) === false, 'the unticked zone shown as saved');
  });
});
