// Sign-in and the signed-in frame in Chromium against the fake service.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const openPanel = ({ session = null } = {}) => h.open({ session });
const { calls, requests, signIn } = h;
const storedSession = (userId) => h.storedSession(userId);

describe('sign-in', () => {
  it('signs a business account in with the e-mail trimmed and hands the session to the shell', async () => {
    const { page, problems } = await openPanel();
    assert.equal(await page.title(), 'Movark — Giriş');
    await signIn(page, '  ayse@example.com ', 'dogru-sifre');
    await page.getByTestId('panel').waitFor();
    const [login] = requests('/api/auth/login');
    assert.deepEqual(login.body, { email: 'ayse@example.com', password: 'dogru-sifre', device: { label: 'TEST-PC' } });
    const [handed] = await calls(page, 'auth_set');
    assert.equal(handed.payload.user.id, 'u1');
    assert.match(handed.payload.token, /^acc-u1-/);
    assert.match(handed.payload.refreshToken, /^ref-u1-/);
    await page.waitForFunction(() => document.title === 'Dashboard · Movark');
    assert.deepEqual(problems, []);
  });

  const refusals = [
    { name: 'blank e-mail', email: '   ', password: 'x', texts: ['Lütfen tüm zorunlu alanları doldurun', 'Bu alan zorunludur'], sent: false },
    { name: 'empty password', email: 'ayse@example.com', password: '', texts: ['Lütfen tüm zorunlu alanları doldurun', 'Bu alan zorunludur'], sent: false },
    { name: 'wrong password: the server text', email: 'ayse@example.com', password: 'yanlis', texts: ['E-posta veya şifre hatalı'], sent: true },
    { name: 'an answer without text', email: 'ayse@example.com', password: 'dogru-sifre', failWith: [500, {}], texts: ['Giriş sırasında bir hata oluştu'], sent: true },
    { name: 'a customer account', email: 'can@example.com', password: 'dogru-sifre', texts: ['Bu uygulama yalnızca kolvu ve yönetici hesapları içindir.'], sent: true },
  ];
  for (const c of refusals) {
    it(`refuses ${c.name}`, async () => {
      if (c.failWith) h.state.loginFailure = c.failWith;
      const { page } = await openPanel();
      await signIn(page, c.email, c.password);
      for (const text of c.texts) await page.getByText(text, { exact: true }).first().waitFor();
      assert.equal(requests('/api/auth/login').length, c.sent ? 1 : 0);
      assert.equal(await page.getByTestId('panel').count(), 0);
      assert.deepEqual(await calls(page, 'auth_set'), []);
    });
  }

  it('closes a refused account at the service with its refresh token, outside the panel session', async () => {
    const { page } = await openPanel();
    await signIn(page, 'can@example.com', 'dogru-sifre');
    await page.getByText('Bu uygulama yalnızca kolvu ve yönetici hesapları içindir.').waitFor();
    const deadline = Date.now() + 3000;
    while (requests('/api/auth/logout').length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    const [logout] = requests('/api/auth/logout');
    assert.match(logout.body.refreshToken, /^ref-u2-/);
    assert.equal(logout.authorization, null);
  });

  it('admits a customer with the extra role vendor', async () => {
    h.state.users[1].extraRoles = ['vendor'];
    const { page } = await openPanel();
    await signIn(page, 'can@example.com', 'dogru-sifre');
    await page.getByTestId('panel').waitFor();
  });

  it('restores the shell session without a sign-in request and signs out through the shell', async () => {
    const { page } = await openPanel({ session: storedSession() });
    assert.equal(requests('/api/auth/login').length, 0);
    await page.getByRole('button', { name: 'Çıkış Yap' }).click();
    await page.getByTestId('auth-card').waitFor();
    assert.equal((await calls(page, 'auth_logout')).length, 1);
  });

  it('ends the session when the service revokes the refresh: one sign-out, one toast', async () => {
    h.state.revokedRefresh = new Set();
    const session = storedSession();
    h.state.tokens.delete(session.token); // the access token is already stale
    const init = () => {
      const inner = window.__native__.invoke;
      window.__native__.invoke = (cmd, args) =>
        cmd === 'auth_refresh' ? Promise.resolve({ ok: false, reason: 'rejected', rejected: true }) : inner(cmd, args);
    };
    const { page } = await h.open({ session, init, wait: false });
    await page.getByText('Bu cihazdaki oturumunuz kapatıldı. Lütfen tekrar giriş yapın.').waitFor();
    await page.getByTestId('auth-card').waitFor();
    assert.equal((await calls(page, 'auth_logout')).length, 1);
  });
});

describe('sidebar', () => {
  const entries = (page) => page.$$eval('[data-testid="sidebar-entries"] [data-page]', (els) => els.map((e) => e.dataset.page));
  const ALWAYS = ['dashboard', 'urunler', 'pos', 'musteriler', 'mesajlar', 'icerik-uyarilari', 'raporlar', 'hesap-analitik', 'subeler', 'calisanlar', 'odeme', 'moduller', 'ayarlar'];
  const biz = (over) => ({ id: 'b1', uuid: 'b1-uuid', slug: 'isletme', name: 'İşletme', businessType: 'classic', features: {}, modules: {}, branches: [], ...over });

  const cases = [
    { name: 'a cafe with orders and a delivering branch', business: biz({ businessType: 'cafe', features: { order: true }, modules: { pos: true }, branches: [{ id: 'br1', name: 'Merkez', features: { delivery: true } }] }), has: ['siparisler', 'teslimat-bolgeleri'], lacks: ['qr-menu', 'randevular', 'rezervasyonlar'] },
    { name: 'orders off and QR menu on', business: biz({ features: { order: false, qrMenu: true } }), has: [], lacks: ['siparisler', 'qr-menu'] },
    { name: 'a venue with reservations', business: biz({ businessType: 'venue', modules: { reservation: true } }), has: ['rezervasyonlar'], lacks: ['otel'] },
    { name: 'a classic business with reservations', business: biz({ modules: { reservation: true } }), has: [], lacks: ['rezervasyonlar'] },
    { name: 'a hotel with rooms', business: biz({ businessType: 'hotel', modules: { rooms: true } }), has: ['otel', 'otel-odalar', 'rezervasyonlar'], lacks: ['taksi'] },
    { name: 'a taxi station with rides', business: biz({ businessType: 'taxi_station', modules: { rides: true } }), has: ['taksi'], lacks: ['otel'] },
    { name: 'appointments and campaigns', business: biz({ features: { appointment: true, campaigns: true, order: false } }), has: ['randevular', 'kampanyalar'], lacks: ['siparisler'] },
    { name: 'campaigns without orders or appointments', business: biz({ features: { campaigns: true, order: false } }), has: [], lacks: ['kampanyalar'] },
    { name: 'suspended products allowed by the service', business: biz({ features: { order: true, suspendedProduct: true } }), has: ['askida-urun'], lacks: [] },
    { name: 'suspended products refused by the service', business: biz({ features: { order: true, suspendedProduct: true } }), global: { suspendedProduct: false }, has: [], lacks: ['askida-urun'] },
  ];
  for (const c of cases) {
    it(`offers the entries of ${c.name}`, async () => {
      h.state.businesses = [c.business];
      if (c.global) h.state.globalSettings = c.global;
      const { page } = await openPanel({ session: storedSession() });
      await page.waitForFunction(() => document.querySelector('[data-testid="business-select"]')?.value === 'b1');
      await page.locator('[data-page="dashboard"]').waitFor();
      // The entries settle once the global settings have answered as well.
      while (requests('/api/settings/global').length === 0) await new Promise((r) => setTimeout(r, 20));
      await page.waitForTimeout(100);
      const got = await entries(page);
      for (const id of ALWAYS) assert.ok(got.includes(id), `${id} missing in ${got}`);
      for (const id of c.has) assert.ok(got.includes(id), `${id} missing in ${got}`);
      for (const id of c.lacks) assert.ok(!got.includes(id), `${id} offered in ${got}`);
    });
  }

  it('shows the summary badges and follows a business switch with its first branch overlay', async () => {
    h.state.businesses = [
      { id: 'b1', name: 'Kafe', businessType: 'cafe', features: { order: true }, modules: {}, branches: [{ id: 'k1', name: 'Merkez' }] },
      { id: 'b2', name: 'Kuaför', businessType: 'beauty', features: { order: false }, modules: {}, branches: [{ id: 's1', name: 'Şube 1', features: { appointment: true } }, { id: 's2', name: 'Şube 2', features: { appointment: false } }] },
    ];
    h.state.summaryOverrides.b1 = { counts: { pendingOrders: 120 } };
    const { page } = await openPanel({ session: storedSession() });
    await page.getByRole('button', { name: 'Siparişler, 120 bekleyen sipariş' }).waitFor();
    assert.equal(await page.locator('[data-page="siparisler"]').innerText(), 'Siparişler\n99+');
    await page.getByTestId('business-select').selectOption('b2');
    await page.locator('[data-page="randevular"]').waitFor();
    assert.equal(await page.getByTestId('branch-select').inputValue(), 's1');
    assert.equal(await page.locator('[data-page="siparisler"]').count(), 0);
    await page.getByTestId('branch-select').selectOption('s2');
    await page.locator('[data-page="randevular"]').waitFor({ state: 'detached' });
  });
});

describe('unsaved changes', () => {
  // `save`: what the page's save does: 'ok' answers true, 'false' answers false, 'throws' throws.
  async function dirtyPanel(save = 'ok') {
    const opened = await openPanel({ session: storedSession() });
    const hooked = await opened.page.evaluate((outcome) => {
      if (!window.__movarkTest) return false;
      window.__saves = 0;
      window.__reverts = 0;
      const onSave = async () => {
        window.__saves += 1;
        if (outcome === 'throws') throw new Error('kayıt başarısız');
        return outcome === 'ok';
      };
      window.__movarkTest.registerUnsavedSource(true, onSave, () => { window.__reverts += 1; }, 'ayarlar');
      return true;
    }, save);
    assert.ok(hooked, 'the export was not made by a test build (no page test hooks)');
    return opened;
  }
  const dialog = (page) => page.getByRole('alertdialog');
  const title = (page) => page.getByTestId('page-title').innerText();

  it('asks before leaving a dirty page; İptal keeps it, Geri Al reverts and leaves', async () => {
    const { page } = await dirtyPanel();
    await page.locator('[data-page="musteriler"]').click();
    await page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' }).waitFor();
    await dialog(page).getByRole('button', { name: 'İptal' }).click();
    assert.equal(await title(page), 'Dashboard');
    await page.locator('[data-page="musteriler"]').click();
    await dialog(page).getByRole('button', { name: 'Geri Al' }).click();
    await page.getByTestId('page-title').getByText('Müşteriler').waitFor();
    assert.equal(await page.evaluate(() => window.__reverts), 1);
  });

  it('asks before a tray navigation too, and saves before going on', async () => {
    const { page } = await dirtyPanel();
    await page.evaluate(() => window.__fireNative('desktop:navigate', 'siparisler'));
    await dialog(page).waitFor();
    assert.equal(await title(page), 'Dashboard');
    await dialog(page).getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await page.getByTestId('page-title').getByText('Siparişler').waitFor();
    assert.equal(await page.evaluate(() => window.__saves), 1);
  });

  for (const outcome of ['false', 'throws']) {
    it(`stays on the page with the edits unsaved when the save ${outcome === 'false' ? 'answers false' : 'throws'}`, async () => {
      const { page, context } = await dirtyPanel(outcome);
      await page.locator('[data-page="musteriler"]').click();
      await dialog(page).getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
      await dialog(page).waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => window.__saves), 1);
      // Give a wrongly started move the time to show.
      await page.waitForTimeout(200);
      assert.equal(await title(page), 'Dashboard');
      // Still unsaved: the next move asks again and nothing was reverted.
      await page.evaluate(() => window.__fireNative('desktop:navigate', 'siparisler'));
      await page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' }).waitFor();
      assert.equal(await title(page), 'Dashboard');
      assert.equal(await page.evaluate(() => window.__reverts), 0);
      await context.close();
    });
  }

  it('Escape closes only the topmost layer', async () => {
    const { page } = await dirtyPanel();
    await page.getByTestId('notifications-button').click();
    await page.getByTestId('notifications-list').getByText('Yeni sipariş').waitFor();
    await page.evaluate(() => window.__fireNative('widget:navigate', 'randevular'));
    await dialog(page).waitFor();
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('notifications-list').isVisible(), true);
    await page.keyboard.press('Escape');
    await page.getByTestId('notifications-list').waitFor({ state: 'detached' });
  });
});

