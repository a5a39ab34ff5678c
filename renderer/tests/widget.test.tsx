// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WidgetData, WidgetSummary } from '@/lib/desktop';
import { buildWidgetView, readStoredLook, widgetText } from '@/lib/widget';
import WidgetPage from '@/pages/widget';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from './support/fakeBridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const NOW = Date.parse('2026-03-10T12:00:00Z');
const summary = (over: Partial<WidgetSummary> = {}): WidgetSummary => ({
  businessName: 'Ayşe Kafe',
  counts: { pendingOrders: 3, todayAppointments: 2, unreadMessages: 1 },
  nextAppointment: { time: '14:30', service: 'Kahve tadımı' },
  revenue: 1250,
  generatedAt: new Date(NOW - 60_000).toISOString(),
  ...over,
});
const ok = (s: WidgetSummary, language = 'tr', revenueText: string | null = '1.250 ₺'): WidgetData =>
  ({ state: 'ok', language, theme: 'light', summary: s, revenueText });

describe('the widget view', () => {
  it('shows the counts, the next appointment and the revenue of a fresh summary', () => {
    expect(buildWidgetView(ok(summary()), NOW)).toEqual({
      header: 'Ayşe Kafe',
      message: null,
      counts: [
        { key: 'pendingOrders', label: 'Bekleyen sipariş', value: '3', page: 'siparisler' },
        { key: 'todayAppointments', label: 'Bugünkü randevu', value: '2', page: 'randevular' },
        { key: 'unreadMessages', label: 'Okunmamış mesaj', value: '1', page: 'mesajlar' },
      ],
      next: { label: 'Sıradaki randevu', text: '14:30 · Kahve tadımı' },
      revenue: 'Bugünkü ciro: 1.250 ₺',
      stale: null,
      cta: { label: 'Paneli aç', page: 'dashboard' },
    });
  });

  it.each<[string, Partial<WidgetSummary>, boolean]>([
    ['45 minutes exactly', { generatedAt: new Date(NOW - 2_700_000).toISOString() }, false],
    ['45 minutes and 1 ms', { generatedAt: new Date(NOW - 2_700_001).toISOString() }, true],
    ['no time stamp', { generatedAt: 'dün' }, true],
  ])('judges a summary %s old', (_n, over, stale) => {
    const view = buildWidgetView(ok(summary(over)), NOW);
    expect(view.stale).toBe(stale ? 'Güncelleniyor…' : null);
    expect(view.counts.map((c) => c.value)).toEqual(stale ? ['–', '–', '–'] : ['3', '2', '1']);
    expect([view.next === null, view.revenue === null]).toEqual([stale, stale]);
    expect([view.header, view.cta.label]).toEqual(['Ayşe Kafe', 'Paneli aç']);
  });

  it.each<[string, WidgetData, Partial<ReturnType<typeof buildWidgetView>>]>([
    ['an empty service', ok(summary({ nextAppointment: { time: '09:00', service: '' } })), { next: { label: 'Sıradaki randevu', text: '09:00' } }],
    ['no next appointment', ok(summary({ nextAppointment: undefined })), { next: { label: 'Sıradaki randevu', text: 'Bugün başka randevu yok' } }],
    ['revenue 0', ok(summary({ revenue: 0 }), 'tr', '0 ₺'), { revenue: 'Bugünkü ciro: 0 ₺' }],
    ['undisclosed revenue', ok(summary({ revenue: null }), 'tr', null), { revenue: null }],
    ['no business name, in English', ok(summary({ businessName: undefined }), 'en'), { header: 'Movark My Business', cta: { label: 'Open panel', page: 'dashboard' } }],
    ['a signed-out state', { state: 'signedOut', language: 'az', theme: 'dark' },
      { header: 'Movark Biznesim', message: 'Biznesinizi görmək üçün daxil olun', counts: [], cta: { label: 'Daxil ol', page: 'dashboard' } }],
  ])('handles %s', (_n, data, want) => {
    expect(buildWidgetView(data, NOW)).toMatchObject(want);
  });

  // The service may keep a name per language; the card draws the page's, Turkish when it has none.
  const perLanguage = { tr: 'Ayşe Kafe (tr)', en: 'Ayse Cafe (en)', az: 'Ayşe Kafe (az)' };
  it.each<[string, Partial<WidgetSummary>, string, string]>([
    ['tr', {}, 'Ayşe Kafe (tr)', 'Kahve tadımı (tr)'],
    ['en', {}, 'Ayse Cafe (en)', 'Coffee tasting (en)'],
    ['az', {}, 'Ayşe Kafe (az)', 'Kahve tadımı (tr)'],
    ['az', { businessName: { tr: 'Ayşe Kafe (tr)', en: ' ' } }, 'Ayşe Kafe (tr)', 'Kahve tadımı (tr)'],
    ['en', { businessName: { az: 'Ayşe Kafe (az)' } }, 'Ayşe Kafe (az)', 'Coffee tasting (en)'],
    ['en', { businessName: {} }, 'Movark My Business', 'Coffee tasting (en)'],
  ])('draws a name kept per language in %s (%j)', (language, over, header, service) => {
    const s = summary({ businessName: perLanguage, nextAppointment: { time: '14:30', service: { tr: 'Kahve tadımı (tr)', en: 'Coffee tasting (en)' } }, ...over });
    const view = buildWidgetView(ok(s, language), NOW);
    expect([view.header, view.next?.text]).toEqual([header, `14:30 · ${service}`]);
  });

  it('reads the stored look, Turkish and light when unreadable', () => {
    expect(readStoredLook('{"state":{"language":"az","theme":"dark"},"version":0}')).toEqual({ language: 'az', theme: 'dark' });
    expect(readStoredLook('{"state":{"language":"de","theme":"blue"}}')).toEqual({ language: 'tr', theme: 'light' });
    expect(readStoredLook('{bozuk')).toEqual({ language: 'tr', theme: 'light' });
    expect(readStoredLook(null)).toEqual({ language: 'tr', theme: 'light' });
    expect(widgetText('nope', 'en')).toBe('');
  });
});

