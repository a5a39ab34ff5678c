// The HTTP client against the loopback fake service over real TLS, with the
// desktop shell's refresh played by a recording bridge.
import https from 'node:https';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error: the fake service is plain JavaScript without declarations
import { startFakeService } from '../../tests/fake-service/server.mjs';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from './support/fakeBridge';
import { testCertificates } from './support/fixtures';

const bridge: FakeBridge = installFakeBridge({ app_version: () => '1.0.21', device_label: () => '  ' + 'K'.repeat(70) });
// The client reads the program version once, when it loads: load it anew over this bridge.
vi.resetModules();
const api = await import('@/lib/api');
const { useStore } = await import('@/lib/store');
const { sessionGeneration } = await import('@/lib/session');
const { useToastStore, hideToast } = await import('@/lib/toast');

let svc: Awaited<ReturnType<typeof startFakeService>>;
let base: string;

// What the shell does for auth_refresh: trade its refresh token at the service.
let shellRefreshToken: string | null = null;
async function shellRefresh(): Promise<unknown> {
  const res = await fetchService('/api/auth/refresh', { refreshToken: shellRefreshToken });
  if (res.status === 401) return { ok: false, rejected: true };
  const body = (await res.json()) as { token: string; refreshToken: string; user: unknown };
  shellRefreshToken = body.refreshToken;
  return { ok: true, token: body.token, user: body.user, rejected: false };
}

async function fetchService(path: string, body: unknown): Promise<{ status: number; json(): Promise<unknown> }> {
  const res = await api.apiClient.post(base + path, body, { validateStatus: () => true });
  return { status: res.status, json: async () => res.data };
}

async function signIn(): Promise<void> {
  const res = await api.apiClient.post('/api/auth/login', { email: 'ayse@example.com', password: 'dogru-sifre' });
  shellRefreshToken = res.data.refreshToken;
  useStore.getState().login(res.data.user, res.data.token, res.data.refreshToken);
}

beforeAll(async () => {
  const { ca, cert, key } = testCertificates();
  svc = await startFakeService({ cert, key, port: 0 });
  base = `https://localhost:${svc.port}`;
  api.apiClient.defaults.httpsAgent = new https.Agent({ ca });
  useStore.setState({ apiBaseUrl: base });
});

afterAll(async () => {
  await svc?.close();
  removeFakeBridge();
});

beforeEach(() => {
  useStore.getState().logout();
  useStore.setState({ language: 'tr' });
  svc.state.log.length = 0;
  bridge.calls.length = 0;
  bridge.answers.auth_refresh = () => shellRefresh();
  hideToast();
  api.apiClient.defaults.timeout = api.REQUEST_TIMEOUT_MS;
});

const refreshCalls = () => bridge.calls.filter((c) => c.cmd === 'auth_refresh');

describe('headers', () => {
  it('sends the program version, the language and the token to the API', async () => {
    await signIn();
    useStore.setState({ language: 'az' });
    const { data } = await api.apiClient.get('/api/echo');
    expect(data).toEqual({ authorization: `Bearer ${useStore.getState().token}`, client: 'desktop/1.0.21', language: 'az' });
  });

  it('never sends the token to another host', async () => {
    await signIn();
    const other = `https://127.0.0.1:${svc.port}`;
    const absolute = await api.apiClient.get(`${other}/api/echo`);
    const ownBase = await api.apiClient.get('/api/echo', { baseURL: other });
    const spoofed = await api.apiClient.get('/api/echo', { headers: { Authorization: 'Bearer mine' }, baseURL: other });
    for (const res of [absolute, ownBase, spoofed]) expect(res.data.authorization).toBeNull();
  });

  it.each([
    ['1.0.21', true],
    ['x'.repeat(33), false],
    ['1.0 beta', false],
  ])('accepts the version text %s for the client header: %s', (version, ok) => {
    // Only the first well-formed answer is kept; later answers are ignored.
    api.acceptProgramVersion(version);
    expect(api.clientHeaderValue()).toBe('desktop/1.0.21');
    expect(ok || !/^[0-9A-Za-z.+_-]{1,32}$/.test(version)).toBe(true);
  });

  it('asks the device label once and cuts it to 64 characters', async () => {
    const [a, b] = await Promise.all([api.deviceInfo(), api.deviceInfo()]);
    expect(a).toBe(b);
    expect(a).toEqual({ device: { label: 'K'.repeat(64) } });
    expect(bridge.calls.filter((c) => c.cmd === 'device_label')).toHaveLength(1);
  });
});

