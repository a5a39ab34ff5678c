// The reservations page in Chromium against the fake service: the filters,
// confirm, reject with and without a reason, cancel, the two kinds of 409,
// and the notice for a business that takes no reservations.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };

async function openReservations(opts = {}) {
  const opened = await h.openPanel({ page: 'rezervasyonlar', record: HOTEL, ...opts });
  await opened.page.getByTestId('reservation-list').waitFor();
  return opened;
}

const card = (page, id) => page.locator(`[data-reservation-id="${id}"]`);
const patches = () => h.state.log.filter((r) => r.method === 'PATCH' && r.path.startsWith('/api/vendor/reservations/'));
const lists = () => h.requests('/api/vendor/reservations').filter((r) => r.method === 'GET');
const resultBox = (page) => page.getByTestId('result-box');

async function waitForResult(page, text) {
  await h.until(async () => (await resultBox(page).count()) > 0 && (await resultBox(page).textContent()) === text, `the result "${text}"`);
}

describe('reservations page', () => {
  it('lists upcoming reservations with their date lines and filters by status and time', async () => {
    const { page, problems } = await openReservations();
    await h.until(async () => (await page.locator('[data-reservation-id]').count()) === 5, 'five upcoming reservations');
    assert.deepEqual(lists()[0].query, { businessId: 'b2', when: 'upcoming' });
    // A time slot shows one date and the two Istanbul times.
    assert.match(await card(page, 'rv3').getByTestId('period').textContent(), /^\d{1,2} \S+ \d{4} · 10:00–12:00$/);
    assert.match(await card(page, 'rv1').getByTestId('period').textContent(), /^\d{1,2} \S+ \d{4} – \d{1,2} \S+ \d{4}$/);
    const rv2 = await card(page, 'rv2').textContent();
    assert.match(rv2, /Kaynak: Oda 102, Oda 204 · 2 birim/);
    assert.match(rv2, /Müşteri: Ayşegül Karahanlıoğlu Demirtaş/);
    assert.match(rv2, /4 yetişkin \+ 2 çocuk/);
    assert.match(rv2, /Tutar: 26\.400,00 ₺/);
    assert.match(await card(page, 'rv3').textContent(), /Müşteri: Misafir/);
    assert.match(await card(page, 'rv5').textContent(), /Kaynak: —/);
    assert.match(await card(page, 'rv4').textContent(), /Red sebebi: Oda bakımda/);

    await page.getByRole('button', { name: 'Onay bekliyor', exact: true }).click();
    await h.until(async () => (await page.locator('[data-reservation-id]').count()) === 2, 'the pending ones');
    assert.deepEqual(lists().at(-1).query, { businessId: 'b2', when: 'upcoming', status: 'pending' });
    await page.getByRole('button', { name: 'Tümü', exact: true }).click();
    await page.getByRole('button', { name: 'Geçmiş', exact: true }).click();
    await h.until(async () => (await page.locator('[data-reservation-id]').count()) === 1, 'the past one');
    assert.match(await card(page, 'rv6').textContent(), /Çıkış yaptı/);
    assert.equal(await card(page, 'rv6').getByRole('button').count(), 0);
    assert.deepEqual(problems, []);
  });

  it('confirms, rejects with and without a reason, and cancels', async () => {
    const rv1 = h.state.reservations.find((r) => r.id === 'rv1');
    h.state.reservations.push({ ...rv1, id: 'rv 7/ä', customerName: 'Kerem Uslu' });
    const { page } = await openReservations();
    await card(page, 'rv1').getByRole('button', { name: 'Onayla', exact: true }).click();
    await waitForResult(page, 'Rezervasyon güncellendi.');
    assert.equal(await resultBox(page).getAttribute('data-ok'), 'true');
    await h.until(async () => /Onaylandı/.test(await card(page, 'rv1').textContent()), 'rv1 confirmed');
    assert.deepEqual(patches().map((r) => [r.query, r.body]), [[{ businessId: 'b2' }, { status: 'confirmed' }]]);

    // A reason of blanks sends none.
    await card(page, 'rv3').getByRole('button', { name: 'Reddet', exact: true }).click();
    const dialog = page.getByTestId('reservation-dialog');
    await dialog.getByText('Müşteriye bildirim gönderilir.').waitFor();
    await dialog.getByLabel('Sebep (isteğe bağlı)').fill('   ');
    await dialog.getByRole('button', { name: 'Reddet', exact: true }).click();
    await h.until(() => patches().length === 2, 'the rejection');
    assert.deepEqual(patches()[1].body, { status: 'rejected' });
    await dialog.waitFor({ state: 'detached' });

    // The id goes into the path encoded.
    await card(page, 'rv 7/ä').getByRole('button', { name: 'Reddet', exact: true }).click();
    await dialog.getByLabel('Sebep (isteğe bağlı)').fill('  Salon o saatte dolu  ');
    await dialog.getByRole('button', { name: 'Reddet', exact: true }).click();
    await h.until(() => patches().length === 3, 'the second rejection');
    assert.equal(patches()[2].path, '/api/vendor/reservations/rv%207%2F%C3%A4');
    assert.deepEqual(patches()[2].body, { status: 'rejected', rejectReason: 'Salon o saatte dolu' });
    await h.until(async () => /Red sebebi: Salon o saatte dolu/.test(await card(page, 'rv 7/ä').textContent()), 'the reason shown');

    await card(page, 'rv2').getByRole('button', { name: 'İptal et', exact: true }).click();
    await dialog.getByText('Kayıt silinmez, iptal edildi olarak kalır.', { exact: false }).waitFor();
    await dialog.getByRole('button', { name: 'İptal et', exact: true }).click();
    await h.until(() => patches().length === 4, 'the cancellation');
    assert.deepEqual(patches()[3].body, { status: 'cancelled' });
    await h.until(async () => /İptal edildi/.test(await card(page, 'rv2').textContent()), 'rv2 cancelled');
  });

  it('tells a resource conflict by its message and a stale status by its own text, and refreshes the list', async () => {
    const { page } = await openReservations();
    h.state.failures['PATCH /api/vendor/reservations'] = [409, { error: 'resource_conflict', message: 'Oda 101 bu tarihlerde başka bir rezervasyonda' }];
    await card(page, 'rv1').getByRole('button', { name: 'Onayla', exact: true }).click();
    await waitForResult(page, 'Oda 101 bu tarihlerde başka bir rezervasyonda');
    assert.equal(await resultBox(page).getAttribute('data-ok'), 'false');
    delete h.state.failures['PATCH /api/vendor/reservations'];

    // Another user cancelled it meanwhile: the service refuses, the list shows what is there now.
    h.state.reservations.find((r) => r.id === 'rv1').status = 'cancelled';
    const before = lists().length;
    await card(page, 'rv1').getByRole('button', { name: 'Onayla', exact: true }).click();
    await waitForResult(page, 'Bu rezervasyonun durumu değişmiş; liste yenilendi.');
    await h.until(() => lists().length > before, 'the list fetched again');
    await h.until(async () => /İptal edildi/.test(await card(page, 'rv1').textContent()), 'rv1 shown cancelled');
    assert.equal(await card(page, 'rv1').getByRole('button').count(), 0);
  });

  it("keeps the reject question of one reservation open, with its typed reason, when another one's answer comes", async () => {
    const { page, problems } = await openReservations();
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method, path) => (method === 'PATCH' && path === '/api/vendor/reservations/rv1' ? held : null);
    await card(page, 'rv1').getByRole('button', { name: 'Onayla', exact: true }).click();
    await h.until(() => patches().length === 1, 'the confirmation sent');

    await card(page, 'rv3').getByRole('button', { name: 'Reddet', exact: true }).click();
    const dialog = page.getByTestId('reservation-dialog');
    await dialog.getByLabel('Sebep (isteğe bağlı)').fill('Salon o saatte dolu');
    // rv1 waits for its own answer; a second click starts nothing.
    assert.equal(await card(page, 'rv1').getByRole('button', { name: 'Onayla', exact: true }).isDisabled(), true);
    release();
    await waitForResult(page, 'Rezervasyon güncellendi.');
    await h.until(async () => /Onaylandı/.test(await card(page, 'rv1').textContent()), 'rv1 confirmed');
    assert.equal(await dialog.isVisible(), true);
    assert.equal(await dialog.getByLabel('Sebep (isteğe bağlı)').inputValue(), 'Salon o saatte dolu');

    await dialog.getByRole('button', { name: 'Reddet', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(patches().map((r) => [r.path, r.body]), [
      ['/api/vendor/reservations/rv1', { status: 'confirmed' }],
      ['/api/vendor/reservations/rv3', { status: 'rejected', rejectReason: 'Salon o saatte dolu' }],
    ]);
    assert.deepEqual(problems, []);
  });

  it('shows the notice to a business type that takes no reservations, even with the module on', async () => {
    Object.assign(h.state.businesses.find((b) => b.id === 'b1'), { businessType: 'restaurant', modules: { pos: true, reservation: true } });
    const { page } = await h.openPanel();
    await page.evaluate(() => window.__movarkTest.store.getState().setActivePage('rezervasyonlar'));
    await page.getByTestId('reservations-closed').waitFor();
    assert.equal(
      await page.getByTestId('reservations-closed').textContent(),
      "Bu işletmede rezervasyon özelliği kapalı. Ayarlar → Modüller'den açabilirsiniz.",
    );
    assert.equal(lists().length, 0);
  });

  it('shows the load failure with a retry', async () => {
    h.state.failures['GET /api/vendor/reservations'] = [500, {}];
    const { page } = await h.openPanel({ page: 'rezervasyonlar', record: HOTEL });
    await page.getByTestId('load-error').waitFor();
    assert.match(await page.getByTestId('reservations-page').textContent(), /Rezervasyonlar yüklenemedi\./);
    delete h.state.failures['GET /api/vendor/reservations'];
    await h.pressRetry(page.getByTestId('load-error'), 'Tekrar dene');
    await page.getByTestId('reservation-list').waitFor();
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openReservations({ theme, viewport: { width: 1280, height: 900 } });
      await h.until(async () => (await page.locator('[data-reservation-id]').count()) === 5, 'the list');
      await h.screenshot(page, `reservations-${theme}`);
    });
  }
});