describe('text menu', () => {
  const FIXTURE = `
    <input id="plain" type="text" value="merhaba dünya">
    <input id="secret" type="password" value="gizli-sifre">
    <input id="locked" type="text" readonly value="salt okunur">
    <input id="mail" type="email" value="a@b.co">
    <p id="para">Düz metin paragrafı</p>`;

  const cases = [
    { name: 'text field with a selection', target: '#plain', select: [0, 7], want: { cut: true, copy: true, paste: true, selectAll: true } },
    { name: 'text field without a selection', target: '#plain', select: [3, 3], want: { cut: false, copy: false, paste: true, selectAll: true } },
    { name: 'password field with a selection', target: '#secret', select: [0, 5], want: { cut: false, copy: false, paste: true, selectAll: true } },
    { name: 'read-only field with a selection', target: '#locked', select: [0, 4], want: { cut: false, copy: true, paste: false, selectAll: true } },
    { name: 'plain text with a selection', target: '#para', selectText: true, want: { copy: true } },
    { name: 'plain text without a selection', target: '#para', want: null },
  ];

  for (const c of cases) {
    it(`offers the items for a ${c.name}`, async () => {
      const { page } = await openPanel();
      await page.evaluate((html) => {
        const box = document.createElement('div');
        box.id = 'fixture';
        box.innerHTML = html;
        document.querySelector('[data-testid="auth-card"]').append(box);
      }, FIXTURE);
      const prevented = await page.evaluate(({ target, select, selectText }) => {
        const el = document.querySelector(target);
        window.getSelection().removeAllRanges();
        if (select) {
          el.focus();
          el.setSelectionRange(select[0], select[1]);
        }
        if (selectText) window.getSelection().selectAllChildren(el);
        const r = el.getBoundingClientRect();
        const ev = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 5, clientY: r.top + 5, button: 2 });
        return !el.dispatchEvent(ev);
      }, c);
      assert.equal(prevented, true, 'the webview menu is never shown');
      const menu = page.getByTestId('text-menu');
      if (c.want === null) {
        await page.waitForTimeout(50);
        assert.equal(await menu.count(), 0);
      } else {
        await menu.waitFor();
        const got = await menu.locator('[data-action]').evaluateAll((els) =>
          Object.fromEntries(els.map((e) => [e.dataset.action, !e.disabled])));
        assert.deepEqual(got, c.want);
        await page.keyboard.press('Escape');
        await menu.waitFor({ state: 'detached' });
      }
    });
  }

  it('opens up and left near the bottom-right corner, inside the window', async () => {
    const { page } = await openPanel();
    await page.evaluate(() => {
      const input = document.querySelector('input[type="email"]');
      input.focus();
      input.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: innerWidth - 2, clientY: innerHeight - 2 }));
    });
    const menu = page.getByTestId('text-menu');
    await page.waitForFunction(() => document.querySelector('[data-testid="text-menu"]')?.style.visibility === 'visible');
    const box = await menu.boundingBox();
    const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    assert.ok(box.x >= 4 && box.x + box.width <= w - 1, JSON.stringify(box));
    assert.ok(box.y >= 4 && box.y + box.height <= h - 1, JSON.stringify(box));
  });
});

describe('title bar', () => {
  it('acts on the window through the bridge and names its buttons', async () => {
    const { page } = await openPanel();
    const bar = page.getByRole('toolbar', { name: 'Movark' });
    assert.notEqual(await bar.getAttribute('data-drag-region'), null);
    await bar.getByRole('button', { name: 'Simge durumuna küçült' }).click();
    await bar.getByRole('button', { name: 'Ekranı kapla' }).click();
    await bar.getByRole('button', { name: 'Kapat' }).click();
    const ops = await page.evaluate(() => window.__calls.filter((c) => c.window).map((c) => c.cmd));
    assert.deepEqual(ops.filter((c) => c !== 'is_maximized'), ['minimize', 'toggle_maximize', 'close']);
  });
});