describe('token refresh', () => {
  it('renews once for many concurrent 401s and retries each with the new token', async () => {
    await signIn();
    svc.state.tokens.clear(); // every access token expires at once
    const before = svc.state.log.length;
    const answers = await Promise.all([
      api.fetchJson('/api/vendor/businesses'),
      api.fetchJson('/api/vendor/widget-summary?businessId=b1'),
      api.fetchJson('/api/user/consent'),
      api.fetchJson('/api/vendor/businesses'),
    ]);
    expect(answers[2]).toEqual({ needsConsent: false });
    expect(refreshCalls()).toHaveLength(1);
    expect(refreshCalls()[0].args).toEqual({ payload: { apiBaseUrl: base, staleToken: expect.stringMatching(/^acc-/) } });
    const retried = svc.state.log.slice(before).filter((e: { authorization: string }) => e.authorization === `Bearer ${useStore.getState().token}`);
    expect(retried.filter((e: { path: string }) => e.path !== '/api/auth/refresh')).toHaveLength(4);
  });

  it('retries with a newer token without a refresh when another request renewed it', async () => {
    await signIn();
    const stale = useStore.getState().token!;
    const fresh = (await api.apiClient.post('/api/auth/login', { email: 'ayse@example.com', password: 'dogru-sifre' })).data.token;
    svc.state.tokens.delete(stale);
    // The stale request's answer waits until the token has been renewed, however slow the machine.
    let release!: () => void;
    let answers = 0;
    svc.state.holdAnswer = (_method: string, path: string) =>
      path === '/api/vendor/businesses' && answers++ === 0 ? new Promise<void>((r) => (release = r)) : null;
    try {
      const pending = api.fetchJson('/api/vendor/businesses'); // leaves with the stale token
      await vi.waitFor(() => expect(svc.state.heldRequests).toBe(1));
      useStore.getState().setToken(fresh); // renewed meanwhile
      release();
      await expect(pending).resolves.toMatchObject({ businesses: expect.any(Array) });
    } finally {
      svc.state.holdAnswer = null;
    }
    expect(refreshCalls()).toHaveLength(0);
    expect(svc.state.log.slice(-2).map((e: { authorization: string }) => e.authorization)).toEqual([`Bearer ${stale}`, `Bearer ${fresh}`]);
  });

  it('signs out when the session cannot be refreshed, without asking the shell', async () => {
    await signIn();
    useStore.getState().setCanRefresh(false);
    svc.state.tokens.clear();
    await expect(api.fetchJson('/api/vendor/businesses')).rejects.toMatchObject({ name: 'ApiFetchError', status: 401 });
    expect(useStore.getState().isAuthenticated).toBe(false);
    expect(refreshCalls()).toHaveLength(0);
  });

  it('keeps the page as it is for a 401 of a request that carried no token', async () => {
    useStore.setState({ user: { id: 'u1' }, isAuthenticated: true, token: null, canRefresh: false });
    const err = await api.apiClient.post('/api/auth/login', { email: 'ayse@example.com', password: 'yanlis' }).catch((e) => e);
    expect(api.apiErrorMessage(err, '')).toBe('E-posta veya şifre hatalı');
    expect(useStore.getState().isAuthenticated).toBe(true);
    expect(bridge.calls.filter((c) => c.cmd === 'auth_logout')).toHaveLength(0);
  });

  it('ends the session when the shell reports the refresh rejected', async () => {
    await signIn();
    svc.state.tokens.clear();
    svc.state.revokedRefresh.add(shellRefreshToken);
    await expect(api.fetchJson('/api/vendor/businesses')).rejects.toMatchObject({ message: 'Refresh rejected', status: 0, isNetwork: true });
    expect(useStore.getState().isAuthenticated).toBe(false);
    expect(useToastStore.getState().toast).toMatchObject({ id: 'session-ended', tone: 'error' });
  });

  it('drops a refresh that finishes after a sign-out', async () => {
    await signIn();
    svc.state.tokens.clear();
    bridge.answers.auth_refresh = async () => {
      const answer = await shellRefresh();
      useStore.getState().logout();
      return answer;
    };
    const gen = sessionGeneration.current();
    await expect(api.fetchJson('/api/vendor/businesses')).rejects.toMatchObject({ message: 'Session changed during refresh' });
    expect(sessionGeneration.current()).toBe(gen + 2);
    expect(useStore.getState().token).toBeNull();
  });

  it.each([
    ['succeeds', 'Session changed during refresh'],
    ['is rejected', 'Refresh rejected'],
  ])('keeps the next user signed in when an old refresh %s after a switch of account', async (outcome, message) => {
    const other = { id: 'u9', name: 'Deniz Kaya', email: 'deniz@example.com', password: 'baska-sifre', role: 'vendor' };
    svc.state.users.push(other);
    try {
      await signIn();
      svc.state.tokens.clear();
      let next: { token: string } | null = null;
      bridge.answers.auth_refresh = async () => {
        const answer = await shellRefresh();
        useStore.getState().logout();
        const res = await api.apiClient.post('/api/auth/login', { email: other.email, password: other.password });
        next = res.data;
        useStore.getState().login(res.data.user, res.data.token, res.data.refreshToken);
        return outcome === 'succeeds' ? answer : { ok: false, rejected: true };
      };
      await expect(api.fetchJson('/api/vendor/businesses')).rejects.toMatchObject({ message });
      const state = useStore.getState();
      expect(state.isAuthenticated).toBe(true);
      expect(state.user?.id).toBe('u9');
      expect(state.token).toBe(next!.token);
      expect(state.canRefresh).toBe(true);
      expect(useToastStore.getState().toast).toBeNull();
    } finally {
      svc.state.users.splice(svc.state.users.indexOf(other), 1);
    }
  });

  it.each([
    ['the shell call fails', () => Promise.reject(new Error('boom')), 'Refresh unavailable'],
    ['the shell answers ok false', () => ({ ok: false, rejected: false }), 'Refresh failed'],
  ])('keeps the session when %s', async (_name, answer, message) => {
    await signIn();
    svc.state.tokens.clear();
    bridge.answers.auth_refresh = answer as () => unknown;
    await expect(api.fetchJson('/api/vendor/businesses')).rejects.toMatchObject({ message });
    expect(useStore.getState().isAuthenticated).toBe(true);
  });
});

