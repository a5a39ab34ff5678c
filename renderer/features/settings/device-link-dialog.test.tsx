// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { InternalAxiosRequestConfig } from 'axios';
import { SWRConfig } from 'swr';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@/lib/api';

// The QR drawing library needs a canvas; the picture's value is enough here.
vi.mock('@/components/auth/BridgeParts', () => ({
  QR_SIZE: 220,
  QrPicture: ({ value }: { value: string | null }) => <div data-qr-value={value ?? ''} />,
}));

import DeviceLinkDialog from '@/features/settings/DeviceLinkDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const NOW = Date.parse('2026-12-13T10:00:00Z');
const OFFER = '/api/auth/device-link/offer';
let root: Root;
let host: HTMLElement;
let visibility: DocumentVisibilityState = 'visible';

// The service as the client's transport sees it: each request answered by the test.
const service = { post: vi.fn(), get: vi.fn(), delete: vi.fn() };
const requests: { method: string; url: string }[] = [];
const plainAdapter = apiClient.defaults.adapter;

const offer = (n: number, expiresAt: string) => ({ offerId: `o${n}`, qrUrl: `https://localhost/link-device?t=${n}`, expiresAt });
const posts = () => requests.filter((r) => r.method === 'post' && r.url === OFFER).length;
const gets = (id?: string) => requests.filter((r) => r.method === 'get' && (id === undefined || r.url === `${OFFER}/${id}`)).length;
const deletes = () => requests.filter((r) => r.method === 'delete').map((r) => r.url);
const tick = (ms: number) => act(async () => {
  await vi.advanceTimersByTimeAsync(ms);
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(NOW);
  visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  service.post.mockReset();
  service.get.mockReset();
  service.delete.mockReset().mockResolvedValue({});
  requests.length = 0;
  apiClient.defaults.adapter = async (config: InternalAxiosRequestConfig) => {
    const method = (config.method ?? 'get').toLowerCase() as keyof typeof service;
    requests.push({ method, url: config.url ?? '' });
    const data = await service[method](config.url);
    return { data, status: 200, statusText: 'OK', headers: {}, config };
  };
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  apiClient.defaults.adapter = plainAdapter;
  vi.useRealTimers();
});

const dialog = () => (
  // A cache of its own per test: offer ids repeat between tests.
  <SWRConfig value={{ provider: () => new Map() }}>
    <DeviceLinkDialog onClose={() => {}} onApproved={() => {}} />
  </SWRConfig>
);
const open = () => act(async () => {
  root.render(dialog());
});

describe('the sign-in offer in the dialog', () => {
  it('keeps an offer that arrived already expired by this clock until the service says it expired', async () => {
    // This computer runs ten minutes ahead of the service.
    service.post.mockResolvedValueOnce(offer(1, '2026-12-13T09:52:00Z')).mockResolvedValueOnce(offer(2, '2026-12-13T09:52:10Z'));
    service.get.mockResolvedValue({ status: 'waiting' });
    await open();
    await tick(2000 * 5);
    expect(posts()).toBe(1);
    expect(gets()).toBeGreaterThanOrEqual(5);
    expect(document.querySelector('[data-qr-value]')?.getAttribute('data-qr-value')).toBe('https://localhost/link-device?t=1');

    service.get.mockResolvedValueOnce({ status: 'expired' });
    await tick(2000);
    expect(posts()).toBe(2);
  });

  it('asks nothing while the window is hidden and renews an offer whose end passed meanwhile once it shows again', async () => {
    service.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:01:00Z')).mockResolvedValueOnce(offer(2, '2026-12-13T10:04:00Z'));
    service.get.mockResolvedValue({ status: 'waiting' });
    await open();
    visibility = 'hidden';
    const before = gets();
    await tick(120_000);
    expect(gets()).toBe(before);
    expect(posts()).toBe(1);

    visibility = 'visible';
    await tick(1000);
    expect(posts()).toBe(2);
    // The old offer is not asked about again: the new one is.
    expect(gets('o1')).toBe(before);
  });

  it('deletes an offer whose answer comes after the dialog closed', async () => {
    let answer: (value: unknown) => void = () => {};
    service.post.mockReturnValueOnce(new Promise((r) => (answer = r)));
    await open();
    expect(posts()).toBe(1);
    act(() => root.unmount());
    await act(async () => answer(offer(7, '2026-12-13T10:02:00Z')));
    await tick(0);
    expect(deletes()).toEqual([`${OFFER}/o7`]);
    root = createRoot(host);
  });

  it('deletes the unused offer it shows when the dialog closes', async () => {
    service.post.mockResolvedValueOnce(offer(3, '2026-12-13T10:02:00Z'));
    service.get.mockResolvedValue({ status: 'waiting' });
    await open();
    act(() => root.unmount());
    await tick(0);
    expect(deletes()).toEqual([`${OFFER}/o3`]);
    root = createRoot(host);
  });
});

describe('the texts of the sign-in offer and its request', () => {
  const waitingLine = () => document.querySelector('[aria-live="polite"]')?.textContent ?? '';

  it('counts the seconds down, and leaves them out when this clock runs ahead of the service', async () => {
    service.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:01:00Z'));
    service.get.mockResolvedValue({ status: 'waiting' });
    await open();
    expect(waitingLine()).toBe('Okutulmasını bekliyor… · Kod 60 sn sonra yenilenir');
    await tick(2000);
    expect(waitingLine()).toBe('Okutulmasını bekliyor… · Kod 58 sn sonra yenilenir');
    act(() => root.unmount());

    root = createRoot(host);
    service.post.mockResolvedValueOnce(offer(2, '2026-12-13T09:52:00Z'));
    await open();
    await tick(4000);
    expect(waitingLine()).toBe('Okutulmasını bekliyor…');
  });

  it.each([
    ['2026-12-13T10:00:00Z', 'Az önce istendi'],
    ['2026-12-13T09:59:05Z', 'Az önce istendi'], // 57 s old when the first check reads it
    ['2026-12-13T10:00:30Z', 'Az önce istendi'], // a request stamped by a clock ahead
    ['2026-12-13T09:58:00Z', '2 dk önce istendi'],
  ])('a request made at %s reads "%s"', async (requestedAt, text) => {
    service.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:05:00Z'));
    service.get.mockResolvedValue({ status: 'pending-approval', device: { displayName: 'Pixel', requestedAt, requesterLocation: 'İzmir' } });
    await open();
    await tick(2000);
    const request = document.querySelector('[data-testid="device-link-request"]')?.textContent ?? '';
    expect(request).toContain(text);
    expect(request).toContain('Yaklaşık konum: İzmir');
  });
});
