// Unsaved edits of a page, told to the panel's unsaved-changes guard so that
// leaving the page asks first.
import { useCallback, useEffect, useRef, useState, type FormEvent, type RefObject } from 'react';
import { applyRecordChange, sameValue } from '@/lib/listWrite';
import { registerUnsavedSource, type UnsavedHandle } from '@/lib/navigation';
import { takeKeptEdit, useLeftSave } from './leftSave';
import { unreadTimeField } from './TimeField';
import { saveStored, type SaveAnswer } from './useWrite';
import type { ScopeLevel } from '@/lib/scope';

/** A save's answer: its write's outcome (the kit reads it) or whether it was stored. */
type SaveResult = SaveAnswer | Promise<SaveAnswer>;

export interface UnsavedExtra {
  /** A save is on its way: leaving waits for its answer or stays, and offers no "Geri Al" for what was sent. */
  saving?: boolean;
  /** Typing held by a field that the form cannot read yet: unsaved too. */
  held?: () => boolean;
  /** The user went on while the save runs ("Kaydet ve Devam Et"): its failure is told wherever the user is. */
  leave?: () => void;
  /** While a save runs, `dirty` is only what was typed since: leaving waits for the save, then saves that too. */
  exact?: boolean;
}

/** Registers the page's edits with the guard while the page is shown. */
export function useUnsavedSource(dirty: boolean, save: () => SaveResult, revert: () => void, name: string, extra: UnsavedExtra = {}): void {
  const handle = useRef<UnsavedHandle | null>(null);
  const latest = useRef({ save, revert, held: extra.held, leave: extra.leave });
  latest.current = { save, revert, held: extra.held, leave: extra.leave };
  const exact = extra.exact ?? false;
  useEffect(() => {
    const h = registerUnsavedSource(
      false,
      async () => saveStored(await latest.current.save()),
      () => latest.current.revert(),
      name,
      { held: () => latest.current.held?.() ?? false, leave: () => latest.current.leave?.(), exact },
    );
    handle.current = h;
    return () => {
      h.remove();
      if (handle.current === h) handle.current = null;
    };
  }, [name, exact]);
  const saving = extra.saving ?? false;
  useEffect(() => {
    // Dirty first: once the save's end is told, the guard reads what is left unsaved.
    handle.current?.update(dirty);
    handle.current?.setSaving(saving);
  }, [dirty, saving]);
}

export interface RunningSaveOptions<E> {
  /** The unsaved source's name: a failed save the user left keeps `kept()` for the page's return (`takeKeptEdit(name)`). */
  name?: string;
  /** What the page holds of the save's change, read once the save failed. */
  kept?: () => E;
}

/**
 * A page's own save, counted as running from its start until everything its
 * answer changes is applied (a write hook's busy row ends before that). The
 * save answers its write's outcome and the kit decides whether it was stored.
 */
export function useRunningSave<A extends unknown[], E = unknown>(
  save: (...args: A) => Promise<SaveAnswer>,
  { name = '', kept }: RunningSaveOptions<E> = {},
): [(...args: A) => Promise<boolean>, boolean, () => void] {
  const [running, setRunning] = useState(0);
  const latest = useRef({ save, kept });
  latest.current = { save, kept };
  const left = useLeftSave<E>(name, 'branch', kept && (() => latest.current.kept?.() as E));
  const { started, ended } = left;
  const tracked = useCallback(
    async (...args: A) => {
      setRunning((n) => n + 1);
      started();
      let stored = false;
      try {
        stored = saveStored(await latest.current.save(...args));
        return stored;
      } catch {
        return false;
      } finally {
        const keep = latest.current.kept;
        ended(stored, name && keep ? (asLeft) => (asLeft === undefined ? keep() : asLeft) : undefined);
        setRunning((n) => n - 1);
      }
    },
    [name, started, ended],
  );
  return [tracked, running > 0, left.leave];
}

const NOTHING_TO_SAVE = () => true;
const NOTHING_TO_REVERT = () => {};

/**
 * The save of a field sent on its own (a time, a table name, a note, a
 * reply): while it runs it counts as unsaved like a form's, so leaving says a
 * save is running, waits for it or stays, and offers no "Geri Al" for what
 * was sent; a failure the user left is told where the user is. `name`: its
 * unsaved source. `field`: what is typed and not yet sent counts as unsaved
 * too (typed while a save ran, or never sent): leaving asks, and its save
 * sends it through the field's own checks; when a save the user left fails,
 * what the field holds is typed in again on the field's return.
 */
