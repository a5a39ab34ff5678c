// The reviews, active devices and about tabs of the settings page in
// Chromium against the fake service: review fetch, save and replies, catalog
// replies, signing devices out, approving a device-link request, and the
// about tab's buttons through the bridge stand-in.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { fetchService, pageHarness } from './harness.mjs';

const h = pageHarness();

// The bridge stand-in answers emit without keeping it: record it like a call.
function recordEmits() {
  const plain = window.__native__.emit;
  window.__native__.emit = (event, payload) => {
    window.__calls.push({ cmd: `emit:${event}`, args: payload });
    return plain(event, payload);
  };
}

async function openTab(name, opts = {}) {
  const opened = await h.openPanel({ page: 'ayarlar', ...opts });
  await opened.page.getByTestId('settings-page').waitFor();
  await opened.page.getByRole('tab', { name, exact: true }).click();
  return opened;
}

const bodies = (path, method) => h.requests(path).filter((r) => r.method === method).map((r) => r.body);
const toast = (page) => page.getByTestId('toast');

/** A reply typed and not sent is unsaved: leaving asks first, and İptal keeps it in its box. */
async function leavingAsksAndKeeps(page, box, text) {
  await page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
  const guard = page.getByTestId('unsaved-dialog');
  await guard.waitFor();
  await guard.getByRole('button', { name: 'İptal' }).click();
  await guard.waitFor({ state: 'hidden' });
  assert.equal(await box.inputValue(), text, 'the typed reply is gone after staying on the page');
}

