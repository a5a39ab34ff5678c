// What a dialog's fields hold, kept in the edit store under the page, the
// business (and branch) and the dialog's own key instead of the component:
// a dialog that goes with its page (a notification of another business, a
// business switch) leaves its values for the next opening on the page, so a
// save that fails after the user left loses nothing. "İptal" gives them up
// for good; a stored save clears what it sent and keeps what was typed since.
// Left unsent the values wait quietly: the unsaved-changes question does not
// count a dialog's fields.
import { useCallback } from 'react';
import { useEdit, type EditKey } from './editStore';
import { saveStored, type SaveAnswer } from './useWrite';

export interface DialogEdit<F> {
  form: F;
  update: (change: (form: F) => F) => void;
  patch: (patch: Partial<F>) => void;
  /** "İptal": the values are given up for good. */
  drop: () => void;
  /**
   * Sends `form` through `save`: once its answer says stored, what still
   * holds what was sent is cleared, wherever the user is by then.
   */
  send: <A extends SaveAnswer>(form: F, save: () => Promise<A>) => Promise<A>;
}

const NOT_ASKED = () => false;

/**
 * The dialog's values under `key` (null while it is closed: nothing is
 * stored); `initial` is what an opening with nothing kept shows.
 */
export function useDialogEdit<F>(key: EditKey | null, initial: F): DialogEdit<F> {
  const edit = useEdit<F>(key, initial, { differs: NOT_ASKED });
  const { set, drop, sent } = edit;
  const update = useCallback((change: (form: F) => F) => set(change), [set]);
  const patch = useCallback((part: Partial<F>) => set((f) => ({ ...f, ...part })), [set]);
  const send = useCallback(
    async <A extends SaveAnswer>(form: F, save: () => Promise<A>): Promise<A> => {
      const clear = sent(form);
      const answer = await save();
      if (saveStored(answer)) clear();
      return answer;
    },
    [sent],
  );
  return { form: edit.value, update, patch, drop, send };
}
