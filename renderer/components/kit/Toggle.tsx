// The on/off switch of every page. A real button with the switch role, so
// Space and Enter flip it and screen readers read its state.
import { Loader2 } from '@/lib/frameIcons';
import type { ReactNode } from 'react';

export interface ToggleProps {
  on: boolean;
  onChange: (next: boolean) => void;
  /** The switch's name; also shown beside it unless `showLabel` is off. */
  label?: string;
  /** Id of the element that names the switch instead of `label`. */
  labelledBy?: string;
  describedBy?: string;
  title?: string;
  /** Shown beside the switch in place of the label (the name stays `label`). */
  text?: ReactNode;
  /** A spinner stands in while the change is being saved. */
  busy?: boolean;
  disabled?: boolean;
  showLabel?: boolean;
  testId?: string;
  className?: string;
}

export default function Toggle({
  on,
  onChange,
  label,
  labelledBy,
  describedBy,
  title,
  text,
  busy = false,
  disabled = false,
  showLabel = true,
  testId,
  className = '',
}: ToggleProps) {
  if (busy) return <Loader2 className="h-5 w-5 animate-spin text-primary" aria-label={label} />;
  const shown = text ?? (showLabel && !labelledBy ? label : null);
  const button = (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={labelledBy ? undefined : label}
      aria-labelledby={labelledBy}
      aria-describedby={describedBy}
      title={title}
      data-testid={testId}
      disabled={disabled}
      onClick={() => onChange(!on)}
      className={`relative inline-flex h-5 w-9 shrink-0 items-center rounded-full transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${
        on ? 'bg-primary' : 'bg-gray-300 dark:bg-gray-600'
      } ${shown ? '' : className}`}
    >
      <span
        className={`inline-block h-4 w-4 rounded-full bg-white shadow transition-transform ${on ? 'translate-x-[18px]' : 'translate-x-0.5'}`}
      />
    </button>
  );
  if (!shown) return button;
  // The text is part of the click target.
  return (
    <label
      className={`inline-flex items-center gap-2 text-sm ${disabled ? 'cursor-not-allowed' : 'cursor-pointer'} ${className}`}
    >
      {button}
      <span className={disabled ? 'opacity-50' : undefined}>{shown}</span>
    </label>
  );
}