describe('reviews tab', () => {
  it('filters the reviews, answers a site review and keeps service texts as text', async () => {
    const { page } = await openTab('Yorumlar');
    const rows = page.getByTestId('review-rows');
    await rows.locator('[data-review="site-rv2"]').waitFor();
    // Markup in a review is shown as written.
    await rows.getByText('<b>Yine gelirim</b>', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Hepsi (7)' }).waitFor();
    await page.locator('[data-rating="yandex"]').waitFor();
    await page.getByTestId('reviews-card').evaluate((el) => el.scrollIntoView());
    await h.screenshot(page, 'settings-tabs-reviews-light');

    await page.getByRole('button', { name: 'Google (3)' }).click();
    await page.locator('[data-stars="google"] button').filter({ has: page.locator('[data-star]') }).filter({ hasText: /^\s*5/ }).first().click();
    // 4.5 stars count as 5; the site and Yandex reviews are filtered out.
    await h.until(async () => (await rows.locator('li').count()) === 2, 'the 5-star Google rows');
    assert.deepEqual(await rows.locator('li').evaluateAll((els) => els.map((e) => e.dataset.review)), ['google-0', 'google-1']);
    await page.getByRole('button', { name: 'Filtreyi temizle' }).click();
    await page.getByRole('button', { name: 'Hepsi (7)' }).click();

    const row = rows.locator('[data-review="site-rv2"]');
    await row.getByRole('button', { name: 'Yanıtla' }).click();
    await row.getByRole('button', { name: 'Gönder' }).click();
    await row.getByText('Yanıt boş olamaz.').waitFor();
    assert.equal(bodies('/api/reviews', 'PUT').length, 0);
    await row.getByPlaceholder('Yanıtınızı yazın...').fill('  Geri bildiriminiz için teşekkürler.  ');
    await row.getByRole('button', { name: 'Gönder' }).click();
    await row.getByText('Yanıtınız').waitFor();
    assert.deepEqual(bodies('/api/reviews', 'PUT'), [{ reviewId: 'rv2', reply: 'Geri bildiriminiz için teşekkürler.' }]);
    await row.getByText('Geri bildiriminiz için teşekkürler.').waitFor();

    // Typed into while a reply is sent: the box stays open with what was typed.
    await row.getByRole('button', { name: 'Yanıtla' }).click();
    const box = row.getByPlaceholder('Yanıtınızı yazın...');
    await box.fill('Tekrar bekleriz.');
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'PUT' && path === '/api/reviews' ? held : null);
    await row.getByRole('button', { name: 'Gönder' }).click();
    await h.until(() => bodies('/api/reviews', 'PUT').length === 2, 'the second reply');
    await box.fill('Tekrar bekleriz, iyi günler.');
    release();
    h.state.holdAnswer = null;
    await h.settled();
    assert.equal(await box.count(), 1, 'the reply typed while the last one was sent was closed');
    assert.equal(await box.inputValue(), 'Tekrar bekleriz, iyi günler.');
    await leavingAsksAndKeeps(page, box, 'Tekrar bekleriz, iyi günler.');

  });

  it('fetches reviews from a map page, keeps Google only after a good result, and re-reads the saved ones', async () => {
    const { page } = await openTab('Yorumlar', { theme: 'dark' });
    const card = page.getByTestId('external-reviews');
    await page.getByRole('button', { name: 'Google (3)' }).waitFor();

    await card.getByLabel('Google Maps yorum bağlantısı').fill('https://example.com/not-a-map');
    await card.getByRole('button', { name: 'Yorumları Çek' }).click();
    await card.getByText('Google Maps sayfası açılamadı.').waitFor();
    assert.equal(await card.getByRole('button', { name: 'Google Puanını Kaydet' }).count(), 0);

    await card.getByLabel('Google Maps yorum bağlantısı').fill('  https://maps.google.com/?cid=42  ');
    await card.getByRole('button', { name: 'Yorumları Çek' }).click();
    await card.getByText('ve 1 yorum daha', { exact: false }).waitFor();
    assert.deepEqual(bodies('/api/vendor/external-reviews/scrape', 'POST').at(-1), { googleUrl: 'https://maps.google.com/?cid=42' });

    await card.getByRole('button', { name: 'Google Puanını Kaydet' }).click();
    await card.getByText('Dış kaynak verileri başarıyla kaydedildi.').waitFor();
    const saves = bodies('/api/vendor/external-reviews/save', 'POST');
    assert.equal(saves.length, 1);
    assert.equal(saves[0].googleUrl, 'https://maps.google.com/?cid=42');
    assert.ok(['b1', 'ayse-kafe'].includes(saves[0].businessId));
    await page.getByRole('button', { name: 'Google (4)' }).waitFor();

    await h.screenshot(page, 'settings-tabs-reviews-dark');
  });

  it('sends a catalog reply of two characters or more, never one', async () => {
    const { page } = await openTab('Yorumlar');
    const card = page.getByTestId('catalog-reviews');
    await card.getByRole('button', { name: /Ürün ve hizmet yorumları/ }).click();
    const review = card.locator('[data-catalog-review="cr1"]');
    await review.waitFor();
    const box = review.locator('textarea');
    assert.equal(await box.getAttribute('placeholder'), 'Bu yoruma yanıt yaz...');
    await box.fill(' a ');
    await review.getByRole('button', { name: 'Yanıtı kaydet' }).click();
    await box.fill('Afiyet olsun!');
    await review.getByRole('button', { name: 'Yanıtı kaydet' }).click();
    await review.getByText('Mevcut yanıt').waitFor();
    await review.getByPlaceholder('Yanıtı güncelle...').waitFor();
    assert.deepEqual(bodies('/api/vendor/catalog-reviews/cr1/reply', 'PATCH'), [{ reviewType: 'catalog', reply: 'Afiyet olsun!' }]);
    assert.equal(await box.inputValue(), '');

    // Typed into while a reply is sent: what was typed stays in the box.
    await box.fill('Yine bekleriz.');
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'PATCH' && path === '/api/vendor/catalog-reviews/cr1/reply' ? held : null);
    await review.getByRole('button', { name: 'Yanıtı kaydet' }).click();
    await h.until(() => bodies('/api/vendor/catalog-reviews/cr1/reply', 'PATCH').length === 2, 'the second reply');
    await box.fill('Yine bekleriz, afiyet olsun.');
    release();
    h.state.holdAnswer = null;
    await h.settled();
    assert.equal(await box.inputValue(), 'Yine bekleriz, afiyet olsun.');
    await leavingAsksAndKeeps(page, box, 'Yine bekleriz, afiyet olsun.');

    // A package's reviews are read and answered as package reviews.
    await card.getByRole('button', { name: 'Kahvaltı Paketi (1)' }).click();
    await h.until(async () => (await card.locator('[data-catalog-review]').count()) === 1, 'only the package review');
    assert.equal(h.requests('/api/vendor/catalog-reviews').at(-1).query.packageId, 'pk1');
  });

  it('writes review counts in the form their number takes in English', async () => {
    const { page } = await openTab('Reviews', { language: 'en' });
    await page.locator('[data-rating="google"]').getByText('Google · 214 reviews').waitFor();
    const card = page.getByTestId('catalog-reviews');
    await card.getByRole('button', { name: /Product and service reviews/ }).click();
    await card.locator('[data-catalog-review="cr1"]').getByText('5.0 · 1 review', { exact: true }).waitFor();
  });
});

