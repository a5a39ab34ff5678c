import { useEffect, useState } from 'react';
import { useDialogEdit } from './dialogEdit';
import type { EditKey } from './editStore';
import { saveStored, type SaveAnswer } from './useWrite';

export type BuiltBody<M> = { body: Record<string, unknown> } | { missing: M };

/**
 * A dialog form that is turned into a request body before it is sent: its
 * values in the edit store under `edit` (fresh when nothing is kept there),
 * and, when a required field is empty, the field named instead of a request.
 */
export function useBuiltForm<F extends object, M>({
  open,
  edit: key,
  fresh,
  build,
  missingText,
  send,
  onSent,
}: {
  open: boolean;
  /** The dialog's key in the edit store. */
  edit: EditKey;
  fresh: () => F;
  build: (form: F) => BuiltBody<M>;
  missingText: (missing: M) => string;
  /** The write's outcome: the dialog closes only when it was stored. */
  send: (body: Record<string, unknown>) => Promise<SaveAnswer>;
  onSent: () => void;
}) {
  const edit = useDialogEdit<F>(open ? key : null, fresh());
  const form = edit.form;
  const [missing, setMissing] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (open) setMissing(null);
  }, [open]);
  const set = <K extends keyof F>(field: K, value: F[K]) => edit.patch({ [field]: value } as unknown as Partial<F>);
  const submit = async () => {
    const built = build(form);
    if ('missing' in built) {
      setMissing(missingText(built.missing));
      return;
    }
    setMissing(null);
    setBusy(true);
    const ok = saveStored(await edit.send(form, () => send(built.body)));
    setBusy(false);
    if (ok) onSent();
  };
  /** `update`: changes the form from what it is now (a default that moves on, the typed rest kept). */
  return { form, set, update: edit.update, missing, busy, submit, edit };
}
