// One table: its status, the time until it frees itself, its waiting guest
// order (accept or reject), and its order sheet, customer page, QR and link.
import { ExternalLink, Link2 } from 'lucide-react';
import { Check, QrCode, ShoppingBag, X } from '@/lib/frameIcons';
import { Trash2 } from '@/lib/pageIcons';
import { ActionButton } from '@/components/kit/Button';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { orderNumberText } from '@/lib/orders';
import { isOccupied, type QrTable, type TableOrder } from '@/features/qr-menu/tables';
import { qrMenuTexts } from './texts';

export type TableAction = 'delete' | 'occupy' | 'free' | 'accept' | 'reject' | 'order' | 'browser' | 'qr' | 'link';

export default function TableCard({
  table,
  remaining,
  pending,
  hasLink,
  locked,
  deciding,
  onAction,
}: {
  table: QrTable;
  remaining: number | null;
  /** The table's waiting guest order; undefined while the orders are not read. */
  pending: TableOrder | null | undefined;
  hasLink: boolean;
  /** A table-list or auto-release save runs: every button of the table waits for it. */
  locked: boolean;
  /** The waiting order is being accepted or rejected. */
  deciding: boolean;
  onAction: (action: TableAction) => void;
}) {
  const { p, language } = usePageTexts(qrMenuTexts);
  const occupied = isOccupied(table);
  return (
    <li className="flex min-w-0 flex-col gap-2 rounded-lg border border-border bg-card p-3" data-table-id={table.id} data-status={occupied ? 'occupied' : 'empty'}>
      <div className="flex items-start justify-between gap-2">
        <h3 className="min-w-0 break-words text-sm font-semibold">{localName(table.name, language)}</h3>
        <button type="button" className="btn-ghost !h-7 shrink-0 !px-1.5 text-destructive" aria-label={p.deleteTable} disabled={locked} onClick={() => onAction('delete')}>
          <Trash2 className="h-3.5 w-3.5" aria-hidden />
        </button>
      </div>
      <div className="flex items-center justify-between gap-2">
        <span
          data-testid="table-status"
          className={`rounded-full border px-2 py-0.5 text-xs font-medium ${
            occupied
              ? 'border-orange-300 bg-orange-50 text-orange-700 dark:border-orange-800 dark:bg-orange-950 dark:text-orange-300'
              : 'border-green-300 bg-green-50 text-green-700 dark:border-green-800 dark:bg-green-950 dark:text-green-300'
          }`}
        >
          {occupied ? p.occupied : p.empty}
        </span>
        <ActionButton small disabled={locked} onClick={() => onAction(occupied ? 'free' : 'occupy')}>
          {occupied ? p.free : p.occupy}
        </ActionButton>
      </div>
      {remaining !== null && remaining > 0 && <p className="text-xs text-muted-foreground">{p.remaining({ minutes: remaining })}</p>}
      {pending ? (
        <div className="flex flex-col gap-1.5 rounded-md border border-amber-300 bg-amber-50 p-2 dark:border-amber-800 dark:bg-amber-950" data-testid="pending-order">
          <span className="text-xs font-medium text-amber-800 dark:text-amber-300">{p.pendingOrder({ number: orderNumberText(pending) })}</span>
          <div className="flex flex-wrap gap-1.5">
            <ActionButton small variant="primary" icon={Check} disabled={locked || deciding} onClick={() => onAction('accept')}>
              {p.accept}
            </ActionButton>
            <ActionButton small variant="danger" icon={X} disabled={locked || deciding} onClick={() => onAction('reject')}>
              {p.reject}
            </ActionButton>
          </div>
        </div>
      ) : (
        <div className="flex flex-wrap gap-1.5">
          {/* Built from the orders read: a table whose waiting order is not known offers no new one. */}
          {pending === null && (
            <ActionButton small icon={ShoppingBag} disabled={locked} onClick={() => onAction('order')}>
              {p.orderFor}
            </ActionButton>
          )}
          <ActionButton small icon={ExternalLink} disabled={locked || !hasLink} aria-label={p.openCustomerPage} title={p.openCustomerPage} onClick={() => onAction('browser')} />
        </div>
      )}
      <div className="mt-auto flex flex-wrap gap-1.5">
        <ActionButton small icon={QrCode} disabled={locked || !hasLink} onClick={() => onAction('qr')}>
          {p.showQr}
        </ActionButton>
        <ActionButton small icon={Link2} disabled={locked || !hasLink} onClick={() => onAction('link')}>
          {p.link}
        </ActionButton>
      </div>
    </li>
  );
}
