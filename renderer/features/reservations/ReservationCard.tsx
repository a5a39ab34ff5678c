// One reservation: its dates, resource, guests, amount and the buttons its status allows.
import { CalendarClock } from 'lucide-react';
import { ActionButton } from '@/components/kit/Button';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import type { Reservation } from '@/features/reservations/answer';
import { localName } from '@/lib/serviceText';
import { reservationActions, reservationPeriod, type ReservationAction } from '@/features/reservations/reservations';
import { TONE_CLASSES } from '@/lib/status';
import texts from './texts';

const TONES: Record<string, string> = {
  pending: TONE_CLASSES.amber,
  confirmed: TONE_CLASSES.green,
  checked_in: 'border-primary/40 bg-primary/10 text-primary',
  checked_out: TONE_CLASSES.grey,
  cancelled: TONE_CLASSES.red,
  rejected: TONE_CLASSES.red,
};

const positive = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

export function ReservationStatus({ status }: { status: string }) {
  const { p } = usePageTexts(texts);
  const key = `status_${status}` as keyof typeof p;
  const label = Object.prototype.hasOwnProperty.call(TONES, status) ? (p[key] as string) : status;
  return (
    <span data-status={status} className={`inline-flex items-center whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${TONES[status] ?? TONE_CLASSES.grey}`}>
      {label}
    </span>
  );
}

export default function ReservationCard({
  reservation: r,
  busy,
  disabled,
  onAction,
}: {
  reservation: Reservation;
  /** This reservation's own change is under way. */
  busy: boolean;
  /** The list is not the asked one's own answer yet: nothing may be changed from it. */
  disabled: boolean;
  onAction: (r: Reservation, action: ReservationAction) => void;
}) {
  const { p, language } = usePageTexts(texts);
  const names = r.resourceNames.map((n) => localName(n, language)).filter((n) => n !== '');
  let resource = `${p.resource}: ${names.length > 0 ? names.join(', ') : '—'}`;
  if (typeof r.units === 'number' && r.units > 1) resource += ` · ${p.units(r.units)}`;
  const guests = [positive(r.adults) ? p.adults(r.adults) : null, positive(r.children) ? p.children(r.children) : null]
    .filter(Boolean)
    .join(' + ');
  const phone = r.primaryGuest?.phone;
  const email = r.primaryGuest?.email;
  const labels: Record<ReservationAction, string> = { confirm: p.confirm, reject: p.reject, cancel: p.cancel };
  const actions = reservationActions(r.status);
  return (
    <article className="card flex flex-col gap-2 p-4" data-reservation-id={r.id}>
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-center gap-2 text-sm font-medium">
          <CalendarClock className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />
          <span data-testid="period">{reservationPeriod(r, language)}</span>
        </div>
        <ReservationStatus status={r.status} />
      </div>
      <p className="break-words text-sm text-muted-foreground">{resource}</p>
      <p className="break-words text-sm">{`${p.customer}: ${r.customerName || p.guest}`}</p>
      {guests && <p className="text-sm text-muted-foreground">{guests}</p>}
      {(phone || email) && (
        <p className="break-words text-xs text-muted-foreground">{[phone, email].filter(Boolean).join(' · ')}</p>
      )}
      {positive(r.totalPrice) && <p className="text-sm font-medium">{`${p.total}: ${formatMoney(r.totalPrice, language)}`}</p>}
      {r.notes && <p className="break-words text-sm text-muted-foreground">{`${p.notes}: ${r.notes}`}</p>}
      {r.status === 'rejected' && r.rejectReason && (
        <p className="break-words text-sm text-destructive">{`${p.rejectReason}: ${r.rejectReason}`}</p>
      )}
      {actions.length > 0 && (
        <div className="mt-1 flex flex-wrap gap-2">
          {actions.map((a) => (
            <ActionButton key={a} small variant={a === 'confirm' ? 'primary' : 'danger'} disabled={disabled || busy} onClick={() => onAction(r, a)}>
              {labels[a]}
            </ActionButton>
          ))}
        </div>
      )}
    </article>
  );
}
