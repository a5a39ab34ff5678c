// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import TraySync from '@/components/TraySync';
import WidgetFeed from '@/components/WidgetFeed';
import { apiClient } from '@/lib/api';
import { badgeCount, getDesktopBridge, pickTrayPage, pickWidgetPage, trayStatus } from '@/lib/desktop';
import { setRealtimeConnected } from '@/lib/realtime';
import { useStore } from '@/lib/store';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from './support/fakeBridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const flush = () => act(async () => {
  await new Promise((r) => setTimeout(r, 0));
});

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge();
  useStore.setState({ user: null, token: null, isAuthenticated: false, language: 'tr', theme: 'light', activePage: 'dashboard', businessId: null });
  setRealtimeConnected(null);
});
afterEach(() => removeFakeBridge());

describe('the desktop bridge', () => {
  it.each([
    [['auth:get'], 'auth_get', undefined],
    [['widget:set-pinned', true], 'widget_set_pinned', { payload: true }],
    [['shell:open-external', 'tel:+905321112233', 'extra'], 'shell_open_external', { url: 'tel:+905321112233' }],
    [['app:set-badge', 4, 5], 'app_set_badge', { payload: 4 }],
  ] as const)('invoke(%j) calls %s with %j', async (args, cmd, sent) => {
    await getDesktopBridge()!.invoke(...(args as unknown as [string]));
    expect(bridge.calls).toEqual([{ cmd, args: sent }]);
  });

  it('refuses a command name that is not a channel, before sending anything', async () => {
    await expect(getDesktopBridge()!.invoke('app_version')).rejects.toThrow('Desktop IPC channel not allowed: app_version');
    expect(bridge.calls).toEqual([]);
  });

  it('is absent outside the desktop program', () => {
    removeFakeBridge();
    expect(getDesktopBridge()).toBeNull();
  });

  it('delivers payloads, and nothing after an unsubscribe made before registration', async () => {
    const got: unknown[] = [];
    const off = getDesktopBridge()!.on('desktop:navigate', (p) => got.push(p));
    const early = getDesktopBridge()!.on('desktop:navigate', (p) => got.push(['early', p]));
    early();
    await flush();
    bridge.fire('desktop:navigate', 'mesajlar');
    off();
    bridge.fire('desktop:navigate', 'randevular');
    expect(got).toEqual(['mesajlar']);
    expect(bridge.unlistened).toEqual(['desktop:navigate', 'desktop:navigate']);
  });

  it.each([
    [null, 0],
    [{ counts: { pendingOrders: 3, unreadMessages: -1 } }, 3],
    [{ counts: { pendingOrders: 2.7, unreadMessages: 1 } }, 3],
    [{ counts: { unreadMessages: 2 } }, 2],
    [{ counts: { pendingOrders: Number.NaN, unreadMessages: '4' } }, 0],
    [{}, 0],
  ])('badgeCount(%j) is the whole number %s', (summary, expected) => {
    expect(badgeCount(summary as never)).toBe(expected);
  });

  it('picks pages and status', () => {
    expect([pickTrayPage('dashboard'), pickTrayPage('mesajlar'), pickWidgetPage('dashboard'), pickWidgetPage(3)]).toEqual([null, 'mesajlar', 'dashboard', null]);
    expect([trayStatus(false, true), trayStatus(true, true), trayStatus(true, false)]).toEqual(['signedOut', 'running', 'offline']);
  });
});

async function mount(node: React.ReactNode) {
  const el = document.createElement('div');
  const root = createRoot(el);
  await act(async () => root.render(node));
  await flush();
  return () => act(() => root.unmount());
}

const trayRecords = () => bridge.calls.filter((c) => c.cmd === 'tray_set_labels').map((c) => (c.args as { payload: Record<string, string> }).payload);

describe('TraySync', () => {
  it('sends the tray record at start and once per change', async () => {
    const unmount = await mount(<TraySync />);
    expect(trayRecords()).toHaveLength(1);
    expect(Object.keys(trayRecords()[0])).toEqual([
      'orders', 'appointments', 'messages', 'checkUpdates', 'quit', 'open', 'widget', 'settings',
      'statusRunning', 'statusOffline', 'statusSignedOut', 'widgetTitle', 'theme', 'status',
    ]);
    expect(trayRecords()[0]).toMatchObject({ quit: "Movark'tan çık", widgetTitle: 'Movark İşletmem', theme: 'light', status: 'signedOut' });
    await act(async () => useStore.getState().setTheme('dark'));
    await act(async () => useStore.setState({ language: 'de' }));
    await act(async () => useStore.setState({ language: 'az', isAuthenticated: true, user: { id: 1 } }));
    await act(async () => setRealtimeConnected(false));
    expect(trayRecords().slice(1).map((r) => [r.theme, r.quit, r.status])).toEqual([
      ['dark', "Movark'tan çık", 'signedOut'],
      ['dark', "Movark'tan çık", 'signedOut'],
      ['dark', 'Movark-dan çıx', 'running'],
      ['dark', 'Movark-dan çıx', 'offline'],
    ]);
    await unmount();
  });

  it('follows the tray page events only while signed in', async () => {
    const unmount = await mount(<TraySync />);
    bridge.fire('desktop:navigate', 'siparisler');
    expect(useStore.getState().activePage).toBe('dashboard');
    useStore.setState({ isAuthenticated: true, user: { id: 1 } });
    bridge.fire('desktop:navigate', 'dashboard');
    expect(useStore.getState().activePage).toBe('dashboard');
    bridge.fire('desktop:navigate', 'siparisler');
    expect(useStore.getState().activePage).toBe('siparisler');
    bridge.fire('desktop:open-settings', null);
    expect(useStore.getState().activePage).toBe('ayarlar');
    await unmount();
    expect(bridge.listeners.get('desktop:navigate')?.size ?? 0).toBe(0);
  });
});

