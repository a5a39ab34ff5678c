// @vitest-environment jsdom
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './support/fakeBridge';

const KEY = 'movark-desktop-store';

async function freshStore(record?: unknown) {
  vi.resetModules();
  localStorage.clear();
  if (record !== undefined) localStorage.setItem(KEY, typeof record === 'string' ? record : JSON.stringify(record));
  const store = await import('@/lib/store');
  const { sessionGeneration } = await import('@/lib/session');
  const toast = await import('@/lib/toast');
  return { useStore: store.useStore, sessionGeneration, toast };
}

const saved = () => JSON.parse(localStorage.getItem(KEY)!);

beforeEach(() => removeFakeBridge());
afterAll(() => removeFakeBridge());

describe('loading the persisted record', () => {
  it('migrates an older version: session keys dropped, settings kept, written back as version 3', async () => {
    const { useStore } = await freshStore({
      state: { token: 't', user: { id: 1 }, isAuthenticated: true, apiBaseUrl: 'https://evil.example', theme: 'dark', language: 'en' },
      version: 2,
    });
    const s = useStore.getState();
    expect(s).toMatchObject({ theme: 'dark', language: 'en', token: null, user: null, isAuthenticated: false });
    expect(s.apiBaseUrl).not.toBe('https://evil.example');
    expect(saved().version).toBe(3);
    expect(Object.keys(saved().state).sort()).toEqual(
      ['businessFeatures', 'businessId', 'businessSlug', 'businessType', 'language', 'modules', 'selectedBranchId', 'sidebarCollapsed', 'theme', 'zoomLevel'],
    );
  });

  it.each([
    ['a current record with foreign keys', { state: { theme: 'dark', token: 'x', user: { id: 9 }, canRefresh: true, activePage: 'ayarlar', login: 1 }, version: 3 }],
    ['a record without a version', { state: { theme: 'dark', token: 'x', isAuthenticated: true } }],
  ])('takes only the persisted fields from %s', async (_name, record) => {
    const { useStore } = await freshStore(record);
    const s = useStore.getState();
    expect(s).toMatchObject({ theme: 'dark', token: null, user: null, canRefresh: false, isAuthenticated: false, activePage: 'dashboard' });
    expect(typeof s.login).toBe('function');
  });

  it.each([
    [9, 3],
    [0.1, 0.5],
    ['2', 1],
    [null, 1],
    [1.25, 1.25],
  ])('clamps a saved zoom of %j to %s', async (zoom, expected) => {
    const { useStore } = await freshStore({ state: { zoomLevel: zoom }, version: 3 });
    expect(useStore.getState().zoomLevel).toBe(expected);
  });

  it.each([['not json {'], [{ state: 'nonsense', version: 1 }]])('falls back to initial values for %j', async (record) => {
    const { useStore } = await freshStore(record);
    expect(useStore.getState()).toMatchObject({ theme: 'light', language: 'tr', zoomLevel: 1 });
  });
});

describe('the language texts', () => {
  // Only Turkish comes with the page: the app's start has the stored
  // language's texts at hand before anything renders, and the store shows a
  // chosen language once its texts are in.
  it.each([
    ['en', 'Quit Movark'],
    ['az', 'Movark-dan çıx'],
  ])('has the stored language %s read its own texts once the app has started', async (language, quit) => {
    const { useStore } = await freshStore({ state: { language }, version: 3 });
    await import('@/lib/i18n/stored');
    const { textsFor } = await import('@/lib/i18n');
    expect(useStore.getState().language).toBe(language);
    expect(textsFor(language).tray.quit).toBe(quit);
  });

  it('switches to a chosen language with its texts, the last of two quick choices winning', async () => {
    const { useStore } = await freshStore();
    const { loadLanguage, textsFor } = await import('@/lib/i18n');
    useStore.getState().setLanguage('az');
    useStore.getState().setLanguage('en');
    expect(useStore.getState().language).toBe('tr');
    await vi.waitFor(() => expect(useStore.getState().language).toBe('en'));
    expect(textsFor('en').tray.quit).toBe('Quit Movark');
    await loadLanguage('az');
    expect(useStore.getState().language).toBe('en');
    expect(saved().state.language).toBe('en');
  });
});

