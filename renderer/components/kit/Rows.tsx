// Tables and list rows of the panel pages.
import { memo, type ReactNode } from 'react';
import WindowedTableBody, { WINDOWED_TABLE_FROM } from './WindowedTableBody';

export interface Column<T> {
  key: string;
  header: string;
  render: (row: T) => ReactNode;
  className?: string;
}

interface RowProps<T> {
  row: T;
  rowId: string;
  index?: number;
  measure?: (el: HTMLTableRowElement | null) => void;
  columns: Column<T>[];
  onRowClick?: (row: T) => void;
  rowFooter?: (row: T) => ReactNode;
}

// Memoised: a keystroke redraws the table, and a row drawn before stays as it is while its
// record, its place and the page's columns are the same (a page that keeps its columns).
const TableRow = memo(function TableRow<T>({ row, rowId, index, measure, columns, onRowClick, rowFooter }: RowProps<T>) {
  const main = (
    <tr
      data-row-id={rowId}
      data-index={index}
      data-row-index={index}
      ref={measure}
      className={`${rowFooter ? '' : 'border-b border-border last:border-0'} ${onRowClick ? 'cursor-pointer hover:bg-muted/60' : ''}`}
      onClick={onRowClick ? () => onRowClick(row) : undefined}
    >
      {columns.map((c) => (
        <td key={c.key} className={`px-2.5 py-2 align-middle ${c.className ?? ''}`}>
          {c.render(row)}
        </td>
      ))}
    </tr>
  );
  if (!rowFooter) return main;
  return (
    <>
      {main}
      <tr data-row-footer={rowId} data-row-index={index} className="border-b border-border last:border-0">
        <td colSpan={columns.length} className="px-2.5 pb-2.5 pt-0">
          {rowFooter(row)}
        </td>
      </tr>
    </>
  );
}) as <T>(props: RowProps<T>) => ReactNode;

export function DataTable<T>({
  columns,
  rows,
  rowKey,
  onRowClick,
  rowFooter,
  testId,
}: {
  columns: Column<T>[];
  rows: T[];
  rowKey: (row: T) => string;
  onRowClick?: (row: T) => void;
  /** A line under a row across every column, e.g. its buttons, so that they never widen the table. */
  rowFooter?: (row: T) => ReactNode;
  testId?: string;
}) {
  const renderRow = (row: T, index?: number, measure?: (el: HTMLTableRowElement | null) => void) => {
    const key = rowKey(row);
    return (
      <TableRow
        key={key}
        row={row}
        rowId={key}
        index={index}
        measure={measure}
        columns={columns}
        onRowClick={onRowClick}
        rowFooter={rowFooter}
      />
    );
  };
  return (
    <div className="card overflow-x-auto" data-testid={testId}>
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b border-border text-left text-xs uppercase text-muted-foreground">
            {columns.map((c) => (
              <th key={c.key} scope="col" className={`px-2.5 py-2 font-medium ${c.className ?? ''}`}>
                {c.header}
              </th>
            ))}
          </tr>
        </thead>
        {rows.length > WINDOWED_TABLE_FROM ? (
          <WindowedTableBody
            rows={rows}
            rowKey={rowKey}
            columnCount={columns.length}
            renderRow={renderRow}
            measureRow={rowFooter ? measureWithFooter : undefined}
          />
        ) : (
          <tbody>{rows.map((row) => renderRow(row))}</tbody>
        )}
      </table>
    </div>
  );
}

/** A row's height together with its footer line, which the windowed body draws and skips with it. */
function measureWithFooter(el: Element): number {
  const footer = el.nextElementSibling;
  const below = footer?.hasAttribute('data-row-footer') ? footer.getBoundingClientRect().height : 0;
  return Math.round(el.getBoundingClientRect().height + below);
}

/** One entry of a list: leading mark, title and details, trailing actions. */
export function ListRow({
  leading,
  title,
  detail,
  trailing,
  testId,
  rowId,
}: {
  leading?: ReactNode;
  title: ReactNode;
  detail?: ReactNode;
  trailing?: ReactNode;
  testId?: string;
  rowId?: string;
}) {
  return (
    <li className="flex items-center gap-3 py-2.5" data-testid={testId} data-row-id={rowId}>
      {leading}
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-medium">{title}</div>
        {detail && <div className="truncate text-xs text-muted-foreground">{detail}</div>}
      </div>
      {trailing && <div className="flex shrink-0 items-center gap-2">{trailing}</div>}
    </li>
  );
}

/** A figure card: label and value. */
export function StatCard({ label, value, testId, accent }: { label: string; value: ReactNode; testId?: string; accent?: string }) {
  return (
    <div className="card flex min-w-0 flex-col gap-1 p-4" data-testid={testId}>
      {/* Two lines kept for every label, so figures of a row line up. */}
      <span className="line-clamp-2 min-h-8 text-xs text-muted-foreground">{label}</span>
      {/* An amount never breaks between its digits and its currency sign. */}
      <span
        className="truncate whitespace-nowrap text-xl font-semibold tabular-nums 2xl:text-2xl"
        style={accent ? { color: accent } : undefined}
        title={typeof value === 'string' || typeof value === 'number' ? String(value) : undefined}
        data-stat-value=""
      >
        {value}
      </span>
    </div>
  );
}