describe('WidgetFeed', () => {
  it('sends the signed-out data and a zero badge, and answers widget requests', async () => {
    const unmount = await mount(<WidgetFeed />);
    expect(bridge.emitted).toEqual([{ event: 'widget:data', payload: { state: 'signedOut', language: 'tr', theme: 'light' } }]);
    expect(bridge.calls).toContainEqual({ cmd: 'app_set_badge', args: { payload: 0 } });
    await act(async () => useStore.getState().setTheme('dark'));
    expect(bridge.emitted).toHaveLength(2);
    bridge.fire('widget:request', null);
    await flush();
    expect(bridge.emitted[2]).toEqual({ event: 'widget:data', payload: { state: 'signedOut', language: 'tr', theme: 'dark' } });
    useStore.setState({ isAuthenticated: true, user: { id: 1 } });
    bridge.fire('widget:navigate', 'dashboard');
    bridge.fire('widget:navigate', 'ayarlar');
    expect(useStore.getState().activePage).toBe('dashboard');
    bridge.fire('widget:navigate', 'mesajlar');
    expect(useStore.getState().activePage).toBe('mesajlar');
    await unmount();
  });
});

describe('buildWidgetData', () => {
  const summary = { counts: { pendingOrders: 1, todayAppointments: 0, unreadMessages: 0 }, revenue: 0, generatedAt: 'x' };
  it.each([
    [0, 'tr', '0 ₺'],
    [12345.6, 'en', '12,346 ₺'],
    [12345.6, 'az', '12.346 ₺'],
    [null, 'tr', null],
  ])('revenue %j in %s reads %j', async (revenue, lang, text) => {
    const { buildWidgetData } = await import('@/components/WidgetFeed');
    expect(buildWidgetData({ ...summary, revenue }, lang, 'light')).toMatchObject({ state: 'ok', revenueText: text });
  });

  it.each([
    ['tr', 'Ayşe Kafe (tr)', 'Kahve tadımı (tr)'],
    ['en', 'Ayse Cafe (en)', 'Coffee tasting (en)'],
    ['az', 'Ayşe Kafe (az)', 'Kahve tadımı (tr)'],
  ])('sends the widget the names kept per language as plain texts in %s', async (lang, name, service) => {
    const { buildWidgetData } = await import('@/components/WidgetFeed');
    const data = buildWidgetData({
      ...summary,
      businessName: { tr: 'Ayşe Kafe (tr)', en: 'Ayse Cafe (en)', az: 'Ayşe Kafe (az)' },
      nextAppointment: { time: '14:30', service: { tr: 'Kahve tadımı (tr)', en: 'Coffee tasting (en)' } },
    }, lang, 'light');
    expect(data).toMatchObject({ state: 'ok', summary: { businessName: name, nextAppointment: { time: '14:30', service } } });
  });
});

describe('WidgetFeed across failed re-reads and business changes', () => {
  afterEach(() => vi.restoreAllMocks());

  const summaryOf = (name: string, pendingOrders: number) => ({
    businessName: name, counts: { pendingOrders, todayAppointments: 0, unreadMessages: 1 }, revenue: 0, generatedAt: new Date().toISOString(),
  });
  const lastBadge = () => bridge.calls.filter((c) => c.cmd === 'app_set_badge').at(-1)?.args;
  const lastData = () => bridge.emitted.filter((e) => e.event === 'widget:data').at(-1)?.payload as { state: string; summary?: { businessName: string } };

  it('keeps saying what it said when a re-read fails, and says nothing of the old business after a switch', async () => {
    const answers: Record<string, () => Promise<unknown>> = {
      'wf-a': () => Promise.resolve({ data: summaryOf('Birinci', 3) }),
      'wf-b': () => new Promise(() => {}),
    };
    vi.spyOn(apiClient, 'get').mockImplementation((url: string) => answers[new URL(url, 'https://x').searchParams.get('businessId') ?? '']());
    useStore.setState({ isAuthenticated: true, user: { id: 1 }, businessId: 'wf-a' });
    const unmount = await mount(<WidgetFeed />);
    await flush();
    expect(lastBadge()).toEqual({ payload: 4 });
    expect(lastData()).toMatchObject({ state: 'ok', summary: { businessName: 'Birinci' } });

    answers['wf-a'] = () => Promise.reject(Object.assign(new Error('down'), { response: { status: 500, data: { error: 'Sunucu hatası' } } }));
    await act(async () => void window.dispatchEvent(new CustomEvent('socket:new-order', { detail: {} })));
    await flush();
    await flush();
    expect(apiClient.get).toHaveBeenCalledTimes(2);
    expect(lastBadge()).toEqual({ payload: 4 });
    expect(lastData()).toMatchObject({ state: 'ok', summary: { businessName: 'Birinci' } });

    await act(async () => useStore.setState({ businessId: 'wf-b' }));
    await flush();
    expect(lastBadge()).toEqual({ payload: 0 });
    expect(lastData()).toEqual({ state: 'signedOut', language: 'tr', theme: 'light' });
    await unmount();
  });
});
