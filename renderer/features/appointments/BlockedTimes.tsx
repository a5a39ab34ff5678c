// The folding card of a day's blocked times, closed at first.
import { Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import type { BlockedTime } from '@/features/appointments/appointments';
import { useTexts } from '@/lib/texts';

export default function BlockedTimes({ blocked, isBusy, onRemove }: { blocked: BlockedTime[]; isBusy: (id: string) => boolean; onRemove: (id: string) => void }) {
  const { t } = useTexts();
  const tx = t.appointments;
  const [open, setOpen] = useState(false);
  return (
    <section className="card p-3" data-testid="blocked-times">
      <button type="button" className="flex w-full items-center justify-between text-sm font-medium" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span>{`${tx.blockedTitle} (${blocked.length})`}</span>
        <span aria-hidden>{open ? '▲' : '▼'}</span>
      </button>
      {open && (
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
