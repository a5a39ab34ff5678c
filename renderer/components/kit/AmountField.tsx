// The money field of every form: a text field read with the kit's amount
// reader ("1.250,50", "1.500", "22,5"), never a browser number field, which
// reads "1.500" as one and a half. A text the reader refuses is named under it.
import { useId, type InputHTMLAttributes } from 'react';
import { amountProblem, type AmountRules } from '@/lib/amountField';
import { usePageTexts } from '@/lib/pageTexts';
import { amountTexts } from './amountTexts';
import { TextField } from './Fields';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange'>;

interface AmountProps extends InputProps {
  value: string;
  onChange: (text: string) => void;
  rules?: AmountRules;
}

function useProblemText(value: string, rules: AmountRules | undefined): string | null {
  const { p } = usePageTexts(amountTexts);
  const problem = amountProblem(value, rules);
  return problem ? p[problem] : null;
}

/** The page's own error, when it gives one, names the problem in its words. */
export function AmountField({ label, hint, error, value, onChange, rules, ...input }: AmountProps & { label: string; hint?: string; error?: string | null }) {
  const problem = useProblemText(value, rules);
  return (
    <TextField
      label={label}
      hint={hint}
      error={error ?? problem}
      inputMode="decimal"
      autoComplete="off"
      value={value}
      onChange={(e) => onChange(e.target.value)}
      {...input}
    />
  );
}

/** The same field without its own label, for rows and custom frames. */
export function AmountInput({ value, onChange, rules, className = '', ...input }: AmountProps) {
  const id = useId();
  const problem = useProblemText(value, rules);
  // The message wraps at the field's width: a narrow field in a row keeps its place.
  return (
    <span className="flex flex-col gap-1">
      <input
        className={`input ${className}`}
        inputMode="decimal"
        autoComplete="off"
        aria-invalid={problem ? true : undefined}
        aria-describedby={problem ? `${id}-error` : undefined}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        {...input}
      />
      {problem && (
        <span id={`${id}-error`} role="alert" className="w-0 min-w-full text-xs text-destructive">
          {problem}
        </span>
      )}
    </span>
  );
}
