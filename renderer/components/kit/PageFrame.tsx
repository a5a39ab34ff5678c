// The states every panel page passes through, drawn alike on every page:
// no business chosen, loading, failed with a retry, empty, and the body.
import { AlertCircle, Inbox, Loader2, Store } from '@/lib/frameIcons';
import type { ReactNode } from 'react';
import { useTexts } from '@/lib/texts';

/** The page's main body; guided tours point at it. */
export function PageBody({ children, className = '', testId }: { children: ReactNode; className?: string; testId?: string }) {
  return (
    <div data-onboarding-id="page-tour-body" data-testid={testId} className={`flex flex-col gap-4 p-4 md:p-6 ${className}`}>
      {children}
    </div>
  );
}

/** Shown while a page's data loads; the keep-alive covers it with the last snapshot. */
export function LoadingPlaceholder({ text, compact = false }: { text?: string; compact?: boolean }) {
  const { t } = useTexts();
  return (
    <div
      data-route-loading="page"
      role="status"
      aria-live="polite"
      className={`flex flex-col items-center justify-center gap-2 text-sm text-muted-foreground ${compact ? 'py-6' : 'py-16'}`}
    >
      <Loader2 className="h-6 w-6 animate-spin text-primary" aria-hidden />
      <span>{text ?? t.ui.loading}</span>
    </div>
  );
}

export function NoBusiness({ text }: { text: string }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 py-16 text-center text-muted-foreground" data-testid="no-business">
      <Store className="h-8 w-8" aria-hidden />
      <p className="text-sm">{text}</p>
    </div>
  );
}

export function LoadError({ text, onRetry, retryLabel }: { text: string; onRetry?: () => void; retryLabel?: string }) {
  return (
    <div role="alert" className="flex flex-col items-center justify-center gap-3 py-12 text-center" data-testid="load-error">
      <AlertCircle className="h-7 w-7 text-destructive" aria-hidden />
      <p className="text-sm text-destructive">{text}</p>
      {onRetry && <RetryButton onRetry={onRetry} label={retryLabel} />}
    </div>
  );
}

/** Reads again; on its own where a bar above already says what failed. */
export function RetryButton({ onRetry, label, className = '', testId }: { onRetry: () => void; label?: string; className?: string; testId?: string }) {
  const { t } = useTexts();
  return (
    <button type="button" className={`btn-secondary ${className}`} onClick={onRetry} data-testid={testId}>
      {label ?? t.common.retry}
    </button>
  );
}

/**
 * A read's failure on one line with its retry: beside a form that waits for
 * the read, or above what the page drew in its place.
 */
export function ReadFailureLine({ text, onRetry, testId = 'read-failure' }: { text: string; onRetry: () => void; testId?: string }) {
  return (
    <div
      role="alert"
      className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300"
      data-testid={testId}
    >
      <span>{text}</span>
      <RetryButton className="!h-7 !px-2 text-xs" onRetry={onRetry} />
    </div>
  );
}

const NOTICE_TONES = {
  ok: 'border-green-300 bg-green-50 text-green-800 dark:border-green-800 dark:bg-green-950 dark:text-green-300',
  failed: 'border-red-300 bg-red-50 text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-300',
};

/** The outcome of the page's last action, green or red, read out when it changes. */
export function ResultNotice({ ok, text, testId }: { ok: boolean; text: string; testId?: string }) {
  return (
    <div role="status" data-testid={testId} data-ok={ok} className={`rounded-md border px-3 py-2 text-sm ${NOTICE_TONES[ok ? 'ok' : 'failed']}`}>
      {text}
    </div>
  );
}

export function EmptyState({ text, children }: { text: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-2 py-12 text-center text-muted-foreground" data-testid="empty-state">
      <Inbox className="h-7 w-7" aria-hidden />
      <p className="text-sm">{text}</p>
      {children}
    </div>
  );
}

export interface FrameStateProps {
  /** Set when no business is selected: only this text shows. */
  noBusinessText?: string | null;
  loading?: boolean;
  loadingText?: string;
  /** The failure text (from loadErrorText); shown with a retry. */
  error?: string | null;
  onRetry?: () => void;
  retryLabel?: string;
  /** Set when there is nothing to show. */
  emptyText?: string | null;
  compact?: boolean;
  children?: ReactNode;
}

/** One of the states, in order of precedence, else the content. */
export function FrameState({
  noBusinessText,
  loading,
  loadingText,
  error,
  onRetry,
  retryLabel,
  emptyText,
  compact,
  children,
}: FrameStateProps) {
  if (noBusinessText) return <NoBusiness text={noBusinessText} />;
  if (loading) return <LoadingPlaceholder text={loadingText} compact={compact} />;
  if (error) return <LoadError text={error} onRetry={onRetry} retryLabel={retryLabel} />;
  if (emptyText) return <EmptyState text={emptyText} />;
  return <>{children}</>;
}
