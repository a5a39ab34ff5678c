// A list of cards that can grow to thousands: only the rows near the visible
// part of the panel's scroll area are drawn, the rest is empty space of the
// measured height, so every card stays reachable by scrolling.
import { Fragment, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { useWindowedRows, type ScrollArea } from './useWindowedRows';

/** Columns from a media query on; the first matching rule wins, otherwise one column. */
export interface ColumnRule {
  query: string;
  columns: number;
}

interface Props<T> {
  items: readonly T[];
  itemKey(item: T): string;
  renderItem(item: T): ReactNode;
  /** Height of a row before it is measured, in pixels. */
  estimateRowHeight: number;
  /** Space between rows, in pixels (the rows' own class sets the space between columns). */
  rowGap: number;
  columnRules?: readonly ColumnRule[];
  rowClassName: string;
  testId?: string;
  /** 'own-box' when the list scrolls in a box of its own rather than with the panel. */
  scrollArea?: ScrollArea;
}

// A media query list is made once per query and its answer kept until it changes: making one
// parses and evaluates its query, asking it evaluates it again, and a keystroke renders every
// windowed list of the page (and asks again once the new rows are in the document).
interface Media {
  list: MediaQueryList;
  matches: boolean;
}
const media = new Map<string, Media>();
function mediaOf(query: string): Media {
  let entry = media.get(query);
  if (!entry) {
    const list = window.matchMedia(query);
    const made: Media = { list, matches: list.matches };
    // Listens first, so that the answer is new before any list that follows the query redraws.
    list.addEventListener('change', () => {
      made.matches = list.matches;
    });
    media.set(query, made);
    entry = made;
  }
  return entry;
}

function subscribeMedia(rules: readonly ColumnRule[]) {
  return (changed: () => void) => {
    const lists = rules.map((r) => mediaOf(r.query).list);
    lists.forEach((l) => l.addEventListener('change', changed));
    return () => lists.forEach((l) => l.removeEventListener('change', changed));
  };
}

function useColumns(rules: readonly ColumnRule[]): number {
  const subscribe = useMemo(() => subscribeMedia(rules), [rules]);
  return useSyncExternalStore(
    subscribe,
    () => rules.find((r) => mediaOf(r.query).matches)?.columns ?? 1,
    () => 1,
  );
}

const subscribeQuery = (query: string) => (changed: () => void) => {
  const list = mediaOf(query).list;
  list.addEventListener('change', changed);
  return () => list.removeEventListener('change', changed);
};

/** Whether a media query holds now; a long list hidden at some widths draws only where it shows. */
export function useMatchesMedia(query: string): boolean {
  const subscribe = useMemo(() => subscribeQuery(query), [query]);
  return useSyncExternalStore(subscribe, () => mediaOf(query).matches, () => false);
}

/** Splits a list into rows of `columns` items. */
export function rowsOf<T>(items: readonly T[], columns: number): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < items.length; i += columns) rows.push(items.slice(i, i + columns));
  return rows;
}

const NO_RULES: readonly ColumnRule[] = [];

export default function WindowedGrid<T>({
  items,
  itemKey,
  renderItem,
  estimateRowHeight,
  rowGap,
  columnRules = NO_RULES,
  rowClassName,
  testId,
  scrollArea,
}: Props<T>) {
  const columns = useColumns(columnRules);
  const rows = useMemo(() => rowsOf(items, columns), [items, columns]);
  const { list, virtualizer, margin, onFocus, onBlur } = useWindowedRows<HTMLDivElement>({
    count: rows.length,
    estimateRowHeight,
    rowGap,
    rowKey: (i) => (rows[i] ? itemKey(rows[i][0]) : i),
    scrollArea,
  });

  return (
    <div
      ref={list}
      data-testid={testId}
      style={{ position: 'relative', height: virtualizer.getTotalSize() }}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {virtualizer.getVirtualItems().map((v) => (
        <div
          key={v.key}
          data-index={v.index}
          data-row-index={v.index}
          ref={virtualizer.measureElement}
          className={rowClassName}
          style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${v.start - margin}px)` }}
        >
          {rows[v.index]?.map((item) => (
            <Fragment key={itemKey(item)}>{renderItem(item)}</Fragment>
          ))}
        </div>
      ))}
    </div>
  );
}
