// The dictionaries and the lookup by language code. Turkish ships with the
// first page; Azerbaijani and English are chunks of their own, loaded before the
// first render when stored (see ./stored) and after it otherwise. The date
// words come with each (the build gives date-fns the Turkish ones as its
// fallback, so the English ones are not in the first load).
import type { Locale } from 'date-fns';
import { tr as trDates } from 'date-fns/locale/tr';
import { tr } from './tr';
import type { Dictionary } from './types';

export type { Dictionary } from './types';
export type Language = 'tr' | 'en' | 'az';

const loaded: Partial<Record<Language, Dictionary>> = { tr };
const pending: Partial<Record<Language, Promise<void>>> = {};
const dateWords: Partial<Record<Language, Locale>> = { tr: trDates };

const importers: Record<Exclude<Language, 'tr'>, () => Promise<Dictionary>> = {
  en: () =>
    Promise.all([import('./en'), import('date-fns/locale/en-US')]).then(([texts, dates]) => {
      dateWords.en = dates.enUS;
      return texts.en;
    }),
  az: () =>
    Promise.all([import('./az'), import('date-fns/locale/az')]).then(([texts, dates]) => {
      dateWords.az = dates.az;
      return texts.az;
    }),
};

/** "tr", "en" or "az"; any other code is Turkish. */
export function normalizeLanguage(code: unknown): Language {
  return code === 'en' || code === 'az' ? code : 'tr';
}

/** Resolves once the language's dictionary is at hand; a failed load may be tried again. */
export function loadLanguage(code: unknown): Promise<void> {
  const language = normalizeLanguage(code);
  if (language === 'tr' || loaded[language]) return Promise.resolve();
  pending[language] ??= importers[language]().then(
    (dictionary) => {
      loaded[language] = dictionary;
    },
    (error: unknown) => {
      delete pending[language];
      throw error;
    },
  );
  return pending[language];
}

/** Every dictionary, for a page that may be told any language at any time. */
export function loadAllLanguages(): Promise<void> {
  return Promise.all((Object.keys(importers) as Language[]).map(loadLanguage)).then(() => undefined);
}

/** The language's dictionary; Turkish until the language's own has loaded. */
export function textsFor(code: unknown): Dictionary {
  return loaded[normalizeLanguage(code)] ?? tr;
}

/** The language's date-fns words, with the same fallback as its texts. */
export function dateWordsFor(code: unknown): Locale {
  return dateWords[normalizeLanguage(code)] ?? trDates;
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
