// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AmountInput } from '@/components/kit/AmountField';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { FrameState, PageBody } from '@/components/kit/PageFrame';
import SaveBar from '@/components/kit/SaveBar';
import Toggle, { type ToggleProps } from '@/components/kit/Toggle';
import { confirmDialog } from '@/components/kit/confirmDialog';
import TimeField, { readClock } from '@/components/kit/TimeField';
import WindowedGrid, { useMatchesMedia } from '@/components/kit/WindowedGrid';
import { DataTable, type Column } from '@/components/kit/Rows';
import { useDirtyForm, useRunningSave, useSentField, useUnsavedSource, type DirtyForm } from '@/components/kit/useDirtyForm';
import { takeKeptEdit } from '@/components/kit/leftSave';
import { SWRConfig } from 'swr';
import { ApiFetchError, apiClient } from '@/lib/api';
import { useBusinessList, type BusinessList } from '@/lib/businessList';
import type { SaveAnswer } from '@/components/kit/useWrite';
import { applyRecordChange } from '@/lib/listWrite';
import { knowBusinesses, openRecord } from '@/lib/door';
import { guardCancel, guardRevert, guardSaveAndContinue, navigateTo, useUnsavedGuard } from '@/lib/navigation';
import { useStore, type BusinessEntry } from '@/lib/store';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

const render = (node: React.ReactNode) => act(() => view.root.render(node));
const button = (text: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text) as HTMLButtonElement;

describe('frame states', () => {
  it.each<[string, Parameters<typeof FrameState>[0], string]>([
    ['no business wins over everything', { noBusinessText: 'İşletme seçin', loading: true, error: 'x' }, 'İşletme seçin'],
    ['loading wins over an error', { loading: true, error: 'Hata' }, 'Yükleniyor...'],
    ['an error wins over empty', { error: 'Sunucu hatası', emptyText: 'Boş' }, 'Sunucu hatası'],
    ['empty', { emptyText: 'Sipariş yok' }, 'Sipariş yok'],
    ['content', {}, 'İçerik'],
  ])('%s', (_name, props, text) => {
    render(
      <PageBody>
        <FrameState {...props}>İçerik</FrameState>
      </PageBody>,
    );
    expect(view.host.querySelector('[data-onboarding-id="page-tour-body"]')?.textContent).toContain(text);
  });

  it('marks the loading picture for the keep-alive and offers a retry on failure', () => {
    render(<FrameState loading />);
    expect(view.host.querySelector('[data-route-loading="page"]')).not.toBeNull();
    let retried = 0;
    render(<FrameState error="Bağlantı yok" onRetry={() => (retried += 1)} retryLabel="Tekrar Dene" />);
    expect(view.host.querySelector('[data-route-loading]')).toBeNull();
    act(() => button('Tekrar Dene').click());
    expect(retried).toBe(1);
  });
});

