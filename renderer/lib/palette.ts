// The command palette's logic: how typed words match an entry, the entries
// used last, and the actions it offers besides the pages.
import { readLocal, writeLocal } from './localValue';

/** Folds case, Turkish dotted and dotless i, accents and "ə" so that "urun" finds "Ürün". */
export function normalizeSearch(text: string): string {
  return text
    .replace(/[İIı]/g, 'i')
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/ə/g, 'e')
    .trim();
}

/**
 * The palette's filter: 1 when a word begins with the whole search, 0.5 when
 * every part of the search occurs somewhere in the words, else 0 (hidden).
 */
export function matchScore(value: string, search: string, words?: readonly string[]): number {
  const wanted = normalizeSearch(search);
  if (!wanted) return 1;
  const normalized = (words && words.length > 0 ? words : [value]).map(normalizeSearch);
  const text = normalized.join(' ');
  const parts = wanted.split(' ').filter(Boolean);
  if (!parts.every((part) => text.includes(part))) return 0;
  return normalized.some((word) => word.startsWith(wanted)) ? 1 : 0.5;
}

/** A page is found by its title and by its id read as words. */
export function pageWords(id: string, title: string): string[] {
  return [title, id.replace(/-/g, ' ')];
}

// ---- actions ------------------------------------------------------------------

export type PaletteActionId = 'toggle-theme' | 'show-shortcuts';

export const PALETTE_ACTIONS: readonly { id: PaletteActionId; words: readonly string[] }[] = [
  { id: 'toggle-theme', words: ['tema', 'theme', 'mövzu', 'dark', 'koyu', 'light', 'açık'] },
  { id: 'show-shortcuts', words: ['kısayol', 'shortcut', 'qısayol', 'klavye', 'keyboard', 'klaviatura'] },
];

// ---- entries used last ----------------------------------------------------------

export const RECENT_KEY = 'movark.palette.recent.kolvu';
export const RECENT_LIMIT = 6;

export type RecentEntry = `page:${string}` | `action:${string}`;

/** The stored list, newest first; anything but a list of texts counts as empty. */
export function readRecent(): string[] {
  const text = readLocal(RECENT_KEY);
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value) || !value.every((item) => typeof item === 'string')) return [];
  return value as string[];
}

/** Puts an entry first, without repeats, keeping the newest six. */
export function recordRecent(entry: RecentEntry): string[] {
  const next = [entry, ...readRecent().filter((e) => e !== entry)].slice(0, RECENT_LIMIT);
  writeLocal(RECENT_KEY, JSON.stringify(next));
  return next;
}