describe('the widget page', () => {
  let bridge: FakeBridge;
  let host: HTMLDivElement;
  let root: ReturnType<typeof createRoot>;
  beforeEach(() => {
    window.localStorage.setItem('movark-desktop-store', '{"state":{"language":"en","theme":"dark"}}');
    bridge = installFakeBridge({
      widget_status: () => ({ pinned: true }),
      widget_set_pinned: (a) => ({ pinned: (a as { payload: boolean }).payload }),
    });
    host = document.createElement('div');
    document.body.appendChild(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
    removeFakeBridge();
    window.localStorage.clear();
  });
  const flush = () => act(async () => {
    await new Promise((r) => setTimeout(r, 0));
  });
  const button = (css: string) => host.querySelector(css) as HTMLButtonElement;

  it('asks for data, follows its language and theme, and opens the main window on a page', async () => {
    act(() => root.render(<WidgetPage />));
    await flush();
    expect(bridge.emitted).toEqual([{ event: 'widget:request', payload: undefined }]);
    expect(host.textContent).toContain('Sign in to see your business'); // stored language
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(button('[aria-pressed]').getAttribute('aria-label')).toBe('Stop keeping on top'); // pinned

    act(() => bridge.fire('widget:data', { ...ok(summary({ generatedAt: new Date().toISOString() })), theme: 'light' }));
    expect(document.documentElement.lang).toBe('tr');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(host.textContent).toContain('Bekleyen sipariş');

    await act(async () => button('[data-count="pendingOrders"]').click());
    await act(async () => button('[data-testid="widget-cta"]').click());
    await act(async () => button('[aria-pressed]').click());
    expect(bridge.calls.filter((c) => c.cmd !== 'widget_status')).toEqual([
      { cmd: 'widget_open_main', args: { payload: 'siparisler' } },
      { cmd: 'widget_open_main', args: { payload: 'dashboard' } },
      { cmd: 'widget_set_pinned', args: { payload: false } },
    ]);
    expect(button('[aria-pressed]').getAttribute('aria-pressed')).toBe('false');
    expect(button('[aria-pressed]').getAttribute('aria-label')).toBe('Her zaman üstte tut');
  });

  it('shows a small error card with pin, hide and reload for a summary it cannot draw, and the next summary again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    act(() => root.render(<WidgetPage />));
    await flush();
    act(() => bridge.fire('widget:data', { state: 'ok', language: 'en', theme: 'light', summary: null, revenueText: null }));
    expect(host.querySelector('[data-testid="widget-error"]')?.textContent).toBe('Something went wrong');
    expect(host.querySelector('h1')?.textContent).toBe('Movark My Business');
    expect(host.textContent).toContain('Reload');
    await act(async () => button('[aria-label="Hide widget"]').click());
    await act(async () => button('[aria-pressed]').click());
    expect(bridge.calls.filter((c) => c.cmd !== 'widget_status')).toEqual([
      { cmd: 'widget_hide', args: undefined },
      { cmd: 'widget_set_pinned', args: { payload: false } },
    ]);

    act(() => bridge.fire('widget:data', ok(summary({ businessName: { tr: 'Ayşe Kafe (tr)', en: 'Ayse Cafe (en)' }, generatedAt: new Date().toISOString() }), 'en')));
    expect(host.querySelector('[data-testid="widget-error"]')).toBeNull();
    expect(host.querySelector('h1')?.textContent).toBe('Ayse Cafe (en)');
    expect(host.textContent).toContain('Pending orders');
    error.mockRestore();
  });
});
