// A section of a page: the part drawn from some reads, and only from them.
// It waits for those reads alone and shows their failure with a retry where
// its content would be; what the page draws from other reads stays usable.
// Once drawn, a failed (or running) re-read of the same keys does not take
// the content away: it stays mounted, hidden behind the failure, so an open
// form or dialog keeps its text and stays open; the forms and writes inside
// wait for the reads (sectionReads), and nothing built from a failed read is
// shown. A failure shows no data, so its offline text never says that data
// shown may be old.
import { useRef, type ReactNode } from 'react';
import { loadErrorText, retryFailedReads, type ApiRead } from '@/lib/api';
import { useTexts } from '@/lib/texts';
import { EmptyState, LoadError, LoadingPlaceholder, ReadFailureLine } from './PageFrame';
import { SectionReadsContext, useSectionReads, withinOuter, type ReadFailure, type SectionReads } from './sectionReads';

export type GateRead = { ok: boolean; error?: unknown; mutate: () => Promise<unknown>; key?: string | null };

function useFailureOf(reads: readonly GateRead[], failedText?: string): ReadFailure | null {
  const { t } = useTexts();
  const failed = reads.find((r) => r.error !== undefined);
  if (!failed) return null;
  return { text: loadErrorText(failed.error, t.common.offline, failedText ?? t.common.loadFailed), retry: () => retryFailedReads(...reads) };
}

const keysOf = (reads: readonly GateRead[]) => reads.map((r) => r.key ?? '').join('\n');

function Section({ live, keys, failure, loadingText, retryLabel, compact, children }: {
  /** Every read answered for the keys asked now: `children` is drawn from them. */
  live: boolean;
  keys: string;
  failure: ReadFailure | null;
  loadingText?: string;
  retryLabel?: string;
  compact: boolean;
  children: ReactNode;
}) {
  const outer = useSectionReads();
  const drawn = useRef<{ keys: string; node: ReactNode } | null>(null);
  if (live) drawn.current = { keys, node: children };
  else if (drawn.current !== null && drawn.current.keys !== keys) drawn.current = null;
  const notice = failure ? (
    <LoadError text={failure.text} onRetry={failure.retry} retryLabel={retryLabel} />
  ) : (
    <LoadingPlaceholder text={loadingText} compact={compact} />
  );
  if (drawn.current === null) return notice;
  const state: SectionReads = live ? outer : withinOuter(outer, { ok: false, failure });
  // The same element tree in both states, so that nothing inside is mounted anew.
  return (
    <SectionReadsContext.Provider value={state}>
      {live ? null : notice}
      <div hidden={!live} className={live ? 'contents' : undefined} data-read-kept={live ? undefined : 'true'}>
        {drawn.current.node}
      </div>
    </SectionReadsContext.Provider>
  );
}

/** A section drawn from several reads: shown once every one of them has answered. */
export function ReadGate({ reads, loadingText, failedText, compact = true, children }: {
  reads: readonly GateRead[];
  loadingText?: string;
  failedText?: string;
  compact?: boolean;
  children: ReactNode;
}) {
  const failure = useFailureOf(reads, failedText);
  return (
    <Section live={reads.every((r) => r.ok)} keys={keysOf(reads)} failure={failure} loadingText={loadingText} compact={compact}>
      {children}
    </Section>
  );
}

/**
 * A small part of a page drawn from some reads (figures, a count) that a
 * failure of theirs would otherwise only take away: the failure on one line
 * with its retry, in the part's place. Nothing while they answer or load.
 */
export function ReadFailureOf({ reads, failedText, testId, children }: { reads: readonly GateRead[]; failedText?: string; testId?: string; children?: ReactNode }) {
  const failure = useFailureOf(reads, failedText);
  if (failure) return <ReadFailureLine text={failure.text} onRetry={failure.retry} testId={testId} />;
  return <>{children}</>;
}

/**
 * Forms (dialogs) built from reads that the page draws elsewhere, or not at
 * all: while one of them is not ok, a form inside holds its save and shows
 * the failure with its retry beside what was typed.
 */
export function FormReads({ reads, failedText, children }: { reads: readonly GateRead[]; failedText?: string; children: ReactNode }) {
  return <SectionReadsContext.Provider value={useFormReads(reads, failedText)}>{children}</SectionReadsContext.Provider>;
}

/**
 * Beside controls whose write waits for the reads around them (FormReads) but
 * that are not a FormDialog's: the failure with its retry while one of those
 * reads failed, so that a disabled control says why.
 */
export function WaitingReadsFailure() {
  const reads = useSectionReads();
  if (reads.ok || !reads.failure) return null;
  return <ReadFailureLine text={reads.failure.text} onRetry={reads.failure.retry} />;
}

/** The state a form waits on: its own reads and those of the sections around it. */
export function useFormReads(reads: readonly GateRead[], failedText?: string): SectionReads {
  const outer = useSectionReads();
  const failure = useFailureOf(reads, failedText);
  return reads.every((r) => r.ok) ? outer : withinOuter(outer, { ok: false, failure });
}

/**
 * A read the page draws a fallback for when it fails (the business record's
 * lists in place of the shared catalogue): the sections and writes built from
 * what is drawn wait for it only until it answered or failed. The page shows
 * its failure, with the read's retry, above the fallback.
 */
export function drawnWithFallback<T, Raw>(read: ApiRead<T, Raw>): GateRead {
  return { key: read.key, ok: read.ok || read.status === 'error', mutate: read.mutate };
}

const isEmptyList = (data: unknown) => Array.isArray(data) && data.length === 0;

/**
 * One read drawn in its state: loading, its failure with a retry, the empty
 * text (only from a read that succeeded) or the content built from its data.
 * `stale` is true while an earlier key's answer stands in for the asked one.
 */
export function ReadState<T, Raw = T>({ read, loadingText, failedText, retryLabel, emptyText, isEmpty = isEmptyList, compact = true, children }: {
  read: ApiRead<T, Raw>;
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
  const failure = read.status === 'error' ? { text: loadErrorText(read.error, t.common.offline, failedText ?? t.common.loadFailed), retry: read.retry } : null;
  let content: ReactNode = null;
  if (read.status === 'ok') content = emptyText !== undefined && isEmpty(read.data) ? <EmptyState text={emptyText} /> : children(read.data, read.stale);
  return (
    <Section live={read.status === 'ok'} keys={read.key ?? ''} failure={failure} loadingText={loadingText} retryLabel={retryLabel} compact={compact}>
      {content}
    </Section>
  );
}
