import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  acceptDeliveredSession,
  bridgeRestartDelay,
  confirmBridgeCode,
  endBridgeWait,
  parseDeviceLink,
  pollSchedule,
  waitForBridge,
  type WaitOutcome,
} from '@/lib/bridge-signin';
import { sessionGeneration } from '@/lib/session';

const UUID = '3f2c1a9e-7b4d-4c1e-9a2b-0c5d6e7f8a9b';
const API = 'https://api.test/';

const vendor = { id: 'u1', email: 'a@b.test', name: 'Ayşe', role: 'vendor' };
const delivered = (user: object = vendor) => ({ ok: true, token: 'acc', refreshToken: 'ref', user });

type Answer = { status: number; body?: unknown } | Error;

function stubFetch(answer: (n: number, url: string, init: RequestInit) => Answer) {
  const calls: { url: string; init: RequestInit; at: number }[] = [];
  const start = Date.now();
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    calls.push({ url, init, at: Date.now() - start });
    const a = answer(calls.length, url, init);
    if (a instanceof Error) throw a;
    return new Response(a.body === undefined ? null : JSON.stringify(a.body), { status: a.status });
  });
  return calls;
}

function startWait() {
  const result = { outcome: [] as WaitOutcome[], errors: [] as string[], codes: 0, success: [] as unknown[] };
  waitForBridge({
    bridgeId: 'b 1',
    pollSecret: 'sec',
    apiBase: API,
    onSuccess: (s) => result.success.push(s),
    onEnd: (o) => result.outcome.push(o),
    onError: (e) => result.errors.push(e),
    onAwaitingCode: () => (result.codes += 1),
  });
  return result;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  endBridgeWait('cancel');
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the poll schedule', () => {
  it.each([
    [0, 1_000],
    [19_999, 1_000],
    [20_000, 2_000],
    [59_999, 2_000],
    [60_000, 5_000],
    [299_000, 5_000],
  ])('%i ms after the start the next poll waits %i ms', (elapsed, wait) => {
    expect(pollSchedule(elapsed)).toBe(wait);
  });

  it('polls by the schedule and ends with "timeout" at 300 s', async () => {
    const calls = stubFetch(() => ({ status: 200, body: { pending: true } }));
    const r = startWait();
    await vi.advanceTimersByTimeAsync(299_999);
    expect(r.outcome).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.outcome).toEqual(['timeout']);
    const gaps = calls.slice(1).map((c, i) => c.at - calls[i].at);
    expect(gaps.slice(0, 20).every((g) => g === 1_000)).toBe(true);
    expect(gaps.filter((g) => g === 2_000)).toHaveLength(20);
    expect(gaps.slice(40).every((g) => g === 5_000)).toBe(true);
    expect(calls.at(-1)!.at).toBeLessThan(300_000);
    expect(calls[0].url).toBe('https://api.test/api/auth/desktop-bridge/poll?bridgeId=b%201&v=2');
    expect(new Headers(calls[0].init.headers).get('Authorization')).toBe('Bearer sec');
    expect(calls[0].init.cache).toBe('no-store');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.outcome).toEqual(['timeout']);
  });

  it.each([
    [404, 'timeout', []],
    [410, 'timeout', []],
    [403, 'rejected', []],
    [426, 'cancel', ['updateRequired']],
  ])('a %i answer ends the wait as %s', async (status, outcome, errors) => {
    const calls = stubFetch(() => ({ status }));
    const r = startWait();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.outcome).toEqual([outcome]);
    expect(r.errors).toEqual(errors);
    expect(calls).toHaveLength(1);
  });

  it('keeps polling through failures, reports the code step, and signs in with a delivered session', async () => {
    const calls = stubFetch((n) =>
      n === 1 ? new TypeError('network') : n === 2 ? { status: 500 } : n === 3 ? { status: 200, body: { status: 'claimed_awaiting_code' } } : { status: 200, body: delivered() },
    );
    const r = startWait();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(calls).toHaveLength(4);
    expect(r.codes).toBe(1);
    expect(r.outcome).toEqual(['success']);
    expect(r.success).toMatchObject([{ token: 'acc', refreshToken: 'ref', user: { id: 'u1', role: 'vendor' } }]);
  });

  it.each([
    ['a customer account', delivered({ ...vendor, role: 'customer' }), ['cancel'], ['vendorOnly']],
    ['a 65-character user id', delivered({ ...vendor, id: 'x'.repeat(65) }), [], []],
  ])('with %s', async (_name, body, outcome, errors) => {
    stubFetch(() => ({ status: 200, body }));
    const r = startWait();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(r.outcome).toEqual(outcome);
    expect(r.errors).toEqual(errors);
    expect(r.success).toEqual([]);
  });

  it('drops a session that arrives after a sign-in or sign-out elsewhere', async () => {
    stubFetch(() => ({ status: 200, body: delivered() }));
    const r = startWait();
    sessionGeneration.bump();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.outcome).toEqual(['cancel']);
    expect(r.success).toEqual([]);
  });

  it('runs one wait per page: a new one cancels the old, and only the first end is reported', async () => {
    stubFetch(() => ({ status: 200, body: { pending: true } }));
    const first = startWait();
    const second = startWait();
    expect(first.outcome).toEqual(['cancel']);
    endBridgeWait('timeout');
    endBridgeWait('rejected');
    expect(second.outcome).toEqual(['timeout']);
    expect(first.outcome).toEqual(['cancel']);
  });

  it('starts a new bridge no sooner than 1 s after the previous one began', () => {
    expect(bridgeRestartDelay(null, 5_000)).toBe(0);
    expect(bridgeRestartDelay(5_000, 5_010)).toBe(990);
    expect(bridgeRestartDelay(5_000, 7_000)).toBe(0);
  });
});

