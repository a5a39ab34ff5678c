// The appointments page in Chromium against the fake service: the day's
// table with its tabs, search and row actions, a new appointment, blocking
// a day, and the texts shown when the service fails.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';
import { moveTo } from './write-table.mjs';

const h = pageHarness();
const today = () => istanbulDate(new Date());

async function openAppointments(opts = {}) {
  const opened = await h.openPanel({ page: 'randevular', ...opts });
  await opened.page.getByTestId('appointments-page').waitFor();
  return opened;
}

const root = (page) => page.getByTestId('appointments-page');
const row = (page, id) => root(page).locator(`tr[data-row-id="${id}"]`);
const tab = (page, name) => root(page).getByRole('tab', { name: new RegExp(`^${name}`) });
const bodies = (method, path) => h.requests(path).filter((r) => r.method === method);

describe('appointments page', () => {
  it('shows the day with counts, search and the actions each status allows', async () => {
    h.state.appointments.push(
      { id: 'a7', businessId: 'b1', date: today(), time: '18:00', serviceName: 'Kahve tadımı', customerName: 'Deniz Tan', customerPhone: '0532 444 55 66', status: 'completed', paymentStatus: 'deposit_paid', remainingAmount: 150 },
    );
    const { page, problems } = await openAppointments();
    await row(page, 'a1').waitFor();
    assert.equal(await tab(page, 'Tümü').locator('[data-count]').textContent(), '3');
    assert.equal(await tab(page, 'Bekliyor').locator('[data-count]').textContent(), '1');
    assert.equal(await root(page).getByTestId('count-line').textContent(), '3 randevu');
    // Only the detail button on a completed row; confirm and cancel on a pending one.
    assert.deepEqual(await row(page, 'a7').getByRole('button').evaluateAll((b) => b.map((x) => x.getAttribute('aria-label') ?? x.textContent)), ['Detay']);
    assert.deepEqual(await row(page, 'a2').getByRole('button').evaluateAll((b) => b.map((x) => x.getAttribute('aria-label') ?? x.textContent)), ['Detay', 'Onayla', 'İptal Et']);
    assert.match(await row(page, 'a7').textContent(), /Kapora Alındı · Kalan: 150,00 ₺/);

    await page.getByTestId('appointment-search').fill('0532');
    assert.deepEqual(await root(page).locator('tr[data-row-id]').evaluateAll((r) => r.map((x) => x.dataset.rowId)), ['a7']);
    await page.getByTestId('appointment-search').fill('MERT');
    assert.deepEqual(await root(page).locator('tr[data-row-id]').evaluateAll((r) => r.map((x) => x.dataset.rowId)), ['a2']);
    await page.getByTestId('appointment-search').fill('');

    await row(page, 'a2').getByRole('button', { name: 'Onayla' }).click();
    await h.until(() => bodies('PATCH', '/api/vendor/appointments').length === 1, 'the status change');
    assert.deepEqual(bodies('PATCH', '/api/vendor/appointments')[0].body, { appointmentId: 'a2', status: 'confirmed', businessId: 'b1' });
    await h.until(async () => (await row(page, 'a2').getByRole('button', { name: 'Tamamla' }).count()) === 1, 'the confirmed row');

    // The next day has its own appointments.
    await root(page).getByRole('button', { name: 'Sonraki gün' }).click();
    await row(page, 'a3').waitFor();
    assert.equal(await row(page, 'a1').count(), 0);
    await root(page).getByRole('button', { name: 'Bugün', exact: true }).click();
    await row(page, 'a1').waitFor();
    assert.deepEqual(problems, []);
  });

  it('creates an appointment and refuses a price with kuruş instead of cutting it', async () => {
    const { page } = await openAppointments();
    await row(page, 'a1').waitFor();
    await root(page).getByRole('button', { name: 'Yeni Randevu' }).click();
    const dialog = page.getByTestId('new-appointment');
    const save = dialog.getByRole('button', { name: 'Randevu Oluştur' });
    assert.equal(await save.isDisabled(), true);
    await dialog.getByLabel('Müşteri Adı *').fill('  Ece Kılıç ');
    await dialog.getByLabel('Telefon').fill('0555 123 45 67');
    await dialog.getByLabel('Hizmet *').selectOption('Latte sanatı atölyesi');
    await dialog.getByLabel('Süre (dk) *').selectOption('45');
    await dialog.getByLabel('Saat').fill('17:30');
    await dialog.getByLabel('Ücret (TL) *').fill('149.90');
    await dialog.getByText('Ücret tam lira olmalı (kuruş girilemez).').waitFor();
    assert.equal(await save.isDisabled(), true);
    await dialog.getByLabel('Ücret (TL) *').fill('1.500');
    await save.click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(bodies('POST', '/api/vendor/appointments').map((r) => r.body), [{
      businessId: 'b1', date: today(), time: '17:30', customerName: 'Ece Kılıç', phone: '0555 123 45 67',
      serviceName: 'Latte sanatı atölyesi', duration: 45, price: 1500, status: 'confirmed',
    }]);
    await root(page).locator('tr', { hasText: 'Ece Kılıç' }).waitFor();
    assert.equal(await root(page).getByTestId('count-line').textContent(), '3 randevu');
  });

  it('blocks a whole day and removes the block', async () => {
    const { page } = await openAppointments();
    await row(page, 'a1').waitFor();
    await root(page).getByRole('button', { name: 'Saati Engelle' }).click();
    const dialog = page.getByTestId('block-time');
    await dialog.getByLabel('Bitiş').fill('');
    assert.equal(await dialog.getByRole('button', { name: 'Zamanı Engelle' }).isDisabled(), true, 'a start alone cannot be saved');
    await dialog.getByLabel('Tüm Gün').check();
    await dialog.getByRole('button', { name: 'Zamanı Engelle' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(bodies('POST', '/api/vendor/appointments/blocked').map((r) => r.body), [
      { businessId: 'b1', date: today(), allDay: true, startTime: null, endTime: null },
    ]);
    const card = page.getByTestId('blocked-times');
    await card.getByRole('button', { name: /Engellenen Zamanlar \(1\)/ }).click();
    await card.getByText(`${today()} — Tüm Gün`).waitFor();
    await card.getByRole('button', { name: 'Engeli kaldır' }).click();
    // The bar stays, saying the day has none, so that nothing below it moves.
    await card.getByRole('button', { name: /Engellenen Zamanlar \(0\)/ }).waitFor();
    assert.equal(await card.getByRole('button', { name: 'Engeli kaldır' }).count(), 0);
    const removed = bodies('DELETE', '/api/vendor/appointments/blocked');
    assert.equal(removed.length, 1);
    assert.equal(removed[0].query.businessId, 'b1');
    assert.match(removed[0].query.id, /^bt-/);
    assert.deepEqual(h.state.blockedTimes, []);
  });

  it('shows the fallback texts when the service fails', async () => {
    h.state.failures = {
      'GET /api/vendor/appointments': [500, {}],
      'GET /api/vendor/appointments/blocked': [500, {}],
    };
    const { page } = await openAppointments();
    const failed = root(page).getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    // A failed list is not an empty day: no empty text, no counts, a retry.
    await failed.getByRole('button', { name: 'Tekrar dene' }).waitFor();
    assert.equal(await root(page).getByTestId('empty-state').count(), 0);
    assert.equal(await page.getByTestId('count-line').count(), 0);
    assert.equal(await tab(page, 'Tümü').locator('[data-count]').count(), 0);
    await page.getByTestId('blocked-error').getByText('Kapatılmış saatler yüklenemedi — bu gün için kapalı aralık olabilir.').waitFor();

    h.state.failures = { 'POST /api/vendor/appointments': [500, {}], 'PATCH /api/vendor/appointments': [500, {}] };
    await h.pressRetry(page.getByTestId('blocked-error'), 'Yenile');
    await page.getByTestId('blocked-error').waitFor({ state: 'detached' });
    await root(page).getByRole('button', { name: 'Yenile', exact: true }).click();
    await row(page, 'a2').waitFor();
    await failed.waitFor({ state: 'detached' });

    await row(page, 'a2').getByRole('button', { name: 'Onayla' }).click();
    await page.getByTestId('toast').getByText('İşlem tamamlanamadı. Lütfen tekrar deneyin.').waitFor();

    await root(page).getByRole('button', { name: 'Yeni Randevu' }).click();
    const dialog = page.getByTestId('new-appointment');
    await dialog.getByLabel('Müşteri Adı *').fill('Ece');
    await dialog.getByLabel('Hizmet *').selectOption('Kahve tadımı');
    await dialog.getByRole('button', { name: 'Randevu Oluştur' }).click();
    await dialog.getByText('Randevu kaydedilemedi.').waitFor();
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      h.state.appointments.push({ id: 'a8', businessId: 'b1', date: today(), time: '10:00', serviceName: 'Kahve tadımı', customerName: 'Deniz Tan', status: 'pending', paymentStatus: 'deposit_pending', duration: 45, servicePrice: 300 });
      const { page } = await openAppointments({ theme, viewport: { width: 1280, height: 900 } });
      await row(page, 'a8').waitFor();
      await h.screenshot(page, `appointments-${theme}`);
    });
  }
});

describe('rows with a request running', () => {
  it('keeps the first row busy while a second row’s request starts and runs', async () => {
    h.state.appointments.push({ id: 'a8', businessId: 'b1', date: today(), time: '10:00', serviceName: 'Kahve tadımı', customerName: 'Deniz Tan', status: 'pending', duration: 45, servicePrice: 300 });
    const { page } = await openAppointments();
    await row(page, 'a8').waitFor();
    // The status changes' answers wait; the reads each makes of the list first do not.
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method) => (method === 'PATCH' ? held : null);
    await row(page, 'a2').getByRole('button', { name: 'Onayla' }).click();
    await row(page, 'a8').getByRole('button', { name: 'Onayla' }).click();
    await h.until(() => bodies('PATCH', '/api/vendor/appointments').length === 2, 'both status changes');
    assert.equal(await row(page, 'a2').getByRole('button', { name: 'Onayla' }).isDisabled(), true, 'the first row stays busy');
    release();
  });

  it('checks a change from the dashboard against one the appointments page still has on its way', async () => {
    const { page, problems } = await h.openPanel({ page: 'dashboard' });
    const onDashboard = page.locator('[data-testid="today-appointments"] [data-row-id="a2"]');
    await onDashboard.getByRole('button', { name: 'Vazgeç' }).waitFor();
    const go = (id) => page.locator(`[data-testid="sidebar-entries"] [data-page="${id}"]`).click();
    await go('randevular');
    await row(page, 'a2').getByRole('button', { name: 'Onayla' }).waitFor();
    // A slow line: the confirmation reaches the service only after the cancel was pressed on the other page.
    let release;
    const held = new Promise((r) => (release = r));
    let patches = 0;
    h.state.holdRequest = (method, path) => (method === 'PATCH' && path === '/api/vendor/appointments' && patches++ === 0 ? held : null);
    await row(page, 'a2').getByRole('button', { name: 'Onayla' }).click();
    await h.until(() => bodies('PATCH', '/api/vendor/appointments').length === 1, 'the confirmation on its way');
    // Leaving while it runs asks; the user goes on and leaves it to run.
    await moveTo(h, page, 'dashboard');
    await onDashboard.getByRole('button', { name: 'Vazgeç' }).click();
    await h.settled();
    release();
    await page.getByTestId('toast').getByText('Bu kaydın durumu bu arada değişti; liste yenilendi.').waitFor();
    await h.settled();
    h.state.holdRequest = null;
    assert.deepEqual(bodies('PATCH', '/api/vendor/appointments').map((r) => r.body.status), ['confirmed'], 'the cancel was sent over a status it was not drawn for');
    assert.equal(h.state.appointments.find((a) => a.id === 'a2').status, 'confirmed');
    assert.deepEqual(problems, []);
  });
});