describe('store actions', () => {
  it('clamps zoom changes', async () => {
    const { useStore } = await freshStore();
    const set = useStore.getState().setZoomLevel;
    for (const [v, want] of [[5, 3], [0.1, 0.5], ['x', 1], [Number.NaN, 1], [1.5, 1.5]] as const) {
      set(v);
      expect(useStore.getState().zoomLevel).toBe(want);
    }
    expect(saved().state.zoomLevel).toBe(1.5);
  });

  it('moves the session generation on a new user only, and twice on sign-out', async () => {
    const { useStore, sessionGeneration } = await freshStore();
    const bridge = installFakeBridge();
    const g0 = sessionGeneration.current();
    useStore.getState().login({ id: 'u1' }, 't1', 'r1');
    expect(sessionGeneration.current()).toBe(g0 + 1);
    useStore.getState().login({ id: 'u1' }, 't2');
    expect(sessionGeneration.current()).toBe(g0 + 1);
    expect(useStore.getState()).toMatchObject({ token: 't2', canRefresh: false, isAuthenticated: true });
    useStore.getState().applyBusinessList([{ id: 5, branches: [{ id: 7 }] }]);
    useStore.getState().setTheme('dark');
    useStore.getState().logout();
    expect(sessionGeneration.current()).toBe(g0 + 3);
    expect(useStore.getState()).toMatchObject({ user: null, token: null, businessId: null, selectedBranchId: null, theme: 'dark' });
    await Promise.resolve();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['auth_set', 'auth_set', 'auth_logout']);
    expect(bridge.calls[0].args).toEqual({ payload: { user: { id: 'u1' }, token: 't1', refreshToken: 'r1' } });
    expect(bridge.calls[2].args).toEqual({ payload: { apiBaseUrl: useStore.getState().apiBaseUrl } });
  });

  it('deletes page snapshots on sign-out', async () => {
    const { useStore } = await freshStore();
    localStorage.setItem('movark-panel-snap:v1:u1|s|dashboard|', '1\n<p></p>');
    localStorage.setItem('movark.shortcuts.singleKeys', '0');
    useStore.getState().logout();
    expect(localStorage.getItem('movark-panel-snap:v1:u1|s|dashboard|')).toBeNull();
    expect(localStorage.getItem('movark.shortcuts.singleKeys')).toBe('0');
  });

  it('ends a session remotely once, with one toast', async () => {
    const { useStore, toast } = await freshStore();
    useStore.getState().login({ id: 'u1' }, 't1', 'r1');
    useStore.getState().endSessionRemotely('logout');
    expect(useStore.getState().isAuthenticated).toBe(true);
    useStore.getState().endSessionRemotely('revoked');
    const first = toast.useToastStore.getState().toast;
    useStore.getState().endSessionRemotely('revoked');
    expect(useStore.getState().isAuthenticated).toBe(false);
    expect(toast.useToastStore.getState().toast).toBe(first);
    expect(first).toMatchObject({
      message: 'Bu cihazdaki oturumunuz kapatıldı. Lütfen tekrar giriş yapın.',
      id: 'session-ended',
      tone: 'error',
      durationMs: 6000,
    });
  });

  it('signs out once for two revocations reported by the realtime client', async () => {
    const bridge = installFakeBridge();
    const { useStore } = await freshStore();
    const realtime = await import('@/lib/realtime');
    const disconnects: number[] = [];
    realtime.setRealtimeDisconnector(() => disconnects.push(1));
    useStore.getState().login({ id: 'u1' }, 't1', 'r1');
    realtime.notifySessionRevoked('revoked');
    realtime.notifySessionRevoked('handshake');
    expect(useStore.getState().isAuthenticated).toBe(false);
    expect(bridge.calls.filter((c) => c.cmd === 'auth_logout')).toHaveLength(1);
    expect(disconnects).toHaveLength(1);
  });

  it.each([
    ['hizmet-paketleri', { activePage: 'urunler', pendingUrunlerTab: 'packages' }],
    ['paket-talepleri', { activePage: 'siparisler', pendingSiparislerTab: 'package-requests' }],
    ['mesajlar', { activePage: 'mesajlar', pendingSiparislerTab: null }],
  ])('setActivePage(%s)', async (page, expected) => {
    const { useStore } = await freshStore();
    useStore.getState().setActivePage(page);
    expect(useStore.getState()).toMatchObject(expected);
  });

  it('sets the dark class on the document root', async () => {
    const { useStore } = await freshStore();
    useStore.getState().toggleTheme();
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    useStore.getState().toggleTheme();
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });
});

