// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ post: vi.fn(), get: vi.fn(), delete: vi.fn() }));
vi.mock('@/lib/api', () => ({ apiClient: api }));
// The QR drawing library needs a canvas; the picture's value is enough here.
vi.mock('@/components/auth/BridgeParts', () => ({
  QR_SIZE: 220,
  QrPicture: ({ value }: { value: string | null }) => <div data-qr-value={value ?? ''} />,
}));

import DeviceLinkDialog from '@/features/settings/DeviceLinkDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const NOW = Date.parse('2026-12-13T10:00:00Z');
let root: Root;
let host: HTMLElement;
let visibility: DocumentVisibilityState = 'visible';

const offer = (n: number, expiresAt: string) => ({ data: { offerId: `o${n}`, qrUrl: `https://localhost/link-device?t=${n}`, expiresAt } });
const posts = () => api.post.mock.calls.filter(([path]) => path === '/api/auth/device-link/offer').length;
const tick = (ms: number) => act(async () => {
  await vi.advanceTimersByTimeAsync(ms);
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(NOW);
  visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  api.post.mockReset();
  api.get.mockReset();
  api.delete.mockReset().mockResolvedValue({ data: {} });
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

const open = () => act(async () => {
  root.render(<DeviceLinkDialog onClose={() => {}} onApproved={() => {}} />);
});

describe('the sign-in offer in the dialog', () => {
  it('keeps an offer that arrived already expired by this clock until the service says it expired', async () => {
    // This computer runs ten minutes ahead of the service.
    api.post.mockResolvedValueOnce(offer(1, '2026-12-13T09:52:00Z')).mockResolvedValueOnce(offer(2, '2026-12-13T09:52:10Z'));
    api.get.mockResolvedValue({ data: { status: 'waiting' } });
    await open();
    await tick(2000 * 5);
    expect(posts()).toBe(1);
    expect(api.get).toHaveBeenCalledTimes(5);
    expect(document.querySelector('[data-qr-value]')?.getAttribute('data-qr-value')).toBe('https://localhost/link-device?t=1');

    api.get.mockResolvedValueOnce({ data: { status: 'expired' } });
    await tick(2000);
    expect(posts()).toBe(2);
  });

  it('renews an offer whose end passed while the window was hidden at the first check after it shows again', async () => {
    api.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:01:00Z')).mockResolvedValueOnce(offer(2, '2026-12-13T10:04:00Z'));
    api.get.mockResolvedValue({ data: { status: 'waiting' } });
    await open();
    visibility = 'hidden';
    await tick(120_000);
    expect(api.get).not.toHaveBeenCalled();
    expect(posts()).toBe(1);

    visibility = 'visible';
    await tick(2000);
    expect(posts()).toBe(2);
    expect(api.get).not.toHaveBeenCalled();
  });
});

describe('the texts of the sign-in offer and its request', () => {
  const waitingLine = () => document.querySelector('[aria-live="polite"]')?.textContent ?? '';

  it('counts the seconds down, and leaves them out when this clock runs ahead of the service', async () => {
    api.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:01:00Z'));
    api.get.mockResolvedValue({ data: { status: 'waiting' } });
    await open();
    expect(waitingLine()).toBe('Okutulmasını bekliyor… · Kod 60 sn sonra yenilenir');
    await tick(2000);
    expect(waitingLine()).toBe('Okutulmasını bekliyor… · Kod 58 sn sonra yenilenir');
    act(() => root.unmount());

    root = createRoot(host);
    api.post.mockResolvedValueOnce(offer(2, '2026-12-13T09:52:00Z'));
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
    api.post.mockResolvedValueOnce(offer(1, '2026-12-13T10:05:00Z'));
    api.get.mockResolvedValue({ data: { status: 'pending-approval', device: { displayName: 'Pixel', requestedAt, requesterLocation: 'İzmir' } } });
    await open();
    await tick(2000);
    const request = document.querySelector('[data-testid="device-link-request"]')?.textContent ?? '';
    expect(request).toContain(text);
    expect(request).toContain('Yaklaşık konum: İzmir');
  });
});
