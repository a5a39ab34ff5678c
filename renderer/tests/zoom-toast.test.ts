import { beforeEach, describe, expect, it } from 'vitest';
import { hideToast, showToast, useToastStore } from '@/lib/toast';
import { zoomKeyDirection, zoomStep } from '@/lib/zoom';

describe('zoomStep', () => {
  it.each([
    [1, 'in', 1.1],
    [1.05, 'in', 1.1],
    [1.05, 'out', 1],
    [1.1000000001, 'in', 1.25],
    [3, 'in', 3],
    [0.5, 'out', 0.5],
    [0.67, 'out', 0.5],
    [7, 'out', 2.5],
    [2.5, 'reset', 1],
  ] as const)('from %s going %s gives %s', (from, dir, expected) => {
    expect(zoomStep(from, dir)).toBe(expected);
  });
});

describe('zoomKeyDirection', () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean }> = {}) =>
    zoomKeyDirection({ key: k, ctrlKey: false, metaKey: false, altKey: false, ...mods });
  it.each([
    ['+', { ctrlKey: true }, 'in'],
    ['=', { metaKey: true }, 'in'],
    ['_', { ctrlKey: true }, 'out'],
    ['-', { ctrlKey: true }, 'out'],
    ['0', { ctrlKey: true }, 'reset'],
    ['+', { ctrlKey: true, altKey: true }, null],
    ['+', {}, null],
    ['a', { ctrlKey: true }, null],
  ] as const)('%s with %j gives %s', (k, mods, expected) => {
    expect(key(k, mods)).toBe(expected);
  });
});

describe('showToast', () => {
  beforeEach(() => hideToast());

  it('keeps a showing toast with the same id and its timer', () => {
    showToast('Yakınlaştırma %110', { id: 'app-zoom', durationMs: 1200 });
    const first = useToastStore.getState().toast!;
    showToast('Yakınlaştırma %125', { id: 'app-zoom', durationMs: 1200 });
    expect(useToastStore.getState().toast).toBe(first);
  });

  it('shows the zoom step reached, not the one a showing toast had', () => {
    showToast('Yakınlaştırma %110', { id: 'app-zoom', durationMs: 1200, update: true });
    const first = useToastStore.getState().toast!;
    showToast('Yakınlaştırma %150', { id: 'app-zoom', durationMs: 1200, update: true });
    const shown = useToastStore.getState().toast!;
    expect(shown.message).toBe('Yakınlaştırma %150');
    expect(shown.nonce).toBeGreaterThan(first.nonce);
  });

  it('replaces a toast of another id or none, with defaults', () => {
    showToast('a', { id: 'x' });
    const first = useToastStore.getState().toast!;
    showToast('b');
    const second = useToastStore.getState().toast!;
    expect(second).toMatchObject({ message: 'b', id: null, tone: 'info', durationMs: 4000, action: null });
    expect(second.nonce).toBeGreaterThan(first.nonce);
    showToast('c');
    expect(useToastStore.getState().toast!.nonce).toBeGreaterThan(second.nonce);
  });
});
