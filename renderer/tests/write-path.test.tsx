// @vitest-environment jsdom
// The kit's one write path: scope, per-row busy marks, the reads a write is
// built from, fresh records and lists, field notation, and dialogs that
// belong to the scope they were opened in.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeEach, describe, expect, it } from 'vitest';
import { confirmDialog } from '@/components/kit/confirmDialog';
import TimeField from '@/components/kit/TimeField';
import { startEdit } from '@/components/kit/editStart';
import { useWrite, type ReadyRead, type Write, type WriteOutcome } from '@/components/kit/useWrite';
import { apiClient } from '@/lib/api';
import { amountText } from '@/lib/amount';
import { readAmountField } from '@/lib/amountField';
import { applyListChange, applyRecordChange, changedFields } from '@/lib/listWrite';
import { sessionGeneration } from '@/lib/session';
import { StatusChanged } from '@/lib/status';
import { useStore } from '@/lib/store';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

beforeEach(() => {
  useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', businessFeatures: { delivery: true }, modules: {}, businessType: 'cafe' });
});

/** A promise the test settles by hand. */
function deferred<T = string>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function mountWrite(needs: ReadyRead[] = [], level?: 'business' | 'branch') {
  const got: { write?: Write } = {};
  function Probe({ n }: { n: ReadyRead[] }) {
    got.write = useWrite({ needs: n, level });
    return null;
  }
  const render = (n: ReadyRead[]) => act(() => view.root.render(<Probe n={n} />));
  render(needs);
  return { current: () => got.write!, render };
}

const switchTo = (businessId: string, branchId: string | null = null) =>
  act(() => useStore.setState({ businessId, selectedBranchId: branchId }));

describe('a write and the scope it started in', () => {
  // [where it is answered, the move there, the hook's level, the one write's own level, the outcome]
  type Level = 'business' | 'branch' | undefined;
  it.each<[string, () => void, Level, Level, WriteOutcome<string>['status']]>([
    ['the same scope', () => {}, undefined, undefined, 'done'],
    ['another business', () => switchTo('b2'), undefined, undefined, 'left'],
    ['another branch', () => switchTo('b1', 'br2'), undefined, undefined, 'left'],
    ['another branch of a business-wide write', () => switchTo('b1', 'br2'), 'business', undefined, 'done'],
    ['another branch of a business-wide record beside branch ones', () => switchTo('b1', 'br2'), undefined, 'business', 'done'],
    ['another business of a business-wide record beside branch ones', () => switchTo('b2', 'br2'), undefined, 'business', 'left'],
    ['another branch of a branch record beside business-wide ones', () => switchTo('b1', 'br2'), 'business', 'branch', 'left'],
    ['a new session in the same business', () => act(() => void sessionGeneration.bump()), undefined, undefined, 'left'],
  ])('answered in %s', async (_name, move, level, own, status) => {
    const w = mountWrite([], level);
    const answer = deferred();
    const applied: string[] = [];
    let outcome!: Promise<WriteOutcome<string>>;
    act(() => {
      outcome = w.current().run({ level: own, work: () => answer.promise, done: (a) => applied.push(a), failed: () => applied.push('failed') });
    });
    move();
    await act(async () => answer.resolve('saved'));
    expect((await outcome).status).toBe(status);
    expect(applied).toEqual(status === 'done' ? ['saved'] : []);
  });

  it('drops a failure that comes after the user left, and shows one that comes before', async () => {
    const w = mountWrite();
    const failures: unknown[] = [];
    const first = deferred();
    let left!: Promise<WriteOutcome<string>>;
    act(() => {
      left = w.current().run({ row: 'a', work: () => first.promise, failed: (e) => failures.push(e) });
    });
    switchTo('b2');
    await act(async () => first.reject(new Error('409')));
    expect((await left).status).toBe('left');
    const second = deferred();
    let stayed!: Promise<WriteOutcome<string>>;
    act(() => {
      stayed = w.current().run({ row: 'a', work: () => second.promise, failed: (e) => failures.push(e) });
    });
    await act(async () => second.reject(new Error('500')));
    expect((await stayed).status).toBe('failed');
    expect(failures.map((e) => (e as Error).message)).toEqual(['500']);
  });

  it("gives its answer a store bound to its own scope: a value for a business the user left is ignored", async () => {
    const w = mountWrite();
    const answer = deferred();
    let storeOfAnswer!: Parameters<NonNullable<Parameters<Write['run']>[0]['done']>>[1];
    act(() => {
      void w.current().run({ work: () => answer.promise, done: (_a, store) => (storeOfAnswer = store) });
    });
    await act(async () => answer.resolve('ok'));
    switchTo('b2', null);
    act(() => {
      storeOfAnswer.setModules({ rooms: true });
      storeOfAnswer.setBusinessType('hotel');
      storeOfAnswer.setBusinessFeatures({ delivery: false });
    });
    expect(useStore.getState()).toMatchObject({ businessId: 'b2', modules: {}, businessType: 'cafe', businessFeatures: { delivery: true } });
  });
});

