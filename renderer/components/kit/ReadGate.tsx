// The part of a page built from reads: shown only once every read of the
// asked keys has answered, else their loading state or the first failure
// with a retry. Forms and lists that write back what they show sit inside,
// so nothing built from a missing or failed read can be sent.
import type { ReactNode } from 'react';
import { loadErrorText, retryFailedReads, type ApiRead } from '@/lib/api';
import { useTexts } from '@/lib/texts';
import { LoadError, LoadingPlaceholder } from './PageFrame';

type GateRead = Pick<ApiRead<unknown>, 'ok' | 'error' | 'mutate'>;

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
        text={loadErrorText(failed.error, t.common.connectionLost, failedText ?? t.common.loadFailed)}
        onRetry={() => retryFailedReads(...reads)}
      />
    );
  }
  if (!reads.every((r) => r.ok)) return <LoadingPlaceholder text={loadingText} compact={compact} />;
  return <>{children}</>;
}
