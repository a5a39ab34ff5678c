// An on/off switch with its label beside it.
import { Loader2 } from 'lucide-react';

export default function Toggle({
  on,
  onChange,
  label,
  busy = false,
  disabled = false,
  showLabel = true,
  testId,
}: {
  on: boolean;
  onChange: (next: boolean) => void;
  label: string;
  busy?: boolean;
  disabled?: boolean;
  showLabel?: boolean;
  testId?: string;
}) {
  if (busy) return <Loader2 className="h-5 w-5 animate-spin text-primary" aria-label={label} />;
  return (
    <label className="inline-flex cursor-pointer items-center gap-2 text-sm">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={label}
        data-testid={testId}
        disabled={disabled}
        onClick={() => onChange(!on)}
        className={`relative inline-flex h-5 w-9 shrink-0 items-center rounded-full transition-colors disabled:opacity-50 ${
          on ? 'bg-primary' : 'bg-muted-foreground/30'
        }`}
      >
        <span className={`inline-block h-4 w-4 rounded-full bg-white shadow transition-transform ${on ? 'translate-x-4' : 'translate-x-0.5'}`} />
      </button>
      {showLabel && <span>{label}</span>}
    </label>
  );
}