describe("the stored business record in a business-wide write's answer", () => {
  // The business's own switches, and a branch that sets one of its own.
  const stored = {
    id: 'b1',
    features: { delivery: true, valet: false },
    branches: [
      { id: 'br1', features: {} },
      { id: 'br2', features: { delivery: false } },
    ],
  };
  // [where the answer is applied, the move there, the switches it leaves in the store]
  it.each<[string, () => void, Record<string, unknown>]>([
    ['the branch it started in', () => {}, { delivery: true, valet: false }],
    ["another branch of the business, with that branch's own switches laid over", () => switchTo('b1', 'br2'), { delivery: false, valet: false }],
    ['another business', () => switchTo('b2', 'br9'), { delivery: true }],
  ])('lands in %s', async (_name, move, features) => {
    const w = mountWrite([], 'business');
    const answer = deferred<typeof stored>();
    act(() => {
      void w.current().run({ work: () => answer.promise, done: (entry, store) => store.setStoredFeatures(entry) });
    });
    move();
    await act(async () => answer.resolve(stored));
    expect(useStore.getState().businessFeatures).toEqual(features);
  });
});

describe('busy rows', () => {
  it('keeps each row busy until its own answer and refuses a second start of a busy row', async () => {
    const w = mountWrite();
    const a = deferred();
    const b = deferred();
    let secondOfA!: Promise<WriteOutcome<string>>;
    act(() => {
      void w.current().run({ row: 'a', work: () => a.promise });
      void w.current().run({ row: 'b', work: () => b.promise });
      secondOfA = w.current().run({ row: 'a', work: () => Promise.resolve('again') });
    });
    expect((await secondOfA).status).toBe('refused');
    expect([w.current().isBusy('a'), w.current().isBusy('b'), w.current().isBusy('c')]).toEqual([true, true, false]);
    await act(async () => b.resolve('b done'));
    expect([w.current().isBusy('a'), w.current().isBusy('b'), w.current().anyBusy]).toEqual([true, false, true]);
    await act(async () => a.resolve('a done'));
    expect([w.current().isBusy('a'), w.current().anyBusy]).toEqual([false, false]);
  });
});

describe('the reads a write is built from', () => {
  it.each<[string, ReadyRead[], ReadyRead[], WriteOutcome<string>['status']]>([
    ['all ok', [{ ok: true }], [{ ok: true }], 'done'],
    ["one of the hook's reads not ok", [{ ok: true }, { ok: false }], [], 'refused'],
    ["the run's own read not ok", [{ ok: true }], [{ ok: false }], 'refused'],
  ])('%s', async (_name, hookNeeds, runNeeds, status) => {
    const w = mountWrite(hookNeeds);
    let started = false;
    let outcome!: Promise<WriteOutcome<string>>;
    act(() => {
      outcome = w.current().run({
        needs: runNeeds,
        work: async () => {
          started = true;
          return 'x';
        },
      });
    });
    expect((await outcome).status).toBe(status);
    expect(started).toBe(status !== 'refused');
  });

  it('refuses once a read that succeeded fails on its next read', async () => {
    const w = mountWrite([{ ok: true }]);
    expect(w.current().ready).toBe(true);
    w.render([{ ok: false }]);
    let outcome!: Promise<WriteOutcome<string>>;
    act(() => {
      outcome = w.current().run({ work: async () => 'x' });
    });
    expect((await outcome).status).toBe('refused');
  });
});