export function useSentField<A extends unknown[], E = unknown>(
  save: (...args: A) => Promise<SaveAnswer>,
  name: string,
  field?: TypedField<E>,
): [(...args: A) => Promise<boolean>, boolean] {
  const latest = useRef(field);
  latest.current = field;
  const [tracked, running, leave] = useRunningSave<A, E | undefined>(save, { name, kept: field ? () => latest.current?.value : undefined });
  // Taken when the field is shown again, not only when it first mounts: a
  // page kept hidden meanwhile lost its effects but not its state.
  useEffect(() => {
    const kept = takeKeptEdit<E>(name);
    if (kept !== undefined) latest.current?.restore(kept);
  }, [name]);
  useUnsavedSource(field?.typed ?? false, field?.send ?? NOTHING_TO_SAVE, field?.revert ?? NOTHING_TO_REVERT, name, { saving: running, leave });
  return [tracked, running];
}

/**
 * A single field's text typed and not yet sent: `send` sends it (false when
 * its checks refuse it), `revert` gives it up. `value` is what the field
 * holds, kept when a save the user left fails; `restore` puts it back.
 */
export interface TypedField<E = unknown> {
  typed: boolean;
  send: () => SaveResult;
  revert: () => void;
  value: E;
  restore: (kept: E) => void;
}

/**
 * The form's checks that no value can carry: a field under `root` holding a
 * text it cannot read. The field is named and focused; true when none is.
 */
export function fieldsRead(root: ParentNode | null | undefined): boolean {
  const field = unreadTimeField(root);
  if (!field) return true;
  field.focus();
  // The field names its problem on "invalid", as on a refused submit.
  field.dispatchEvent(new Event('invalid'));
  return false;
}

const same = (a: unknown, b: unknown) => sameValue(a, b);

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * The form after a new read. What the user has not touched follows the read;
 * what the user changed keeps the user's value and the copy the edit started
 * from, so that the change is still measured against that copy and laid on
 * what is stored, never the old copy of the fields around it. A field the read
 * holds as the user typed it is no change any more. Records merge
 * field by field; a list or a plain value the user changed stays as a whole.
 */
export function followRead<T>(read: T, base: T, value: T): { base: T; value: T } {
  if (same(base, value)) return { base: read, value: read };
  if (!isRec(base) || !isRec(value) || !isRec(read)) return { base, value };
  const nextBase: Rec = {};
  const nextValue: Rec = {};
  for (const key of new Set([...Object.keys(read), ...Object.keys(base), ...Object.keys(value)])) {
    const b = base[key];
    const v = value[key];
    // Untouched, or stored as typed (a save whose answer was lost): the read is current.
    if (same(b, v) || (key in read && same(read[key], v))) {
      if (key in read) nextBase[key] = nextValue[key] = read[key];
      continue;
    }
    if (isRec(b) && isRec(v) && isRec(read[key])) {
      const inner = followRead(read[key], b, v);
      nextBase[key] = inner.base;
      nextValue[key] = inner.value;
      continue;
    }
    if (key in base) nextBase[key] = b;
    if (key in value) nextValue[key] = v;
  }
  return { base: nextBase as T, value: nextValue as T };
}

/** The baseline once a save of `sent` (edited from `sentFrom`) was stored: the sent change laid on it. */
export function afterSaved<T>(base: T, sentFrom: T, sent: T): T {
  return applyRecordChange(base, sentFrom, sent);
}

export interface DirtyForm<T> {
  /** Put on the form's element: its fields' checks run on every save. */
  root: RefObject<HTMLFormElement | null>;
  /** The form element's submit (Enter, its button): the same save, the same checks. */
  submit: (e?: FormEvent) => void;
  value: T;
  setValue: (next: T | ((prev: T) => T)) => void;
  /** The copy the edit started from: a save lays the change from it to `value` on what is stored. */
  base: T;
  /** Something differs from what is stored or being saved. */
  dirty: boolean;
  saving: boolean;
  /** True when saved; a failed save, or one its checks refused, keeps the edits. */
  save: () => Promise<boolean>;
  revert: () => void;
}

export interface FormOptions<T> {
  /**
   * The form's checks on its value, run before every save however it is
   * started (Enter, its button, the unsaved-changes question, the door):
   * false refuses it, and the form names what it cannot send.
   */
  check?: (value: T) => boolean;
  /** The record's level: a whole-business form's change kept from a failed save comes back in every branch. */
  level?: ScopeLevel;
}

