// A member's appointments: the upcoming count, a day with its 14-day strip,
// the day's timeline and list.
import { ChevronLeft, ChevronRight } from '@/lib/pageIcons';
import { useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ReadState } from '@/components/kit/ReadGate';
import { useApi } from '@/lib/api';
import { formatDateTime, istanbulTodayKey } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { countText } from '@/lib/plural';
import {
  clockOf,
  dayStrip,
  durationOf,
  minutesOf,
  shiftDateKey,
  staffAppointmentsOf,
  staffAppointmentsPath,
  timelineOf,
  upcomingCount,
  type StaffMember,
} from '@/lib/staff';
import { staffTexts } from './texts';

const STATUS_KEYS: Record<string, 'apptPending' | 'apptConfirmed' | 'apptCancelled' | 'apptCompleted'> = {
  pending: 'apptPending',
  confirmed: 'apptConfirmed',
  cancelled: 'apptCancelled',
  completed: 'apptCompleted',
};

export default function ScheduleDialog({ member, businessId, onClose }: { member: StaffMember | null; businessId: string; onClose: () => void }) {
  const { p, language } = usePageTexts(staffTexts);
  const today = istanbulTodayKey();
  const [day, setDay] = useState(today);
  const [shownFor, setShownFor] = useState<StaffMember | null>(null);
  if (shownFor !== member) {
    setShownFor(member);
    setDay(today);
  }
  const read = useApi<unknown>(member ? staffAppointmentsPath(member.id, businessId) : null);
  // The count and the strip's marks come only from an answer: a failed read marks no day free.
  const list = read.status === 'ok' ? staffAppointmentsOf(read.data) : [];
  const busyDays = new Set(list.filter((a) => a.status !== 'cancelled').map((a) => a.date));
  const timeline = timelineOf(list, day);
  // The list below the timeline keeps cancelled appointments, with their status.
  const dayList = list
    .filter((a) => a.date === day && minutesOf(a.time) !== null)
    .map((a) => {
      const start = minutesOf(a.time)!;
      const duration = durationOf(a);
      return { a, start: clockOf(start), end: clockOf(start + duration), duration, at: start };
    })
    .sort((x, y) => x.at - y.at);
  const dayDate = (key: string) => `${key}T12:00:00+03:00`;
  const statusText = (s: string | null | undefined) => (s && STATUS_KEYS[s] ? p[STATUS_KEYS[s]] : s ?? '');

  return (
    <ModalDialog open={member !== null} onClose={onClose} closeOnBackdrop={false} className="max-h-[calc(100vh-4rem)] !max-w-3xl overflow-y-auto" testId="schedule-dialog">
      {member && (
        <div className="flex flex-col gap-4">
          <div className="flex items-start justify-between gap-3">
            <div>
              <h2 className="text-lg font-semibold">{`${localName(member.displayName, language)} · ${p.schedule}`}</h2>
              {read.status === 'ok' && (
                <p className="text-sm text-muted-foreground" data-testid="upcoming">
                  {countText(language, upcomingCount(list, today), { one: p.upcomingOne, other: p.upcoming })}
                </p>
              )}
            </div>
            <button type="button" className="btn-secondary" onClick={onClose}>
              {p.close}
            </button>
          </div>
          <div className="flex items-center gap-2">
            <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.previousDay} onClick={() => setDay((d) => shiftDateKey(d, -1))}>
              <ChevronLeft className="h-4 w-4" aria-hidden />
            </button>
            <div className="flex flex-1 items-center justify-center gap-2 font-medium" data-testid="day-header">
              <span>{formatDateTime(dayDate(day), 'd MMMM yyyy, EEEE', language)}</span>
              {day === today && <span className="rounded-full bg-primary px-2 py-0.5 text-xs text-primary-foreground">{p.today}</span>}
              {busyDays.has(day) && <span className="h-1.5 w-1.5 rounded-full bg-primary" aria-hidden />}
            </div>
            <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.nextDay} onClick={() => setDay((d) => shiftDateKey(d, 1))}>
              <ChevronRight className="h-4 w-4" aria-hidden />
            </button>
          </div>
          <div className="grid grid-cols-7 gap-1 sm:grid-cols-14" data-testid="day-strip">
            {dayStrip(today).map((key) => (
              <button
                key={key}
                type="button"
                data-day={key}
                aria-pressed={key === day}
                onClick={() => setDay(key)}
                className={`flex flex-col items-center rounded-md px-1 py-1 text-xs ${key === day ? 'bg-primary text-primary-foreground' : 'hover:bg-muted dark:hover:bg-white/5'}`}
              >
                <span>{formatDateTime(dayDate(key), 'EEE', language)}</span>
                <span className="text-sm font-semibold">{formatDateTime(dayDate(key), 'd', language)}</span>
                <span className={`h-1 w-1 rounded-full ${busyDays.has(key) ? (key === day ? 'bg-primary-foreground' : 'bg-primary') : 'bg-transparent'}`} />
              </button>
            ))}
          </div>
          <ReadState read={read} failedText={p.failed}>
            {() => (
            <>
              {timeline.blocks.length === 0 ? (
                <p className="py-6 text-center text-sm text-muted-foreground">{p.noAppointments}</p>
              ) : (
              <div className="relative overflow-hidden rounded-md border border-border" style={{ height: timeline.height }} data-testid="timeline">
                {timeline.hours.map((m) => (
                  <div key={m} className="absolute inset-x-0 border-t border-border/70" style={{ top: (m - timeline.startMinute) * 1.5 }}>
                    <span className="absolute left-1 top-0 text-[10px] text-muted-foreground">{clockOf(m)}</span>
                  </div>
                ))}
                {timeline.blocks.map((b) => (
                  <div
                    key={b.appointment.id}
                    data-block={b.appointment.id}
                    className="absolute left-12 right-2 overflow-hidden rounded-md border border-primary/40 bg-primary/10 px-2 py-1 text-xs"
                    style={{ top: b.top, height: b.height }}
                  >
                    <div className="truncate font-medium">{`${b.start} — ${b.end} · ${localName(b.appointment.serviceName, language)}`}</div>
                    <div className="truncate text-muted-foreground">{`${b.appointment.customerName ?? ''} · ${b.duration} ${p.minutes}`}</div>
                  </div>
                ))}
              </div>
              )}
              {dayList.length > 0 && (
              <section className="flex flex-col gap-1">
                <h3 className="text-sm font-semibold">{p.dayAppointments}</h3>
                <ul className="divide-y divide-border rounded-md border border-border text-sm" data-testid="day-list">
                  {dayList.map((d) => (
                    <li key={d.a.id} className="flex flex-wrap items-center gap-x-3 px-3 py-1.5" data-appointment={d.a.id}>
                      <span className="tabular-nums">{`${d.start} — ${d.end} (${d.duration} ${p.minutes})`}</span>
                      <span className="font-medium">{localName(d.a.serviceName, language)}</span>
                      <span className="text-muted-foreground">{d.a.customerName}</span>
                      <span className="ml-auto text-xs">{statusText(d.a.status)}</span>
                    </li>
                  ))}
                </ul>
              </section>
              )}
            </>
            )}
          </ReadState>
        </div>
      )}
    </ModalDialog>
  );
}
