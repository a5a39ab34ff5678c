// Unsaved edits of a page, told to the panel's unsaved-changes guard so that
// leaving the page asks first.
import { useCallback, useEffect, useRef, useState } from 'react';
import { applyRecordChange, sameValue } from '@/lib/listWrite';
import { registerUnsavedSource } from '@/lib/navigation';

type SaveResult = boolean | void | Promise<boolean | void>;

/** Registers the page's edits with the guard while the page is shown. */
export function useUnsavedSource(dirty: boolean, save: () => SaveResult, revert: () => void, name: string): void {
  const handle = useRef<ReturnType<typeof registerUnsavedSource> | null>(null);
  const latest = useRef({ save, revert });
  latest.current = { save, revert };
  useEffect(() => {
    const h = registerUnsavedSource(
      false,
      () => latest.current.save(),
      () => latest.current.revert(),
      name,
    );
    handle.current = h;
    return () => {
      h.remove();
      if (handle.current === h) handle.current = null;
    };
  }, [name]);
  useEffect(() => {
    handle.current?.update(dirty);
  }, [dirty]);
}

const same = (a: unknown, b: unknown) => sameValue(a, b);

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * The form after a new read. What the user has not touched follows the read;
 * what the user changed keeps the user's value and the copy the edit started
 * from, so that the change is still measured against that copy and laid on
 * what is stored, never the old copy of the fields around it. Records merge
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
    if (same(b, v)) {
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
  value: T;
  setValue: (next: T | ((prev: T) => T)) => void;
  /** The copy the edit started from: a save lays the change from it to `value` on what is stored. */
  base: T;
  /** Something differs from what is stored or being saved. */
  dirty: boolean;
  saving: boolean;
  /** True when saved; a failed save keeps the edits. */
  save: () => Promise<boolean>;
  revert: () => void;
}

interface Sending<T> {
  sent: T;
  from: T;
}

/**
 * A form over loaded values. While clean it follows every read; while dirty
 * a read refreshes only the fields the user left alone. `onSave` gets the
 * edited value and the copy the edit started from. While a save runs, what
 * it sends counts as saved; once stored, its fields take the next read
 * unless typed into meanwhile, and what was typed keeps the form dirty.
 * `differs`: the page's own rule for an edit worth asking about (by default
 * any difference).
 */
export function useDirtyForm<T>(
  loaded: T,
  onSave: (value: T, base: T) => SaveResult,
  name: string,
  differs: (value: T, base: T) => boolean = (a, b) => !same(a, b),
): DirtyForm<T> {
  const [form, setForm] = useState<{ base: T; value: T }>(() => ({ base: loaded, value: loaded }));
  const [sending, setSending] = useState<Sending<T> | null>(null);
  const shownBase = sending ? afterSaved(form.base, sending.from, sending.sent) : form.base;
  const dirty = differs(form.value, shownBase);
  const loadedKey = JSON.stringify(loaded);
  const state = useRef({ form, onSave, loadedKey, sending });
  state.current = { form, onSave, loadedKey, sending };

  useEffect(() => {
    const read = JSON.parse(loadedKey ?? 'null') as T;
    setForm((f) => followRead(read, f.base, f.value));
  }, [loadedKey]);

  const save = useCallback(async () => {
    if (state.current.sending) return false;
    const { value: sent, base: from } = state.current.form;
    const keyBefore = state.current.loadedKey;
    const pending = { sent, from };
    state.current.sending = pending;
    setSending(pending);
    try {
      const ok = (await state.current.onSave(sent, from)) !== false;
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
    }
  }, []);
  const setValue = useCallback((next: T | ((prev: T) => T)) => {
    setForm((f) => ({ ...f, value: typeof next === 'function' ? (next as (prev: T) => T)(f.value) : next }));
  }, []);
  // Back to what is stored as last read.
  const revert = useCallback(() => {
    const read = JSON.parse(state.current.loadedKey ?? 'null') as T;
    setForm({ base: read, value: read });
  }, []);

  useUnsavedSource(dirty, save, revert, name);
  return { value: form.value, setValue, base: form.base, dirty, saving: sending !== null, save, revert };
}