describe('active devices tab', () => {
  it('signs one device out, then all others', async () => {
    const { page } = await openTab('Aktif cihazlar');
    const list = page.getByTestId('device-list');
    await list.locator('[data-device="sess-web"]').getByText('Chrome · Windows').waitFor();
    await list.locator('[data-device="sess-desk"]').getByText('Bu cihaz').waitFor();
    await h.screenshot(page, 'settings-tabs-devices-light');

    await list.locator('[data-device="sess-web"]').click();
    const details = page.getByTestId('device-details');
    await details.getByText('78.180.x.x').waitFor();
    await details.getByRole('button', { name: 'Çıkış yap' }).click();
    const confirm = page.getByTestId('confirm-dialog');
    await confirm.getByText('Chrome · Windows oturumu kapatılsın mı?').waitFor();
    await confirm.getByRole('button', { name: 'Evet, çıkış yap' }).click();
    await toast(page).getByText('Oturum kapatıldı.').waitFor();
    await list.locator('[data-device="sess-web"]').waitFor({ state: 'detached' });
    assert.deepEqual(h.requests('/api/auth/sessions/sess-web').map((r) => r.method), ['DELETE']);

    await page.getByRole('button', { name: 'Diğer tüm cihazlardan çık' }).click();
    await confirm.getByRole('button', { name: 'Evet, çıkış yap' }).click();
    await toast(page).getByText('1 cihazdan çıkış yapıldı.').waitFor();
    await list.getByText('Başka açık oturum yok.').waitFor();
  });

  it('re-reads the list when the window regains the focus and on a new sign-in', async () => {
    const { page } = await openTab('Aktif cihazlar');
    const list = page.getByTestId('device-list');
    await list.locator('[data-device="sess-web"]').waitFor();
    const reads = () => h.requests('/api/auth/sessions').length;

    h.state.deviceSessions.push({ id: 'sess-ios', userId: 'u1', clientKind: 'ios', online: true, lastActiveAt: new Date().toISOString() });
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await list.locator('[data-device="sess-ios"]').getByText('iOS uygulaması').first().waitFor();

    h.state.deviceSessions.push({ id: 'sess-pwa', userId: 'u1', clientKind: 'pwa', serverLabel: 'Safari · iPhone', online: false, lastActiveAt: new Date().toISOString() });
    const before = reads();
    // The realtime connection may still be opening: say it again until the list shows it.
    await h.until(async () => {
      if (await list.locator('[data-device="sess-pwa"]').count()) return true;
      await fetchService(h.service, '/__test/realtime/emit', { room: 'user:u1', event: 'session-new', payload: { clientKind: 'pwa' } });
      await new Promise((r) => setTimeout(r, 300));
      return false;
    }, 'the new sign-in in the list', 20_000);
    assert.ok(reads() > before);
  });

  it('signs the panel out without a toast when the current entry is signed out', async () => {
    const { page } = await openTab('Aktif cihazlar');
    await page.locator('[data-device="sess-desk"]').click();
    await page.getByTestId('device-details').getByRole('button', { name: 'Çıkış yap' }).click();
    await page.getByTestId('confirm-dialog').getByText('Bu cihazdan çıkış yapacaksınız.').waitFor();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: 'Evet, çıkış yap' }).click();
    await page.getByTestId('auth-card').waitFor();
    assert.deepEqual(h.requests('/api/auth/sessions/sess-desk').map((r) => r.method), ['DELETE']);
    assert.equal(await toast(page).count(), 0);
  });

  it('keeps a request and the typed password on screen after a wrong password, then approves', async () => {
    const { page } = await openTab('Aktif cihazlar', { theme: 'dark' });
    await page.getByTestId('device-list').waitFor();
    await h.screenshot(page, 'settings-tabs-devices-dark');
    await page.getByRole('button', { name: "Giriş QR'ını göster" }).click();
    const dialog = page.getByTestId('device-link-dialog');
    await dialog.locator('[data-qr-value]').waitFor();
    await dialog.getByText(/Kod \d+ sn sonra yenilenir/).waitFor();

    const [offerId, offer] = [...h.state.deviceLink.offers.entries()].at(-1);
    offer.status = 'pending-approval';
    offer.request = {
      device: { displayName: '<i>Galaxy A54</i>', target: 'android', reportedLabel: 'Mutfak tableti', requesterLocation: 'İzmir, Türkiye', requestedAt: new Date(Date.now() - 3 * 60_000).toISOString() },
      countryMismatch: false,
      passwordRequired: true,
    };
    const request = dialog.getByTestId('device-link-request');
    await request.getByText('<i>Galaxy A54</i> giriş yapmak istiyor').waitFor();
    const approve = request.getByRole('button', { name: 'İzin ver' });
    assert.equal(await approve.isDisabled(), true);
    const password = request.getByLabel('Onaylamak için hesap parolanız');
    await password.fill('yanlis-sifre');
    await approve.click();
    await toast(page).getByText('Parola yanlış.').waitFor();
    assert.equal(await password.inputValue(), 'yanlis-sifre');
    await request.getByText('Mutfak tableti', { exact: false }).waitFor();

    await password.fill('dogru-sifre');
    await approve.click();
    await toast(page).getByText('Giriş onaylandı.').waitFor();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(bodies(`/api/auth/device-link/offer/${offerId}`, 'POST'), [
      { approve: true, password: 'yanlis-sifre' },
      { approve: true, password: 'dogru-sifre' },
    ]);
    // A used offer is not deleted, and the new device shows after the re-read.
    assert.equal(bodies(`/api/auth/device-link/offer/${offerId}`, 'DELETE').length, 0);
    await page.getByTestId('device-list').getByText('Mutfak tableti', { exact: false }).waitFor({ timeout: 10_000 });
  });

  it('deletes an offer whose answer comes after the dialog closed', async () => {
    const { page } = await openTab('Aktif cihazlar');
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/auth/device-link/offer' ? held : null);
    await page.getByRole('button', { name: "Giriş QR'ını göster" }).click();
    const dialog = page.getByTestId('device-link-dialog');
    await h.until(() => h.state.deviceLink.offers.size === 1, 'the offer made');
    await dialog.getByRole('button', { name: 'Kapat' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [offerId] = [...h.state.deviceLink.offers.keys()];
    release();
    await h.until(() => bodies(`/api/auth/device-link/offer/${offerId}`, 'DELETE').length === 1, 'the late offer deleted');
    assert.equal(h.state.deviceLink.offers.size, 0);
  });

  it('deletes an unused offer when the dialog closes', async () => {
    const { page } = await openTab('Aktif cihazlar');
    await page.getByRole('button', { name: "Giriş QR'ını göster" }).click();
    const dialog = page.getByTestId('device-link-dialog');
    await dialog.locator('[data-qr-value]').waitFor();
    const [offerId] = [...h.state.deviceLink.offers.keys()];
    await dialog.getByRole('button', { name: 'Kapat' }).click();
    await h.until(() => bodies(`/api/auth/device-link/offer/${offerId}`, 'DELETE').length === 1, 'the offer deleted');
  });
});

