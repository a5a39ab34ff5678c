// @vitest-environment jsdom
import { act } from 'react';
import { afterAll, afterEach, beforeEach, describe, expect, it } from 'vitest';
import { afterStored, useEdit, useEditMap, useEditSaver, type Edit, type EditKey, type EditMap, type EditOptions } from '@/components/kit/editStore';
import type { SaveAnswer } from '@/components/kit/useWrite';
import { guardCancel, guardRevert, guardSaveAndContinue, navigateTo, useUnsavedGuard } from '@/lib/navigation';
import { useStore } from '@/lib/store';
import { useToastStore } from '@/lib/toast';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();
const render = (node: React.ReactNode) => act(() => view.root.render(node));

const REPLY: EditKey = { page: 'ayarlar', record: 'yanit:r1' };
let edit: Edit<string>;
function Field({ at = REPLY, initial = '', options }: { at?: EditKey; initial?: string; options?: EditOptions<string> }) {
  edit = useEdit(at, initial, options);
  return null;
}
const type = (text: string) => act(() => edit.set(text));
const keys = () => Object.keys(useStore.getState().edits);
const asked = () => {
  let moved = false;
  act(() => navigateTo('siparisler'));
  moved = useStore.getState().activePage === 'siparisler';
  return !moved && useUnsavedGuard.getState().dialogOpen;
};

beforeEach(() => {
  useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', activePage: 'ayarlar', edits: {}, isAuthenticated: true, user: { id: 'u1' } });
  useUnsavedGuard.setState({ dialogOpen: false, pendingAction: null, waitingActions: [] });
});
afterEach(() => act(() => guardCancel()));
// Edits outlive their components by design: the files after this one in the
// same worker start with none.
afterAll(() => useStore.setState({ edits: {} }));

describe('the edit store', () => {
  it('keys an edit by page, business, branch where the record is a branch’s, and record', async () => {
    await render(<Field />);
    await type('Teşekkürler');
    await render(<Field at={{ ...REPLY, level: 'branch' }} />);
    await type('Şubeden');
    expect(keys().sort()).toEqual(['ayarlar|b1|br1|yanit:r1', 'ayarlar|b1||yanit:r1'].sort());
    // Another business shows its own (none), and coming back shows the one typed there.
    act(() => useStore.setState({ businessId: 'b2' }));
    await render(<Field />);
    expect(edit.value).toBe('');
    act(() => useStore.setState({ businessId: 'b1' }));
    await render(<Field />);
    expect(edit.value).toBe('Teşekkürler');
  });

  it('keeps an edit when its component unmounts, counts it for the question and drops it for good on "Geri Al"', async () => {
    await render(<Field />);
    await type('Yarın bekleriz');
    await render(null);
    expect(asked()).toBe(true);
    act(() => guardRevert());
    expect(useStore.getState().activePage).toBe('siparisler');
    expect(keys()).toEqual([]);
    act(() => useStore.setState({ activePage: 'ayarlar' }));
    await render(<Field />);
    expect(edit.value).toBe('');
  });

  it('lets a shown component with its own unsaved source count it alone, and the store once it is gone', async () => {
    await render(<Field options={{ countedByComponent: true }} />);
    await type('Merhaba');
    expect(asked()).toBe(false);
    act(() => useStore.setState({ activePage: 'ayarlar' }));
    await render(null);
    expect(asked()).toBe(true);
  });

  it('is no edit when typed back to where it started, or not worth asking about by the page’s rule', async () => {
    await render(<Field initial="Eski yanıt" options={{ differs: (v, i) => v.trim() !== i.trim() }} />);
    await type('Eski yanıt ');
    expect(edit.dirty).toBe(false);
    expect(asked()).toBe(false);
    act(() => useStore.setState({ activePage: 'ayarlar' }));
    await type('Eski yanıt');
    expect(keys()).toEqual([]);
  });

  it('sends edits without a shown component through their page’s saver, and stays when nothing can send one', async () => {
    const sent: [string, unknown][] = [];
    let saveWith: Edit<string>['sent'] = () => () => {};
    function Page() {
      useEditSaver('ayarlar', (record, value) => {
        sent.push([record, value]);
        saveWith(value as string)();
        return true;
      });
      return null;
    }
    await render(<Field />);
    await type('Gönderilecek');
    saveWith = edit.sent;
    await render(<Page />);
    expect(asked()).toBe(true);
    await act(() => guardSaveAndContinue());
    expect(sent).toEqual([['yanit:r1', 'Gönderilecek']]);
    expect(keys()).toEqual([]);
    expect(useStore.getState().activePage).toBe('siparisler');

    act(() => useStore.setState({ activePage: 'ayarlar' }));
    await render(<Field />);
    await type('Kimse gönderemez');
    await render(null);
    expect(asked()).toBe(true);
    await act(() => guardSaveAndContinue());
    expect(useStore.getState().activePage).toBe('ayarlar');
    expect(keys()).toEqual(['ayarlar|b1||yanit:r1']);
    expect(useToastStore.getState().toast?.message).toMatch(/^Ayarlar: yazdıklarınız buradan gönderilemez/);
  });

  it('clears on a stored save only what was sent, keeping what was typed while it ran', async () => {
    await render(<Field />);
    await type('İlk');
    const stored = edit.sent('İlk');
    await type('İlk ve ikinci');
    act(() => stored());
    expect(edit.value).toBe('İlk ve ikinci');
    const again = edit.sent('İlk ve ikinci');
    act(() => again());
    expect(edit.value).toBe('');
    expect(keys()).toEqual([]);
  });

  it.each([
    ['untouched since: back to the start', 'a', 'a', '', ''],
    ['typed since: kept', 'ab', 'a', '', 'ab'],
    ['a record: fields typed since stay', { staff: 's3', plate: 'X' }, { staff: 's2', plate: 'X' }, { staff: '', plate: '' }, { staff: 's3', plate: '' }],
    ['quantities by product: those sent go, one typed since stays', { note: 'a', texts: { p1: '2', p2: '1' } }, { note: 'a', texts: { p1: '2' } }, { note: '', texts: {} }, { note: '', texts: { p2: '1' } }],
  ])('after a stored save, %s', (_name, now, sent, initial, expected) => {
    expect(afterStored<unknown>(now, sent, initial)).toEqual(expected);
  });

  it('is taken by a sign-out', async () => {
    await render(<Field />);
    await type('Taslak');
    act(() => useStore.getState().logout());
    expect(keys()).toEqual([]);
  });
});