describe('appointment times', () => {
  it('takes times typed in 24-hour form in English and sends them as HH:MM', async () => {
    const { page } = await openAppointments({ language: 'en' });
    await row(page, 'a1').waitFor();
    await root(page).getByRole('button', { name: 'Block Time' }).click();
    const dialog = page.getByTestId('block-time');
    const [start, end] = [dialog.getByLabel('Start'), dialog.getByLabel('End')];
    // Short forms are read on leaving the field; what shows is 24-hour, never "AM"/"PM".
    for (const [field, typed, shown] of [[start, '9', '09:00'], [end, '1730', '17:30']]) {
      await field.fill(typed);
      await field.blur();
      assert.equal(await field.inputValue(), shown);
    }
    // An impossible time stays as typed and is named, so that it is never sent as the last good one.
    await end.fill('25:00');
    await end.blur();
    assert.equal(await end.inputValue(), '25:00', 'an impossible time was dropped');
    assert.equal(await end.getAttribute('aria-invalid'), 'true');
    await dialog.getByText('The time could not be read (e.g. 17:30)').waitFor();
    await end.fill('');
    assert.equal(await dialog.getByRole('button', { name: 'Block Time' }).isDisabled(), true, 'an emptied end time is missing');
    await end.fill('17:45');
    await h.screenshot(page, 'appointments-block-times-en');
    await dialog.getByRole('button', { name: 'Block Time' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [sent] = bodies('POST', '/api/vendor/appointments/blocked').map((r) => r.body);
    assert.deepEqual({ start: sent.startTime, end: sent.endTime, allDay: sent.allDay }, { start: '09:00', end: '17:45', allDay: false });
  });
});