describe('delivered sessions', () => {
  const now = new Date('2026-03-01T10:00:00Z');
  it.each([
    ['not an object', 'ok', false],
    ['pending', { ...delivered(), pending: true }, false],
    ['ok not exactly true', { ...delivered(), ok: 'true' }, false],
    ['an empty token', { ...delivered(), token: '  ' }, false],
    ['a token of 4,097', { ...delivered(), token: 't'.repeat(4097) }, false],
    ['a token of 4,096', { ...delivered(), token: 't'.repeat(4096) }, true],
    ['a user id of 64', delivered({ ...vendor, id: 'x'.repeat(64) }), true],
    ['a user id of 65', delivered({ ...vendor, id: 'x'.repeat(65) }), false],
    ['an e-mail of 321', delivered({ ...vendor, email: 'e'.repeat(321) }), false],
    ['a name of 201', delivered({ ...vendor, name: 'n'.repeat(201) }), false],
    ['a role of 33', delivered({ ...vendor, role: 'r'.repeat(33) }), false],
    ['a blank name', delivered({ ...vendor, name: ' ' }), false],
    ['a numeric id', delivered({ ...vendor, id: 5 }), false],
    ['a customer (checked later)', delivered({ ...vendor, role: 'customer' }), true],
  ])('%s: accepted %s', (_name, body, accepted) => {
    expect(acceptDeliveredSession(body, now) !== null).toBe(accepted);
  });

  it('cuts optional fields and fills the defaults', () => {
    const s = acceptDeliveredSession(
      {
        ok: true,
        token: ' acc ',
        refreshToken: 'r'.repeat(4097),
        user: {
          ...vendor,
          id: ' u1 ',
          phone: '5'.repeat(40),
          avatar: '   ',
          createdAt: '',
          extraRoles: ['a', ' ', 'b'.repeat(33), 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 7],
          isActive: 0,
        },
      },
      now,
    )!;
    expect(s.token).toBe('acc');
    expect(s.refreshToken).toBeNull();
    expect(s.user).toEqual({
      id: 'u1',
      email: 'a@b.test',
      name: 'Ayşe',
      role: 'vendor',
      phone: '5'.repeat(32),
      createdAt: '2026-03-01T10:00:00.000Z',
      extraRoles: ['a', 'c', 'd', 'e', 'f', 'g', 'h', 'i'],
      isActive: true,
    });
    expect(acceptDeliveredSession(delivered({ ...vendor, isActive: false, extraRoles: [' '] }), now)!.user).not.toHaveProperty('extraRoles');
    expect(acceptDeliveredSession(delivered({ ...vendor, isActive: false }), now)!.user.isActive).toBe(false);
  });
});

