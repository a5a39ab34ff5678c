// Pieces both report pages share: the period buttons, a figure tile and a section card.
import type { ReactNode } from 'react';
import { PERIODS, type Period } from '@/lib/analytics';
import { usePageTexts } from '@/lib/pageTexts';
import { reportTexts } from './texts';

export function PeriodButtons({ value, onChange, extra }: { value: Period; onChange: (p: Exclude<Period, 'custom'>) => void; extra?: ReactNode }) {
  const { p } = usePageTexts(reportTexts);
  return (
    <div role="group" className="inline-flex flex-wrap gap-1 rounded-lg bg-muted p-1 dark:bg-white/5" data-testid="periods">
      {PERIODS.map((period) => (
        <button
          key={period}
          type="button"
          aria-pressed={value === period}
          className={`rounded-md px-3 py-1.5 text-sm ${value === period ? 'bg-card font-medium shadow-sm' : 'text-muted-foreground hover:text-foreground'}`}
          onClick={() => onChange(period)}
        >
          {p[period]}
        </button>
      ))}
      {extra}
    </div>
  );
}

export function Tile({ label, value, sub, accent, testId }: { label: string; value: ReactNode; sub?: ReactNode; accent?: string; testId?: string }) {
  return (
    <div className="card flex min-w-0 flex-col gap-1 p-4" data-testid={testId}>
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="truncate text-2xl font-semibold tabular-nums" style={accent ? { color: accent } : undefined} data-testid="tile-value">
        {value}
      </span>
      {sub !== undefined && <span className="truncate text-xs text-muted-foreground" data-testid="tile-sub">{sub}</span>}
    </div>
  );
}

export function Section({ title, aside, children, testId }: { title: string; aside?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card flex min-w-0 flex-col gap-3 p-4" data-testid={testId}>
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <h2 className="text-base font-semibold">{title}</h2>
        {aside && <span className="text-xs text-muted-foreground">{aside}</span>}
      </div>
      {children}
    </section>
  );
}
