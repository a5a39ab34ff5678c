// The copy an edit started from. A dialog filled from a row, a list's entry
// or a form keeps it while it is open, whatever the page reads meanwhile; the
// write measures the user's change against it (never against the latest
// read) and lays that change on the stored record read afresh.
declare const started: unique symbol;

export interface EditStart<T> {
  readonly from: T;
  /** Only `startEdit` makes one: a page cannot pass its latest read in its place. */
  readonly [started]: true;
}

/** Takes the copy the user starts editing from (a deep copy: later reads do not reach it). */
export function startEdit<T>(copy: T): EditStart<T> {
  return Object.freeze({ from: structuredClone(copy) }) as EditStart<T>;
}

