// Sign-in and the sidebar's entries in Chromium against the fake service.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const openPanel = ({ session = null } = {}) => h.open({ session });
const { calls, requests, signIn } = h;
const storedSession = (userId) => h.storedSession(userId);

describe('sign-in', () => {
  it('keeps every button label inside the card in each language', async () => {
    for (const language of ['tr', 'en', 'az']) {
      const { page } = await h.open({ language, viewport: { width: 1024, height: 700 } });
      const spilled = await page.getByTestId('auth-card').evaluate((card) => {
        const box = card.getBoundingClientRect();
        return [...card.querySelectorAll('button')]
          .filter((b) => b.scrollWidth > b.clientWidth || b.getBoundingClientRect().right > box.right)
          .map((b) => b.textContent);
      });
      assert.deepEqual(spilled, [], language);
    }
  });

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
      await h.until(() => requests('/api/settings/global').length > 0, 'the global settings read');
      await h.settled();
      const got = await entries(page);
      for (const id of ALWAYS) assert.ok(got.includes(id), `${id} missing in ${got}`);
      for (const id of c.has) assert.ok(got.includes(id), `${id} missing in ${got}`);
      for (const id of c.lacks) assert.ok(!got.includes(id), `${id} offered in ${got}`);
    });
  }

  it('draws no entry that moves or goes as the business list and the service settings answer', async () => {
    h.state.businesses = [biz({ businessType: 'cafe', features: { order: true, parking: false, serviceTracking: false, qrMenu: false } })];
    h.state.globalSettings = { suspendedProduct: false };
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    const asked = new Set();
    h.state.holdAnswer = (method, path) => {
      if (method !== 'GET' || (path !== '/api/vendor/businesses' && path !== '/api/settings/global')) return null;
      asked.add(path);
      return held;
    };
    const { page, problems } = await openPanel({ session: storedSession() });
    await h.until(() => asked.size === 2, 'the business list and the service settings asked');
    const places = () => page.$$eval('[data-testid="sidebar-entries"] [data-page]', (els) =>
      Object.fromEntries(els.map((e) => { const r = e.getBoundingClientRect(); return [e.dataset.page, [Math.round(r.x), Math.round(r.y)]]; })));
    const before = await places();
    h.state.holdAnswer = null;
    release();
    await page.locator('[data-testid="sidebar-entries"] [data-page="ayarlar"]').waitFor();
    await h.settled();
    const after = await places();
    for (const [id, at] of Object.entries(before)) assert.deepEqual(after[id], at, `${id} moved or went when the reads answered`);
    assert.ok(after.siparisler && !after.otopark && !after['servis-takip'], `the business's entries: ${Object.keys(after)}`);
    assert.deepEqual(problems, []);
  });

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
