// The folding card of a day's blocked times, closed at first.
import { Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import type { BlockedTime } from '@/features/appointments/appointments';
import { useTexts } from '@/lib/texts';

/**
 * `blocked`: the day's blocked times, or null while they are read. The bar is
 * drawn either way (a day without any says so), so that the tabs below it do
 * not move under a click when the read answers.
 */
export default function BlockedTimes({ blocked, isBusy, onRemove }: { blocked: BlockedTime[] | null; isBusy: (id: string) => boolean; onRemove: (id: string) => void }) {
  const { t } = useTexts();
  const tx = t.appointments;
  const [open, setOpen] = useState(false);
  const none = blocked === null || blocked.length === 0;
  return (
    <section className="card p-3" data-testid={blocked === null ? 'blocked-times-loading' : 'blocked-times'} aria-busy={blocked === null}>
      <button
        type="button"
        className="flex w-full items-center justify-between text-sm font-medium disabled:text-muted-foreground"
        aria-expanded={open && !none}
        disabled={none}
        onClick={() => setOpen(!open)}
      >
        <span>{`${tx.blockedTitle} (${blocked === null ? '–' : blocked.length})`}</span>
        <span aria-hidden>{open && !none ? '▲' : '▼'}</span>
      </button>
      {open && blocked !== null && blocked.length > 0 && (
        <ul className="mt-2 divide-y divide-border">
          {blocked.map((b) => (
            <li key={b.id} className="flex items-center justify-between py-1.5 text-sm" data-blocked-id={b.id}>
              <span>{b.allDay ? `${b.date} ${tx.allDayLine}` : `${b.date} ${b.startTime} – ${b.endTime}`}</span>
              <ActionButton small variant="ghost" icon={Trash2} busy={isBusy(b.id)} aria-label={tx.removeBlock} title={tx.removeBlock} onClick={() => onRemove(b.id)} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
