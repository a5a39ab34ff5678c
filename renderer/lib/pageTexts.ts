// A page's own texts, kept beside the page so they load with its module and
// stay out of the first load. Turkish gives the shape; the other two
// languages must hold the same keys (a text function takes the same values).
import type { TextLike } from './i18n/types';
import { useTexts } from './texts';
import type { Language } from './i18n';

export type SectionLike<T> = { [K in keyof T]: TextLike<T[K]> };

export type PageTexts<T> = { tr: T; en: SectionLike<T>; az: SectionLike<T> };

/** Declares a page's texts; the type checker holds en and az to Turkish's keys. */
export function definePageTexts<T extends Record<string, unknown>>(texts: PageTexts<T>): PageTexts<T> {
  return texts;
}

/** The page texts of a language; any unknown code is Turkish. */
export function pageTextsFor<T>(texts: PageTexts<T>, language: Language): T {
  return (texts[language] ?? texts.tr) as T;
}

/** The page texts of the store's language, with the shared dictionary beside them. */
export function usePageTexts<T>(texts: PageTexts<T>) {
  const { t, language } = useTexts();
  return { p: pageTextsFor(texts, language), t, language };
}
