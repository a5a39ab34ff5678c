// @vitest-environment jsdom
import { act, useState } from 'react';
import useSWR, { SWRConfig } from 'swr';
import { describe, expect, it, vi } from 'vitest';
import { FormDialog } from '@/components/kit/Fields';
import { FormReads, ReadGate, ReadState } from '@/components/kit/ReadGate';
import { useWrite, type Write } from '@/components/kit/useWrite';
import { ApiFetchError, apiClient, dataOf, useApi, type ApiRead } from '@/lib/api';
import { useBusinessList, type BusinessList } from '@/lib/businessList';
import { revalidateReads } from '@/lib/cache';
import { useStore } from '@/lib/store';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

const render = (node: React.ReactNode) => act(() => view.root.render(node));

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
    expect(view.host.textContent).toContain(text);
    expect(view.host.textContent).not.toContain('Gösterilen veriler güncel olmayabilir');
    render(<ReadGate reads={[failedRead(error)]}>içerik</ReadGate>);
    expect(view.host.textContent).toContain(text);
    expect(view.host.querySelector('[data-testid="load-error"] button')).not.toBeNull();
  });
});

describe('reading again after a write', () => {
  it('fetches the shown reads of the keys asked for, and no other', async () => {
    const fetcher = vi.fn(async (key: string) => `${key} ${Math.random()}`);
    function Reader({ k }: { k: string }) {
      const { data } = useSWR(k, fetcher);
      return <span>{data}</span>;
    }
    await act(async () => {
      view.root.render(
        <>
          <Reader k="/fund/history?page=1" />
          <Reader k="/fund/history?page=2" />
          <Reader k="/businesses" />
        </>,
      );
    });
    expect(fetcher).toHaveBeenCalledTimes(3);
    fetcher.mockClear();
    await act(async () => {
      await revalidateReads((key) => key.startsWith('/fund/history?'));
    });
    expect(fetcher.mock.calls.map(([k]) => k).sort()).toEqual(['/fund/history?page=1', '/fund/history?page=2']);
    fetcher.mockClear();
    await act(async () => {
      await revalidateReads('/businesses');
    });
    expect(fetcher.mock.calls.map(([k]) => k)).toEqual(['/businesses']);
  });
});

describe('a patch of a read', () => {
  // The service held by hand: each GET waits for the test to answer it.
  function heldService() {
    const answers: Array<(data: unknown) => void> = [];
    const before = apiClient.defaults.adapter;
    apiClient.defaults.adapter = (config) =>
      new Promise((resolve) => answers.push((data) => resolve({ data, status: 200, statusText: 'OK', headers: {}, config })));
    return { answers, restore: () => void (apiClient.defaults.adapter = before) };
  }

  async function mountRead() {
    const got: { read?: ApiRead<{ n: number }> } = {};
    function Probe() {
      got.read = useApi<{ n: number }>('/api/counter');
      return null;
    }
    await act(async () => view.root.render(<SWRConfig value={{ provider: () => new Map() }}><Probe /></SWRConfig>));
    return () => got.read!;
  }

  const addOne = (c: { n: number } | undefined) => c && { n: c.n + 1 };

  it('made before the answer came reads afresh instead of dropping the read in flight', async () => {
    const service = heldService();
    try {
      const read = await mountRead();
      expect(service.answers).toHaveLength(1);
      await act(async () => void read().mutate(addOne, { revalidate: false }));
      await act(async () => service.answers[0]({ n: 1 }));
      expect(service.answers).toHaveLength(2);
      await act(async () => service.answers[1]({ n: 5 }));
      expect(read().status).toBe('ok');
      expect(dataOf(read())).toEqual({ n: 5 });
    } finally {
      service.restore();
    }
  });

  it('made after the answer changes it in place without asking again', async () => {
    const service = heldService();
    try {
      const read = await mountRead();
      await act(async () => service.answers[0]({ n: 1 }));
      await act(async () => void read().mutate(addOne, { revalidate: false }));
      expect(dataOf(read())).toEqual({ n: 2 });
      expect(service.answers).toHaveLength(1);
    } finally {
      service.restore();
    }
  });
});

