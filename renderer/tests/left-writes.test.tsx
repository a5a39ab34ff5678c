// @vitest-environment jsdom
// A write is the panel's until it answers, whatever started it: a bare press
// and a dialog alike make leaving ask, a failure after the user left is told
// where the user is with what was sent kept for the return, and a send that
// got no answer is no failure.
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FormDialog, TextField } from '@/components/kit/Fields';
import { takeKeptEdit, useLeftSave, type LeftSave } from '@/components/kit/leftSave';
import { useWrite, type Write, type WriteOutcome } from '@/components/kit/useWrite';
import { ApiFetchError, apiClient } from '@/lib/api';
import { knowBusinesses } from '@/lib/door';
import { guardCancel, guardSaveAndContinue, tryAction, useUnsavedGuard } from '@/lib/navigation';
import { useStore, type BusinessEntry } from '@/lib/store';
import { useToastStore } from '@/lib/toast';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();
const adapter = apiClient.defaults.adapter;
/** The answer of the one request in flight, settled by the test. */
let answer: { resolve: (data: unknown) => void; reject: (error: unknown) => void } | null = null;

beforeEach(() => {
  knowBusinesses([
    { id: 'b1', name: 'Ayşe Kafe', branches: [{ id: 'br1', name: 'Merkez' }, { id: 'br2', name: 'Sahil' }] } as BusinessEntry,
    { id: 'b2', name: 'Deniz Otel' } as BusinessEntry,
  ]);
  useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', activePage: 'randevular', keptEdits: {} });
  useToastStore.setState({ toast: null });
  apiClient.defaults.adapter = (config) =>
    new Promise((resolve, reject) => {
      answer = { resolve: (data) => resolve({ data, status: 200, statusText: 'OK', headers: {}, config }), reject };
    });
});
afterEach(() => {
  apiClient.defaults.adapter = adapter;
  answer = null;
  guardCancel();
});

/** The request has reached the client's adapter. */
const sent = () => vi.waitFor(() => expect(answer).not.toBeNull());
const toast = () => useToastStore.getState().toast?.message ?? null;
const refused = () => new ApiFetchError('Sunucu hatası', 500);
// No answer within the client's limit, as the client reports it.
const timedOut = () => Object.assign(new Error('timeout of 15000ms exceeded'), { isAxiosError: true, code: 'ECONNABORTED' });

/** Leaves for another business through the guard's question, as the sidebar does. */
async function leaveAsked() {
  const moved = () => useStore.setState({ businessId: 'b2', selectedBranchId: null, activePage: 'dashboard' });
  expect(tryAction({ type: 'navigate', target: 'dashboard', run: moved })).toBe(false);
  expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, isSaving: true });
  await act(() => guardSaveAndContinue());
  expect(useStore.getState().businessId).toBe('b2');
}

