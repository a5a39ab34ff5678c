// The report pages' charts: bars scaled to the largest value, paired bars,
// and the small spark chart of the analytics page. Bars share the box's
// width (no sideways scroll hides the last days); axis labels are spaced by
// the width they need, so they never run together.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { axisLabels, axisLabelWidth, barScale, chartColors, labelStep, sparkScale } from '@/lib/analytics';

export interface BarItem {
  label: string;
  value: number;
  tooltip: string;
  color?: string;
}

/** The element's width in pixels, followed as it changes (0 until measured). */
function useWidth<E extends HTMLElement>() {
  const ref = useRef<E>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, width] as const;
}

/** A gap between bars that shrinks with them, so many bars still fit. */
function barGap(count: number, width: number): number {
  const column = width > 0 ? width / Math.max(1, count) : 16;
  return Math.max(1, Math.min(6, Math.floor(column / 5)));
}

function columns(count: number, gap: number, height: number): CSSProperties {
  return { display: 'grid', gridTemplateColumns: `repeat(${Math.max(1, count)}, minmax(0, 1fr))`, gridTemplateRows: `${height}px`, columnGap: gap };
}

/**
 * The labels under the bars. `each`: every bar has its own label, cut to its
 * width (names); otherwise labels are spaced to the room their text needs.
 */
function Axis({ labels, width, each }: { labels: string[]; width: number; each: boolean }) {
  const count = labels.length;
  const longest = labels.reduce((n, l) => Math.max(n, l.length), 0);
  const step = each ? 1 : labelStep(count, width, axisLabelWidth(longest));
  return (
    <div className="relative h-4" data-axis>
      {axisLabels(count, step).map(({ index, from, to }) => (
        <span
          key={index}
          data-axis-label={index}
          className="absolute top-0 truncate text-center text-[10px] leading-4 text-muted-foreground"
          style={{ left: `${(from / count) * 100}%`, width: `${((to - from) / count) * 100}%` }}
          title={labels[index]}
        >
          {labels[index]}
        </span>
      ))}
    </div>
  );
}

export function BarChart({
  bars,
  height = 160,
  color = chartColors[0],
  eachLabel = false,
  testId,
}: {
  bars: BarItem[];
  height?: number;
  color?: string;
  /** Every bar keeps its own label (names rather than a time axis). */
  eachLabel?: boolean;
  testId?: string;
}) {
  const [ref, width] = useWidth<HTMLDivElement>();
  const scale = barScale(bars.map((b) => b.value));
  return (
    <div ref={ref} className="flex w-full min-w-0 flex-col gap-1" data-testid={testId} data-chart>
      <div className="items-end" style={columns(bars.length, barGap(bars.length, width), height)}>
        {bars.map((b, i) => (
          <div
            key={i}
            title={b.tooltip}
            data-bar={b.value}
            className="w-full rounded-t"
            style={{ height: `${scale[i].size}%`, opacity: scale[i].opacity, backgroundColor: b.color ?? color }}
          />
        ))}
      </div>
      <Axis labels={bars.map((b) => b.label)} width={width} each={eachLabel} />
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
  const [ref, width] = useWidth<HTMLDivElement>();
  const scale = barScale([...first, ...second]);
  return (
    <div ref={ref} className="flex w-full min-w-0 flex-col gap-1" data-testid="paired-bars" data-chart>
      <div style={columns(labels.length, barGap(labels.length, width), height)}>
        {labels.map((_, i) => (
          <div key={i} className="flex min-w-0 items-end gap-px" style={{ height }} title={tooltips[i]}>
            {[scale[i], scale[first.length + i]].map((s, j) => (
              <div key={j} className="min-w-0 flex-1 rounded-t" style={{ height: `${s.size}%`, opacity: s.opacity, backgroundColor: chartColors[j === 0 ? 0 : 2] }} />
            ))}
          </div>
        ))}
      </div>
      <Axis labels={labels} width={width} each={false} />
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