interface Sending<T> {
  sent: T;
  from: T;
}

/**
 * A form over loaded values. While clean it follows every read; while dirty
 * a read refreshes only the fields the user left alone. `onSave` gets the
 * edited value and the copy the edit started from; every save runs the
 * form's checks first (`options.check`, and its fields under `root`). While
 * a save runs, what it sends is no edit to show, but leaving counts it as
 * unsaved until its answer; once stored, its fields take the next read
 * unless typed into meanwhile, and what was typed keeps the form dirty.
 * `differs`: the page's own rule for an edit worth asking about (by default
 * any difference).
 */
export function useDirtyForm<T>(
  loaded: T,
  onSave: (value: T, base: T, stepStored: (storedSoFar: T) => void) => SaveResult,
  name: string,
  differs: (value: T, base: T) => boolean = (a, b) => !same(a, b),
  options: FormOptions<T> = {},
): DirtyForm<T> {
  const root = useRef<HTMLFormElement | null>(null);
  // A change whose save failed after the user left it is taken up again: the next read lays it on what is stored.
  const [form, setForm] = useState<{ base: T; value: T }>(() => takeKeptEdit<{ base: T; value: T }>(name) ?? { base: loaded, value: loaded });
  const left = useLeftSave<{ base: T; value: T }>(name, options.level, () => state.current.form);
  const { started, ended } = left;
  const [sending, setSending] = useState<Sending<T> | null>(null);
  const shownBase = sending ? afterSaved(form.base, sending.from, sending.sent) : form.base;
  const dirty = differs(form.value, shownBase);
  const loadedKey = JSON.stringify(loaded);
  const state = useRef({ form, onSave, loadedKey, sending, check: options.check });
  state.current = { form, onSave, loadedKey, sending, check: options.check };

  useEffect(() => {
    const read = JSON.parse(loadedKey ?? 'null') as T;
    setForm((f) => followRead(read, f.base, f.value));
  }, [loadedKey]);

  const save = useCallback(async () => {
    if (state.current.sending) return false;
    if (!fieldsRead(root.current)) return false;
    const { value: sent, base: from } = state.current.form;
    if (state.current.check && !state.current.check(sent)) return false;
    const keyBefore = state.current.loadedKey;
    const pending = { sent, from };
    state.current.sending = pending;
    setSending(pending);
    started();
    let ok = false;
    // A save of several steps tells each step stored: the value with the changes stored so far.
    let storedSoFar = null as { value: T } | null;
    const stepStored = (value: T) => {
      storedSoFar = { value };
    };
    try {
      ok = saveStored(await state.current.onSave(sent, from, stepStored));
      if (ok) {
        // A read that came while the save ran is taken by the sent fields not typed into since.
        const readMeanwhile = state.current.loadedKey !== keyBefore ? (JSON.parse(state.current.loadedKey ?? 'null') as T) : null;
        setForm((f) => {
          const stored = { base: afterSaved(f.base, from, sent), value: f.value };
          return readMeanwhile === null ? stored : followRead(readMeanwhile, stored.base, stored.value);
        });
      }
      return ok;
    } catch {
      return false;
    } finally {
      state.current.sending = null;
      setSending(null);
      // Failed after some steps were stored: their change is saved, only the rest stays unsaved.
      const part = ok ? null : storedSoFar;
      const withPart = (f: { base: T; value: T }) => (part ? { base: afterSaved(f.base, from, part.value), value: f.value } : f);
      if (part) setForm(withPart);
      // A failure of a save the user left: the typed change waits for the form's return.
      ended(ok, (asLeft) => withPart(asLeft ?? state.current.form));
    }
  }, [started, ended]);
  const setValue = useCallback((next: T | ((prev: T) => T)) => {
    setForm((f) => ({ ...f, value: typeof next === 'function' ? (next as (prev: T) => T)(f.value) : next }));
  }, []);
  // Back to what is stored as last read.
  const revert = useCallback(() => {
    const read = JSON.parse(state.current.loadedKey ?? 'null') as T;
    setForm({ base: read, value: read });
  }, []);

  const submit = useCallback(
    (e?: FormEvent) => {
      e?.preventDefault();
      void save();
    },
    [save],
  );

  useUnsavedSource(dirty, save, revert, name, { saving: sending !== null, held: () => unreadTimeField(root.current) !== null, leave: left.leave, exact: true });
  return { root, submit, value: form.value, setValue, base: form.base, dirty, saving: sending !== null, save, revert };
}