describe('a bare write (a press, no form)', () => {
  let write!: Write;
  function Press() {
    write = useWrite();
    return null;
  }
  const start = (label = 'randevu onayı') => {
    let outcome!: Promise<WriteOutcome<unknown>>;
    act(() => {
      outcome = write.run({ label, keep: { name: 'confirm', value: () => ({ id: 'a1' }) }, work: (kit) => kit.send('post', '/api/x') });
    });
    return outcome;
  };

  it('makes leaving ask, tells its failure where the user is and keeps what it sent for the return', async () => {
    act(() => view.root.render(<Press />));
    expect(tryAction({ type: 'navigate', target: 'dashboard', run: () => {} })).toBe(true);
    const outcome = start();
    await leaveAsked();
    await act(async () => answer!.reject(refused()));
    expect((await outcome).status).toBe('left');
    expect(toast()).toBe('Ayşe Kafe — Merkez — Randevular: randevu onayı kaydedilemedi. Yazdıklarınız sayfaya döndüğünüzde sizi bekliyor.');
    expect(useUnsavedGuard.getState().isSaving).toBe(false);
    // Offered once, on the return to its own business, branch and page.
    expect(takeKeptEdit('confirm')).toBeUndefined();
    act(() => useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', activePage: 'randevular' }));
    expect(takeKeptEdit('confirm')).toEqual({ id: 'a1' });
    expect(takeKeptEdit('confirm')).toBeUndefined();
  });

  it('tells nothing and keeps nothing when the write left behind is stored', async () => {
    act(() => view.root.render(<Press />));
    const outcome = start();
    await leaveAsked();
    await act(async () => answer!.resolve({ ok: true }));
    expect((await outcome).status).toBe('left');
    expect(toast()).toBeNull();
    expect(useStore.getState().keptEdits).toEqual({});
  });

  it('calls a send without an answer unknown, not failed, and says the page shows what is stored', async () => {
    let failed = false;
    act(() => view.root.render(<Press />));
    let outcome!: Promise<WriteOutcome<unknown>>;
    act(() => {
      outcome = write.run({ label: 'randevu onayı', work: (kit) => kit.send('post', '/api/x'), failed: () => (failed = true) });
    });
    await sent();
    await act(async () => answer!.reject(timedOut()));
    expect((await outcome).status).toBe('unknown');
    expect(failed).toBe(false);
    expect(toast()).toBe('Ayşe Kafe — Merkez — Randevular: randevu onayı için yanıt gelmedi. Kayıt yeniden okundu; sayfada kayıtlı olan gösteriliyor.');
  });
});

describe('a bare dialog', () => {
  function NewAppointment() {
    const write = useWrite({ level: 'business' });
    // A dialog whose save failed after the user left opens again with its values.
    const [values, setValues] = useState<{ name: string } | null>(() => takeKeptEdit<{ name: string }>('new-appointment') ?? null);
    const latest = values;
    return (
      <>
        <button type="button" onClick={() => setValues({ name: '' })}>
          Yeni
        </button>
        <FormDialog
          open={values !== null}
          title="Yeni Randevu"
          submitLabel="Randevu Oluştur"
          busy={write.anyBusy}
          onClose={() => setValues(null)}
          onSubmit={() =>
            void write.run({
              keep: { name: 'new-appointment', value: () => latest },
              work: (kit) => kit.send('post', '/api/appointments', latest),
              done: () => setValues(null),
            })
          }
        >
          <TextField label="Müşteri" value={values?.name ?? ''} onChange={(e) => setValues({ name: e.target.value })} />
        </FormDialog>
      </>
    );
  }
  const field = () => document.querySelector<HTMLInputElement>('[role="dialog"] input, [aria-modal="true"] input');

  it('makes leaving ask while its save runs and comes back with its values after a failure told elsewhere', async () => {
    act(() => view.root.render(<NewAppointment key="b1" />));
    act(() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Yeni')!.click());
    const input = field()!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'Can Müşteri');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    act(() => input.form!.requestSubmit());
    await sent();
    await leaveAsked();
    act(() => view.root.render(<NewAppointment key="b2" />));
    expect(field()).toBeNull();
    await act(async () => answer!.reject(refused()));
    expect(toast()).toContain('Ayşe Kafe — Merkez — Randevular');
    act(() => useStore.setState({ businessId: 'b1', selectedBranchId: 'br1', activePage: 'randevular' }));
    act(() => view.root.render(<NewAppointment key="b1-again" />));
    expect(field()?.value).toBe('Can Müşteri');
  });
});

describe("a business-wide write left for another of its business's branches", () => {
  let write!: Write;
  function Form() {
    write = useWrite({ level: 'business' });
    return null;
  }
  const cases = [
    { name: 'refused: told where the user is, with what was sent kept for its business', settle: () => answer!.reject(refused()), stored: false },
    { name: 'stored: nothing told, nothing kept', settle: () => answer!.resolve({ ok: true }), stored: true },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      act(() => view.root.render(<Form />));
      let failedHere = false;
      let outcome!: Promise<WriteOutcome<unknown>>;
      act(() => {
        outcome = write.run({
          keep: { name: 'gallery', value: () => ['salon.png'] },
          work: (kit) => kit.send('put', '/api/x'),
          failed: () => (failedHere = true),
        });
      });
      await sent();
      // The branch switch asks while the save runs; the user goes on.
      expect(tryAction({ type: 'navigate', target: 'br2', run: () => useStore.setState({ selectedBranchId: 'br2' }) })).toBe(false);
      await act(() => guardSaveAndContinue());
      expect(useStore.getState().selectedBranchId).toBe('br2');
      await act(async () => c.settle());
      expect((await outcome).status).toBe(c.stored ? 'done' : 'failed');
      if (c.stored) {
        expect(toast()).toBeNull();
        expect(useStore.getState().keptEdits).toEqual({});
        return;
      }
      expect(toast()).toBe('Ayşe Kafe — Merkez — Randevular: değişiklikler kaydedilemedi. Yazdıklarınız sayfaya döndüğünüzde sizi bekliyor.');
      // The page's own line is still told in its business-wide list.
      expect(failedHere).toBe(true);
      // The record is the business's: offered in any of its branches, once.
      expect(takeKeptEdit('gallery')).toEqual(['salon.png']);
      expect(takeKeptEdit('gallery')).toBeUndefined();
    });
  }
});

describe('a form that stays mounted while the user moves to another branch', () => {
  it('keeps what it held as the user left, not the values it took up in the new branch', () => {
    let left!: LeftSave<string>;
    let holds = '+90 216 111 22 33';
    function Form() {
      left = useLeftSave<string>('branch-form', 'branch', () => holds);
      return null;
    }
    act(() => view.root.render(<Form />));
    left.started();
    left.leave();
    // The form follows the branch it is shown for now.
    act(() => useStore.setState({ selectedBranchId: 'br2' }));
    holds = '+90 216 555 09 09';
    left.ended(false, (asLeft) => asLeft ?? holds);
    expect(takeKeptEdit('branch-form')).toBeUndefined();
    act(() => useStore.setState({ selectedBranchId: 'br1' }));
    expect(takeKeptEdit('branch-form')).toBe('+90 216 111 22 33');
  });
});
