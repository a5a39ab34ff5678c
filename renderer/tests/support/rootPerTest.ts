import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/**
 * A React root on an element of its own in the document for each test,
 * unmounted and removed after it. Call it at the file's top level, after any
 * `afterEach` that must run once the root is gone (fake timers put back).
 */
export function rootPerTest() {
  const view = { host: null as unknown as HTMLDivElement, root: null as unknown as Root };
  beforeEach(() => {
    view.host = document.createElement('div');
    document.body.append(view.host);
    view.root = createRoot(view.host);
  });
  afterEach(() => {
    act(() => view.root.unmount());
    view.host.remove();
  });
  return view;
}
