// Form fields with their label and error, and the dialog that holds a form:
// a busy submit that cannot be dismissed halfway, an error line above the buttons.
// While its save runs the dialog's fields are locked: the page closes it on the
// answer, which would take away anything typed meanwhile. Its values live in
// the edit store (`edit`, from useDialogEdit): dismissing the dialog gives them
// up, a dialog closed because its business or branch was left keeps them.
import { useId, type FormEvent, type InputHTMLAttributes, type ReactNode, type SelectHTMLAttributes, type TextareaHTMLAttributes } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { useTexts } from '@/lib/texts';
import { ActionButton } from './Button';
import type { DialogEdit } from './dialogEdit';
import { ReadFailureLine } from './PageFrame';
import { useFormReads, type GateRead } from './ReadGate';

interface FieldFrame {
  label: string;
  error?: string | null;
  hint?: string;
}

function Frame({ id, label, error, hint, children }: FieldFrame & { id: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      {children}
      {hint && !error && <p className="text-xs text-muted-foreground">{hint}</p>}
      {error && (
        <p id={`${id}-error`} role="alert" className="text-xs text-destructive">
          {error}
        </p>
      )}
    </div>
  );
}

export function TextField({ label, error, hint, className = '', ...input }: FieldFrame & InputHTMLAttributes<HTMLInputElement>) {
  const id = useId();
  return (
    <Frame id={id} label={label} error={error} hint={hint}>
      <input
        id={id}
        className={`input ${className}`}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        {...input}
      />
    </Frame>
  );
}

export function TextAreaField({ label, error, hint, className = '', ...area }: FieldFrame & TextareaHTMLAttributes<HTMLTextAreaElement>) {
  const id = useId();
  return (
    <Frame id={id} label={label} error={error} hint={hint}>
      <textarea
        id={id}
        className={`input !h-auto min-h-16 py-2 ${className}`}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        {...area}
      />
    </Frame>
  );
}

export function SelectField({
  label,
  error,
  hint,
  options,
  className = '',
  ...select
}: FieldFrame & SelectHTMLAttributes<HTMLSelectElement> & { options: { value: string; label: string }[] }) {
  const id = useId();
  return (
    <Frame id={id} label={label} error={error} hint={hint}>
      <select id={id} className={`input ${className}`} aria-invalid={error ? true : undefined} {...select}>
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </Frame>
  );
}

const NO_READS: readonly GateRead[] = [];

export interface FormDialogProps {
  open: boolean;
  title: string;
  onClose: () => void;
  onSubmit: () => void;
  children?: ReactNode;
  submitLabel: string;
  /** Shown on the submit button while the request runs. */
  busyLabel?: string;
  cancelLabel?: string;
  busy?: boolean;
  error?: string | null;
  submitDisabled?: boolean;
  destructive?: boolean;
  /** Lets the page correct out-of-range numbers itself instead of the browser refusing the submit. */
  noValidate?: boolean;
  /** Extra classes of the dialog box, e.g. a wider one for long forms. */
  className?: string;
  testId?: string;
  /** Reads the save is built from: while one is not ok it waits, its failure shown beside the fields. */
  reads?: readonly GateRead[];
  /** The dialog's values in the edit store: "İptal", Escape or the backdrop drop them. */
  edit?: Pick<DialogEdit<unknown>, 'drop'>;
}

export function FormDialog({
  open,
  title,
  onClose,
  onSubmit,
  children,
  submitLabel,
  busyLabel,
  cancelLabel,
  busy = false,
  error,
  submitDisabled = false,
  destructive = false,
  noValidate = false,
  className,
  testId,
  reads: built = NO_READS,
  edit,
}: FormDialogProps) {
  const { t } = useTexts();
  // A read the form is built from failed or reads again: what was typed stays, the save waits for it.
  const reads = useFormReads(built);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!busy && !submitDisabled && reads.ok) onSubmit();
  };
  const dismiss = () => {
    edit?.drop();
    onClose();
  };
  return (
    <ModalDialog open={open} onClose={dismiss} onLeft={onClose} dismissible={!busy} className={className} testId={testId}>
      <form onSubmit={submit} noValidate={noValidate} className="flex flex-col gap-4">
        <h2 className="text-lg font-semibold">{title}</h2>
        <fieldset disabled={busy} className="flex min-w-0 flex-col gap-4">
          {children}
        </fieldset>
        {!reads.ok && reads.failure && <ReadFailureLine text={reads.failure.text} onRetry={reads.failure.retry} />}
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className="btn-secondary" disabled={busy} onClick={dismiss}>
            {cancelLabel ?? t.ui.dismiss}
          </button>
          <ActionButton type="submit" variant={destructive ? 'danger' : 'primary'} busy={busy} disabled={submitDisabled || !reads.ok}>
            {busy && busyLabel ? busyLabel : submitLabel}
          </ActionButton>
        </div>
      </form>
    </ModalDialog>
  );
}
