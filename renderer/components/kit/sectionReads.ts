// What the reads of the part of a page an element sits in say now. A section
// whose read fails on a re-read keeps what it drew, hidden, so that an open
// form keeps its text; the forms and writes inside wait until the read is
// back, and a form shows the failure with its retry beside what was typed.
import { createContext, useContext } from 'react';

export interface ReadFailure {
  text: string;
  retry: () => void;
}

export interface SectionReads {
  /** Every read of the section is ok: what it drew is current. */
  ok: boolean;
  /** The first failure among them, with the retry of the failed ones; null while they only read again. */
  failure: ReadFailure | null;
}

export const READS_OK: SectionReads = { ok: true, failure: null };

export const SectionReadsContext = createContext<SectionReads>(READS_OK);

export function useSectionReads(): SectionReads {
  return useContext(SectionReadsContext);
}

/** The state of a section inside another: it waits for its own reads and for the outer ones. */
export function withinOuter(outer: SectionReads, own: SectionReads): SectionReads {
  return outer.ok ? own : { ok: false, failure: own.failure ?? outer.failure };
}
