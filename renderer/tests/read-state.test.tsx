// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it } from 'vitest';
import { ReadState } from '@/components/kit/ReadGate';
import { ApiFetchError, type ApiRead } from '@/lib/api';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

function failedRead(onRetry: () => void): ApiRead<string[]> {
  return {
    key: '/x',
    mutate: async () => undefined,
    isValidating: false,
    retry: onRetry,
    status: 'error',
    ok: false,
    stale: false,
    error: new ApiFetchError('request failed', 500),
  };
}

describe('a failed read as drawn', () => {
  it.each<[string, string | undefined, string]>([
    ["the page's own retry text", 'Tekrar Dene', 'Tekrar Dene'],
    ['the common retry text', undefined, 'Tekrar dene'],
  ])('names its retry with %s and reads again on it', (_name, retryLabel, shown) => {
    let retried = 0;
    act(() =>
      view.root.render(
        <ReadState read={failedRead(() => (retried += 1))} failedText="Veriler yüklenemedi." retryLabel={retryLabel}>
          {(list) => list.join(', ')}
        </ReadState>,
      ),
    );
    expect(view.host.querySelector('[data-testid="load-error"]')?.textContent).toContain('Veriler yüklenemedi.');
    const retry = [...view.host.querySelectorAll('button')].find((b) => b.textContent === shown);
    expect(retry).toBeDefined();
    act(() => retry!.click());
    expect(retried).toBe(1);
  });
});
