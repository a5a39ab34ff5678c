// The body of a long table: only the rows near the visible part of the
// panel's scroll area are drawn, between two empty rows of the height of the
// rest, so every row stays reachable by scrolling.
import type { ReactNode } from 'react';
import { useWindowedRows } from './useWindowedRows';

/** Tables with more rows than this draw only what is near the screen. */
export const WINDOWED_TABLE_FROM = 200;

interface Props<T> {
  rows: readonly T[];
  rowKey(row: T): string;
  columnCount: number;
  renderRow(row: T, index: number, measure: (el: HTMLTableRowElement | null) => void): ReactNode;
  measureRow?(el: Element): number;
}

function Spacer({ height, columnCount }: { height: number; columnCount: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" data-spacer="">
      <td colSpan={columnCount} style={{ height, padding: 0, border: 0 }} />
    </tr>
  );
}

export default function WindowedTableBody<T>({ rows, rowKey, columnCount, renderRow, measureRow }: Props<T>) {
  const { list, virtualizer, margin, onFocus, onBlur } = useWindowedRows<HTMLTableSectionElement>({
    count: rows.length,
    estimateRowHeight: 44,
    rowGap: 0,
    rowKey: (i) => (rows[i] ? rowKey(rows[i]) : i),
    measureRow,
  });
  const drawn = virtualizer.getVirtualItems();
  const top = drawn.length > 0 ? drawn[0].start - margin : 0;
  const bottom = drawn.length > 0 ? virtualizer.getTotalSize() - (drawn[drawn.length - 1].end - margin) : 0;
  return (
    <tbody ref={list} onFocus={onFocus} onBlur={onBlur}>
      <Spacer height={top} columnCount={columnCount} />
      {drawn.map((v) => (rows[v.index] === undefined ? null : renderRow(rows[v.index], v.index, virtualizer.measureElement)))}
      <Spacer height={bottom} columnCount={columnCount} />
    </tbody>
  );
}
