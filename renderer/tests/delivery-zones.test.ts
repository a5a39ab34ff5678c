import { describe, expect, it } from 'vitest';
import {
  applyBulk,
  citySlug,
  districtNames,
  escapeHtml,
  isDirty,
  labelPoint,
  listedGroups,
  neighbourhoodId,
  neighbourhoodOf,
  outlineNeighbourhood,
  readZoneAmount,
  saveBody,
  tickState,
  tileUrlTemplate,
  zoneSlug,
  zonesOf,
  type AmountMap,
} from '@/lib/delivery-zones';
import { ZoneBusinessAnswer } from '@/features/delivery-zones/answer';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';

describe('neighbourhood ids', () => {
  // Capital Ç, Ş, Ö, Ü and Ğ are dropped, as in the ids the service stores.
  it.each<[string, string]>([
    ['Çankaya', 'ankaya'],
    ['Kızılay Mah.', 'kizilay-mah'],
    ['İstiklal  Mahallesi', 'istiklal-mahallesi'],
    ['Şişli', 'isli'],
    ['Öveçler', 'vecler'],
    ['Ümitköy', 'mitkoy'],
    ['Ğ', ''],
    ['güzeltepe', 'guzeltepe'],
    ['Bağlum 23. Cadde', 'baglum-23-cadde'],
    ['Etlik\tMah.', 'etlik-mah'],
    ['<b>Mah.</b>', 'bmahb'],
  ])('%j slugs to %j', (name, slug) => {
    expect(zoneSlug(name)).toBe(slug);
  });

  it('joins the district and neighbourhood slugs', () => {
    expect(neighbourhoodId('Çankaya', 'Kızılay Mah.')).toBe('ankaya-kizilay-mah');
    expect(neighbourhoodOf({ properties: { district: 'Çankaya', cleanName: 'Kızılay Mah.', name: 'KIZILAY MAHALLESİ' } })).toEqual({
      id: 'ankaya-kizilay-mah',
      name: 'Kızılay Mah.',
      district: 'Çankaya',
    });
    expect(neighbourhoodOf({ properties: { district: 'Konak', name: 'Alsancak' } }).id).toBe('konak-alsancak');
  });

  it.each<[string, string]>([
    ['Ankara', 'ankara'],
    ['İzmir', 'izmir'],
    ['Şanlıurfa', 'sanliurfa'],
    ['Çanakkale', 'canakkale'],
    ['Kahramanmaraş', 'kahramanmaras'],
    ['Afyonkarahisar (Merkez)', 'afyonkarahisar-merkez'],
    ['Âşık Îlçe Ûmit', 'asik-ilce-umit'],
    ['Muğla Ödemiş Üsküdar Ğ', 'mugla-odemis-uskudar-g'],
  ])('city %j slugs to %j', (city, slug) => {
    expect(citySlug(city)).toBe(slug);
  });
});

describe('districts and neighbourhoods', () => {
  const all = [
    { id: 'ankaya-kizilay-mah', name: 'Kızılay Mah.', district: 'Çankaya' },
    { id: 'ankaya-ayranci-mah', name: 'Ayrancı Mah.', district: 'Çankaya' },
    { id: 'kecioren-etlik-mah', name: 'Etlik Mah.', district: 'Keçiören' },
  ];

  it('sorts the districts in Turkish order', () => {
    expect(districtNames([{ properties: { name: 'Yenimahalle' } }, { properties: { name: 'Çankaya' } }, { properties: { name: 'Keçiören' } }, { properties: { name: 'Altındağ' } }])).toEqual([
      'Altındağ',
      'Çankaya',
      'Keçiören',
      'Yenimahalle',
    ]);
  });

  it.each<[string, string[], string, string[][]]>([
    ['chosen districts only', ['Çankaya'], '', [['Çankaya', 'Ayrancı Mah.', 'Kızılay Mah.']]],
    ['a folded name search', ['Çankaya', 'Keçiören'], 'KIZILAY', [['Çankaya', 'Kızılay Mah.']]],
    ['a district search keeps the whole district', ['Çankaya', 'Keçiören'], 'kecioren', [['Keçiören', 'Etlik Mah.']]],
    ['nothing left', ['Çankaya'], 'yok', []],
    ['an empty district without search', ['Yenimahalle'], '', [['Yenimahalle']]],
  ])('lists %s', (_name, chosen, search, groups) => {
    expect(listedGroups(all, chosen, search).map((g) => [g.district, ...g.items.map((i) => i.name)])).toEqual(groups);
  });

  it.each<[{ district: string; name: string }, string | null]>([
    [{ district: 'ÇANKAYA', name: 'kızılay mah.' }, 'ankaya-kizilay-mah'],
    [{ district: 'Çankaya', name: 'Kızılay Mahallesi Merkezi' }, null],
    [{ district: 'Çankaya', name: 'Ayrancı' }, 'ankaya-ayranci-mah'],
    [{ district: 'Keçiören', name: 'Kızılay Mah.' }, null],
  ])('matches the outline %j to %j', (outline, id) => {
    expect(outlineNeighbourhood(outline, all)?.id ?? null).toBe(id);
  });

  it('tells all, some and none ticked', () => {
    const ticked = new Set(['a', 'b']);
    expect([tickState(['a', 'b'], ticked), tickState(['a', 'c'], ticked), tickState(['c'], ticked)]).toEqual(['all', 'some', 'none']);
  });
});

