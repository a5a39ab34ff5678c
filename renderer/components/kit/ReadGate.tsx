// The part of a page built from reads: shown only once every read of the
// asked keys has answered, else their loading state or the first failure
// with a retry. Forms and lists that write back what they show sit inside,
// so nothing built from a missing or failed read can be sent. A failure
// shows no data, so its offline text never says that data shown may be old.
import type { ReactNode } from 'react';
import { loadErrorText, retryFailedReads, type ApiRead } from '@/lib/api';
import { useTexts } from '@/lib/texts';
import { EmptyState, LoadError, LoadingPlaceholder } from './PageFrame';

type GateRead = { ok: boolean; error?: unknown; mutate: () => Promise<unknown> };

export function ReadGate({ reads, loadingText, failedText, compact = true, children }: {
  reads: GateRead[];
  loadingText?: string;
  failedText?: string;
  compact?: boolean;
  children: ReactNode;
}) {
  const { t } = useTexts();
  const failed = reads.find((r) => r.error !== undefined);
  if (failed) {
    return (
      <LoadError
        text={loadErrorText(failed.error, t.common.offline, failedText ?? t.common.loadFailed)}
        onRetry={() => retryFailedReads(...reads)}
      />
    );
  }
  if (!reads.every((r) => r.ok)) return <LoadingPlaceholder text={loadingText} compact={compact} />;
  return <>{children}</>;
}

const isEmptyList = (data: unknown) => Array.isArray(data) && data.length === 0;

/**
 * One read drawn in its state: loading, its failure with a retry, the empty
 * text (only from a read that succeeded) or the content built from its data.
 * `stale` is true while an earlier key's answer stands in for the asked one.
 */
export function ReadState<T>({ read, loadingText, failedText, retryLabel, emptyText, isEmpty = isEmptyList, compact = true, children }: {
  read: ApiRead<T>;
  loadingText?: string;
  failedText?: string;
  /** The retry button's text where the page names it its own way. */
  retryLabel?: string;
  /** Drawn when the read succeeded with nothing in it. */
  emptyText?: string;
  isEmpty?: (data: T) => boolean;
  compact?: boolean;
  children: (data: T, stale: boolean) => ReactNode;
}) {
  const { t } = useTexts();
  switch (read.status) {
    case 'error':
      return <LoadError text={loadErrorText(read.error, t.common.offline, failedText ?? t.common.loadFailed)} onRetry={read.retry} retryLabel={retryLabel} />;
    case 'ok':
      if (emptyText !== undefined && isEmpty(read.data)) return <EmptyState text={emptyText} />;
      return <>{children(read.data, read.stale)}</>;
    default:
      return <LoadingPlaceholder text={loadingText} compact={compact} />;
  }
}
