// @vitest-environment jsdom
// The command palette's search and its list of entries used last.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetLocalValues } from '@/lib/localValue';
import { RECENT_KEY, matchScore, normalizeSearch, pageWords, readRecent, recordRecent } from '@/lib/palette';

describe('normalizeSearch', () => {
  it.each<[string, string]>([
    ['Ürün/Hizmetler', 'urun/hizmetler'],
    ['  İÇERİK Uyarıları ', 'icerik uyarilari'],
    ['IŞIK', 'isik'],
    ['ılık', 'ilik'],
    ['Məhsul/Xidmətlər', 'mehsul/xidmetler'],
    ['ƏMƏLİYYAT', 'emeliyyat'],
    ['Çatdırılma', 'catdirilma'],
    ['Şubeler', 'subeler'],
    ['Ödəniş', 'odenis'],
    ['Café', 'cafe'],
  ])('%s → %s', (text, normalized) => {
    expect(normalizeSearch(text)).toBe(normalized);
  });
});

describe('matchScore', () => {
  const products = pageWords('urunler', 'Ürün/Hizmetler');
  const alerts = pageWords('icerik-uyarilari', 'İçerik Uyarıları');
  const azProducts = pageWords('urunler', 'Məhsul/Xidmətlər');

  it.each<[string, string, readonly string[] | undefined, number]>([
    ['an empty search keeps everything', '   ', products, 1],
    ['"urun" begins the title', 'urun', products, 1],
    ['"ÜRÜN" in capitals', 'ÜRÜN', products, 1],
    ['"hizmet" inside the title', 'hizmet', products, 0.5],
    ['"İçerik" with a dotted capital', 'İçerik', alerts, 1],
    ['"ICERIK" with a dotless capital', 'ICERIK', alerts, 1],
    ['the id read as words', 'uyarilari', alerts, 0.5],
    ['"mehsul" finds "Məhsul"', 'mehsul', azProducts, 1],
    ['"xidmət" with "ə" inside', 'xidmət', azProducts, 0.5],
    ['two words, both present', 'icerik uyari', alerts, 1],
    ['two words in any order', 'uyari icerik', alerts, 0.5],
    ['one of two words missing', 'urun masa', products, 0],
    ['two words found nowhere', 'zzz qqq', products, 0],
    ['the value when there are no words', 'sipar', undefined, 1],
    ['the value is not searched beside words', 'page', products, 0],
  ])('%s', (_name, search, words, score) => {
    const value = words ? 'page:x' : 'Siparişler';
    expect(matchScore(value, search, words)).toBe(score);
  });
});

describe('recent entries', () => {
  beforeEach(() => {
    localStorage.clear();
    forgetLocalValues();
  });
  afterEach(() => vi.restoreAllMocks());

  it('keeps the last six, newest first, without repeats', () => {
    for (const id of ['dashboard', 'urunler', 'siparisler', 'pos', 'musteriler', 'mesajlar', 'raporlar']) {
      recordRecent(`page:${id}`);
    }
    const six = ['page:raporlar', 'page:mesajlar', 'page:musteriler', 'page:pos', 'page:siparisler', 'page:urunler'];
    expect(readRecent()).toEqual(six);
    expect(JSON.parse(localStorage.getItem(RECENT_KEY)!)).toEqual(six);
    recordRecent('page:pos');
    recordRecent('action:toggle-theme');
    expect(readRecent()).toEqual([
      'action:toggle-theme', 'page:pos', 'page:raporlar', 'page:mesajlar', 'page:musteriler', 'page:siparisler',
    ]);
  });

  it.each<[string, string]>([
    ['an object', '{"0":"page:pos"}'],
    ['a text', '"page:pos"'],
    ['a list with a number', '["page:pos", 3]'],
    ['null', 'null'],
    ['not JSON', '[page:pos'],
  ])('reads a stored %s as empty, and records over it', (_name, stored) => {
    localStorage.setItem(RECENT_KEY, stored);
    expect(readRecent()).toEqual([]);
    recordRecent('page:pos');
    expect(readRecent()).toEqual(['page:pos']);
  });

  it('is empty when storage cannot be read, and keeps changes for this run when it cannot be written', () => {
    localStorage.setItem(RECENT_KEY, '["page:pos"]');
    const read = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readRecent()).toEqual([]);
    read.mockRestore();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    recordRecent('page:urunler');
    expect(readRecent()).toEqual(['page:urunler', 'page:pos']);
    expect(localStorage.getItem(RECENT_KEY)).toBe('["page:pos"]');
  });
});
