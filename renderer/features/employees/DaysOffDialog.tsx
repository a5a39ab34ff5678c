// A member's days off: the list with remove buttons and a new date from
// today (Istanbul) on. Failures show inside the dialog; each day's removal
// keeps only its own row busy. Built from the staff list: while its re-read
// fails, the dialog stays with the failure beside it and its writes wait.
import { Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ActionButton } from '@/components/kit/Button';
import { WaitingReadsFailure } from '@/components/kit/ReadGate';
import { useSectionReads } from '@/components/kit/sectionReads';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import { apiErrorMessage } from '@/lib/api';
import { formatDateTime, istanbulTodayKey } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { blockedDatesOf, type BlockedDate, type StaffMember } from '@/lib/staff';
import { staffTexts } from './texts';

const ADD = 'add';

interface DayOff {
  date: string;
  note: string;
}
const NO_DAY: DayOff = { date: '', note: '' };

export default function DaysOffDialog({
  member,
  businessId,
  onClose,
  onChanged,
}: {
  member: StaffMember | null;
  businessId: string;
  onClose: () => void;
  onChanged: () => void;
}) {
  const { p, language } = usePageTexts(staffTexts);
  const [shownFor, setShownFor] = useState<StaffMember | null>(null);
  const [days, setDays] = useState<BlockedDate[]>([]);
  // The new day's fields wait in the edit store, by member, while the user is away.
  const edit = useDialogEdit(member ? { page: 'calisanlar', record: `izin:${member.id}` } : null, NO_DAY);
  const { date, note } = edit.form;
  const [error, setError] = useState<string | null>(null);
  const write = useWrite({ level: 'business' });
  const reads = useSectionReads();
  if (shownFor !== member) {
    setShownFor(member);
    setDays(Array.isArray(member?.blockedDates) ? member.blockedDates : []);
    setError(null);
  }
  if (!member) return <ModalDialog open={false} onClose={onClose}>{null}</ModalDialog>;

  const base = `/api/vendor/staff/${encodeURIComponent(member.id)}/blocked-dates`;
  const query = `?businessId=${encodeURIComponent(businessId)}`;
  /** `sent`: the new day's fields as sent, cleared once stored only while they still hold them. */
  const run = (row: string, request: (kit: WriteKit) => Promise<unknown>, sent?: DayOff) => {
    setError(null);
    const go = () =>
      write.run({
        row,
        work: request,
        done: (answer) => {
          setDays(blockedDatesOf(answer));
          onChanged();
        },
        failed: (e) => setError(apiErrorMessage(e, p.failed)),
      });
    void (sent ? edit.send(sent, go) : go());
  };
  const dismiss = () => {
    edit.drop();
    onClose();
  };
  const dayText = (key: string) => formatDateTime(`${key}T12:00:00+03:00`, 'd MMMM yyyy', language) || key;

  return (
    <ModalDialog open onClose={dismiss} onLeft={onClose} dismissible={!write.anyBusy} testId="days-off-dialog">
      <div className="flex flex-col gap-4">
        <h2 className="text-lg font-semibold">{fill(p.daysOffTitle, { name: localName(member.displayName, language) })}</h2>
        {days.length === 0 ? (
          <p className="text-sm text-muted-foreground">{p.noDaysOff}</p>
        ) : (
          <ul className="flex flex-col divide-y divide-border rounded-md border border-border" data-testid="days-off">
            {days.map((d) => (
              <li key={d.id} className="flex items-center gap-2 px-3 py-2 text-sm" data-day={d.date}>
                <span className="min-w-0 flex-1">{d.note ? `${dayText(d.date)} — ${d.note}` : dayText(d.date)}</span>
                <button
                  type="button"
                  className="rounded p-1 text-destructive hover:bg-muted disabled:opacity-50"
                  aria-label={p.removeDayOff}
                  disabled={!reads.ok || write.isBusy(d.id)}
                  onClick={() => run(d.id, (kit) => kit.send('delete', `${base}/${encodeURIComponent(d.id)}${query}`))}
                >
                  <Trash2 className="h-4 w-4" aria-hidden />
                </button>
              </li>
            ))}
          </ul>
        )}
        <div className="grid gap-2 sm:grid-cols-[auto_1fr_auto] sm:items-end">
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">{p.newDayOff}</span>
            <input className="input" type="date" min={istanbulTodayKey()} value={date} onChange={(e) => edit.patch({ date: e.target.value })} />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">{p.note}</span>
            <input className="input" value={note} onChange={(e) => edit.patch({ note: e.target.value })} />
          </label>
          <ActionButton variant="primary" busy={write.isBusy(ADD)} disabled={!reads.ok || date === ''} onClick={() => run(ADD, (kit) => kit.send('post', base + query, { date, note }), { date, note })}>
            {p.add}
          </ActionButton>
        </div>
        <WaitingReadsFailure />
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <div className="flex justify-end">
          <button type="button" className="btn-secondary" disabled={write.anyBusy} onClick={dismiss}>
            {p.close}
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
