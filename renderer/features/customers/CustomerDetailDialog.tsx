// One customer's figures and recent orders, with blocking and unblocking.
import { Crown } from 'lucide-react';
import { Ban } from '@/lib/pageIcons';
import ModalDialog from '@/components/ModalDialog';
import { ActionButton } from '@/components/kit/Button';
import { WaitingReadsFailure } from '@/components/kit/ReadGate';
import { useSectionReads } from '@/components/kit/sectionReads';
import type { Customer } from '@/features/customers/customers';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import CustomerAvatar from './CustomerAvatar';
import { customerTexts } from './texts';

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col gap-0.5 rounded-md bg-muted/60 px-3 py-2 dark:bg-white/5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="break-words text-sm font-medium">{value}</dd>
    </div>
  );
}

export default function CustomerDetailDialog({
  customer,
  busy,
  onClose,
  onToggleBlock,
}: {
  customer: Customer | null;
  busy: boolean;
  onClose: () => void;
  onToggleBlock: (c: Customer) => void;
}) {
  const { p, language } = usePageTexts(customerTexts);
  const c = customer;
  // Drawn from the list: while its re-read fails, the detail stays with the failure beside it and blocking waits.
  const reads = useSectionReads();
  const dash = (v: string | null | undefined) => (v && v.trim() !== '' ? v : '-');
  const recent = Array.isArray(c?.recentOrders) ? c.recentOrders : [];
  return (
    <ModalDialog open={c !== null} onClose={onClose} className="!max-w-lg" testId="customer-dialog">
      {c && (
        <div className="flex flex-col gap-4">
          <h2 className="text-lg font-semibold">{p.detailTitle}</h2>
          <div className="flex items-center gap-3">
            <CustomerAvatar name={c.name} avatar={c.avatar} large />
            <div className="min-w-0">
              <div className="flex flex-wrap items-center gap-2">
                <span className="break-words font-semibold">{c.name ?? '-'}</span>
                {c.isVip && (
                  <span className="inline-flex items-center gap-1 rounded-full bg-amber-100 px-2 py-0.5 text-xs font-semibold text-amber-800 dark:bg-amber-950 dark:text-amber-300">
                    <Crown className="h-3 w-3" aria-hidden />
                    {p.vip}
                  </span>
                )}
              </div>
              {c.joinedAt && <p className="text-xs text-muted-foreground">{`${p.member} ${formatDateTime(c.joinedAt, 'dd MMM yyyy', language)}`}</p>}
            </div>
          </div>
          <dl className="grid grid-cols-2 gap-2">
            <Fact label={p.email} value={dash(c.email)} />
            <Fact label={p.phone} value={dash(c.phone)} />
            <Fact label={p.totalOrders} value={String(c.totalOrders ?? 0)} />
            <Fact label={p.totalSpent} value={formatMoney(c.totalSpent ?? 0, language)} />
            <Fact label={p.rating} value={typeof c.rating === 'number' ? c.rating.toFixed(1) : '-'} />
            <Fact label={p.lastVisit} value={c.lastVisit ? formatDateTime(c.lastVisit, 'dd MMM yyyy', language) : '-'} />
          </dl>
          {recent.length > 0 && (
            <section className="flex flex-col gap-1">
              <h3 className="text-sm font-semibold">{p.recentOrders}</h3>
              <ul className="divide-y divide-border rounded-md border border-border text-sm" data-testid="recent-orders">
                {recent.map((o, i) => (
                  <li key={String(o.id ?? i)} className="flex items-center justify-between gap-3 px-3 py-1.5">
                    <span className="font-medium">{`#${o.orderNumber ?? o.id ?? ''}`}</span>
                    <span className="text-muted-foreground">{o.date ? formatDateTime(o.date, 'dd MMM yyyy', language) : '-'}</span>
                    <span className="tabular-nums">{formatMoney(o.total ?? 0, language)}</span>
                  </li>
                ))}
              </ul>
            </section>
          )}
          <WaitingReadsFailure />
          <div className="flex items-center justify-between gap-3">
            {c.isBlocked ? (
              <span className="inline-flex items-center gap-1.5 text-sm font-medium text-destructive" data-testid="blocked-mark">
                <Ban className="h-4 w-4" aria-hidden />
                {p.blocked}
              </span>
            ) : (
              <span />
            )}
            <ActionButton variant={c.isBlocked ? 'secondary' : 'danger'} busy={busy} disabled={!reads.ok} onClick={() => onToggleBlock(c)}>
              {busy ? p.working : c.isBlocked ? p.unblock : p.block}
            </ActionButton>
          </div>
        </div>
      )}
    </ModalDialog>
  );
}
