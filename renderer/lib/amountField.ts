// What a money field's text means, as the kit's amount reader sees it, with
// the reason when it means nothing: a refused text is named, never saved as 0.
import { readTurkishAmount } from './amount';

export type AmountProblem = 'invalid' | 'negative' | 'fraction' | 'step' | 'zeroGroup';

export interface AmountRules {
  /** The value of an empty field; null lets the form leave the field out. */
  blank?: number | null;
  /** Only whole numbers (whole lira, counts). */
  whole?: boolean;
  /** Only multiples of this amount (option prices go in steps of 0.5). */
  step?: number;
}

const ZERO_GROUP = /^0+(\.\d{3})+(,\d+)?$/;

export type AmountRead = { ok: true; value: number | null } | { ok: false; problem: AmountProblem };

export function readAmountField(text: string, rules: AmountRules = {}): AmountRead {
  const s = text.trim();
  if (s === '') return { ok: true, value: rules.blank === undefined ? 0 : rules.blank };
  if (s.startsWith('-')) return { ok: false, problem: readTurkishAmount(s.slice(1)) === null ? 'invalid' : 'negative' };
  const n = readTurkishAmount(s);
  // "0.250" meant as a quarter, typed with a point: said so, never read as 250.
  if (n === null) return { ok: false, problem: ZERO_GROUP.test(s) ? 'zeroGroup' : 'invalid' };
  if (rules.whole && !Number.isInteger(n)) return { ok: false, problem: 'fraction' };
  if (rules.step && Math.abs(n / rules.step - Math.round(n / rules.step)) > 1e-9) return { ok: false, problem: 'step' };
  return { ok: true, value: n };
}

/** The problem of a field's text, or null when it reads. */
export function amountProblem(text: string, rules: AmountRules = {}): AmountProblem | null {
  const read = readAmountField(text, rules);
  return read.ok ? null : read.problem;
}

/** The amount, for a form that has already refused the texts with a problem. */
export function amountValue(text: string, rules: AmountRules = {}): number | null {
  const read = readAmountField(text, rules);
  return read.ok ? read.value : null;
}