describe('applyBusinessList', () => {
  const list = [
    { id: 1, uuid: 'u-1', slug: 'bir', features: { a: true, b: true }, modules: { pos: true }, branches: [{ id: 11 }, { id: 12, features: { b: false } }] },
    { uuid: 'u-2', businessType: 'hotel', branches: [{ name: 'no id' }] },
  ];

  it('keeps the current business and branch when still listed', async () => {
    const { useStore } = await freshStore({ state: { businessId: '1', selectedBranchId: '12' }, version: 3 });
    useStore.getState().applyBusinessList(list);
    expect(useStore.getState()).toMatchObject({
      businessId: '1', businessSlug: 'bir', businessObjectId: 'u-1', selectedBranchId: '12',
      businessFeatures: { a: true, b: false }, modules: { pos: true }, businessType: 'classic',
    });
  });

  it('selects the first business and branch when the current one is gone', async () => {
    const { useStore } = await freshStore({ state: { businessId: '99', selectedBranchId: '77' }, version: 3 });
    useStore.getState().applyBusinessList(list);
    expect(useStore.getState()).toMatchObject({ businessId: '1', selectedBranchId: '11', businessFeatures: { a: true, b: true } });
    useStore.getState().setBusinessId('u-2');
    useStore.getState().applyBusinessList(list);
    expect(useStore.getState()).toMatchObject({ businessId: 'u-2', businessObjectId: 'u-2', selectedBranchId: null, businessType: 'hotel' });
  });

  it.each([[[]], [[{ name: 'no id' }]], ['nonsense']])('clears the selection for %j', async (bad) => {
    const { useStore } = await freshStore({ state: { businessId: '1', businessFeatures: { a: true } }, version: 3 });
    useStore.getState().applyBusinessList(bad);
    expect(useStore.getState()).toMatchObject({ businessId: null, businessFeatures: {}, modules: {}, businessType: null });
  });
});

describe('who may use the panel', () => {
  const customer = (extraRoles: unknown) => ({ id: 'u2', role: 'customer', extraRoles }) as never;
  it.each([
    ['vendor', { id: 'u1', role: 'vendor' }, true],
    ['admin', { id: 'u1', role: 'admin' }, true],
    ['businessAdmin', { id: 'u1', role: 'businessAdmin' }, true],
    ['branchAdmin', { id: 'u1', role: 'branchAdmin' }, true],
    ['a panel role with other extra roles', { id: 'u1', role: 'admin', extraRoles: ['courier'] }, true],
    ['a customer with the extra role vendor', customer(['vendor']), true],
    ['a customer with vendor among other extra roles', customer(['courier', 'vendor']), true],
    ['a customer with the extra role courier', customer(['courier']), false],
    ['a customer with the extra role admin', customer(['admin']), false],
    ['a customer with no extra roles', customer([]), false],
    ['a customer whose extra roles are a text', customer('vendor'), false],
    ['a customer whose extra roles are an object', customer({ 0: 'vendor', length: 1 }), false],
    ['a customer whose extra roles are null', customer(null), false],
    ['a courier', { id: 'u3', role: 'courier' }, false],
    ['a role in other case', { id: 'u3', role: 'Vendor' }, false],
    ['a user without a role', { id: 'u3' }, false],
    ['no user', null, false],
  ])('%s', async (_name, user, admitted) => {
    const { isPanelRole } = await import('@/lib/panel');
    expect(isPanelRole(user as never)).toBe(admitted);
  });
});