describe('writes measured on what is stored now', () => {
  // A service that keeps one record per path; each PUT waits for the test to let it store.
  function storedService(records: Record<string, Record<string, unknown>>) {
    const puts: Array<{ path: string; body: Record<string, unknown>; store: () => void }> = [];
    const before = apiClient.defaults.adapter;
    apiClient.defaults.adapter = (config) =>
      new Promise((resolve) => {
        const path = config.url ?? '';
        const answer = (data: unknown) => resolve({ data, status: 200, statusText: 'OK', headers: {}, config });
        if (config.method === 'get') answer(structuredClone(records[path]));
        else
          puts.push({
            path,
            body: JSON.parse(config.data as string),
            store: () => {
              records[path] = JSON.parse(config.data as string);
              answer({});
            },
          });
      });
    return { records, puts, restore: () => void (apiClient.defaults.adapter = before) };
  }

  it('runs two writes of one stored list one after the other, from two pages: both changes stay', async () => {
    const service = storedService({ '/list': { items: ['a'] } });
    try {
      const pageA = mountWrite();
      const got: { write?: Write } = {};
      function PageB() {
        got.write = useWrite();
        return null;
      }
      const hostB = document.createElement('div');
      const rootB = createRoot(hostB);
      act(() => rootB.render(<PageB />));
      const add = (item: string) => async (kit: Parameters<Parameters<Write['run']>[0]['work']>[0]) => {
        const fresh = await kit.fresh<{ items: string[] }>('/list');
        return kit.send('put', '/list', { items: [...fresh.items, item] });
      };
      let first!: Promise<WriteOutcome<unknown>>;
      let second!: Promise<WriteOutcome<unknown>>;
      await act(async () => {
        first = pageA.current().run({ work: add('b') });
        second = got.write!.run({ work: add('c') });
      });
      // The second has not read the list yet: it waits for the first to store.
      expect(service.puts.map((p) => p.body)).toEqual([{ items: ['a', 'b'] }]);
      await act(async () => service.puts[0].store());
      await act(async () => {
        await new Promise((r) => setTimeout(r, 0));
      });
      expect(service.puts.map((p) => p.body)).toEqual([{ items: ['a', 'b'] }, { items: ['a', 'b', 'c'] }]);
      await act(async () => service.puts[1].store());
      expect([(await first).status, (await second).status]).toEqual(['done', 'done']);
      expect(service.records['/list']).toEqual({ items: ['a', 'b', 'c'] });
      act(() => rootB.unmount());
    } finally {
      service.restore();
    }
  });

  it('lays the change from the copy the edit started from on the record read afresh', async () => {
    const service = storedService({ '/rec': { name: 'Eski', stock: 1.75, note: 'başka cihaz' } });
    try {
      const w = mountWrite();
      // The form opened on an older copy: stock 2.5, no note.
      const start = startEdit({ name: 'Eski', stock: 2.5 });
      let outcome!: Promise<WriteOutcome<unknown>>;
      await act(async () => {
        outcome = w.current().run({
          work: async (kit) => kit.send('put', '/rec', await kit.change(() => kit.fresh('/rec'), start, { name: 'Yeni', stock: 2.5 })),
        });
      });
      await act(async () => service.puts[0].store());
      expect((await outcome).status).toBe('done');
      expect(service.records['/rec']).toEqual({ name: 'Yeni', stock: 1.75, note: 'başka cihaz' });
    } finally {
      service.restore();
    }
  });

  it.each<[string, string, WriteOutcome<unknown>['status']]>([
    ['the status its button was drawn for', 'pending', 'done'],
    ['a status changed elsewhere', 'cancelled', 'failed'],
    ['a record gone meanwhile', 'gone', 'failed'],
  ])('sends a status change from %s only', async (_name, stored, status) => {
    const service = storedService({ '/orders': stored === 'gone' ? {} : { status: stored } });
    try {
      const w = mountWrite();
      const failures: unknown[] = [];
      let outcome!: Promise<WriteOutcome<unknown>>;
      await act(async () => {
        outcome = w.current().run({
          work: (kit) =>
            kit.changeStatus({
              path: '/orders',
              record: { kind: 'order', id: 'o1' },
              status: (answer) => (answer as { status?: string }).status,
              drawnFor: 'pending',
              request: () => ({ method: 'put', path: '/orders', body: { status: 'confirmed' } }),
            }),
          failed: (e) => failures.push(e),
        });
      });
      if (service.puts.length) await act(async () => service.puts[0].store());
      expect((await outcome).status).toBe(status);
      expect(service.puts).toHaveLength(status === 'done' ? 1 : 0);
      if (status === 'done') expect(service.records['/orders']).toEqual({ status: 'confirmed' });
      if (status === 'failed') {
        expect(failures[0]).toBeInstanceOf(StatusChanged);
        expect((failures[0] as StatusChanged).response.data.error).toBe('Bu kaydın durumu bu arada değişti; liste yenilendi.');
      }
    } finally {
      service.restore();
    }
  });

  it('checks a status change of one record against the one before it, though two pages read it from different lists', async () => {
    // One appointment, listed by the day's list and by the start page's figures.
    let stored = 'pending';
    const patches: Array<{ body: { status: string }; store: () => void }> = [];
    const before = apiClient.defaults.adapter;
    apiClient.defaults.adapter = (config) =>
      new Promise((resolve) => {
        const answer = (data: unknown) => resolve({ data, status: 200, statusText: 'OK', headers: {}, config });
        if (config.method === 'get') return answer({ items: [{ id: 'a1', status: stored }] });
        const body = JSON.parse(config.data as string) as { status: string };
        patches.push({ body, store: () => answer((stored = body.status)) });
      });
    try {
      const day = mountWrite();
      const got: { write?: Write } = {};
      function StartPage() {
        got.write = useWrite();
        return null;
      }
      const hostB = document.createElement('div');
      const rootB = createRoot(hostB);
      act(() => rootB.render(<StartPage />));
      const failures: unknown[] = [];
      const change = (list: string, status: string) => (kit: Parameters<Parameters<Write['run']>[0]['work']>[0]) =>
        kit.changeStatus({
          path: list,
          record: { kind: 'appointment', id: 'a1' },
          status: (answer) => (answer as { items: Array<{ id: string; status: string }> }).items.find((a) => a.id === 'a1')?.status,
          drawnFor: 'pending',
          request: () => ({ method: 'patch', path: '/appointments', body: { status } }),
        });
      let confirm!: Promise<WriteOutcome<unknown>>;
      let cancel!: Promise<WriteOutcome<unknown>>;
      await act(async () => {
        confirm = day.current().run({ work: change('/appointments?date=today', 'confirmed') });
        cancel = got.write!.run({ work: change('/dashboard', 'cancelled'), failed: (e) => failures.push(e) });
      });
      // The cancel waits for the confirmation's answer before it reads the status.
      expect(patches.map((p) => p.body.status)).toEqual(['confirmed']);
      await act(async () => patches[0].store());
      expect([(await confirm).status, (await cancel).status]).toEqual(['done', 'failed']);
      expect(failures[0]).toBeInstanceOf(StatusChanged);
      expect(patches.map((p) => p.body.status)).toEqual(['confirmed']);
      expect(stored).toBe('confirmed');
      act(() => rootB.unmount());
    } finally {
      apiClient.defaults.adapter = before;
    }
  });
});