describe('the dirty test', () => {
  const saved: AmountMap = { a: { minOrderAmount: 100, deliveryFee: 10 } };
  it.each<[string, string[], AmountMap, boolean]>([
    ['the same ticks in another order', ['b', 'a'], saved, false],
    ['one tick more', ['a', 'b', 'c'], saved, true],
    ['one tick less', ['a'], saved, true],
    ['a changed fee', ['a', 'b'], { a: { minOrderAmount: 100, deliveryFee: 12 } }, true],
    ['a missing entry counted as zero', ['a', 'b'], { ...saved, b: { minOrderAmount: 0, deliveryFee: 0 } }, false],
    ['a new entry above zero', ['a', 'b'], { ...saved, c: { minOrderAmount: 0, deliveryFee: 5 } }, true],
  ])('%s', (_name, ticked, amounts, dirty) => {
    expect(isDirty(ticked, ['a', 'b'], amounts, saved)).toBe(dirty);
  });
});

describe('the bulk setting and the save', () => {
  const amounts: AmountMap = { a: { minOrderAmount: 150, deliveryFee: 10 }, c: { minOrderAmount: 80, deliveryFee: 5 } };

  it.each<[string, string, string, AmountMap]>([
    ['a fee with an empty minimum keeps each minimum', '', '15', { a: { minOrderAmount: 150, deliveryFee: 15 }, b: { minOrderAmount: 0, deliveryFee: 15 } }],
    ['both fields', '200', '7,5', { a: { minOrderAmount: 200, deliveryFee: 7.5 }, b: { minOrderAmount: 200, deliveryFee: 7.5 } }],
    ['a minimum with a thousands point', '1.250', '', { a: { minOrderAmount: 1250, deliveryFee: 10 }, b: { minOrderAmount: 1250, deliveryFee: 0 } }],
  ])('%s', (_name, min, fee, expected) => {
    const next = applyBulk(amounts, ['a', 'b'], min, fee);
    expect({ a: next.a, b: next.b }).toEqual(expected);
    // An unticked neighbourhood keeps its amounts.
    expect(next.c).toEqual(amounts.c);
  });

  it('sends amounts only for ticked neighbourhoods, 0 where none were set', () => {
    expect(saveBody(['a', 'b'], amounts)).toEqual({
      deliveryNeighborhoods: ['a', 'b'],
      deliveryZoneSettings: [
        { neighborhoodId: 'a', minOrderAmount: 150, deliveryFee: 10 },
        { neighborhoodId: 'b', minOrderAmount: 0, deliveryFee: 0 },
      ],
    });
  });

  it.each<[string, number | null]>([
    ['12', 12],
    ['12,5', 12.5],
    ['12.5', 12.5],
    ['', 0],
    ['-4', null],
    ['abc', null],
  ])('reads the amount %j as %j', (typed, value) => {
    expect(readZoneAmount(typed)).toBe(value);
  });

  it('reads the stored zones of a business, an amount below 0 as 0', () => {
    const business = parseAnswer(ZoneBusinessAnswer, {
      businesses: [{ deliveryNeighborhoods: ['a', 'b'], deliveryZoneSettings: [{ neighborhoodId: 'a', minOrderAmount: '100', deliveryFee: -1 }] }],
    });
    expect(zonesOf(business!)).toEqual({ ticked: ['a', 'b'], amounts: { a: { minOrderAmount: 100, deliveryFee: 0 } } });
  });

  it.each<[string, unknown]>([
    ['a neighbourhood id that is a number', { deliveryNeighborhoods: ['a', 3] }],
    ['a setting without its neighbourhood', { deliveryZoneSettings: [{ minOrderAmount: 5 }] }],
    ['a setting that is null', { deliveryZoneSettings: [null] }],
    ['a fee in words', { deliveryZoneSettings: [{ neighborhoodId: 'a', deliveryFee: 'beş' }] }],
  ])('fails the read of the zones on %s', (_n, business) => {
    expect(() => parseAnswer(ZoneBusinessAnswer, { businesses: [business] })).toThrow(AnswerShapeError);
  });
});

describe('the map', () => {
  it('escapes names for the HTML tooltips', () => {
    expect(escapeHtml(`<img src=x onerror="alert('x')"> & Mah.`)).toBe('&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt; &amp; Mah.');
  });

  it('takes tiles from the sub-domains of the tile host, a loopback host without them', () => {
    expect(tileUrlTemplate('tile.openstreetmap.org')).toBe('https://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png');
    expect(tileUrlTemplate('localhost')).toBe('https://localhost/{z}/{x}/{y}.png');
  });

  it('puts a label at the mean of the first outline', () => {
    const square = [[[32.8, 39.9], [32.9, 39.9], [32.9, 40.0], [32.8, 40.0]]];
    for (const geometry of [{ type: 'Polygon', coordinates: square }, { type: 'MultiPolygon', coordinates: [square] }]) {
      const [lat, lng] = labelPoint(geometry)!;
      expect(lat).toBeCloseTo(39.95, 9);
      expect(lng).toBeCloseTo(32.85, 9);
    }
    expect(labelPoint(null)).toBeNull();
  });
});
