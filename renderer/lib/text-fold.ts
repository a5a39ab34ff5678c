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

/**
 * Whether the folded, lower-cased text contains the folded, lower-cased
 * search; a service text kept per language is found by any of its languages.
 */
export function foldedContains(text: unknown, search: string): boolean {
  const needle = foldTurkish(search).toLowerCase();
  const texts = typeof text === 'object' && text !== null && !Array.isArray(text) ? serviceTextVariants(text) : [text == null ? '' : String(text)];
  return texts.some((t) => foldTurkish(t).toLowerCase().includes(needle));
}
