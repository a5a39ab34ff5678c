// The rows of a long list that are near the visible part of the panel's
// scroll area (@tanstack/react-virtual), for the kit's windowed lists.
import { defaultRangeExtractor, measureElement, useVirtualizer, type Range, type Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FocusEvent } from 'react';

// Rows drawn beyond the screen, so that scrolling shows drawn rows before the list catches up:
// about this far in pixels, at most this many rows. Every row drawn is drawn again at each
// keystroke, and a few tall cards reach as far as many short rows.
const OVERSCAN_PX = 400;
const OVERSCAN_ROWS = 4;

type RowKey = string | number;

/** Whether the rows are those of `keys`, in that order. */
function sameRows(keys: readonly RowKey[], count: number, rowKey: (index: number) => RowKey): boolean {
  if (keys.length !== count) return false;
  for (let i = 0; i < count; i++) if (keys[i] !== rowKey(i)) return false;
  return true;
}

/** Where a list scrolls: with the panel's content area, or in a box of its own (a side column). */
export type ScrollArea = 'panel' | 'own-box';

/**
 * The area the list scrolls in: the panel's content area (its <main>), else
 * the nearest ancestor that scrolls. A table's sideways-scrolling box reads as
 * scrolling both ways, so the panel's area comes first unless the list has a
 * box of its own.
 */
function scrollParent(el: HTMLElement, area: ScrollArea): HTMLElement | null {
  const main = area === 'panel' ? el.closest('main') : null;
  if (main) return main;
  for (let p = el.parentElement; p; p = p.parentElement) {
    const overflow = getComputedStyle(p).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return p;
  }
  return null;
}

export function useWindowedRows<E extends HTMLElement>({
  count,
  estimateRowHeight,
  rowGap,
  rowKey,
  measureRow,
  scrollArea = 'panel',
}: {
  count: number;
  estimateRowHeight: number;
  rowGap: number;
  rowKey(index: number): string | number;
  /** The height of a drawn row, where a row is more than its measured element. */
  measureRow?(el: Element): number;
  scrollArea?: ScrollArea;
}) {
  const list = useRef<E>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const [focusedRow, setFocusedRow] = useState<number | null>(null);
  // Rows not measured yet (new ones after a search) take the height last measured, so that
  // they rarely move once measured and the list is laid out once, not twice.
  const measuredHeight = useRef<number | null>(null);
  const measure = useCallback(
    (el: Element, entry: ResizeObserverEntry | undefined, instance: Virtualizer<HTMLElement, Element>) => {
      if (!entry) {
        // A row just drawn: reading its height now would force a layout of the whole panel in the
        // keystroke's render. The resize observer reports it after the frame's own layout instead.
        const key = instance.options.getItemKey(instance.indexFromElement(el));
        return instance.itemSizeCache.get(key) ?? measuredHeight.current ?? estimateRowHeight;
      }
      const size = measureRow ? measureRow(el) : measureElement(el, entry, instance);
      if (size > 0) measuredHeight.current = size;
      return size;
    },
    [measureRow, estimateRowHeight],
  );

  // Where the list starts inside the scroll area; what sits above it can change height.
  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const parent = scrollParent(el, scrollArea);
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
  }, [scrollArea]);

  // Rows of a list not drawn before (a keystroke's result, a tab's list) are drawn on the
  // screen first, and those beyond it once that is shown: the keystroke's frame styles, lays
  // out and paints only what is seen. A list read again with the same rows is not new.
  const [settledKeys, setSettledKeys] = useState<readonly RowKey[]>([]);
  const fresh = !sameRows(settledKeys, count, rowKey);
  const latestRows = useRef({ count, rowKey });
  useLayoutEffect(() => {
    latestRows.current = { count, rowKey };
  });
  useEffect(() => {
    if (!fresh) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // After the frame that shows the new rows and the one after it (a frame's callbacks run
    // before it is laid out and painted): the rows beyond the screen hold up neither.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        timer = setTimeout(() => {
          const { count: n, rowKey: keyOf } = latestRows.current;
          setSettledKeys(Array.from({ length: n }, (_, i) => keyOf(i)));
        });
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  });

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
    count,
    getScrollElement: () => scroller,
    estimateSize: () => measuredHeight.current ?? estimateRowHeight,
    measureElement: measure,
    overscan: fresh ? 0 : Math.max(1, Math.min(OVERSCAN_ROWS, Math.ceil(OVERSCAN_PX / (estimateRowHeight + rowGap)))),
    gap: rowGap,
    scrollMargin: margin,
    getItemKey: rowKey,
    rangeExtractor,
    // Before the area is measured (first paint, or a layout-less test) draw a screenful.
    initialRect: { width: 0, height: 1000 },
  });

  const rowOf = (target: EventTarget | null) => {
    const row = (target as Element | null)?.closest?.('[data-row-index]');
    return row ? Number(row.getAttribute('data-row-index')) : null;
  };
  const onFocus = (e: FocusEvent<E>) => setFocusedRow(rowOf(e.target));
  const onBlur = (e: FocusEvent<E>) => {
    if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocusedRow(null);
  };
  return { list, virtualizer, margin, onFocus, onBlur };
}
