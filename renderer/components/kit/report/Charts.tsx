// The report pages' charts: bars scaled to the largest value, paired bars,
// and the small spark chart of the analytics page.
import { barScale, chartColors, sparkScale } from '@/lib/analytics';

export interface BarItem {
  label: string;
  value: number;
  tooltip: string;
  color?: string;
}

// Crowded charts label every n-th bar only; each bar keeps its tooltip.
const MAX_LABELS = 12;
const labelShown = (i: number, count: number) => i % Math.ceil(count / MAX_LABELS) === 0;
// A label spills over its unlabelled neighbours in a crowded chart (the last one
// leftwards, so the chart's edge does not cut it), else it is cut to its bar.
const labelClass = (i: number, count: number) => {
  const spill = i + Math.ceil(count / MAX_LABELS) >= count ? 'self-end' : 'self-start';
  return `h-4 whitespace-nowrap text-[10px] leading-4 text-muted-foreground ${count > MAX_LABELS ? spill : 'max-w-full truncate'}`;
};

export function BarChart({ bars, height = 160, color = chartColors[0], testId }: { bars: BarItem[]; height?: number; color?: string; testId?: string }) {
  const scale = barScale(bars.map((b) => b.value));
  return (
    <div className="flex items-end gap-1 overflow-x-auto" style={{ height: height + 20 }} data-testid={testId}>
      {bars.map((b, i) => (
        <div key={i} className="flex min-w-3 flex-1 flex-col items-center gap-1" title={b.tooltip}>
          <div className="flex w-full items-end" style={{ height }}>
            <div
              data-bar={b.value}
              className="w-full rounded-t"
              style={{ height: `${scale[i].size}%`, opacity: scale[i].opacity, backgroundColor: b.color ?? color }}
            />
          </div>
          <span className={labelClass(i, bars.length)}>{labelShown(i, bars.length) ? b.label : ''}</span>
        </div>
      ))}
    </div>
  );
}

/** Two bars per label, both scaled to the largest of either. */
export function PairedBarChart({
  labels,
  first,
  second,
  tooltips,
  height = 140,
}: {
  labels: string[];
  first: number[];
  second: number[];
  tooltips: string[];
  height?: number;
}) {
  const scale = barScale([...first, ...second]);
  return (
    <div className="flex items-end gap-1.5 overflow-x-auto" style={{ height: height + 20 }} data-testid="paired-bars">
      {labels.map((label, i) => (
        <div key={i} className="flex min-w-4 flex-1 flex-col items-center gap-1" title={tooltips[i]}>
          <div className="flex w-full items-end gap-px" style={{ height }}>
            {[scale[i], scale[first.length + i]].map((s, j) => (
              <div key={j} className="flex-1 rounded-t" style={{ height: `${s.size}%`, opacity: s.opacity, backgroundColor: chartColors[j === 0 ? 0 : 2] }} />
            ))}
          </div>
          <span className={labelClass(i, labels.length)}>{labelShown(i, labels.length) ? label : ''}</span>
        </div>
      ))}
    </div>
  );
}

export function SparkChart({ values, tooltips, height = 64, color = chartColors[0], testId }: { values: number[]; tooltips: string[]; height?: number; color?: string; testId?: string }) {
  const scale = sparkScale(values, height);
  return (
    <div className="flex items-end gap-px" style={{ height }} data-testid={testId}>
      {scale.map((s, i) => (
        <div key={i} title={tooltips[i]} data-bar={values[i]} className="flex-1 rounded-sm" style={{ height: s.size, opacity: s.opacity, backgroundColor: color }} />
      ))}
    </div>
  );
}
