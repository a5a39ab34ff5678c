// Unsaved edits of a page, told to the panel's unsaved-changes guard so that
// leaving the page asks first.
import { useCallback, useEffect, useRef, useState } from 'react';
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

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export interface DirtyForm<T> {
  value: T;
  setValue: (next: T | ((prev: T) => T)) => void;
  dirty: boolean;
  saving: boolean;
  /** True when saved; a failed save keeps the edits. */
  save: () => Promise<boolean>;
  revert: () => void;
}

/**
 * A form over loaded values: dirty while it differs from them. New loaded
 * values replace the form only while it is clean.
 */
export function useDirtyForm<T>(loaded: T, onSave: (value: T) => SaveResult, name: string): DirtyForm<T> {
  const [baseline, setBaseline] = useState(loaded);
  const [value, setValue] = useState(loaded);
  const [saving, setSaving] = useState(false);
  const dirty = !same(value, baseline);
  const loadedKey = JSON.stringify(loaded);
  const state = useRef({ dirty, value, onSave, loadedKey });
  state.current = { dirty, value, onSave, loadedKey };

  useEffect(() => {
    const next = JSON.parse(loadedKey ?? 'null') as T;
    setBaseline(next);
    if (!state.current.dirty) setValue(next);
  }, [loadedKey]);

  const save = useCallback(async () => {
    const saved = state.current.value;
    const keyBefore = state.current.loadedKey;
    setSaving(true);
    try {
      const ok = (await state.current.onSave(saved)) !== false;
      if (ok && state.current.loadedKey !== keyBefore) {
        // The save read the values back: show them as the service has them now
        // (a whole-list write keeps changes made elsewhere), unless edited meanwhile.
        const now = JSON.parse(state.current.loadedKey ?? 'null') as T;
        setBaseline(now);
        setValue((v) => (same(v, saved) ? now : v));
      } else if (ok) setBaseline(saved);
      return ok;
    } catch {
      return false;
    } finally {
      setSaving(false);
    }
  }, []);
  const revert = useCallback(() => setValue(baseline), [baseline]);

  useUnsavedSource(dirty, save, revert, name);
  return { value, setValue, dirty, saving, save, revert };
}
