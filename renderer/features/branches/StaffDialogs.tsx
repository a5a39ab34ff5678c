// A staff member's services (from the shared catalogue, grouped by category)
// and personal working hours. A cleared time is refused with its day named.
import { X } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import { FormDialog } from '@/components/kit/Fields';
import { dayMissingTime, serviceKey, staffWeekOf, type StaffDay } from '@/features/branches/branches';
import type { Entry } from '@/lib/products';
import { localName } from '@/lib/serviceText';
import type { StaffMember } from '@/lib/staff';
import { useTexts } from '@/lib/texts';
import TimeField from '@/components/kit/TimeField';
import Toggle from '@/components/kit/Toggle';
import type { BranchTexts } from './texts';

type Member = StaffMember & { workingHours?: unknown };

/** `services`: null while the catalogue is not read: the dialog says why (its read's failure) and keeps the choice made. */
export function ServicesDialog({ member, services, p, busy, onClose, onSave }: { member: Member; services: Entry[] | null; p: BranchTexts; busy: boolean; onClose: () => void; onSave: (ids: string[]) => void }) {
  const { language } = useTexts();
  const [ids, setIds] = useState<string[]>(() => (Array.isArray(member.serviceIds) ? member.serviceIds.map(String) : []));
  const keys = (services ?? []).map(serviceKey);
  const groups = new Map<string, Entry[]>();
  for (const s of services ?? []) {
    const c = typeof s.category === 'string' && s.category.trim() ? s.category : p.general;
    groups.set(c, [...(groups.get(c) ?? []), s]);
  }
  return (
    <FormDialog
      open
      title={p.servicesDialog({ name: localName(member.displayName, language) })}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      busyLabel={p.saving}
      cancelLabel={p.cancel}
      testId="staff-services-dialog"
      onSubmit={() => onSave(ids)}
    >
      {services === null ? null : services.length === 0 ? (
        <p className="text-sm text-muted-foreground">{p.noServicesDefined}</p>
      ) : (
        <>
          <div className="flex items-center gap-3 text-sm">
            <button type="button" className="text-primary hover:underline" onClick={() => setIds(keys)}>{p.selectAll}</button>
            <button type="button" className="text-primary hover:underline" onClick={() => setIds([])}>{p.clear}</button>
            <span className="ml-auto text-muted-foreground" data-testid="services-selected">{p.selected({ a: String(ids.filter((x) => keys.includes(x)).length), b: String(keys.length) })}</span>
          </div>
          <div className="flex max-h-72 flex-col gap-3 overflow-y-auto">
            {[...groups].map(([category, list]) => (
              <fieldset key={category}>
                <legend className="mb-1 text-xs font-semibold uppercase text-muted-foreground">{category}</legend>
                {list.map((s) => {
                  const k = serviceKey(s);
                  return (
                    <label key={k} className="flex items-center gap-2 py-1 text-sm">
                      <input type="checkbox" checked={ids.includes(k)} onChange={() => setIds(ids.includes(k) ? ids.filter((x) => x !== k) : [...ids, k])} />
                      <span className="min-w-0 flex-1 truncate">{localName(s.name, language) || k}</span>
                    </label>
                  );
                })}
              </fieldset>
            ))}
          </div>
        </>
      )}
    </FormDialog>
  );
}

export function HoursDialog({ member, p, weekShort, week: dayNames, busy, onClose, onSave }: {
  member: Member;
  p: BranchTexts;
  weekShort: string[];
  /** The days' full names, for the refusal of a cleared time. */
  week: string[];
  busy: boolean;
  onClose: () => void;
  onSave: (custom: boolean, week: StaffDay[]) => void;
}) {
  const stored = Array.isArray(member.workingHours) && member.workingHours.length > 0;
  const [custom, setCustom] = useState(stored);
  const { language } = useTexts();
  const [week, setWeek] = useState<StaffDay[]>(() => staffWeekOf(member.workingHours));
  const [refused, setRefused] = useState<string | null>(null);
  const change = (i: number, next: Partial<StaffDay>) => {
    setRefused(null);
    setWeek((w) => w.map((d, j) => (j === i ? { ...d, ...next } : d)));
  };
  return (
    <FormDialog
      open
      title={p.hoursDialog({ name: localName(member.displayName, language) })}
      onClose={onClose}
      busy={busy}
      submitLabel={p.save}
      busyLabel={p.saving}
      cancelLabel={p.cancel}
      className="max-w-xl"
      testId="staff-hours-dialog"
      error={refused}
      onSubmit={() => {
        const missing = dayMissingTime(custom, week);
        if (missing !== null) setRefused(p.hoursMissing({ day: dayNames[missing] ?? week[missing].day }));
        else onSave(custom, week);
      }}
    >
      <div className="flex flex-col gap-1">
        <Toggle on={custom} onChange={(on) => { setRefused(null); setCustom(on); }} label={p.customHours} testId="custom-hours" />
        <p className="text-xs text-muted-foreground">{custom ? p.customOn : p.customOff}</p>
      </div>
      {custom && (
        <ul className="flex max-h-96 flex-col gap-2 overflow-y-auto" data-testid="staff-week">
          {week.map((d, i) => (
            <li key={d.day} className="flex flex-wrap items-start gap-3 rounded-md border border-border p-2" data-day={d.day}>
              <span className="w-10 pt-1.5 text-sm font-medium">{weekShort[i]}</span>
              <Toggle on={!d.closed} onChange={(on) => change(i, { closed: !on })} label={d.closed ? p.closed : weekShort[i]} showLabel={false} />
              {d.closed ? (
                <span className="pt-1.5 text-sm text-muted-foreground">{p.closed}</span>
              ) : (
                <div className="flex flex-1 flex-col gap-1">
                  {d.timeRanges.map((r, k) => (
                    <div key={k} className="flex items-center gap-1">
                      <TimeField className="input w-36" value={r.start} aria-label={`${weekShort[i]} ${k + 1}`} onChange={(v) => change(i, { timeRanges: d.timeRanges.map((x, m) => (m === k ? { ...x, start: v } : x)) })} />
                      <span>–</span>
                      <TimeField className="input w-36" value={r.end} aria-label={`${weekShort[i]} ${k + 1} –`} onChange={(v) => change(i, { timeRanges: d.timeRanges.map((x, m) => (m === k ? { ...x, end: v } : x)) })} />
                      {d.timeRanges.length > 1 && (
                        <button type="button" className="rounded p-1 hover:bg-muted" aria-label={p.removeRange} onClick={() => change(i, { timeRanges: d.timeRanges.filter((_, m) => m !== k) })}>
                          <X className="h-4 w-4" aria-hidden />
                        </button>
                      )}
                    </div>
                  ))}
                  <button type="button" className="inline-flex items-center gap-1 self-start text-xs text-primary hover:underline" onClick={() => change(i, { timeRanges: [...d.timeRanges, { start: '09:00', end: '18:00' }] })}>
                    <Plus className="h-3 w-3" aria-hidden />
                    {p.addRange}
                  </button>
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </FormDialog>
  );
}