describe('a section whose read fails on a re-read', () => {
  const okRead = (key = '/x'): ApiRead<string[]> => ({ key, mutate: (async () => undefined) as never, isValidating: false, retry: () => {}, status: 'ok', ok: true, stale: false, data: ['a'] });
  const failed = (key = '/x') => ({ ...failedRead(new ApiFetchError('x', 500, 'Okuma başarısız')), key });
  const got: { write?: Write } = {};

  // What the user did inside the section: a count of clicks kept in its own state, and its write.
  function Typed() {
    const [n, setN] = useState(0);
    got.write = useWrite();
    return (
      <button type="button" data-testid="typed" onClick={() => setN(n + 1)}>
        {`typed ${n}`}
      </button>
    );
  }
  const typed = () => document.querySelector<HTMLButtonElement>('[data-testid="typed"]');
  const failure = () => view.host.querySelector('[data-testid="load-error"]');

  it.each<[string, (read: ApiRead<string[]>) => React.ReactNode]>([
    ['ReadGate', (read) => <ReadGate reads={[read]}><Typed /></ReadGate>],
    ['ReadState', (read) => <ReadState read={read}>{() => <Typed />}</ReadState>],
  ])('%s keeps what it drew, hidden behind the failure, and its writes wait', (_name, section) => {
    render(section(okRead()));
    act(() => typed()!.click());
    expect(got.write!.ready).toBe(true);
    render(section(failed()));
    expect(failure()?.textContent).toContain('Okuma başarısız');
    expect(failure()?.querySelector('button')).not.toBeNull();
    expect(typed()?.textContent).toBe('typed 1');
    expect(typed()!.closest('[hidden]')).not.toBeNull();
    expect(got.write!.ready).toBe(false);
    render(section(okRead()));
    expect(failure()).toBeNull();
    expect(typed()?.textContent).toBe('typed 1');
    expect(typed()!.closest('[hidden]')).toBeNull();
    expect(got.write!.ready).toBe(true);
  });

  it('draws anew, and keeps nothing, for reads of other keys', () => {
    const section = (read: ApiRead<string[]>) => <ReadGate reads={[read]}><Typed /></ReadGate>;
    render(section(okRead('/x?day=1')));
    act(() => typed()!.click());
    render(section(failed('/x?day=2')));
    expect(typed()).toBeNull();
    render(section(okRead('/x?day=2')));
    expect(typed()?.textContent).toBe('typed 0');
  });

  it('holds the save of an open form inside it, with the failure and its retry beside the fields', () => {
    useStore.setState({ businessId: 'b1', selectedBranchId: null });
    let saved = 0;
    let retried = 0;
    const read = (ok: boolean): ApiRead<string[]> => (ok ? okRead() : { ...failed(), mutate: (async () => void (retried += 1)) as never });
    const form = (ok: boolean, reads?: ApiRead<string[]>[]) => (
      <ReadGate reads={reads ? [okRead()] : [read(ok)]}>
        <FormDialog open title="Form" submitLabel="Kaydet" onClose={() => {}} onSubmit={() => (saved += 1)} reads={reads}>
          <Typed />
        </FormDialog>
      </ReadGate>
    );
    const submit = () => [...document.querySelectorAll<HTMLButtonElement>('button[type="submit"]')].at(-1)!;
    const line = () => document.querySelector('[data-testid="read-failure"]');
    for (const drawn of [(ok: boolean) => form(ok), (ok: boolean) => form(true, [read(ok)])]) {
      render(drawn(true));
      act(() => typed()!.click());
      render(drawn(false));
      // The dialog is where it was, with what was typed in it.
      expect(typed()?.textContent).toBe('typed 1');
      expect(line()?.textContent).toContain('Okuma başarısız');
      expect(submit().disabled).toBe(true);
      act(() => line()!.querySelector('button')!.click());
      expect(retried).toBeGreaterThan(0);
      act(() => submit().form!.requestSubmit());
      expect(saved).toBe(0);
      render(drawn(true));
      expect(line()).toBeNull();
      act(() => submit().click());
      expect(saved).toBe(1);
      saved = 0;
      retried = 0;
      render(null);
    }
  });

  it('lets forms wait for reads the page draws elsewhere', () => {
    render(<FormReads reads={[failed()]}><Typed /></FormReads>);
    expect(got.write!.ready).toBe(false);
    render(<FormReads reads={[okRead()]}><Typed /></FormReads>);
    expect(got.write!.ready).toBe(true);
  });
});

describe('the business list across sessions', () => {
  it('offers none of the last sign-in’s businesses to the next, the same user’s included, until its own read answers', async () => {
    let answer: ((businesses: unknown[]) => void) | null = null;
    const before = apiClient.defaults.adapter;
    apiClient.defaults.adapter = (config) =>
      new Promise((resolve) => {
        answer = (businesses) => resolve({ data: { businesses }, status: 200, statusText: 'OK', headers: {}, config });
      });
    let list!: BusinessList;
    function Sidebar() {
      list = useBusinessList();
      return null;
    }
    const signIn = () => act(() => useStore.getState().login({ id: 'u1' } as never, 't1', 'r1'));
    const answered = async (businesses: unknown[]) => {
      await vi.waitFor(() => expect(answer).not.toBeNull());
      const send = answer!;
      answer = null;
      await act(async () => send(businesses));
      await act(async () => {});
    };
    try {
      signIn();
      render(<SWRConfig value={{ provider: () => new Map() }}><Sidebar /></SWRConfig>);
      await answered([{ id: 'b1' }]);
      expect(list.list.map((b) => b.id)).toEqual(['b1']);
      render(null);
      act(() => useStore.getState().logout());
      signIn();
      render(<SWRConfig value={{ provider: () => new Map() }}><Sidebar /></SWRConfig>);
      expect(list).toMatchObject({ list: [], known: false });
      await answered([{ id: 'b2' }]);
      expect(list.list.map((b) => b.id)).toEqual(['b2']);
    } finally {
      apiClient.defaults.adapter = before;
      act(() => useStore.getState().logout());
    }
  });
});