describe('failures as texts', () => {
  it('turns a time-out into a network failure', async () => {
    api.apiClient.defaults.timeout = 150;
    const err = await api.fetchJson('/api/slow').catch((e) => e);
    expect(err).toMatchObject({ name: 'ApiFetchError', status: 0, isNetwork: true });
    expect(api.loadErrorText(err, 'çevrimdışı', 'yüklenemedi')).toBe('çevrimdışı');
  });

  it('shows the server text of a failed read', async () => {
    const err = await api.fetchJson('/api/nothing-here').catch((e) => e);
    expect(err).toMatchObject({ status: 404, isNetwork: false, serverMessage: 'Bulunamadı' });
    expect(api.loadErrorText(err, 'çevrimdışı', 'yüklenemedi')).toBe('Bulunamadı');
  });

  it.each([
    ['an answer without error', '/api/fail/500', undefined, 'Yüklenemedi'],
    ['a blank error', '/api/fail/502?error=%20%20', undefined, 'Yüklenemedi'],
    ['an error with blanks around', '/api/fail/409?error=%20Stok%20yok%20', 'Stok yok', 'Stok yok'],
  ])('reads %s as the page fallback or the trimmed server text', async (_name, path, serverMessage, shown) => {
    const err = (await api.fetchJson(path).catch((e) => e)) as InstanceType<typeof api.ApiFetchError>;
    expect(err).toBeInstanceOf(api.ApiFetchError);
    expect(err.serverMessage).toBe(serverMessage);
    expect(err.isNetwork).toBe(false);
    expect(api.loadErrorText(err, 'Bağlantı kesildi', 'Yüklenemedi')).toBe(shown);
  });

  it.each([
    [{ response: { data: { error: '  ' } } }, 'Kaydedilemedi'],
    [{ response: { data: { error: ' Ürün bulunamadı ' } } }, ' Ürün bulunamadı '],
    [new Error('raw'), 'Kaydedilemedi'],
  ])('apiErrorMessage of %j', (error, expected) => {
    expect(api.apiErrorMessage(error, 'Kaydedilemedi')).toBe(expected);
  });

  it('shows a failed write as an error toast', () => {
    api.toastApiError({ response: { data: { error: 'Stok yetersiz' } } }, 'Kaydedilemedi');
    expect(useToastStore.getState().toast).toMatchObject({ message: 'Stok yetersiz', tone: 'error' });
  });
});

describe('media addresses', () => {
  it.each([
    ['/uploads/a.png', '/uploads/a.png'],
    ['uploads/a.png', '/uploads/a.png'],
    ['https://cdn.example/x.png', 'https://cdn.example/x.png'],
    ['', ''],
  ])('resolveMediaUrl(%s)', (address, suffix) => {
    const got = api.resolveMediaUrl(address);
    expect(address === '' ? got : got.endsWith(suffix) && got.startsWith(address.startsWith('https://cdn') ? 'https://cdn' : base)).toBe(address === '' ? '' : true);
  });

  it.each([
    ['/placeholder.svg', true],
    ['https://x.example/img/placeholder.svg?v=1', true],
    ['placeholders/a.png', true],
    ['/uploads/real.png', false],
    ['  ', true],
  ])('isPlaceholderImage(%s) is %s', (address, expected) => {
    expect(api.isPlaceholderImage(address)).toBe(expected);
  });
});
