import { useEffect, useState } from 'react';
import { saveStored, type SaveAnswer } from './useWrite';

export type BuiltBody<M> = { body: Record<string, unknown> } | { missing: M };

/**
 * A dialog form that is turned into a request body before it is sent: fresh
 * each time the dialog opens (or `resetKey` changes while open), and, when a
 * required field is empty, the field named instead of a request.
 */
export function useBuiltForm<F extends object, M>({
  open,
  resetKey,
  fresh,
  build,
  missingText,
  send,
  onSent,
}: {
  open: boolean;
  resetKey?: unknown;
  fresh: () => F;
  build: (form: F) => BuiltBody<M>;
  missingText: (missing: M) => string;
  /** The write's outcome: the dialog closes only when it was stored. */
  send: (body: Record<string, unknown>) => Promise<SaveAnswer>;
  onSent: () => void;
}) {
  const [form, setForm] = useState<F>(fresh);
  const [missing, setMissing] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!open) return;
    setForm(fresh());
    setMissing(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `fresh` is a new function every render; opening and the key decide.
  }, [open, resetKey]);
  const set = <K extends keyof F>(key: K, value: F[K]) => setForm((f) => ({ ...f, [key]: value }));
  /** Changes the form from what it is now (a default that moves on, the typed rest kept). */
  const update = setForm as (change: (form: F) => F) => void;
  const submit = async () => {
    const built = build(form);
    if ('missing' in built) {
      setMissing(missingText(built.missing));
      return;
    }
    setMissing(null);
    setBusy(true);
    const ok = saveStored(await send(built.body));
    setBusy(false);
    if (ok) onSent();
  };
  return { form, set, update, missing, busy, submit };
}
