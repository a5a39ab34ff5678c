import { describe, expect, it } from 'vitest';
import { fill, textsFor } from '@/lib/i18n';
import { dictionaries } from '@/lib/i18n/all';

// A function text stands for what it returns: its kind must agree across languages.
function flatten(dict: object): Map<string, string> {
  const out = new Map<string, string>();
  for (const [section, texts] of Object.entries(dict)) {
    for (const [key, text] of Object.entries(texts as object)) {
      out.set(`${section}.${key}`, typeof text === 'function' ? `function/${text.length}` : (text as string));
    }
  }
  return out;
}

const placeholders = (text: string) => [...text.matchAll(/\{[^{}]+\}/g)].map((m) => m[0]).sort();

describe('fill', () => {
  it.each([
    ['one placeholder', 'Sürüm {version}', { version: '1.0.21' }, 'Sürüm 1.0.21'],
    ['every occurrence', '{n} / {n}', { n: 3 }, '3 / 3'],
    ['dollar patterns stay literal', 'Toplam {price}', { price: "$& $1 $$ $'" }, "Toplam $& $1 $$ $'"],
    ['a value is not filled again', '{a}-{b}', { a: '{b}', b: 'x' }, '{b}-x'],
    ['unfilled placeholder stays as written', 'Satır {0} / {1}', { 0: 'A' }, 'Satır A / {1}'],
    ['positional and named', '{0}: %{percent}', { 0: 'v2', percent: 40 }, 'v2: %40'],
  ])('%s', (_name, text, values, expected) => {
    expect(fill(text, values as Record<string, string | number>)).toBe(expected);
  });
});

describe('dictionaries', () => {
  const tr = flatten(dictionaries.tr);

  it('hold the same keys in all three languages', () => {
    for (const lang of ['en', 'az'] as const) {
      expect([...flatten(dictionaries[lang]).keys()].sort()).toEqual([...tr.keys()].sort());
    }
  });

  it('keep the Turkish placeholders in every translation', () => {
    for (const lang of ['en', 'az'] as const) {
      for (const [key, text] of flatten(dictionaries[lang])) {
        expect(placeholders(text), `${lang} ${key}`).toEqual(placeholders(tr.get(key)!));
      }
    }
  });

  it('hold no empty text', () => {
    for (const lang of ['tr', 'en', 'az'] as const) {
      for (const [key, text] of flatten(dictionaries[lang])) expect(text.trim(), `${lang} ${key}`).not.toBe('');
    }
  });

  it.each([
    ['tr', "Movark'tan çık"],
    ['en', 'Quit Movark'],
    ['az', 'Movark-dan çıx'],
    ['de', "Movark'tan çık"],
    [undefined, "Movark'tan çık"],
    ['EN', "Movark'tan çık"],
  ])('language %s reads the tray quit text %s', (code, expected) => {
    expect(textsFor(code).tray.quit).toBe(expected);
  });
});