describe('on/off switch', () => {
  const sw = () => view.host.querySelector<HTMLButtonElement>('[role="switch"]');

  it.each<[string, Partial<ToggleProps>, string | null, string]>([
    ['the label names it and stands beside it', { label: 'Aktif' }, 'Aktif', 'Aktif'],
    ['a hidden label still names it', { label: 'Aktif Et', showLabel: false }, 'Aktif Et', ''],
    ['a shown text leaves the name to the label', { label: 'Kahve Keyfi', text: 'Açık' }, 'Kahve Keyfi', 'Açık'],
    ['an outside heading names it instead', { label: 'x', labelledBy: 'h' }, null, ''],
  ])('%s', (_name, props, name, shown) => {
    render(<Toggle on onChange={() => {}} {...props} />);
    expect(sw()?.getAttribute('aria-label')).toBe(name);
    expect(sw()?.getAttribute('aria-labelledby')).toBe(props.labelledBy ?? null);
    expect(view.host.textContent).toBe(shown);
  });

  it('flips from the switch and from its text, never while disabled or busy', () => {
    const seen: boolean[] = [];
    function Host({ disabled = false, busy = false }) {
      const [on, setOn] = useState(false);
      return <Toggle on={on} label="Yayında" disabled={disabled} busy={busy} onChange={(next) => (seen.push(next), setOn(next))} />;
    }
    render(<Host />);
    expect(sw()?.getAttribute('aria-checked')).toBe('false');
    act(() => sw()!.click());
    expect(sw()?.getAttribute('aria-checked')).toBe('true');
    act(() => view.host.querySelector('label > span')!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(seen).toEqual([true, false]);
    render(<Host disabled />);
    act(() => sw()!.click());
    expect(seen).toEqual([true, false]);
    render(<Host busy />);
    expect(sw()).toBeNull();
    expect(view.host.querySelector('[aria-label="Yayında"]')).not.toBeNull();
  });
});

describe('confirmDialog', () => {
  const ask = async (opts = {}) => {
    let answer: Promise<boolean>;
    await act(async () => {
      answer = confirmDialog({ title: 'Folio kapat', description: 'Emin misiniz?', ...opts });
    });
    // Wrapped: an async function would wait for the answer it returns.
    return { answer: answer! };
  };
  const dialog = () => document.querySelector('[data-testid="confirm-dialog"]');

  it('answers true for confirm and shows the default texts', async () => {
    const { answer } = await ask();
    expect(dialog()?.textContent).toContain('Emin misiniz?');
    expect(button('Vazgeç')).toBeTruthy();
    await act(async () => button('Onayla').click());
    expect(await answer).toBe(true);
    expect(dialog()).toBeNull();
  });

  it('answers false for cancel, Escape and the backdrop', async () => {
    let { answer } = await ask({ cancelText: 'Hayır', confirmText: 'Kapat', destructive: true });
    expect(button('Kapat').className).toContain('btn-danger');
    await act(async () => button('Hayır').click());
    expect(await answer).toBe(false);

    ({ answer } = await ask());
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(await answer).toBe(false);

    ({ answer } = await ask());
    const backdrop = dialog()!.parentElement!;
    await act(async () => backdrop.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(await answer).toBe(false);
  });

  it('answers an open question false when another is asked', async () => {
    const { answer: first } = await ask({ title: 'Bir' });
    const { answer: second } = await ask({ title: 'İki' });
    expect(await first).toBe(false);
    expect(dialog()?.textContent).toContain('İki');
    await act(async () => button('Onayla').click());
    expect(await second).toBe(true);
  });

  it.each([
    ['a destructive question starts on the safe answer', true, 'Vazgeç'],
    ['any other question starts on its confirm button', false, 'Onayla'],
  ])('%s', async (_name, destructive, focused) => {
    const { answer } = await ask({ destructive });
    expect(document.activeElement?.textContent).toBe(focused);
    // Enter on the focused button answers it, so a destructive question is never accepted by Enter alone.
    await act(async () => (document.activeElement as HTMLButtonElement).click());
    expect(await answer).toBe(!destructive);
  });
});

describe('dirty tracking over the unsaved-changes guard', () => {
  let saveResult: boolean;
  let saved: string[];

  function Form({ loaded }: { loaded: string }) {
    const form = useDirtyForm(loaded, async (v) => {
      saved.push(v);
      return saveResult;
    }, 'test-form');
    return (
      <div>
        <input value={form.value} onChange={(e) => form.setValue(e.target.value)} />
        <span data-testid="value">{form.value}</span>
        <SaveBar form={form} />
      </div>
    );
  }

  function Switchable() {
    const [shown, setShown] = useState(true);
    return (
      <>
        <button type="button" onClick={() => setShown(false)}>
          gizle
        </button>
        {shown && <Form loaded="Kafe" />}
      </>
    );
  }

  const edit = (text: string) =>
    act(() => {
      const input = view.host.querySelector('input')!;
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      set.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const value = () => view.host.querySelector('[data-testid="value"]')!.textContent;

  beforeEach(() => {
    saveResult = true;
    saved = [];
    act(() => useStore.setState({ activePage: 'ayarlar' }));
  });

  it('is clean until edited, and the save bar shows while dirty', () => {
    render(<Form loaded="Kafe" />);
    expect(useUnsavedGuard.getState().isDirty).toBe(false);
    expect(view.host.querySelector('[data-testid="save-bar"]')).toBeNull();
    edit('Kafe 2');
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
    expect(view.host.querySelector('[data-testid="save-bar"]')).not.toBeNull();
    edit('Kafe');
    expect(useUnsavedGuard.getState().isDirty).toBe(false);
  });

  it('holds a move to another page until the user reverts', () => {
    render(<Form loaded="Kafe" />);
    edit('Yeni ad');
    act(() => navigateTo('siparisler'));
    expect(useStore.getState().activePage).toBe('ayarlar');
    expect(useUnsavedGuard.getState().dialogOpen).toBe(true);
    act(() => guardRevert());
    expect(useStore.getState().activePage).toBe('siparisler');
    expect(value()).toBe('Kafe');
  });

  it('saves through the guard; a failed save keeps the edits and the page', async () => {
    render(<Form loaded="Kafe" />);
    edit('Yeni ad');
    saveResult = false;
    act(() => navigateTo('siparisler'));
    await act(async () => guardSaveAndContinue());
    expect(saved).toEqual(['Yeni ad']);
    expect(useStore.getState().activePage).toBe('ayarlar');
    expect(useUnsavedGuard.getState().isDirty).toBe(true);

    saveResult = true;
    act(() => navigateTo('siparisler'));
    await act(async () => guardSaveAndContinue());
    expect(useStore.getState().activePage).toBe('siparisler');
    expect(useUnsavedGuard.getState().isDirty).toBe(false);
  });

  it('takes newly loaded values only while clean', () => {
    render(<Form loaded="Kafe" />);
    render(<Form loaded="Kafe A" />);
    expect(value()).toBe('Kafe A');
    edit('Benim');
    render(<Form loaded="Kafe B" />);
    expect(value()).toBe('Benim');
  });

  it('leaves the guard when the form goes away', () => {
    render(<Switchable />);
    edit('x');
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
    act(() => button('gizle').click());
    expect(useUnsavedGuard.getState().isDirty).toBe(false);
    expect(useUnsavedGuard.getState().sources.size).toBe(0);
  });
});

describe('a dirty form: its baseline and what a save refills', () => {
  type Shop = { name: string; phone: string; email: string };
  const STORED: Shop = { name: 'Kafe', phone: '111', email: 'a@kafe.test' };
  let form!: DirtyForm<Shop>;
  let sent: { value: Shop; base: Shop }[];
  let answer: { resolve: (ok: SaveAnswer) => void } | null;

  function ShopForm({ loaded }: { loaded: Shop }) {
    form = useDirtyForm<Shop>(
      loaded,
      (value, base) => {
        sent.push({ value, base });
        return new Promise<SaveAnswer>((resolve) => (answer = { resolve }));
      },
      'shop-form',
    );
    return null;
  }

  const edit = (change: Partial<Shop>) => act(() => form.setValue((v) => ({ ...v, ...change })));
  const finish = async (ok: SaveAnswer = true) => {
    await act(async () => answer?.resolve(ok));
  };

  beforeEach(() => {
    sent = [];
    answer = null;
    act(() => useStore.setState({ activePage: 'ayarlar' }));
  });

  it('measures a change against the copy the edit started from when the read answers again meanwhile', async () => {
    render(<ShopForm loaded={STORED} />);
    edit({ phone: '222' });
    // A restored connection: the read answers with an e-mail stored elsewhere.
    const elsewhere = { ...STORED, email: 'b@kafe.test' };
    render(<ShopForm loaded={elsewhere} />);
    expect(form.value).toEqual({ name: 'Kafe', phone: '222', email: 'b@kafe.test' });
    expect(form.dirty).toBe(true);
    let saving!: Promise<boolean>;
    act(() => void (saving = form.save()));
    // The save lays the change from `base` to `value` on a fresh read: only the phone is the user's.
    const { value, base } = sent[0];
    expect(applyRecordChange({ ...elsewhere, name: 'Kafe & Pastane' }, base, value)).toEqual({ name: 'Kafe & Pastane', phone: '222', email: 'b@kafe.test' });
    await finish();
    expect(await saving).toBe(true);
    expect(form.dirty).toBe(false);
  });

  it('keeps what was typed while the save ran, refills the sent fields from the read, and stays dirty', async () => {
    render(<ShopForm loaded={STORED} />);
    edit({ phone: ' 222 ' });
    act(() => void form.save());
    // What is being saved is no edit to show, but until its answer leaving waits for it.
    expect(form.dirty).toBe(false);
    expect(useUnsavedGuard.getState()).toMatchObject({ isDirty: false, isSaving: true });
    edit({ name: 'Kafe & Pastane' });
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
    // The service stored the phone trimmed; its read comes with the answer.
    render(<ShopForm loaded={{ ...STORED, phone: '222' }} />);
    await finish();
    expect(form.value).toEqual({ name: 'Kafe & Pastane', phone: '222', email: 'a@kafe.test' });
    expect(form.dirty).toBe(true);
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
  });

  /** The phone typed and saved, and the user gone on through the question ("Kaydet ve Devam Et") while the save runs. */
  async function leaveWhileSaving() {
    knowBusinesses([{ id: 'b1', name: 'Ayşe Kafe' } as BusinessEntry]);
    act(() => useStore.setState({ businessId: 'b1', selectedBranchId: null }));
    render(<ShopForm loaded={STORED} />);
    edit({ phone: '222' });
    act(() => void form.save());
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState().dialogOpen).toBe(true);
    await act(async () => guardSaveAndContinue());
    expect(useStore.getState().activePage).toBe('siparisler');
  }

  it('tells the failure of a save the user left running where the user is, and keeps the typed change for the return', async () => {
    await leaveWhileSaving();
    // The page went away with the user; then its save fails.
    render(null);
    await finish(false);
    // The failure itself is told by the write kit the save went through (tests/left-writes).
    act(() => useStore.setState({ activePage: 'ayarlar' }));
    render(<ShopForm loaded={{ ...STORED, email: 'b@kafe.test' }} />);
    expect(form.value).toEqual({ ...STORED, phone: '222', email: 'b@kafe.test' });
    expect(form.dirty).toBe(true);
  });

  it.each<[string, SaveAnswer, boolean]>([
    ['stored', { status: 'done', answer: null }, true],
    ['stored after the user left its business', { status: 'left' }, true],
    ['failed', { status: 'failed', error: new Error('500') }, false],
    ['failed after the user left its business', { status: 'left', error: new Error('500') }, false],
    ['refused before it was sent', { status: 'refused' }, false],
  ])("reads the write's outcome as the save's answer: %s", async (_name, outcome, stored) => {
    render(<ShopForm loaded={STORED} />);
    edit({ phone: '222' });
    let saving!: Promise<boolean>;
    act(() => void (saving = form.save()));
    await finish(outcome);
    expect(await saving).toBe(stored);
    // A failure leaves the form dirty beside it.
    expect(form.dirty).toBe(!stored);
    expect(useUnsavedGuard.getState().isDirty).toBe(!stored);
  });

  it('forgets the typed change of a failed save the user left once the session ends', async () => {
    await leaveWhileSaving();
    render(null);
    await finish(false);
    act(() => useStore.getState().logout());
    // Someone signs in again on the same business.
    act(() => useStore.setState({ businessId: 'b1', selectedBranchId: null, activePage: 'ayarlar' }));
    render(<ShopForm loaded={STORED} />);
    expect(form.value).toEqual(STORED);
    expect(form.dirty).toBe(false);
  });

  it('forgets the typed change of a failed save the user left once a re-read of the business list no longer holds its business', async () => {
    // The list as the service answers it now: a failure, or the businesses the user still has.
    let listed: unknown[] | null = [{ id: 'b2' }, { uuid: 'b1' }];
    const before = apiClient.defaults.adapter;
    apiClient.defaults.adapter = async (config) => {
      if (listed === null) throw new ApiFetchError('Sunucu hatası', 500);
      return { data: { businesses: listed }, status: 200, statusText: 'OK', headers: {}, config };
    };
    let list!: BusinessList;
    function Sidebar() {
      list = useBusinessList();
      return null;
    }
    const readAgain = async (answer: unknown[] | null) => {
      listed = answer;
      await act(async () => void (await list.read.mutate()));
    };
    try {
      await leaveWhileSaving();
      render(null);
      await finish(false);
      const kept = () => Object.keys(useStore.getState().keptEdits);
      expect(kept()).toHaveLength(1);
      await act(async () => view.root.render(<SWRConfig value={{ provider: () => new Map() }}><Sidebar /></SWRConfig>));
      // Listed by its other id, or not read at all: the change waits.
      await readAgain([{ id: 'b2' }, { uuid: 'b1' }]);
      await readAgain(null);
      expect(list.read.status).toBe('error');
      expect(kept()).toHaveLength(1);
      // Access taken away elsewhere.
      await readAgain([{ id: 'b2' }]);
      expect(kept()).toEqual([]);
      act(() => useStore.setState({ activePage: 'ayarlar' }));
      render(<ShopForm loaded={STORED} />);
      expect(form.value).toEqual(STORED);
      expect(form.dirty).toBe(false);
    } finally {
      apiClient.defaults.adapter = before;
    }
  });

  it('keeps the edit unsaved when the save fails, and reverts to what was read last', async () => {
    render(<ShopForm loaded={STORED} />);
    edit({ phone: '222' });
    act(() => void form.save());
    await finish(false);
    expect(form.value.phone).toBe('222');
    expect(form.dirty).toBe(true);
    expect(useUnsavedGuard.getState()).toMatchObject({ isDirty: true, isSaving: false });
    render(<ShopForm loaded={{ ...STORED, phone: '333' }} />);
    expect(form.value.phone).toBe('222');
    act(() => form.revert());
    expect(form.value).toEqual({ ...STORED, phone: '333' });
    expect(form.dirty).toBe(false);
  });
});

describe('a single field sent on its own', () => {
  let answer: { resolve: (a: SaveAnswer) => void } | null;
  let saving!: Promise<boolean>;

  // A deposit-like field: what it holds is sent alone, and a failure keeps it.
  function Deposit() {
    const [text, setText] = useState<string | null>(() => takeKeptEdit<string>('deposit') ?? null);
    const [save, running, leave] = useRunningSave(() => new Promise<SaveAnswer>((resolve) => (answer = { resolve })), { name: 'deposit', kept: () => text });
    useUnsavedSource(text !== null, save, () => setText(null), 'deposit', { saving: running, leave });
    return (
      <>
        <input aria-label="Depozito" value={text ?? '50'} onChange={(e) => setText(e.target.value)} />
        <button type="button" onClick={() => void (saving = save())}>
          Kaydet
        </button>
      </>
    );
  }

  beforeEach(() => {
    answer = null;
    knowBusinesses([{ id: 'b1', name: 'Ayşe Kafe' } as BusinessEntry, { id: 'b2', name: 'Deniz Otel' } as BusinessEntry]);
    act(() => useStore.setState({ businessId: 'b1', selectedBranchId: null, activePage: 'taksi' }));
  });
  afterEach(() => guardCancel());

  const typeDeposit = (text: string) =>
    act(() => {
      const input = view.host.querySelector<HTMLInputElement>('input[aria-label="Depozito"]')!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });

  it("reads the write's outcome, and a failure of a save the user left keeps the typed value for the return", async () => {
    render(<Deposit />);
    typeDeposit('75');
    act(() => button('Kaydet').click());
    expect(useUnsavedGuard.getState().isSaving).toBe(true);
    // The user goes on to another business while it runs.
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState().dialogOpen).toBe(true);
    await act(async () => guardSaveAndContinue());
    act(() => useStore.setState({ businessId: 'b2' }));
    render(null);
    await act(async () => answer?.resolve({ status: 'left', error: new Error('500') }));
    expect(await saving).toBe(false);
    // Back in the business the save was for: the typed deposit is there, still unsaved.
    act(() => useStore.setState({ businessId: 'b1', activePage: 'taksi' }));
    render(<Deposit />);
    expect(view.host.querySelector<HTMLInputElement>('input[aria-label="Depozito"]')!.value).toBe('75');
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
  });

  it('types a field in again on its return, on its page and in its business only, when a save the user left fails', async () => {
    function Note() {
      const [note, setNote] = useState('');
      const [send] = useSentField((_note: string) => new Promise<SaveAnswer>((resolve) => (answer = { resolve })), 'note', {
        typed: note !== '',
        send: (): Promise<boolean> => send(note),
        revert: () => setNote(''),
        value: note,
        restore: setNote,
      });
      return (
        <>
          <input aria-label="Not" value={note} onChange={(e) => setNote(e.target.value)} />
          <button type="button" onClick={() => void (saving = send(note))}>
            Gönder
          </button>
        </>
      );
    }
    const field = () => view.host.querySelector<HTMLInputElement>('input[aria-label="Not"]')!;
    const typeNote = (text: string) =>
      act(() => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field(), text);
        field().dispatchEvent(new Event('input', { bubbles: true }));
      });
    render(<Note />);
    typeNote('Kapıda teslim');
    act(() => button('Gönder').click());
    // Typed on while it runs: what the field holds is what comes back.
    typeNote('Kapıda teslim, zile basmayın');
    act(() => navigateTo('siparisler'));
    await act(async () => guardSaveAndContinue());
    act(() => useStore.setState({ businessId: 'b2' }));
    render(null);
    await act(async () => answer?.resolve({ status: 'left', error: new Error('500') }));
    expect(await saving).toBe(false);
    for (const [businessId, activePage] of [['b2', 'taksi'], ['b1', 'siparisler']]) {
      act(() => useStore.setState({ businessId, activePage }));
      render(<Note />);
      expect(field().value, `${businessId} ${activePage}`).toBe('');
      render(null);
    }
    act(() => useStore.setState({ businessId: 'b1', activePage: 'taksi' }));
    render(<Note />);
    expect(field().value).toBe('Kapıda teslim, zile basmayın');
    expect(useUnsavedGuard.getState().isDirty).toBe(true);
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, isSaving: false });
  });

  it('counts a running save of a field as unsaved: leaving waits or stays, and nothing sent is taken back', async () => {
    function Note() {
      const [send] = useSentField((_note: string) => new Promise<SaveAnswer>((resolve) => (answer = { resolve })), 'note');
      return (
        <button type="button" onClick={() => void (saving = send('Kapıda teslim'))}>
          Gönder
        </button>
      );
    }
    render(<Note />);
    act(() => button('Gönder').click());
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, isSaving: true, isDirty: false });
    act(() => guardRevert());
    expect(useStore.getState().activePage).toBe('taksi');
    act(() => guardCancel());
    expect(useStore.getState().activePage).toBe('taksi');
    await act(async () => answer?.resolve({ status: 'failed', error: new Error('500') }));
    expect(await saving).toBe(false);
    expect(useUnsavedGuard.getState().isSaving).toBe(false);
    act(() => navigateTo('siparisler'));
    expect(useStore.getState().activePage).toBe('siparisler');
  });

  it('counts a field typed and not sent as unsaved: its save runs its checks, and Geri Al gives it up', async () => {
    const sent: string[] = [];
    let type!: (note: string) => void;
    function Note() {
      const [note, setNote] = useState(' ');
      type = setNote;
      // Its answer empties the field, as a page's does.
      const [send] = useSentField(async (n: string) => {
        sent.push(n);
        setNote((now) => (now === n ? '' : now));
      }, 'note', {
        typed: note !== '',
        send: () => submit(),
        revert: () => setNote(''),
        value: note,
        restore: setNote,
      });
      const submit = (): boolean | Promise<boolean> => (note.trim() === '' ? false : send(note));
      return <output>{note}</output>;
    }
    render(<Note />);
    // Only blanks typed: its save refuses them, and the user stays.
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, isDirty: true, isSaving: false });
    await act(async () => guardSaveAndContinue());
    expect(useStore.getState().activePage).toBe('taksi');
    expect(sent).toEqual([]);
    act(() => type('Kapıda teslim'));
    act(() => navigateTo('siparisler'));
    await act(async () => guardSaveAndContinue());
    expect(sent).toEqual(['Kapıda teslim']);
    expect(useStore.getState().activePage).toBe('siparisler');
    act(() => type('Zile basmayın'));
    act(() => navigateTo('taksi'));
    act(() => guardRevert());
    expect(view.host.querySelector('output')!.textContent).toBe('');
    expect(useStore.getState().activePage).toBe('taksi');
    expect(sent).toEqual(['Kapıda teslim']);
  });
});

