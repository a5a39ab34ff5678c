// The employees page in Chromium against the fake service: the staff table,
// invitations, adding oneself, editing (never the owner's role), services,
// the switch, removal, days off, the schedule, and the branch managers at
// several levels.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openEmployees(opts = {}) {
  const opened = await h.openPanel({ page: 'calisanlar', viewport: { width: 1280, height: 900 }, ...opts });
  await opened.page.getByTestId('employees-page').waitFor();
  return opened;
}

const row = (page, id) => page.getByTestId('staff-table').locator(`tr[data-row-id="${id}"]`);
const sent = (method, path) => h.requests(path).filter((r) => r.method === method);

describe('employees page', () => {
  it('lists the staff with roles, statuses and the actions each may take', async () => {
    const { page, problems } = await openEmployees();
    await row(page, 'st1').waitFor();
    assert.equal(await page.getByTestId('staff-counts').textContent(), '2 Aktif · 1 Beklemede');
    assert.equal(await page.getByTestId('count-line').textContent(), '5 çalışan');
    assert.match(await row(page, 'st1').innerText(), /Sahip[\s\S]*Aktif/);
    assert.match(await row(page, 'st4').innerText(), /Yönetici/);
    assert.equal(await row(page, 'st3').getByTestId('staff-status').textContent(), 'Davet Bekliyor');
    // The owner cannot be removed; only active members get schedule, days off and services.
    assert.equal(await row(page, 'st1').getByRole('button', { name: 'Kaldır' }).count(), 0);
    assert.equal(await row(page, 'st2').getByRole('button', { name: 'Program' }).count(), 1);
    assert.equal(await row(page, 'st3').getByRole('button', { name: 'Program' }).count(), 0);
    assert.equal(await row(page, 'st3').getByRole('switch').count(), 0);

    await row(page, 'st4').getByRole('switch').click();
    await h.until(() => sent('PATCH', '/api/vendor/staff/st4').length === 1, 'the switch');
    assert.deepEqual(sent('PATCH', '/api/vendor/staff/st4')[0].body, { isActive: true });
    assert.deepEqual(sent('PATCH', '/api/vendor/staff/st4')[0].query, { businessId: 'b1' });
    await row(page, 'st4').getByRole('button', { name: 'Program' }).waitFor();
    assert.deepEqual(problems, []);
  });

  it('keeps every action in view in a 1024-pixel window', async () => {
    const { page } = await openEmployees({ viewport: { width: 1024, height: 700 } });
    await row(page, 'st2').waitFor();
    assert.equal(await page.getByTestId('staff-table').evaluate((t) => t.scrollWidth <= t.clientWidth), true, 'the table scrolls sideways');
    await row(page, 'st2').getByRole('button', { name: 'Kaldır' }).click();
    await page.getByTestId('confirm-dialog').waitFor();
  });

  it('invites under the typed contact when no name is given, and adds the owner', async () => {
    const { page } = await openEmployees();
    await row(page, 'st1').waitFor();
    await page.getByRole('button', { name: 'Davet Et' }).click();
    const dialog = page.getByTestId('invite-dialog');
    const send = dialog.getByRole('button', { name: 'Davet Gönder' });
    assert.equal(await send.isDisabled(), true);
    await dialog.getByLabel('Telefon veya E-posta').fill('  +90 555 777 88 99 ');
    await dialog.getByLabel('Rol').selectOption('admin');
    // The staff list fails on a re-read: the invitation waits, its failure shown beside the form.
    h.state.failures['GET /api/vendor/staff'] = [500, {}];
    await page.evaluate(() => window.__movarkTest.revalidate());
    await dialog.getByText('Çalışanlar yüklenemedi').waitFor();
    assert.equal(await send.isDisabled(), true);
    delete h.state.failures['GET /api/vendor/staff'];
    await h.pressRetry(dialog.getByTestId('read-failure'), 'Tekrar dene');
    await h.until(() => send.isEnabled(), 'the staff list read again');
    await send.click();
    await page.getByTestId('toast').getByText('+90 555 777 88 99 kullanıcısına davet iletildi.').waitFor();
    assert.deepEqual(sent('POST', '/api/vendor/staff')[0].body, { businessId: 'b1', query: '+90 555 777 88 99', displayName: '+90 555 777 88 99', role: 'admin' });
    await h.until(async () => (await page.getByTestId('count-line').textContent()) === '6 çalışan', 'the invited member');

    await page.getByRole('button', { name: 'Kendimi Ekle' }).click();
    await page.getByTestId('toast').getByText('Zaten çalışan olarak eklisiniz').waitFor();
    assert.deepEqual(sent('PUT', '/api/vendor/staff')[0].body, { businessId: 'b1', branchId: 'br1' });
  });

  it('edits a member with whole years and never sends the owner’s role', async () => {
    const { page } = await openEmployees();
    await row(page, 'st2').getByRole('button', { name: 'Düzenle' }).click();
    let dialog = page.getByTestId('edit-dialog');
    await dialog.getByLabel('Kıdem (yıl)').fill('3.7');
    await dialog.getByLabel('Meslek / Uzmanlık').fill('  Baş Barista ');
    await dialog.getByLabel('Rol').selectOption('admin');
    // While the save runs the fields are locked: the dialog closes on its answer.
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method) => (method === 'PATCH' ? held : null);
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => sent('PATCH', '/api/vendor/staff/st2').length === 1, 'the edit');
    assert.equal(await dialog.getByLabel('Biyografi').isDisabled(), true, 'the biography is open to typing while the save runs');
    release();
    h.state.holdAnswer = null;
    await page.getByTestId('toast').getByText('Kaydedildi').waitFor();
    // Only what the user changed goes: a field changed on another device meanwhile stays.
    assert.deepEqual(sent('PATCH', '/api/vendor/staff/st2')[0].body, { profession: 'Baş Barista', experience: 3, role: 'admin' });
    await dialog.waitFor({ state: 'detached' });

    await row(page, 'st1').getByRole('button', { name: 'Düzenle' }).click();
    dialog = page.getByTestId('edit-dialog');
    assert.equal(await dialog.getByLabel('Rol').count(), 0);
    await dialog.getByLabel('Kıdem (yıl)').fill('');
    // The staff list fails on a re-read: the save waits, its failure shown beside the form.
    h.state.failures['GET /api/vendor/staff'] = [500, {}];
    await page.evaluate(() => window.__movarkTest.revalidate());
    await dialog.getByText('Çalışanlar yüklenemedi').waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    delete h.state.failures['GET /api/vendor/staff'];
    await h.pressRetry(dialog.getByTestId('read-failure'), 'Tekrar dene');
    await h.until(() => dialog.getByRole('button', { name: 'Kaydet' }).isEnabled(), 'the staff list read again');
    assert.equal(await dialog.getByLabel('Kıdem (yıl)').inputValue(), '');
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => sent('PATCH', '/api/vendor/staff/st1').length === 1, 'the owner’s edit');
    const body = sent('PATCH', '/api/vendor/staff/st1')[0].body;
    assert.equal('role' in body, false);
    assert.equal('experience' in body, false);
  });

  it('chooses services and removes a member after the question', async () => {
    const { page } = await openEmployees();
    await row(page, 'st2').getByRole('button', { name: 'Hizmetler' }).click();
    const dialog = page.getByTestId('services-dialog');
    await dialog.getByText('Hizmetler · Mert Kaya').waitFor();
    // The choice is the shared catalogue's services; the member offers the first.
    const [first, second] = h.state.businesses.find((b) => b.id === 'b1').defaultServices.map((x) => x.id);
    assert.equal(await dialog.locator(`[data-service-id="${first}"] input`).isChecked(), true);
    await dialog.locator(`[data-service-id="${second}"] input`).check();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Hizmetler kaydedildi').waitFor();
    assert.deepEqual(sent('PATCH', '/api/vendor/staff/st2')[0].body, { serviceIds: [first, second] });

    await row(page, 'st5').getByRole('button', { name: 'Kaldır' }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Emre Sönmez isimli çalışanı ekibinizden kaldırmak istediğinizden emin misiniz? Bu işlem geri alınamaz.').waitFor();
    await confirm.getByRole('button', { name: 'Kaldır' }).click();
    await page.getByTestId('toast').getByText('Çalışan kaldırıldı').waitFor();
    assert.equal(sent('DELETE', '/api/vendor/staff/st5').length, 1);
    await row(page, 'st5').waitFor({ state: 'detached' });
  });

  it('shows a failed catalogue read in the services dialog with its retry, not as no services', async () => {
    h.state.failures = { 'GET /api/vendor/businesses/shared-catalog': [500, { error: 'Katalog alınamadı' }] };
    const { page } = await openEmployees();
    await row(page, 'st2').getByRole('button', { name: 'Hizmetler' }).click();
    const dialog = page.getByTestId('services-dialog');
    await dialog.getByTestId('load-error').getByText('Katalog alınamadı').waitFor();
    assert.equal(await dialog.getByText('Henüz hizmet eklenmemiş.').count(), 0);
    assert.equal(await dialog.getByRole('button', { name: 'Kaydet' }).isDisabled(), true);
    h.state.failures = {};
    await h.pressRetry(dialog.getByTestId('load-error'));
    await dialog.locator('[data-service-id="ortak_svc_2"] input').check();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByTestId('toast').getByText('Hizmetler kaydedildi').waitFor();
    assert.deepEqual(sent('PATCH', '/api/vendor/staff/st2')[0].body, { serviceIds: ['ortak_svc_1', 'ortak_svc_2'] });
  });

  it('adds and removes days off, with a refused date told inside the dialog', async () => {
    const { page } = await openEmployees();
    await row(page, 'st2').getByRole('button', { name: 'İzin Günleri' }).click();
    const dialog = page.getByTestId('days-off-dialog');
    await dialog.getByText('Mert Kaya — İzin Günleri').waitFor();
    assert.equal(await dialog.getByTestId('days-off').locator('li').count(), 1);
    await dialog.getByText('Yıllık izin', { exact: false }).waitFor();
    const dateInput = dialog.locator('input[type="date"]');
    const min = await dateInput.getAttribute('min');
    assert.match(min, /^\d{4}-\d{2}-\d{2}$/);
    const existing = h.state.staff.find((m) => m.id === 'st2').blockedDates[0].date;
    await dateInput.fill(existing);
    await dialog.getByRole('button', { name: 'Ekle' }).click();
    await dialog.getByRole('alert').getByText('Bu tarih zaten izinli').waitFor();
    await dateInput.fill(min);
    await dialog.getByLabel('Not (isteğe bağlı)').fill('Doktor');
    // The next day's note typed while this one saves stays after its answer.
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method) => (method === 'POST' ? held : null);
    await dialog.getByRole('button', { name: 'Ekle' }).click();
    await h.until(() => sent('POST', '/api/vendor/staff/st2/blocked-dates').at(-1)?.body.note === 'Doktor', 'the new day off sent');
    await dialog.getByLabel('Not (isteğe bağlı)').fill('Kongre');
    release();
    h.state.holdAnswer = null;
    await h.until(async () => (await dialog.getByTestId('days-off').locator('li').count()) === 2, 'the new day off');
    assert.equal(await dialog.getByLabel('Not (isteğe bağlı)').inputValue(), 'Kongre', 'the note typed while the day off saved is gone');
    assert.equal(await dialog.locator('input[type="date"]').inputValue(), '', 'the sent date stays in the field');
    assert.deepEqual(sent('POST', '/api/vendor/staff/st2/blocked-dates').at(-1).body, { date: min, note: 'Doktor' });
    await dialog.locator(`[data-day="${min}"]`).getByRole('button', { name: 'İzni kaldır' }).click();
    await h.until(async () => (await dialog.getByTestId('days-off').locator('li').count()) === 1, 'the removed day off');
    // The staff list the dialog was opened from fails on a re-read: the dialog says so and adds or removes nothing.
    const posts = sent('POST', '/api/vendor/staff/st2/blocked-dates').length;
    h.state.failReads = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
    await page.evaluate(() => window.__movarkTest.revalidate());
    await dialog.getByTestId('read-failure').getByText('Sunucu şu an yanıt vermiyor').waitFor();
    await dateInput.fill(min);
    assert.equal(await dialog.getByRole('button', { name: 'Ekle' }).isDisabled(), true, 'a day off can be added while the staff list fails');
    assert.equal(await dialog.getByRole('button', { name: 'İzni kaldır' }).isDisabled(), true, 'a day off can be removed while the staff list fails');
    assert.equal(sent('POST', '/api/vendor/staff/st2/blocked-dates').length, posts);
  });

  it('shows the schedule: upcoming count, strip, timeline bounds and blocks', async () => {
    const { page } = await openEmployees();
    await row(page, 'st2').getByRole('button', { name: 'Program' }).click();
    const dialog = page.getByTestId('schedule-dialog');
    await dialog.getByTestId('timeline').waitFor();
    assert.deepEqual(h.requests('/api/vendor/staff/st2/appointments')[0].query, { businessId: 'b1', period: 'all', limit: '200' });
    assert.equal(await dialog.getByTestId('upcoming').textContent(), '3 yaklaşan randevu');
    assert.equal(await dialog.getByTestId('day-strip').locator('button').count(), 14);
    await dialog.getByTestId('day-header').getByText('Bugün').waitFor();
    // 08:00 pulls the start before 09:00; the span runs to 19:00 at 1.5 px a minute.
    assert.equal(await dialog.getByTestId('timeline').evaluate((el) => el.style.height), `${(19 * 60 - 8 * 60) * 1.5}px`);
    const short = dialog.locator('[data-block="sa2"]');
    assert.equal(await short.evaluate((el) => el.style.height), '40px');
    assert.match(await short.innerText(), /11:30 — 11:40 · Latte sanatı atölyesi/);
    assert.equal(await dialog.locator('[data-block="sa3"]').count(), 0);
    await dialog.getByTestId('day-list').locator('[data-appointment="sa3"]').getByText('İptal').waitFor();
    // A backdrop click leaves it open.
    await page.mouse.click(5, 5);
    assert.equal(await dialog.isVisible(), true);
    await dialog.getByRole('button', { name: 'Sonraki gün' }).click();
    await dialog.locator('[data-block="sa4"]').waitFor();
  });

  it('assigns branch managers at several levels and removes one', async () => {
    const { page } = await openEmployees();
    const section = page.getByTestId('managers-section');
    await section.locator('[data-manager="u30"]').waitFor();
    assert.equal(await section.locator('[data-manager="u31"]').getByTestId('manager-level').textContent(), 'Sadece Çalışma Saatleri');
    assert.equal(await section.locator('[data-manager="u32"]').getByTestId('manager-level').textContent(), 'Özel rol');
    await section.locator('[data-branch="br2"]').getByText('2 yönetici').waitFor();

    const assign = async (branch, mode, contact, level) => {
      await section.getByRole('button', { name: 'Yönetici Ata' }).click();
      const dialog = page.getByTestId('manager-dialog');
      assert.equal(await dialog.getByLabel('Yetki Seviyesi').inputValue(), 'full');
      await dialog.getByLabel('Şube').selectOption(branch);
      if (mode === 'phone') await dialog.getByRole('radio', { name: 'Telefon' }).click();
      await dialog.getByPlaceholder(mode === 'phone' ? '+90 5xx xxx xx xx' : 'yonetici@ornek.com').fill(contact);
      await dialog.getByLabel('Yetki Seviyesi').selectOption(level);
      await dialog.getByRole('button', { name: 'Ata' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    await assign('br1', 'email', ' can@example.com ', 'products_full');
    await page.getByTestId('toast').getByText('Can Müşteri şube yöneticisi yapıldı').waitFor();
    await assign('br2', 'phone', '+90 544 000 11 22', 'view_only');
    await page.getByTestId('toast').getByText('Şube yöneticisi eklendi').waitFor();
    const posts = sent('POST', '/api/vendor/businesses/managers').map((r) => r.body);
    assert.equal(posts[0].email, 'can@example.com');
    assert.equal(posts[0].role, 'products_full');
    assert.deepEqual(Object.entries(posts[0].permissions).filter(([, v]) => v).map(([k]) => k), ['canAddBranchProducts', 'canAddSharedProducts']);
    assert.equal(posts[1].phone, '+90 544 000 11 22');
    assert.equal('email' in posts[1], false);
    assert.deepEqual(Object.values(posts[1].permissions).filter(Boolean), []);
    await section.locator('[data-branch="br2"]').getByText('3 yönetici').waitFor();

    await section.locator('[data-manager="u30"]').getByRole('button').click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('“Kemal Aydın” kişisini bu şube yöneticiliğinden kaldırmak istediğinizden emin misiniz?').waitFor();
    await confirm.getByRole('button', { name: 'Sil' }).click();
    await page.getByTestId('toast').getByText('Yönetici kaldırıldı').waitFor();
    assert.deepEqual(sent('DELETE', '/api/vendor/businesses/managers')[0].body, { branchId: 'br1', userId: 'u30', businessId: 'b1' });
    await section.locator('[data-manager="u30"]').waitFor({ state: 'detached' });
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openEmployees({ theme });
      await page.getByTestId('managers-section').locator('[data-manager="u32"]').waitFor();
      await row(page, 'st4').waitFor();
      await h.screenshot(page, `employees-${theme}`);
      await row(page, 'st2').getByRole('button', { name: 'Program' }).click();
      await page.getByTestId('schedule-dialog').getByTestId('timeline').waitFor();
      await h.screenshot(page, `employees-schedule-${theme}`);
    });
  }
});