describe('only the user’s change on a fresh record or list', () => {
  // Each case: what the page read, what the user made of it, what is stored now, what is written.
  it.each<[string, { loaded: unknown; edited: unknown; fresh: unknown; written: unknown }]>([
    [
      'a switch the user flipped keeps the switches changed elsewhere',
      {
        loaded: { delivery: false, wifi: true, card: true },
        edited: { delivery: false, wifi: false, card: true },
        fresh: { delivery: true, wifi: true, card: false, parking: true },
        written: { delivery: true, wifi: false, card: false, parking: true },
      },
    ],
    [
      "a nested day's hours change only that day",
      {
        loaded: { hours: { mon: { open: '09:00' }, tue: { open: '09:00' } }, name: 'A' },
        edited: { hours: { mon: { open: '10:00' }, tue: { open: '09:00' } }, name: 'A' },
        fresh: { hours: { mon: { open: '09:00' }, tue: { open: '08:00' } }, name: 'B' },
        written: { hours: { mon: { open: '10:00' }, tue: { open: '08:00' } }, name: 'B' },
      },
    ],
    ['a field the user removed goes', { loaded: { a: 1, b: 2 }, edited: { a: 1 }, fresh: { a: 5, b: 2 }, written: { a: 5 } }],
    ['nothing changed writes what is stored now', { loaded: { a: 1 }, edited: { a: 1 }, fresh: { a: 9 }, written: { a: 9 } }],
    ['a list the user changed is the user’s as a whole', { loaded: { g: ['x'] }, edited: { g: ['x', 'y'] }, fresh: { g: ['x'] }, written: { g: ['x', 'y'] } }],
  ])('%s', (_name, { loaded, edited, fresh, written }) => {
    expect(applyRecordChange(fresh, loaded, edited)).toEqual(written);
  });

  const id = (e: { id?: string }) => e.id ?? null;
  it.each<[string, { id?: string; v: number }[], { id?: string; v: number }[], { id?: string; v: number }[], { id?: string; v: number }[]]>([
    [
      'an entry added elsewhere stays beside the one the user added',
      [{ id: '1', v: 1 }, { id: '9', v: 9 }],
      [{ id: '1', v: 1 }],
      [{ id: '1', v: 1 }, { v: 5 }],
      [{ id: '1', v: 1 }, { id: '9', v: 9 }, { v: 5 }],
    ],
    [
      'an entry the user removed goes, one changed elsewhere keeps its change',
      [{ id: '1', v: 10 }, { id: '2', v: 2 }],
      [{ id: '1', v: 1 }, { id: '2', v: 2 }],
      [{ id: '1', v: 1 }],
      [{ id: '1', v: 10 }],
    ],
    [
      'an entry the user changed that is gone elsewhere stays gone',
      [{ id: '2', v: 2 }],
      [{ id: '1', v: 1 }, { id: '2', v: 2 }],
      [{ id: '1', v: 7 }, { id: '2', v: 2 }],
      [{ id: '2', v: 2 }],
    ],
  ])('%s', (_name, fresh, loaded, edited, expected) => {
    expect(applyListChange(fresh, loaded, edited, id)).toEqual(expected);
  });

  it('keeps a name removed by the user removed from a list of names, and adds a new one once', () => {
    const self = (s: string) => s;
    expect(applyListChange(['Çay', 'Kahve', 'Tatlı'], ['Çay', 'Kahve'], ['Çay', 'Tost', 'Tatlı'], self)).toEqual(['Çay', 'Tatlı', 'Tost']);
  });

  it('sends only the changed fields of a partial update', () => {
    expect(changedFields({ name: 'A', price: 10, tags: ['x'] }, { name: 'A', price: 12, tags: ['x'] })).toEqual({ price: 12 });
  });
});