describe("a form's checks on every way it is saved", () => {
  type Stay = { checkIn: string; note: string };
  let sent: Stay[];

  // The note may not be empty; the time field holds what it cannot read on its own.
  function StayForm() {
    const form = useDirtyForm<Stay>({ checkIn: '14:00', note: 'Sessiz oda' }, (v) => void sent.push(v), 'stay-form', undefined, {
      check: (v) => v.note.trim() !== '',
    });
    return (
      <form ref={form.root} onSubmit={form.submit}>
        <TimeField aria-label="Giriş saati" value={form.value.checkIn} onChange={(checkIn) => form.setValue((v) => ({ ...v, checkIn }))} />
        <input aria-label="Not" value={form.value.note} onChange={(e) => form.setValue((v) => ({ ...v, note: e.target.value }))} />
        <button type="submit">Kaydet</button>
      </form>
    );
  }

  const typeInto = (label: string, text: string) =>
    act(() => {
      const input = view.host.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });

  const ways: [string, () => Promise<void>][] = [
    ['its button', async () => act(() => button('Kaydet').click())],
    ["the form's own submit", async () => act(() => view.host.querySelector('form')!.requestSubmit())],
    [
      '"Kaydet ve Devam Et"',
      async () => {
        act(() => navigateTo('siparisler'));
        await act(async () => guardSaveAndContinue());
      },
    ],
    [
      'a save started by the door',
      async () => {
        await act(async () => openRecord({ page: 'siparisler' }));
        await act(async () => guardSaveAndContinue());
      },
    ],
  ];
  const unreadable: [string, () => void, string | null][] = [
    ['a time it cannot read', () => typeInto('Giriş saati', '25:00'), 'Saat okunamadı (ör. 17:30)'],
    ['a value its check refuses', () => typeInto('Not', ' '), null],
  ];

  beforeEach(() => {
    sent = [];
    act(() => useStore.setState({ activePage: 'ayarlar' }));
  });
  afterEach(() => guardCancel());

  it.each(ways.flatMap(([way, save]) => unreadable.map(([what, type, named]) => [what, way, type, save, named] as const)))(
    'refuses %s on %s, and the page stays',
    async (_what, _way, type, save, named) => {
      render(<StayForm />);
      // Another field edited too, so that the form is dirty by a value it can read.
      if (named) typeInto('Not', 'Deniz manzarası');
      type();
      await save();
      expect(sent).toEqual([]);
      expect(useStore.getState().activePage).toBe('ayarlar');
      expect(view.host.querySelector('[role="alert"]')?.textContent ?? null).toBe(named);
    },
  );

  it('asks before leaving a time typed that the form cannot read yet, though no value changed', async () => {
    render(<StayForm />);
    typeInto('Giriş saati', '25:00');
    expect(useUnsavedGuard.getState().isDirty).toBe(false);
    act(() => navigateTo('siparisler'));
    expect(useUnsavedGuard.getState().dialogOpen).toBe(true);
    expect(useStore.getState().activePage).toBe('ayarlar');
    typeInto('Giriş saati', '15:00');
    await act(async () => guardSaveAndContinue());
    expect(sent).toEqual([{ checkIn: '15:00', note: 'Sessiz oda' }]);
    expect(useStore.getState().activePage).toBe('siparisler');
  });
});

