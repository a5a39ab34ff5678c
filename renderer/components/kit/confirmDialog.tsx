// The panel's yes/no question, asked from anywhere: `await confirmDialog({…})`
// is true for the confirm button and false for cancel, the backdrop or Escape.
import { AlertTriangle, Trash2 } from '@/lib/pageIcons';
import { createRoot } from 'react-dom/client';
import { create } from 'zustand';
import ModalDialog from '@/components/ModalDialog';
import { currentScope, onScopeLeft } from '@/lib/scope';
import { useTexts } from '@/lib/texts';

export interface ConfirmOptions {
  title: string;
  description?: string;
  confirmText?: string;
  cancelText?: string;
  destructive?: boolean;
}

interface Question extends ConfirmOptions {
  answer: (yes: boolean) => void;
}

const useQuestion = create<{ question: Question | null }>(() => ({ question: null }));

function ConfirmHost() {
  const { t } = useTexts();
  const question = useQuestion((s) => s.question);
  const settle = (yes: boolean) => {
    question?.answer(yes);
  };
  const Icon = question?.destructive ? Trash2 : AlertTriangle;
  return (
    <ModalDialog open={question !== null} onClose={() => settle(false)} role="alertdialog" testId="confirm-dialog" scoped={false}>
      {question && (
        <div className="flex flex-col items-center gap-3 text-center">
          <span
            className={`flex h-12 w-12 items-center justify-center rounded-full ${
              question.destructive ? 'bg-red-100 text-red-600 dark:bg-red-950 dark:text-red-400' : 'bg-amber-100 text-amber-600 dark:bg-amber-950 dark:text-amber-400'
            }`}
          >
            <Icon className="h-6 w-6" aria-hidden />
          </span>
          <h2 className="text-lg font-semibold">{question.title}</h2>
          {question.description && <p className="text-sm text-muted-foreground">{question.description}</p>}
          <div className="mt-2 flex w-full justify-center gap-2">
            {/* A destructive question starts on the safe answer, so Enter alone never deletes. */}
            <button type="button" className="btn-secondary flex-1" data-autofocus={question.destructive ? true : undefined} onClick={() => settle(false)}>
              {question.cancelText ?? t.ui.dismiss}
            </button>
            <button
              type="button"
              className={`${question.destructive ? 'btn-danger' : 'btn-primary'} flex-1`}
              data-autofocus={question.destructive ? undefined : true}
              onClick={() => settle(true)}
            >
              {question.confirmText ?? t.ui.confirm}
            </button>
          </div>
        </div>
      )}
    </ModalDialog>
  );
}

let hostMounted = false;

function mountHost(): void {
  if (hostMounted) return;
  hostMounted = true;
  const el = document.createElement('div');
  el.setAttribute('data-confirm-host', '');
  document.body.append(el);
  createRoot(el).render(<ConfirmHost />);
}

/**
 * Asks one question at a time; a question asked while another is open answers
 * that one false. A question belongs to the business and branch it was asked
 * in: leaving them answers it false, so its yes can never act on another.
 */
export function confirmDialog(options: ConfirmOptions): Promise<boolean> {
  if (typeof document === 'undefined') return Promise.resolve(false);
  mountHost();
  useQuestion.getState().question?.answer(false);
  return new Promise((resolve) => {
    let stopWatching = () => {};
    const question: Question = {
      ...options,
      answer: (yes) => {
        stopWatching();
        if (useQuestion.getState().question === question) useQuestion.setState({ question: null });
        resolve(yes);
      },
    };
    useQuestion.setState({ question });
    stopWatching = onScopeLeft(currentScope(), () => question.answer(false));
  });
}
