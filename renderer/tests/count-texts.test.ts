/// <reference types="vite/client" />
// Every count the panel writes in English reads right at one: "1 branch",
// never "1 branches". The texts of the three dictionaries and of every page
// are walked; each text that takes a number is written at 0, 1, 2 and 5.
import { describe, expect, it } from 'vitest';
import { dictionaries } from '@/lib/i18n/all';

type Texts = Record<string, unknown>;

const modules = import.meta.glob<Record<string, unknown>>(
  ['../features/*/texts.ts', '../components/**/texts.ts', '../components/kit/*Texts.ts', '../lib/*Texts.ts'],
  { eager: true },
);

/** The English texts of a module's exported text sets (`{ tr, en, az }`). */
function englishSets(): [string, Texts][] {
  const sets: [string, Texts][] = [['dictionary', dictionaries.en as unknown as Texts]];
  for (const [file, exports] of Object.entries(modules)) {
    for (const [name, value] of Object.entries(exports)) {
      const en = (value as { en?: unknown } | null)?.en;
      if (en && typeof en === 'object') sets.push([`${file.replace('../', '')} ${name}`, en as Texts]);
    }
  }
  return sets;
}

/** Every text of a set that takes a count, with its path, written at `n`. */
function countTexts(set: Texts, n: number): [string, string][] {
  const out: [string, string][] = [];
  const walk = (value: unknown, path: string) => {
    if (typeof value === 'string') {
      if (/\{(n|count)\}/.test(value)) out.push([path, value.replace(/\{(n|count)\}/g, String(n))]);
    } else if (typeof value === 'function') {
      // A text made from one number, given as it is or as { n }; texts of
      // anything else (names, records) are passed over.
      if (value.length !== 1) return;
      for (const arg of [n, { n, count: n, 0: n }]) {
        let text: unknown;
        try {
          text = value(arg);
        } catch {
          continue;
        }
        if (typeof text === 'string' && text.includes(String(n)) && !/NaN|undefined|object/.test(text)) {
          out.push([path, text]);
          return;
        }
      }
    } else if (value && typeof value === 'object' && !Array.isArray(value)) {
      const entries = Object.entries(value);
      for (const [k, v] of entries) {
        // The plural form of a pair ({ one, other }, or `x` beside `xOne`) is not the text of one.
        const pluralOfPair = (k === 'other' && 'one' in value) || `${k}One` in value;
        if (n === 1 && pluralOfPair) continue;
        walk(v, `${path}.${k}`);
      }
    }
  };
  walk(set, '');
  return out;
}

// "1 branches", "1 services assigned", "5.0 · 1 reviews", "1 groups · 1 options".
const PLURAL_AFTER_ONE = /(^|[^\d.,])1 (?!(?:of|per|x)\b)[A-Za-z]+(?<!ss)s\b/;

describe('count texts in English', () => {
  const sets = englishSets();

  it('finds the texts to check', () => {
    expect(sets.length).toBeGreaterThan(10);
  });

  it.each(sets)('%s: one of a thing is singular', (_name, set) => {
    const wrong = countTexts(set, 1).filter(([, text]) => PLURAL_AFTER_ONE.test(text));
    expect(wrong).toEqual([]);
  });

  it.each(sets)('%s: every count is written with its number', (_name, set) => {
    for (const n of [0, 2, 5]) {
      for (const [path, text] of countTexts(set, n)) expect(text, path).toContain(String(n));
    }
  });
});