describe('about tab', () => {
  it('shows the version and starts the update check and the widget through the bridge', async () => {
    const { page } = await openTab('Hakkında', { init: recordEmits });
    await page.getByTestId('about-version').getByText('Sürüm 1.0.21').waitFor();
    await page.getByRole('button', { name: 'Güncellemeleri denetle' }).click();
    await page.getByRole('button', { name: "Widget'ı göster/gizle" }).click();
    await h.until(async () => (await h.calls(page, 'widget_toggle')).length === 1, 'the widget toggled');
    assert.equal((await h.calls(page, 'emit:desktop:check-updates')).length, 1);
    await h.screenshot(page, 'settings-tabs-about-light');
  });

  it('shows a dash for the version outside the desktop program', async () => {
    const { page } = await h.openPanel({ page: 'ayarlar', theme: 'dark', init: () => {
      // The shell answers no version.
      const plain = window.__native__.invoke;
      window.__native__.invoke = (cmd, args) => (cmd === 'app_version' ? Promise.reject(new Error('no')) : plain(cmd, args));
    } });
    await page.getByRole('tab', { name: 'Hakkında', exact: true }).click();
    await page.getByTestId('about-version').getByText('Sürüm —').waitFor();
    await h.screenshot(page, 'settings-tabs-about-dark');
  });
});
