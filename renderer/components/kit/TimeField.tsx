// A 24-hour time field. The browser's own time input follows the machine's
// locale and shows "08:00 AM" on many; the panel's times are always 24-hour.
import { useEffect, useId, useRef, useState, type InputHTMLAttributes } from 'react';
import { usePageTexts } from '@/lib/pageTexts';
import { timeTexts } from './timeTexts';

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
  /**
   * The form keeps what is typed: `value` is the text itself, a time once the
   * field reads it (on leaving it, on Enter). A text it cannot read outlives
   * the field, so the form's checks refuse it after the field is gone.
   */
  keepsText?: boolean;
};

/**
 * The first time field under `root` that holds text it cannot read, or null.
 * A save that is no form's submit (a save bar) asks this before it sends.
 */
export function unreadTimeField(root: ParentNode | null | undefined): HTMLInputElement | null {
  return root?.querySelector<HTMLInputElement>('input[data-time-unread]') ?? null;
}

export default function TimeField({ value, onChange, keepsText = false, className = 'input w-32', onBlur, onKeyDown, onInvalid, ...rest }: Props) {
  const { p } = usePageTexts(timeTexts);
  const id = useId();
  const input = useRef<HTMLInputElement>(null);
  // What is being typed; the stored value changes once it reads as a time.
  // A text that is no time stays, named, until it is mended or the value is
  // set from outside: dropping it would send the old time as if it were typed.
  const [ownDraft, setOwnDraft] = useState<string | null>(null);
  // Kept by the form, a text that is no time yet is the value itself.
  const draft = keepsText ? (readClock(value) === value ? null : value) : ownDraft;
  const setDraft = (text: string | null) => {
    if (!keepsText) setOwnDraft(text);
  };
  const unread = draft !== null && draft.trim() !== '' && readClock(draft) === null;
  // Typed before the field was shown again: its problem is named at once.
  const [named, setNamed] = useState(() => keepsText && unread);
  // The value as this field last knew it: another one was set from outside
  // (a preset, a fresh form), and that one is shown.
  const [known, setKnown] = useState(value);
  if (!keepsText && value !== known) {
    setKnown(value);
    if (draft !== null) setDraft(null);
  }
  const emit = (clock: string) => {
    setKnown(clock);
    onChange(clock);
  };

  // However the form is sent (Enter, a click on its button, its own submit),
  // it is not sent while this field holds a text that is no time.
  useEffect(() => {
    const form = input.current?.form;
    if (!unread || !form) return;
    const refuse = (e: Event) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      setNamed(true);
      input.current?.focus();
    };
    form.addEventListener('submit', refuse, true);
    return () => form.removeEventListener('submit', refuse, true);
  }, [unread]);

  const shownProblem = unread && named;
  return (
    <span className="inline-flex flex-col gap-1 align-top">
      <input
        {...rest}
        ref={input}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        maxLength={5}
        placeholder="00:00"
        className={`${className} tabular-nums ${unread ? 'border-destructive' : ''}`}
        value={draft ?? value}
        aria-invalid={unread || rest['aria-invalid'] ? true : undefined}
        aria-describedby={shownProblem ? `${id}-unread` : rest['aria-describedby']}
        data-time-unread={unread ? '' : undefined}
        onInvalid={(e) => {
          // A save that is no submit of its form (the unsaved-changes question's) refused it: say why.
          if (unread) setNamed(true);
          onInvalid?.(e);
        }}
        onChange={(e) => {
          const text = e.target.value;
          if (keepsText) {
            onChange(text);
            return;
          }
          setDraft(text);
          // An emptied field is empty, so that a required time reads as missing.
          if (text.trim() === '') emit('');
          else if (/^\d{2}:\d{2}$/.test(text.trim())) {
            const clock = readClock(text);
            if (clock) emit(clock);
          }
        }}
        onKeyDown={(e) => {
          // Enter sends the form: what was typed counts before it goes, and a
          // text that is no time stops it instead of sending the old time.
          if (e.key === 'Enter' && draft !== null) {
            const clock = readClock(draft);
            if (clock) {
              if (clock !== value) emit(clock);
              setDraft(null);
            } else if (draft.trim() !== '') {
              e.preventDefault();
              setNamed(true);
            }
          }
          onKeyDown?.(e);
        }}
        onBlur={(e) => {
          const clock = draft === null ? null : readClock(draft);
          if (clock) {
            if (clock !== value) emit(clock);
            setDraft(null);
          } else if (unread) setNamed(true);
          else setDraft(null);
          onBlur?.(e);
        }}
      />
      {shownProblem && (
        <span id={`${id}-unread`} role="alert" className="w-0 min-w-full text-xs text-destructive">
          {p.unread}
        </span>
      )}
    </span>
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
