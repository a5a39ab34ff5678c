// A 24-hour time field. The browser's own time input follows the machine's
// locale and shows "08:00 AM" on many; the panel's times are always 24-hour.
import { useId, useState, type InputHTMLAttributes } from 'react';

/** "8" → "08:00", "830" → "08:30", "8.5" → "08:05", "23:59" stays; anything else is null. */
export function readClock(text: string): string | null {
  const t = text.trim();
  let h: string;
  let m: string;
  const split = /^(\d{1,2})[:.\s](\d{1,2})$/.exec(t);
  if (split) [, h, m] = split;
  else if (/^\d{1,2}$/.test(t)) [h, m] = [t, '0'];
  else if (/^\d{3,4}$/.test(t)) [h, m] = [t.slice(0, -2), t.slice(-2)];
  else return null;
  const hours = Number(h);
  const minutes = Number(m);
  if (hours > 23 || minutes > 59) return null;
  return `${String(hours).padStart(2, '0')}:${String(minutes).padStart(2, '0')}`;
}

type Props = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> & {
  value: string;
  onChange: (value: string) => void;
};

export default function TimeField({ value, onChange, className = 'input w-32', onBlur, onKeyDown, ...rest }: Props) {
  // What is being typed; the stored value changes once it reads as a time.
  const [draft, setDraft] = useState<string | null>(null);
  const unread = draft !== null && draft.trim() !== '' && readClock(draft) === null;
  return (
    <input
      {...rest}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      maxLength={5}
      placeholder="00:00"
      className={`${className} tabular-nums`}
      value={draft ?? value}
      aria-invalid={unread || rest['aria-invalid'] ? true : undefined}
      onChange={(e) => {
        const text = e.target.value;
        setDraft(text);
        // An emptied field is empty, so that a required time reads as missing.
        if (text.trim() === '') onChange('');
        else if (/^\d{2}:\d{2}$/.test(text.trim())) {
          const clock = readClock(text);
          if (clock) onChange(clock);
        }
      }}
      onKeyDown={(e) => {
        // Enter sends the form: what was typed counts before it goes, and a
        // text that is no time stops it instead of sending the old time.
        if (e.key === 'Enter' && draft !== null) {
          const clock = readClock(draft);
          if (clock) {
            if (clock !== value) onChange(clock);
            setDraft(null);
          } else if (draft.trim() !== '') {
            e.preventDefault();
          }
        }
        onKeyDown?.(e);
      }}
      onBlur={(e) => {
        const clock = draft === null ? null : readClock(draft);
        if (clock && clock !== value) onChange(clock);
        setDraft(null);
        onBlur?.(e);
      }}
    />
  );
}

/** A time field with its label above it, as the kit's other form fields. */
export function LabelledTimeField({ label, className = 'input', ...field }: Props & { label: string }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <TimeField id={id} className={className} {...field} />
    </div>
  );
}
