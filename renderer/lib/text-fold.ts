// Search that ignores Turkish letters: "sule" finds "Şule".
import { serviceTextVariants } from './serviceText';

const FOLD: Record<string, string> = {
  İ: 'I', ı: 'i', Ğ: 'G', ğ: 'g', Ş: 'S', ş: 's', Ü: 'U', ü: 'u', Ö: 'O', ö: 'o',
  Ç: 'C', ç: 'c', Â: 'A', â: 'a', Î: 'I', î: 'i', Û: 'U', û: 'u',
};
const FOLDED = new RegExp(`[${Object.keys(FOLD).join('')}]`, 'g');

export function foldTurkish(text: string): string {
  return text.replace(FOLDED, (c) => FOLD[c]);
}

const variantsOf = (text: unknown): string[] =>
  typeof text === 'object' && text !== null && !Array.isArray(text) ? serviceTextVariants(text) : [text == null ? '' : String(text)];

/** A text or search folded and lower-cased, as the searches compare them. */
export const foldedNeedle = (search: string): string => foldTurkish(search).toLowerCase();

/**
 * Whether the folded, lower-cased text contains the folded, lower-cased
 * search; a service text kept per language is found by any of its languages.
 */
export function foldedContains(text: unknown, search: string): boolean {
  const needle = foldedNeedle(search);
  return variantsOf(text).some((t) => foldedNeedle(t).includes(needle));
}

/**
 * `foldedContains` over a list that is searched at every keystroke: each
 * record's texts are folded once per record object, not once per keystroke
 * (a read's records are never changed in place, a new read brings new ones).
 */
export function foldedMatcher<T extends object>(textsOf: (record: T) => readonly unknown[]): (record: T, needle: string) => boolean {
  const folded = new WeakMap<T, readonly string[]>();
  return (record, needle) => {
    let texts = folded.get(record);
    if (!texts) {
      texts = textsOf(record).flatMap(variantsOf).map(foldedNeedle);
      folded.set(record, texts);
    }
    return texts.some((t) => t.includes(needle));
  };
}

// Between a record's folded texts: a search never holds it, so no match spans two texts.
const APART = '\u0000';

/**
 * Each record's texts of a list folded and joined, once per list object (a
 * read's lists are never changed in place), so that a keystroke is one pass of
 * `includes` over plain strings; `holdsNeedle` asks one of them.
 */
export function foldedTexts<T extends object>(textsOf: (record: T) => readonly unknown[]): (list: readonly T[]) => readonly string[] {
  const folded = new WeakMap<readonly T[], string[]>();
  return (list) => {
    let texts = folded.get(list);
    if (!texts) {
      texts = list.map((record) => textsOf(record).flatMap(variantsOf).map(foldedNeedle).join(APART));
      folded.set(list, texts);
    }
    return texts;
  };
}

/** Whether a record's joined texts from `foldedTexts` hold the folded needle, as `foldedMatcher` finds it. */
export const holdsNeedle = (texts: string, needle: string): boolean => texts.includes(needle) && !needle.includes(APART);

/** The records of a list whose texts hold the folded needle, as `foldedMatcher` finds them. */
export function foldedFilter<T extends object>(textsOf: (record: T) => readonly unknown[]): (list: readonly T[], needle: string) => T[] {
  const textsOfList = foldedTexts(textsOf);
  return (list, needle) => {
    const texts = textsOfList(list);
    const found: T[] = [];
    if (needle.includes(APART)) return found;
    for (let i = 0; i < list.length; i++) if (texts[i].includes(needle)) found.push(list[i]);
    return found;
  };
}