describe('the amount field', () => {
  it.each([
    ['0.250', 'Ondalık için virgül yazın (ör. 0,250)'],
    ['abc', 'Geçerli bir tutar girin (ör. 1.250,50)'],
    ['0,250', null],
  ])('names %j with %j', (typed, message) => {
    render(<AmountInput aria-label="Stok" value={typed} onChange={() => {}} />);
    expect(view.host.querySelector('[role="alert"]')?.textContent ?? null).toBe(message);
    expect(view.host.querySelector('input')!.getAttribute('aria-invalid')).toBe(message ? 'true' : null);
  });
});

describe('24-hour time field', () => {
  it.each([
    ['08:00', '08:00'],
    ['8', '08:00'],
    ['830', '08:30'],
    ['0830', '08:30'],
    ['8.5', '08:05'],
    [' 23:59 ', '23:59'],
    ['24:00', null],
    ['12:60', null],
    ['8 AM', null],
    ['', null],
  ])('reads %j as %j', (typed, clock) => {
    expect(readClock(typed)).toBe(clock);
  });

  function TimeForm({ sent }: { sent: string[] }) {
    const [time, setTime] = useState('09:00');
    return (
      <form
        onSubmit={(e) => {
          e.preventDefault();
          sent.push(time);
        }}
      >
        <TimeField aria-label="Saat" value={time} onChange={setTime} />
        <button type="submit">Kaydet</button>
      </form>
    );
  }

  const typeInto = (input: HTMLInputElement, text: string) =>
    act(() => {
      input.focus();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });

  // A click on the button takes the field's focus before the form is sent.
  const ways: [string, (input: HTMLInputElement) => void][] = [
    ['a click on the button', () => button('Kaydet').click()],
    ["the form's own submit", (input) => input.form!.requestSubmit()],
  ];

  it.each(['1790', '25:00', '2590'].flatMap((typed) => ways.map(([way, send]) => [typed, way, send] as const)))(
    'keeps %j, names it and sends nothing on %s',
    (typed, _way, send) => {
      const sent: string[] = [];
      render(<TimeForm sent={sent} />);
      const input = view.host.querySelector('input')!;
      typeInto(input, typed);
      act(() => input.blur());
      act(() => send(input));
      expect(sent).toEqual([]);
      expect(input.value).toBe(typed);
      expect(input.getAttribute('aria-invalid')).toBe('true');
      expect(view.host.querySelector('[role="alert"]')?.textContent).toBe('Saat okunamadı (ör. 17:30)');
    },
  );

  it('sends a time it reads once the field loses its focus', () => {
    const sent: string[] = [];
    render(<TimeForm sent={sent} />);
    const input = view.host.querySelector('input')!;
    typeInto(input, '1730');
    act(() => input.blur());
    act(() => button('Kaydet').click());
    expect(sent).toEqual(['17:30']);
    expect(input.getAttribute('aria-invalid')).toBeNull();
  });
});

