// @vitest-environment jsdom
// The store follows a page's business read only from the asked key's own
// answer and only in the scope it was read in; an account-wide piece of
// work outlives a business change but not a new session.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ApiRead } from '@/lib/api';
import { useReadIntoStore } from '@/components/kit/useReadIntoStore';
import { currentScope, stillIn } from '@/lib/scope';
import { sessionGeneration } from '@/lib/session';
import { useStore } from '@/lib/store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Features = Record<string, unknown>;
const common = { key: 'k', mutate: (async () => undefined) as ApiRead<Features>['mutate'], isValidating: false, retry: () => {} };
const reads = {
  ok: (data: Features): ApiRead<Features> => ({ ...common, status: 'ok', ok: true, stale: false, data }),
  stale: (data: Features): ApiRead<Features> => ({ ...common, status: 'ok', ok: false, stale: true, data }),
  loading: (): ApiRead<Features> => ({ ...common, status: 'loading', ok: false, stale: false }),
  error: (): ApiRead<Features> => ({ ...common, status: 'error', ok: false, stale: false, error: new Error('x') }),
};

function Probe({ read }: { read: ApiRead<Features> }) {
  useReadIntoStore(read, (data, store) => store.setBusinessFeatures(data));
  return null;
}

let root: Root;
let box: HTMLDivElement;
const render = (read: ApiRead<Features>) => act(() => root.render(<Probe read={read} />));
const features = () => useStore.getState().businessFeatures;

beforeEach(() => {
  useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', businessFeatures: { kept: true } });
  box = document.createElement('div');
  document.body.append(box);
  root = createRoot(box);
});

afterEach(() => {
  act(() => root.unmount());
  box.remove();
});

describe('the store following a business read', () => {
  it.each([
    ['loading', reads.loading()],
    ['failed', reads.error()],
    ["another key's stale answer", reads.stale({ stale: true })],
  ])('takes nothing from a read that is %s', (_, read) => {
    render(read);
    expect(features()).toEqual({ kept: true });
  });

  it("takes the asked key's own answer in the scope it was read in", () => {
    render(reads.ok({ order: true }));
    expect(features()).toEqual({ order: true });
  });
});

describe('scope levels', () => {
  it('keeps a session-wide piece of work across a business change, not across a new session', () => {
    const scope = currentScope();
    useStore.setState({ businessId: 'b2', selectedBranchId: null });
    expect(stillIn(scope, 'session')).toBe(true);
    expect(stillIn(scope, 'business')).toBe(false);
    sessionGeneration.bump();
    expect(stillIn(scope, 'session')).toBe(false);
  });
});
