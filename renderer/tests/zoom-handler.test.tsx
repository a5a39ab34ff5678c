// @vitest-environment jsdom
// The zoom keys' toast: each step shows the level reached in the toast that
// is already up, and keeps it up for its time after the last step.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ToastViewer from '@/components/ToastViewer';
import ZoomHandler from '@/components/ZoomHandler';
import { useStore } from '@/lib/store';
import { hideToast } from '@/lib/toast';
import { installFakeBridge, removeFakeBridge } from './support/fakeBridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let box: HTMLDivElement;

beforeEach(async () => {
  vi.useFakeTimers();
  installFakeBridge();
  hideToast();
  useStore.setState({ zoomLevel: 1, language: 'tr' });
  box = document.createElement('div');
  document.body.append(box);
  root = createRoot(box);
  await act(async () => {
    root.render(
      <>
        <ZoomHandler />
        <ToastViewer />
      </>,
    );
  });
});

afterEach(() => {
  act(() => root.unmount());
  box.remove();
  removeFakeBridge();
  vi.useRealTimers();
});

const zoomIn = () => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: '=', ctrlKey: true, cancelable: true })));
const shown = () => document.querySelector('[data-testid="toast"]')?.textContent ?? null;
const said = (n: number) => `Yakınlaştırma %${n}`;
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe('the zoom toast', () => {
  it('shows the level each step reaches, and stays its time after the last step', async () => {
    await zoomIn();
    expect(shown()).toBe(said(110));
    await wait(800);
    await zoomIn();
    // The toast already up takes the new level; it does not keep the first one.
    expect(shown()).toBe(said(125));
    // Its time runs anew from the last step: past the first step's 1,200 ms it is still up.
    await wait(800);
    expect(shown()).toBe(said(125));
    await wait(400);
    expect(shown()).toBeNull();
    expect(useStore.getState().zoomLevel).toBe(1.25);
  });
});
