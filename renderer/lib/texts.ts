import { normalizeLanguage, textsFor, type Dictionary, type Language } from './i18n';
import { useStore } from './store';

/** The dictionary of the store's language; re-renders when it changes. */
export function useTexts(): { t: Dictionary; language: Language } {
  const language = normalizeLanguage(useStore((s) => s.language));
  return { t: textsFor(language), language };
}
