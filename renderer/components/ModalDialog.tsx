import { useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { pushEscape } from '@/lib/navigation';
import { currentScope, onScopeLeft } from '@/lib/scope';
import { useTexts } from '@/lib/texts';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

// Open dialogs in opening order; only the last one traps the focus.
const openDialogs: HTMLElement[] = [];

export interface ModalDialogProps {
  open: boolean;
  onClose: () => void;
  children: ReactNode;
  /** Names the dialog; else its first heading does. */
  title?: string;
  /** Off: Escape and the backdrop leave it open. */
  dismissible?: boolean;
  closeOnBackdrop?: boolean;
  className?: string;
  /** Where the box sits in the window; centred unless given. */
  layerClassName?: string;
  role?: 'dialog' | 'alertdialog';
  testId?: string;
  /** Id of the element that describes the dialog. */
  describedBy?: string;
  /** The palette and the shortcut list: the panel's shortcuts keep working over them. */
  commandCenter?: boolean;
  /**
   * Off for dialogs that belong to no business: a dismissible dialog belongs
   * to the business and branch it was opened in and closes when they change.
   */
  scoped?: boolean;
  /** Called in place of `onClose` when the dialog closes because its business or branch was left. */
  onLeft?: () => void;
}

export default function ModalDialog({
  open,
  onClose,
  children,
  title,
  dismissible = true,
  closeOnBackdrop = true,
  className = '',
  layerClassName = 'items-center justify-center p-4 pt-12',
  role = 'dialog',
  testId,
  describedBy,
  commandCenter = false,
  scoped = true,
  onLeft,
}: ModalDialogProps) {
  const { t } = useTexts();
  const box = useRef<HTMLDivElement>(null);
  const labelId = useId();
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const leftRef = useRef(onLeft);
  leftRef.current = onLeft;

  const closesWithScope = open && scoped && dismissible && !commandCenter;
  useEffect(() => {
    if (!closesWithScope) return;
    return onScopeLeft(currentScope(), () => (leftRef.current ?? closeRef.current)());
  }, [closesWithScope]);

  useEffect(() => {
    if (!open || !box.current) return;
    const dialog = box.current;
    const opener = document.activeElement as HTMLElement | null;
    openDialogs.push(dialog);
    // A dialog that cannot be dismissed still takes Escape, so none below it closes.
    const popEscape = pushEscape(() => {
      if (dismissible) closeRef.current();
    });
    if (!title) {
      const heading = dialog.querySelector('h1, h2, h3, h4, h5, h6');
      if (heading) {
        if (!heading.id) heading.id = `${labelId}-h`;
        dialog.setAttribute('aria-labelledby', heading.id);
      } else {
        dialog.setAttribute('aria-label', t.ui.dialog);
      }
    }
    const first =
      dialog.querySelector<HTMLElement>('[data-autofocus]') ?? focusables(dialog)[0] ?? dialog;
    first.focus({ preventScroll: true });

    const isTop = () => openDialogs[openDialogs.length - 1] === dialog;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Tab' || !isTop()) return;
      const items = focusables(dialog);
      if (items.length === 0) {
        e.preventDefault();
        dialog.focus();
        return;
      }
      const at = items.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === items.length - 1 ? 0 : at + 1;
      e.preventDefault();
      items[next].focus();
    };
    const onFocusIn = (e: FocusEvent) => {
      if (!isTop() || dialog.contains(e.target as Node)) return;
      // The text menu keeps its own focus while it is open.
      if ((e.target as HTMLElement | null)?.closest?.('[data-text-menu]')) return;
      (focusables(dialog)[0] ?? dialog).focus({ preventScroll: true });
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', onFocusIn);
      popEscape();
      const at = openDialogs.lastIndexOf(dialog);
      if (at >= 0) openDialogs.splice(at, 1);
      if (opener && document.contains(opener)) opener.focus({ preventScroll: true });
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the effect belongs to one opening of the dialog.
  }, [open]);

  if (!open || typeof document === 'undefined') return null;
  return createPortal(
    <div
      className={`fixed inset-0 z-[200] flex bg-black/50 ${layerClassName}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && dismissible && closeOnBackdrop) onClose();
      }}
    >
      <div
        ref={box}
        role={role}
        aria-modal="true"
        aria-label={title}
        aria-describedby={describedBy}
        data-command-center={commandCenter ? '' : undefined}
        tabIndex={-1}
        data-testid={testId}
        className={`w-full max-w-md rounded-lg border border-border bg-card p-5 text-card-foreground shadow-xl outline-none ${className}`}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}