describe('an edit out in a running write', () => {
  type Choice = { driver: string; car: string };
  const NONE: Choice = { driver: '', car: '' };
  let map: EditMap<Choice>;
  let saved: Choice[];
  function Calls() {
    map = useEditMap<Choice>('taksi');
    useEditSaver('taksi', (record, value) => {
      saved.push(value as Choice);
      return map.send(record, value as Choice, async () => ({ status: 'done', answer: null }), true);
    });
    return null;
  }
  /** A write whose answer the test gives. */
  function held() {
    let answer: (a: SaveAnswer) => void = () => {};
    const write = () => new Promise<SaveAnswer>((resolve) => (answer = resolve));
    return { write, answer: (a: SaveAnswer) => act(async () => answer(a)) };
  }
  const choose = (c: Choice) => act(() => map.set('c1', NONE, () => c));
  const chosen = () => map.get('c1', NONE);
  beforeEach(async () => {
    saved = [];
    await render(<Calls />);
  });

  it.each([
    ['stored: cleared', { status: 'done', answer: null }, NONE, false],
    ['stored after the user left: cleared', { status: 'left' }, NONE, false],
    ['refused: an edit again, counted', { status: 'failed', error: new Error('500') }, { driver: 'd1', car: 'v1' }, true],
    ['refused after the user left: an edit again', { status: 'left', error: new Error('500') }, { driver: 'd1', car: 'v1' }, true],
    ['no answer: an edit again, counted', { status: 'unknown' }, { driver: 'd1', car: 'v1' }, true],
    ['not started: an edit again, counted', { status: 'refused' }, { driver: 'd1', car: 'v1' }, true],
  ] as const)('is not counted until its write answers; %s', async (_name, outcome, after, counted) => {
    await choose({ driver: 'd1', car: 'v1' });
    const w = held();
    let sent: Promise<SaveAnswer> = Promise.resolve();
    act(() => void (sent = map.send('c1', chosen(), w.write, true)));
    expect(asked()).toBe(false);
    act(() => useStore.setState({ activePage: 'ayarlar' }));
    await w.answer(outcome);
    await act(() => sent);
    expect(chosen()).toEqual(after);
    expect(asked()).toBe(counted);
  });

  it.each([
    ['its values sent: cleared once stored', (write: () => Promise<SaveAnswer>) => map.send('c1', chosen(), write, true), []],
    ['waiting for a write that adds to it: kept', (write: () => Promise<SaveAnswer>) => map.waitFor('c1', chosen(), write), ['taksi|b1||c1']],
  ])('is not sent again by "Kaydet ve Devam Et" while its write runs; %s', async (_name, start, after) => {
    await choose({ driver: 'd1', car: 'v1' });
    const w = held();
    act(() => void start(w.write));
    await act(() => guardSaveAndContinue());
    expect(saved).toEqual([]);
    await w.answer({ status: 'done', answer: null });
    expect(keys()).toEqual(after);
  });

  it.each([
    ['stored: the question sends it whole, then moves', { status: 'done', answer: null }, [{ driver: 'd1', car: 'v2' }], [], 'siparisler'],
    ['refused: the user stays, the edit offered again', { status: 'failed', error: new Error('500') }, [], ['taksi|b1||c1'], 'ayarlar'],
  ] as const)('changed while its write runs: counted, and the question waits for that write; %s', async (_name, outcome, sends, left, at) => {
    await choose({ driver: 'd1', car: 'v1' });
    const w = held();
    act(() => void map.send('c1', chosen(), w.write, true));
    await choose({ driver: 'd1', car: 'v2' });
    expect(asked()).toBe(true);
    let moved: Promise<void> = Promise.resolve();
    act(() => void (moved = guardSaveAndContinue()));
    expect(saved).toEqual([]);
    await w.answer(outcome);
    await act(() => moved);
    expect(saved).toEqual(sends);
    expect(keys()).toEqual(left);
    expect(useStore.getState().activePage).toBe(at);
  });
});
