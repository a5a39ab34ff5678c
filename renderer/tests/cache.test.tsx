// @vitest-environment jsdom
import { act } from 'react';
import useSWR from 'swr';
import { describe, expect, it } from 'vitest';
import { forgetRead } from '@/lib/cache';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));

describe('forgetting one cached read', () => {
  it('asks the service anew when the read is shown next, inside the de-duplication interval', async () => {
    let stored = 'before the reply';
    let asked = 0;
    const fetcher = async () => {
      asked += 1;
      return stored;
    };
    function Thread({ shown }: { shown: boolean }) {
      const { data } = useSWR(shown ? '/thread/c1' : null, fetcher, { dedupingInterval: 60_000 });
      return <p>{data ?? 'loading'}</p>;
    }
    act(() => view.root.render(<Thread shown />));
    await settle();
    expect(view.host.textContent).toBe('before the reply');

    // Hidden, then shown again: the cached answer stands and is not asked again.
    act(() => view.root.render(<Thread shown={false} />));
    act(() => view.root.render(<Thread shown />));
    await settle();
    expect([view.host.textContent, asked]).toEqual(['before the reply', 1]);

    act(() => view.root.render(<Thread shown={false} />));
    stored = 'with the reply';
    forgetRead('/thread/c1');
    act(() => view.root.render(<Thread shown />));
    await settle();
    expect([view.host.textContent, asked]).toEqual(['with the reply', 2]);
  });
});