describe('device-link addresses', () => {
  const second = (n: number) => 'k'.repeat(n);
  it.each([
    [`https://movark.app/en/link-device?t=${UUID}.${second(40)}`, { kind: 'offer', token: `${UUID}.${second(40)}` }],
    [`https://movark.app/cihaz-bagla/?t=${UUID.toUpperCase()}.${second(32)}`, { kind: 'offer', token: `${UUID.toUpperCase()}.${second(32)}` }],
    [`  http://x.test/az/cihaz-bagla?t=${UUID}.${second(128)}  `, { kind: 'offer', token: `${UUID}.${second(128)}` }],
    [`https://movark.app/en/link-device?t=${UUID}.${second(20)}`, { kind: 'invalid' }],
    [`https://movark.app/link-device?t=${UUID}.${second(129)}`, { kind: 'invalid' }],
    [`https://movark.app/link-device?t=${UUID}&b=${UUID}`, { kind: 'invalid' }],
    [`https://movark.app/link-device?b=${UUID.toUpperCase()}`, { kind: 'bridge', bridgeId: UUID }],
    [`https://movark.app/link-device?b=nope`, { kind: 'invalid' }],
    [`https://movark.app/de/link-device?b=${UUID}`, { kind: 'invalid' }],
    [`https://movark.app/en/en/link-device?b=${UUID}`, { kind: 'invalid' }],
    [`https://movark.app/link-devices?b=${UUID}`, { kind: 'invalid' }],
    [`ftp://movark.app/link-device?b=${UUID}`, { kind: 'invalid' }],
    ['123456', { kind: 'invalid' }],
  ])('%s', (text, expected) => {
    expect(parseDeviceLink(text)).toEqual(expected);
  });
});

describe('the code step', () => {
  it.each([
    ['12345', { kind: 'invalid' }, null],
    ['1234567', { kind: 'invalid' }, null],
    ['12a456', { kind: 'invalid' }, null],
    ['123-456', { kind: 'ok' }, { status: 200 }],
    [' 123 456 ', { kind: 'ok' }, { status: 204 }],
    ['123456', { kind: 'wrong', attemptsLeft: 2 }, { status: 400, body: { reason: 'wrong_code', attemptsLeft: 2 } }],
    ['123456', { kind: 'wrong', attemptsLeft: 0 }, { status: 400, body: { reason: 'wrong_code', attemptsLeft: '2' } }],
    ['123456', { kind: 'expired' }, { status: 400, body: { reason: 'other' } }],
    ['123456', { kind: 'tooMany' }, { status: 429 }],
    ['123456', { kind: 'expired' }, { status: 410 }],
    ['123456', { kind: 'expired' }, new TypeError('network')],
  ] as const)('%j answers %j', async (typed, expected, answer) => {
    const calls = stubFetch(() => answer as Answer);
    expect(await confirmBridgeCode(API, 'b1', 'sec', typed)).toEqual(expected);
    expect(calls).toHaveLength(answer ? 1 : 0);
    if (answer) {
      expect(calls[0].url).toBe('https://api.test/api/auth/desktop-bridge/confirm');
      expect(JSON.parse(calls[0].init.body as string)).toEqual({ bridgeId: 'b1', code: '123456' });
      const headers = new Headers(calls[0].init.headers);
      expect(headers.get('Authorization')).toBe('Bearer sec');
      expect(headers.get('Content-Type')).toBe('application/json');
      expect(headers.get('X-Movark-Client')).toMatch(/^desktop/);
    }
  });
});
