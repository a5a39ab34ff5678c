// A list of cards that can grow to thousands: only the rows near the visible
// part of the panel's scroll area are drawn, the rest is empty space of the
// measured height, so every card stays reachable by scrolling.
import { useVirtualizer, type Range, defaultRangeExtractor } from '@tanstack/react-virtual';
import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';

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
}

const OVERSCAN_ROWS = 4;

function subscribeMedia(rules: readonly ColumnRule[]) {
  return (changed: () => void) => {
    const lists = rules.map((r) => window.matchMedia(r.query));
    lists.forEach((l) => l.addEventListener('change', changed));
    return () => lists.forEach((l) => l.removeEventListener('change', changed));
  };
}

function useColumns(rules: readonly ColumnRule[]): number {
  const subscribe = useMemo(() => subscribeMedia(rules), [rules]);
  return useSyncExternalStore(
    subscribe,
    () => rules.find((r) => window.matchMedia(r.query).matches)?.columns ?? 1,
    () => 1,
  );
}

function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const overflow = getComputedStyle(p).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return p;
  }
  return null;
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
}: Props<T>) {
  const list = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const [focusedRow, setFocusedRow] = useState<number | null>(null);
  const columns = useColumns(columnRules);
  const rows = useMemo(() => rowsOf(items, columns), [items, columns]);

  // Where the list starts inside the scroll area; what sits above it can change height.
  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const parent = scrollParent(el);
    setScroller(parent);
    if (!parent) return;
    const measure = () => {
      const top = el.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop;
      setMargin((m) => (Math.abs(m - top) < 1 ? m : top));
    };
    measure();
    const observer = new ResizeObserver(measure);
    if (parent.firstElementChild) observer.observe(parent.firstElementChild);
    return () => observer.disconnect();
  }, []);

  // The row holding focus stays drawn, so that scrolling away does not drop the focus.
  const rangeExtractor = useCallback(
    (range: Range) => {
      const drawn = defaultRangeExtractor(range);
      if (focusedRow === null || focusedRow >= range.count || drawn.includes(focusedRow)) return drawn;
      return [...drawn, focusedRow].sort((a, b) => a - b);
    },
    [focusedRow],
  );

  // The build runs no compiler; the grid reads the virtualizer afresh each render.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller,
    estimateSize: () => estimateRowHeight,
    overscan: OVERSCAN_ROWS,
    gap: rowGap,
    scrollMargin: margin,
    getItemKey: (i) => (rows[i] ? itemKey(rows[i][0]) : i),
    rangeExtractor,
    // Before the area is measured (first paint, or a layout-less test) draw a screenful.
    initialRect: { width: 0, height: 1000 },
  });

  const rowOf = (target: EventTarget | null) => {
    const row = (target as Element | null)?.closest?.('[data-row-index]');
    return row ? Number(row.getAttribute('data-row-index')) : null;
  };

  return (
    <div
      ref={list}
      data-testid={testId}
      style={{ position: 'relative', height: virtualizer.getTotalSize() }}
      onFocus={(e) => setFocusedRow(rowOf(e.target))}
      onBlur={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocusedRow(null);
      }}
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
