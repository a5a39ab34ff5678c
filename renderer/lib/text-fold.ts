// Search that ignores Turkish letters: "sule" finds "Şule".
const FOLD: Record<string, string> = {
  İ: 'I', ı: 'i', Ğ: 'G', ğ: 'g', Ş: 'S', ş: 's', Ü: 'U', ü: 'u', Ö: 'O', ö: 'o',
  Ç: 'C', ç: 'c', Â: 'A', â: 'a', Î: 'I', î: 'i', Û: 'U', û: 'u',
};
const FOLDED = new RegExp(`[${Object.keys(FOLD).join('')}]`, 'g');

export function foldTurkish(text: string): string {
  return text.replace(FOLDED, (c) => FOLD[c]);
}

/** Whether the folded, lower-cased text contains the folded, lower-cased search. */
export function foldedContains(text: unknown, search: string): boolean {
  const hay = foldTurkish(typeof text === 'string' ? text : text == null ? '' : String(text)).toLowerCase();
  return hay.includes(foldTurkish(search).toLowerCase());
}