describe('reservations page with thousands of reservations', () => {
  it('draws only what is near the screen and reaches the last reservation by scrolling to confirm it', async () => {
    const total = 2_000;
    const rv1 = h.state.reservations.find((r) => r.id === 'rv1');
    const hour = 3_600_000;
    const start = Date.now() + 30 * 24 * hour;
    // Later than every seeded one, in start order: many-1999 ends the list.
    h.state.reservations.push(...Array.from({ length: total }, (_, i) => ({
      ...rv1, id: `many-${i}`, customerName: `Toplu Misafir ${i}`,
      startAt: new Date(start + i * hour).toISOString(), endAt: new Date(start + (i + 1) * hour).toISOString(),
    })));
    const last = `many-${total - 1}`;
    const { page, problems } = await openReservations();
    await card(page, 'rv1').waitFor();
    assert.ok((await page.locator('[data-reservation-id]').count()) < 100, 'cards far below the screen are not drawn');

    const area = page.locator('main');
    await h.until(async () => {
      await area.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await card(page, last).count()) === 1;
    }, 'the last reservation after scrolling');
    assert.equal(await card(page, 'rv1').count(), 0, 'the first card is no longer drawn');
    await card(page, last).getByRole('button', { name: 'Onayla', exact: true }).click();
    await waitForResult(page, 'Rezervasyon güncellendi.');
    assert.deepEqual(patches().map((r) => r.path), [`/api/vendor/reservations/${last}`]);
    assert.deepEqual(problems, []);
  });
});