describe('a stored number in a field', () => {
  it.each<[number, string]>([
    [2.125, '2,125'],
    [1250.5, '1250,5'],
    [1500, '1500'],
    [0.1 + 0.2, '0,3'],
    [22.5, '22,5'],
  ])('%s is shown "%s" and reads back as the same value', (value, text) => {
    expect(amountText(value)).toBe(text);
    expect(readAmountField(text)).toEqual({ ok: true, value: Number(value.toPrecision(12)) });
  });
});

describe('the time field', () => {
  function mountTime(initial: string) {
    const sent: string[] = [];
    let value = initial;
    const draw = () =>
      act(() =>
        view.root.render(
          <form
            onSubmit={(e) => {
              e.preventDefault();
              sent.push(value);
            }}
          >
            <TimeField
              value={value}
              onChange={(v) => {
                value = v;
                draw();
              }}
            />
          </form>,
        ),
      );
    draw();
    return { input: view.host.querySelector('input')!, sent };
  }

  const type = (input: HTMLInputElement, text: string) =>
    act(() => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      setter.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });

  const enter = (input: HTMLInputElement) =>
    act(() => {
      const ev = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
      input.dispatchEvent(ev);
      // The browser sends the form on Enter unless the field stopped it.
      if (!ev.defaultPrevented) input.form!.requestSubmit();
    });

  it.each<[string, string, string[]]>([
    ['"1730" + Enter sends 17:30', '1730', ['17:30']],
    ['"9" + Enter sends 09:00', '9', ['09:00']],
    ['"2575" + Enter sends nothing', '2575', []],
  ])('%s', (_name, typed, sent) => {
    const field = mountTime('08:00');
    type(field.input, typed);
    enter(field.input);
    expect(field.sent).toEqual(sent);
  });
});

describe('a question belongs to its scope', () => {
  it('is answered no when the business changes under it', async () => {
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirmDialog({ title: 'Odayı sil', destructive: true });
    });
    expect(document.querySelector('[data-testid="confirm-dialog"]')).not.toBeNull();
    switchTo('b2');
    expect(await answer).toBe(false);
    await act(async () => {});
    expect(document.querySelector('[data-testid="confirm-dialog"]')).toBeNull();
  });
});
