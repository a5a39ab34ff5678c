// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './support/fakeBridge';
import {
  ORDER_TONE,
  planChatAlert,
  planEventAlert,
  playTone,
  resetNotificationPermission,
  sessionNewMessage,
  showOsNotification,
} from '@/lib/alerts';

beforeEach(() => {
  removeFakeBridge();
  resetNotificationPermission();
});
afterEach(() => vi.restoreAllMocks());

describe('which events alert how', () => {
  const cases: [string, unknown, boolean, string | null][] = [
    // event, payload, window active, expected notification title (null: none)
    ['new-order', {}, true, null],
    ['new-order', {}, false, 'Yeni sipariş'],
    ['new-appointment', {}, false, 'Yeni randevu'],
    ['new-appointment', {}, true, null],
    ['new-service-booking', {}, false, 'Yeni rezervasyon'],
    ['new-business-service-booking', {}, false, 'Yeni rezervasyon'],
    ['notification', { silent: false, title: 'Stok azaldı', body: 'Un' }, false, 'Stok azaldı'],
    ['notification', { silent: true, title: 'Stok azaldı' }, false, null],
    ['notification', { title: 'Stok azaldı' }, false, null],
    ['notification', { silent: false, title: '' }, false, null],
    ['notification', { silent: false, title: 'x' }, true, null],
    ['notification', 'silent', false, null],
    ['order-status', {}, false, null],
    ['chat-message', {}, false, null],
  ];
  it.each(cases)('%s %j (active %s) notifies with %j', (event, payload, active, title) => {
    const plan = planEventAlert(event, payload, active, 'tr');
    expect(plan.notification?.title ?? null).toBe(title);
    expect(plan.tone).toBe(event === 'new-order' ? ORDER_TONE : null);
  });

  it('gives a notification without a body an empty one and uses the page language', () => {
    expect(planEventAlert('notification', { silent: false, title: 'T' }, false, 'tr').notification).toEqual({ title: 'T', body: '' });
    expect(planEventAlert('new-order', {}, false, 'en').notification?.title).not.toBe('Yeni sipariş');
  });
});

describe('chat message alerts', () => {
  const base = { userId: '7', messagesShown: false, focused: true, hidden: false, language: 'tr' };
  const msg = (senderId: unknown, extra: object = {}) => ({
    message: { senderId, senderName: 'Ayşe', text: 'Merhaba' },
    conversationId: 'c1',
    ...extra,
  });

  it.each([
    ['an own message (number id against text id)', msg(7), base, null],
    ['no message', { conversationId: 'c1' }, base, null],
    ['no signed-in user', msg(3), { ...base, userId: null }, null],
    ['the messages page shown and focused', msg(3), { ...base, messagesShown: true }, null],
    ['another page, focused', msg(3), base, { tone: true, notification: null, toast: { text: 'Ayşe: Merhaba', id: 'chat-c1', conversationId: 'c1' } }],
    [
      'the messages page shown without focus',
      msg(3, { preview: 'Önizleme' }),
      { ...base, messagesShown: true, focused: false },
      { tone: true, notification: { title: 'Ayşe', body: 'Önizleme' }, toast: null },
    ],
    [
      'a hidden window and no sender name or text',
      { message: { senderId: 3 }, conversationId: 'c2' },
      { ...base, hidden: true, focused: false },
      { tone: true, notification: { title: 'Yeni mesaj', body: '' }, toast: { text: 'Yeni mesaj', id: 'chat-c2', conversationId: 'c2' } },
    ],
  ])('%s', (_name, detail, ctx, expected) => {
    expect(planChatAlert(detail, ctx)).toEqual(expected);
  });
});

