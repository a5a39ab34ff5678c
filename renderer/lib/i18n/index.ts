// The three dictionaries and the lookup by language code.
import { az } from './az';
import { en } from './en';
import { tr } from './tr';
import type { Dictionary } from './types';

export type { Dictionary } from './types';
export type Language = 'tr' | 'en' | 'az';

export const dictionaries: Record<Language, Dictionary> = { tr, en, az };

/** "tr", "en" or "az"; any other code is Turkish. */
export function normalizeLanguage(code: unknown): Language {
  return code === 'en' || code === 'az' ? code : 'tr';
}

export function textsFor(code: unknown): Dictionary {
  return dictionaries[normalizeLanguage(code)];
}

/**
 * Replaces every occurrence of each {placeholder} with its value. Values are
 * inserted as they are: no "$" pattern of String.replace is ever interpreted.
 * A placeholder without a value stays as written.
 */
export function fill(text: string, values: Record<string, string | number>): string {
  // One pass with a replacer function: a value that itself holds "{x}" or "$&"
  // is inserted verbatim and never filled again.
  return text.replace(/\{([^{}]+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

/** Each language under its own name, the same in every language. */
export const LANGUAGE_NAMES: Record<Language, string> = {
  tr: 'Türkçe',
  en: 'English',
  az: 'Azərbaycanca',
};