describe('a form dialog while its save runs', () => {
  function Dialog({ busy }: { busy: boolean }) {
    return (
      <FormDialog open title="Düzenle" onClose={() => {}} onSubmit={() => {}} submitLabel="Kaydet" busy={busy}>
        <TextField label="Meslek / Uzmanlık" defaultValue="Berber" />
        <TextAreaField label="Biyografi" defaultValue="" />
        <SelectField label="Rol" options={[{ value: 'staff', label: 'Personel' }]} />
        <input type="checkbox" aria-label="Telefonu göster" />
        <button type="button">Satır Ekle</button>
      </FormDialog>
    );
  }
  const controls = () => [...document.querySelectorAll('[role="dialog"] input, [role="dialog"] textarea, [role="dialog"] select, [role="dialog"] form button')];

  // The page closes the dialog on the answer: a field open to typing meanwhile would lose what was typed.
  it('locks every field and control until the answer, then gives them back', () => {
    render(<Dialog busy />);
    expect(controls().length).toBeGreaterThan(0);
    expect(controls().filter((c) => !c.matches(':disabled')).map((c) => c.outerHTML)).toEqual([]);
    render(<Dialog busy={false} />);
    expect(controls().filter((c) => c.matches(':disabled')).map((c) => c.outerHTML)).toEqual([]);
  });
});

