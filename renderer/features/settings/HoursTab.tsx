// Working hours per sales channel, a week each.
import { X } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import Toggle from '@/components/kit/Toggle';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { closedWeek, HOUR_PRESETS, type Channel, type ChannelHours, type Week } from '@/features/settings/settings';
import texts from './texts';
import TimeField from '@/components/kit/TimeField';

const PRESETS = ['weekdays8', 'weekdays9', 'everyDay9', 'allDay'] as const;

export default function HoursTab({ hours, channels, onChange }: { hours: ChannelHours; channels: Channel[]; onChange: (next: ChannelHours) => void }) {
  const { p, language } = usePageTexts(texts);
  const [picked, setPicked] = useState<Channel>('general');
  const channel = channels.includes(picked) ? picked : 'general';
  const week = hours[channel] ?? closedWeek();
  const dayNames = p.days.split('|');
  const setWeek = (next: Week) => onChange({ ...hours, [channel]: next });
  const setDay = (i: number, change: (d: Week[number]) => Week[number]) => setWeek(week.map((d, j) => (j === i ? change(d) : d)));

  return (
    <section className="card flex flex-col gap-4 p-4" data-testid="hours-tab">
      <div>
        <h2 className="font-semibold">{p.hoursTitle}</h2>
        <p className="text-sm text-muted-foreground">{p.hoursHint}</p>
      </div>
      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">{p.channel}</span>
        <div className="flex flex-wrap gap-2">
          {channels.map((c) => (
            <button
              key={c}
              type="button"
              aria-pressed={c === channel}
              data-testid={`channel-${c}`}
              onClick={() => setPicked(c)}
              className={`rounded-full border px-3 py-1 text-sm ${c === channel ? 'border-primary bg-primary text-primary-foreground' : 'border-border hover:bg-muted'}`}
            >
              {p[`channel_${c}`]}
            </button>
          ))}
        </div>
        {channel !== 'general' && (
          <button type="button" className="self-start text-sm text-primary underline" onClick={() => setWeek(structuredClone(hours.general ?? closedWeek()))}>
            {p.copyGeneral}
          </button>
        )}
      </div>
      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">{p.presets}</span>
        <div className="flex flex-wrap gap-2">
          {PRESETS.map((key) => (
            <button key={key} type="button" className="btn-secondary text-sm" data-testid={`preset-${key}`} onClick={() => setWeek(HOUR_PRESETS[key]())}>
              {p[`preset_${key}`]}
            </button>
          ))}
        </div>
      </div>
      <div className="divide-y divide-border">
        {week.map((d, i) => (
          <div key={d.day} className="flex flex-col gap-2 py-3" data-testid={`day-${i}`}>
            <div className="flex items-center gap-3">
              <span className="w-36 text-sm font-medium">{dayNames[i]}</span>
              <Toggle
                on={!d.closed}
                label={`${dayNames[i]} ${p.open}`}
                showLabel={false}
                testId={`day-open-${i}`}
                onChange={(on) =>
                  setDay(i, (x) =>
                    on
                      ? { ...x, closed: false, timeRanges: x.timeRanges.length ? x.timeRanges : [{ open: '08:00', close: '17:00' }] }
                      : { ...x, closed: true, timeRanges: [] },
                  )
                }
              />
              <span className="text-xs text-muted-foreground">{d.closed ? p.closed : countText(language, d.timeRanges.length, { one: p.rangeCountOne, other: p.rangeCount })}</span>
            </div>
            {!d.closed && (
              <div className="flex flex-col gap-2 pl-2 md:pl-36">
                {d.timeRanges.map((r, k) => (
                  <div key={k} className="flex items-center gap-2">
                    <TimeField aria-label={p.opens} value={r.open}
                      onChange={(v) => setDay(i, (x) => ({ ...x, timeRanges: x.timeRanges.map((y, m) => (m === k ? { ...y, open: v } : y)) }))} />
                    <span>-</span>
                    <TimeField aria-label={p.closes} value={r.close}
                      onChange={(v) => setDay(i, (x) => ({ ...x, timeRanges: x.timeRanges.map((y, m) => (m === k ? { ...y, close: v } : y)) }))} />
                    {d.timeRanges.length > 1 && (
                      <button type="button" aria-label={p.removeRange} title={p.removeRange} className="rounded p-1 hover:bg-muted"
                        onClick={() => setDay(i, (x) => ({ ...x, timeRanges: x.timeRanges.filter((_, m) => m !== k) }))}>
                        <X size={14} aria-hidden />
                      </button>
                    )}
                  </div>
                ))}
                <button type="button" className="inline-flex items-center gap-1 self-start text-sm text-primary"
                  onClick={() => setDay(i, (x) => ({ ...x, closed: false, timeRanges: [...x.timeRanges, { open: '08:00', close: '17:00' }] }))}>
                  <Plus size={14} aria-hidden />
                  {p.addRange}
                </button>
              </div>
            )}
          </div>
        ))}
      </div>
    </section>
  );
}
