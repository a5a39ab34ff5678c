import { CircleAlert, CircleCheck, Info, X } from '@/lib/frameIcons';
import { useEffect } from 'react';
import { useTexts } from '@/lib/texts';
import { hideToast, useToastStore } from '@/lib/toast';

const ICONS = { success: CircleCheck, error: CircleAlert, info: Info } as const;

/** Shows the current toast at the bottom centre until its time is up. */
export default function ToastViewer() {
  const toast = useToastStore((s) => s.toast);
  const { t } = useTexts();

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(hideToast, toast.durationMs);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new toast (new nonce) restarts the wait; the same one keeps it.
  }, [toast?.nonce]);

  if (!toast || toast.message === null) return null;
  const Icon = ICONS[toast.tone];
  const isError = toast.tone === 'error';
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-6 z-[9000] flex justify-center">
      <div
        role={isError ? 'alert' : 'status'}
        aria-live={isError ? 'assertive' : 'polite'}
        data-testid="toast"
        className="card pointer-events-auto flex max-w-md items-center gap-3 px-4 py-3 text-sm"
      >
        <Icon
          aria-hidden
          className={isError ? 'text-destructive' : toast.tone === 'success' ? 'text-success' : 'text-info'}
          size={18}
        />
        <span className="flex-1">{toast.message}</span>
        {toast.action && (
          <button
            type="button"
            className="btn-ghost"
            onClick={() => {
              toast.action!.onClick();
              hideToast();
            }}
          >
            {toast.action.label}
          </button>
        )}
        <button type="button" aria-label={t.ui.close} title={t.ui.close} onClick={hideToast}>
          <X aria-hidden size={16} />
        </button>
      </div>
    </div>
  );
}