describe('a windowed list', () => {
  // Without layout the list takes a screen of 1000 px: ten rows of 100 px, then 400 px beyond it.
  const names = (from: number, n: number) => Array.from({ length: n }, (_, i) => `r${from + i}`);
  const grid = (items: string[]) => (
    <WindowedGrid items={items} itemKey={(s) => s} renderItem={(s) => <p data-name={s}>{s}</p>} estimateRowHeight={100} rowGap={0} rowClassName="" />
  );
  const drawn = () => [...view.host.querySelectorAll('[data-name]')].map((el) => el.getAttribute('data-name'));
  const afterFrames = () => act(() => new Promise((resolve) => setTimeout(resolve, 100)));
  // Two frames and a task: on a loaded machine that can take longer than one wait.
  const drawnAfterFrames = async (want: string[]) => {
    for (let i = 0; i < 50 && JSON.stringify(drawn()) !== JSON.stringify(want); i++) await afterFrames();
    expect(drawn()).toEqual(want);
  };

  it('draws a new list on the screen first and beyond it after the frame, and keeps a list read again drawn', async () => {
    render(grid(names(0, 50)));
    expect(drawn()).toEqual(names(0, 10));
    await drawnAfterFrames(names(0, 14));

    // The same rows from a new read: nothing is taken away and drawn again.
    render(grid(names(0, 50)));
    expect(drawn()).toEqual(names(0, 14));

    // A search's result: its first screen at once, the rows beyond it after.
    render(grid(names(20, 30)));
    expect(drawn()).toEqual(names(20, 10));
    await drawnAfterFrames(names(20, 14));
  });

  it('follows its media query when the window crosses it, in its columns and in who asks the query', () => {
    // A media query list of its own, whose answer the test turns.
    const query = '(min-width: 123rem)';
    const heard = new Set<() => void>();
    const list = { matches: false, media: query, addEventListener: (_: string, f: () => void) => heard.add(f), removeEventListener: (_: string, f: () => void) => heard.delete(f) };
    vi.stubGlobal('matchMedia', (q: string) => (q === query ? list : { matches: false, media: q, addEventListener() {}, removeEventListener() {} }));
    try {
      function Probe() {
        return <span data-wide={String(useMatchesMedia(query))} />;
      }
      const rows = () => [...view.host.querySelectorAll('[data-row-index]')].map((r) => [...r.querySelectorAll('[data-name]')].map((el) => el.getAttribute('data-name')).join());
      const rules = [{ query, columns: 2 }];
      render(
        <>
          <Probe />
          <WindowedGrid items={names(0, 4)} itemKey={(s) => s} renderItem={(s) => <p data-name={s}>{s}</p>} estimateRowHeight={100} rowGap={0} columnRules={rules} rowClassName="" />
        </>,
      );
      expect([view.host.querySelector('[data-wide]')?.getAttribute('data-wide'), rows()]).toEqual(['false', ['r0', 'r1', 'r2', 'r3']]);
      act(() => {
        list.matches = true;
        heard.forEach((f) => f());
      });
      expect([view.host.querySelector('[data-wide]')?.getAttribute('data-wide'), rows()]).toEqual(['true', ['r0,r1', 'r2,r3']]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('a table', () => {
  interface Person {
    id: string;
    name: string;
  }
  const columnsFor = (busy: string | null): Column<Person>[] => [
    { key: 'name', header: 'Name', render: (r) => r.name },
    { key: 'state', header: 'State', render: (r) => (r.id === busy ? 'busy' : 'idle') },
  ];
  const table = (rows: Person[], columns: Column<Person>[]) => <DataTable columns={columns} rows={rows} rowKey={(r) => r.id} />;
  const row = (id: string) => view.host.querySelector(`[data-row-id="${id}"]`) as HTMLTableRowElement;
  const cells = () => [...view.host.querySelectorAll('tbody tr')].map((tr) => tr.textContent);

  it('keeps a row whose record and columns stay, and draws it again when either changes', () => {
    const ada = { id: 'a', name: 'Ada' };
    const bo = { id: 'b', name: 'Bo' };
    const idle = columnsFor(null);
    render(table([ada, bo], idle));
    const first = row('a');
    // A new list of the same records, as a keystroke's filter hands it.
    render(table([ada, bo], idle));
    expect(row('a')).toBe(first);
    expect(cells()).toEqual(['Adaidle', 'Boidle']);

    render(table([ada, bo], columnsFor('a')));
    expect(cells()).toEqual(['Adabusy', 'Boidle']);
    render(table([{ ...ada, name: 'Ada Lovelace' }, bo], columnsFor('a')));
    expect(cells()).toEqual(['Ada Lovelacebusy', 'Boidle']);
  });
});
