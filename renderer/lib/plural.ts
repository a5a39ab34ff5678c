// Count texts: the number with the word form its language asks for
// ("1 item", "2 items"; Turkish and Azerbaijani keep one form).
import { fill, normalizeLanguage } from './i18n';

/** A count text in its two forms. "{n}" (or "{0}") stands for the number; a form without it is a word written after the number. */
export type CountForms = { one: string; other: string };

const rules = new Map<string, Intl.PluralRules>();

function rulesOf(language: unknown): Intl.PluralRules {
  const code = normalizeLanguage(language);
  let r = rules.get(code);
  if (!r) {
    r = new Intl.PluralRules(code);
    rules.set(code, r);
  }
  return r;
}

/** The count written with the form of its plural category. */
export function countText(language: unknown, n: number, forms: CountForms): string {
  const form = rulesOf(language).select(n) === 'one' ? forms.one : forms.other;
  return /\{(n|0)\}/.test(form) ? fill(form, { n, 0: n }) : `${n} ${form}`;
}