describe('system notifications through the plug-in', () => {
  it('answers false outside the desktop program', async () => {
    expect(await showOsNotification('T', 'B')).toBe(false);
  });

  it('asks for permission once, then notifies', async () => {
    const bridge = installFakeBridge({ 'plugin:notification|is_permission_granted': () => false, 'plugin:notification|request_permission': () => 'granted' });
    expect(await showOsNotification('T', 'B')).toBe(true);
    expect(await showOsNotification('T2', 'B2')).toBe(true);
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      'plugin:notification|is_permission_granted',
      'plugin:notification|request_permission',
      'plugin:notification|notify',
      'plugin:notification|notify',
    ]);
    expect(bridge.calls[3].args).toEqual({ options: { title: 'T2', body: 'B2' } });
  });

  it('remembers a refusal for the rest of the page run', async () => {
    const bridge = installFakeBridge({ 'plugin:notification|request_permission': () => 'denied' });
    expect(await showOsNotification('T', 'B')).toBe(false);
    expect(await showOsNotification('T', 'B')).toBe(false);
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:notification|request_permission')).toHaveLength(1);
    expect(bridge.calls.some((c) => c.cmd === 'plugin:notification|notify')).toBe(false);
  });

  it('answers false and warns when showing fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    installFakeBridge({
      'plugin:notification|is_permission_granted': () => true,
      'plugin:notification|notify': () => {
        throw new Error('no service');
      },
    });
    expect(await showOsNotification('T', 'B')).toBe(false);
    expect(warn.mock.calls[0][0]).toBe('[OsNotification] gosterilemedi:');
  });
});

describe('tones', () => {
  it.each([
    ['no audio support', undefined],
    [
      'no sound device',
      class {
        constructor() {
          throw new Error('NotSupportedError');
        }
      },
    ],
  ])('stay silent with %s', (_name, Context) => {
    vi.stubGlobal('AudioContext', Context);
    expect(() => playTone(ORDER_TONE.notes, 0.3, 0.65, false)).not.toThrow();
    vi.unstubAllGlobals();
  });

  it('play each note as a sine from its start to its end and close the context afterwards', () => {
    vi.useFakeTimers();
    const oscillators: { type: string; freq: number; start: number; stop: number }[] = [];
    const ramps: string[] = [];
    let closed = false;
    const param = () => ({
      setValueAtTime: (v: number, t: number) => ramps.push(`set ${v}@${t}`),
      linearRampToValueAtTime: (v: number, t: number) => ramps.push(`lin ${v}@${t}`),
      exponentialRampToValueAtTime: (v: number, t: number) => ramps.push(`exp ${v}@${t}`),
    });
    class Ctx {
      currentTime = 0;
      destination = {};
      createGain() {
        return { gain: param(), connect() {} };
      }
      createOscillator() {
        const o = { type: '', freq: 0, start: -1, stop: -1 };
        oscillators.push(o);
        return {
          set type(v: string) {
            o.type = v;
          },
          frequency: { setValueAtTime: (v: number) => (o.freq = v) },
          connect() {},
          start: (t: number) => (o.start = t),
          stop: (t: number) => (o.stop = t),
        };
      }
      close() {
        closed = true;
        return Promise.resolve();
      }
    }
    vi.stubGlobal('AudioContext', Ctx);
    playTone([{ frequency: 880, start: 0, end: 0.09 }, { frequency: 660, start: 0.08, end: 0.45 }], 0.35, 0.45, true);
    expect(oscillators).toEqual([
      { type: 'sine', freq: 880, start: 0, stop: 0.09 },
      { type: 'sine', freq: 660, start: 0.08, stop: 0.45 },
    ]);
    expect(ramps).toEqual(['set 0@0', 'lin 0.35@0.01', 'exp 0.001@0.45']);
    vi.advanceTimersByTime(649);
    expect(closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(closed).toBe(true);
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });
});

describe('a sign-in elsewhere', () => {
  it.each([
    [{ id: 's9', clientKind: 'android', country: 'TR' }, 'Hesabınıza Android uygulaması (TR) üzerinden giriş yapıldı.', 'session-new:s9'],
    [{ clientKind: 'web' }, 'Hesabınıza Web tarayıcısı üzerinden giriş yapıldı.', 'session-new:Web tarayıcısı'],
    [{ clientKind: 'toaster', country: '$&' }, 'Hesabınıza Diğer ($&) üzerinden giriş yapıldı.', 'session-new:Diğer ($&)'],
    [null, 'Hesabınıza Diğer üzerinden giriş yapıldı.', 'session-new:Diğer'],
  ])('%j', (payload, text, toastId) => {
    expect(sessionNewMessage(payload, 'tr')).toEqual({ text, toastId });
  });
});
