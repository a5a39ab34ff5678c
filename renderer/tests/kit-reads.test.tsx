// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ReadGate, ReadState } from '@/components/kit/ReadGate';
import { ApiFetchError, type ApiRead } from '@/lib/api';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const render = (node: React.ReactNode) => act(() => root.render(node));

function failedRead(error: unknown): ApiRead<string[]> {
  return { key: '/x', mutate: (async () => undefined) as never, isValidating: false, retry: () => {}, status: 'error', ok: false, stale: false, error };
}

describe('a failed read', () => {
  // Nothing is shown under a failure, so it never says that what is shown may be old.
  it.each([
    ['no connection', new ApiFetchError('Network Error', 0), 'Sunucuya bağlanılamadı.'],
    ["the service's own text", new ApiFetchError('x', 500, 'Ödeme servisi yanıt vermiyor'), 'Ödeme servisi yanıt vermiyor'],
    ['no text of its own', new ApiFetchError('x', 500), 'Yüklenemedi'],
  ])('%s', (_name, error, text) => {
    render(<ReadState read={failedRead(error)}>{() => 'içerik'}</ReadState>);
    expect(host.textContent).toContain(text);
    expect(host.textContent).not.toContain('Gösterilen veriler güncel olmayabilir');
    render(<ReadGate reads={[failedRead(error)]}>içerik</ReadGate>);
    expect(host.textContent).toContain(text);
    expect(host.querySelector('[data-testid="load-error"] button')).not.toBeNull();
  });
});
