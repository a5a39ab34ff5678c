import { describe, expect, it, vi } from 'vitest';
import { buildSuggestions, fetchPublicProduct, lookupBarcode, publicProductUrl, readPublicMatch, readServiceMatch } from '@/lib/barcode';

describe('name suggestions', () => {
  it.each([
    ['prefixes the brand where a name lacks it', 'Ülker', [{ name: 'Çikolatalı Gofret', source: 'tr' as const }],
      [{ name: 'Ülker - Çikolatalı Gofret', source: 'tr' }, { name: 'Ülker', source: 'brand' }]],
    ['keeps a name that holds the brand in any case', 'Eti', [{ name: 'ETI Karam', source: 'tr' as const }, { name: 'Eti Karam', source: 'en' as const }],
      [{ name: 'ETI Karam', source: 'tr' }, { name: 'Eti', source: 'brand' }]],
    ['without a brand, only the names', '', [{ name: 'Su', source: 'tr' as const }, { name: '', source: 'en' as const }],
      [{ name: 'Su', source: 'tr' }]],
  ])('%s', (_, brand, names, expected) => {
    expect(buildSuggestions(brand, names)).toEqual(expected);
  });
});

describe('lookup answers', () => {
  it('reads the service answer only when it found a product', () => {
    expect(readServiceMatch({ found: false })).toBeNull();
    expect(readServiceMatch({ found: true, product: { brand: 'Pınar', nameTr: 'Süt', nameEn: 'Milk', images: ['/a.jpg', '/b.jpg'], category: 'Süt Ürünleri' } }))
      .toEqual({
        suggestions: [{ name: 'Pınar - Süt', source: 'tr' }, { name: 'Pınar - Milk', source: 'en' }, { name: 'Pınar', source: 'brand' }],
        category: 'Süt Ürünleri',
        image: '/a.jpg',
      });
  });

  it('reads the public database: first brand and category, general name only when it differs, display image first', () => {
    const product = {
      brands: 'Torku, Panagro', categories: 'Atıştırmalıklar, Çikolata',
      product_name_tr: 'Banada', product_name_en: 'Banada spread', product_name: 'Banada',
      selected_images: { front: { display: { en: 'https://img/en.jpg' } } }, image_front_url: 'https://img/front.jpg',
    };
    expect(readPublicMatch({ status: 1, product })).toEqual({
      suggestions: [{ name: 'Torku - Banada', source: 'tr' }, { name: 'Torku - Banada spread', source: 'en' }, { name: 'Torku', source: 'brand' }],
      category: 'Atıştırmalıklar',
      image: 'https://img/en.jpg',
    });
    expect(readPublicMatch({ status: 1, product: { product_name: 'Gazoz', image_url: 'https://img/u.jpg' } }))
      .toEqual({ suggestions: [{ name: 'Gazoz', source: 'general' }], category: '', image: 'https://img/u.jpg' });
    expect(readPublicMatch({ status: 0, product: { product_name: 'x' } })).toBeNull();
  });
});

describe('lookupBarcode', () => {
  const found = { found: true, product: { nameTr: 'Ayran' } };
  const publicAnswer = { status: 1, product: { product_name_tr: 'Gazoz' } };

  it('looks nothing up for a code shorter than 8 characters', async () => {
    const deps = { service: vi.fn(), publicProduct: vi.fn() };
    expect(await lookupBarcode(' 1234567 ', deps)).toBeNull();
    expect(deps.service).not.toHaveBeenCalled();
    expect(deps.publicProduct).not.toHaveBeenCalled();
  });

  it.each([
    ['the service finds it: the public database is not asked', () => Promise.resolve(found), 'Ayran', 0],
    ['the service finds nothing: the public database answers', () => Promise.resolve({ found: false }), 'Gazoz', 1],
    ['the service fails: the public database answers', () => Promise.reject(new Error('500')), 'Gazoz', 1],
  ])('%s', async (_, service, name, publicCalls) => {
    const publicProduct = vi.fn(() => Promise.resolve(publicAnswer));
    const match = await lookupBarcode('8690504000015', { service, publicProduct });
    expect(match?.suggestions[0].name).toBe(name);
    expect(publicProduct).toHaveBeenCalledTimes(publicCalls);
  });

  it('is silent when both fail', async () => {
    expect(await lookupBarcode('8690504000015', { service: () => Promise.reject(new Error('x')), publicProduct: () => Promise.reject(new Error('y')) })).toBeNull();
  });

  it('reads the public database with a bare request', async () => {
    const fetcher = vi.fn(async () => new Response(JSON.stringify(publicAnswer), { status: 200 }));
    expect(await fetchPublicProduct('86 90/1', fetcher as unknown as typeof fetch)).toEqual(publicAnswer);
    const [url, init] = fetcher.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(publicProductUrl('86 90/1'));
    expect(url.endsWith('/api/v0/product/86%2090%2F1.json')).toBe(true);
    expect(init).toEqual({ credentials: 'omit', referrerPolicy: 'no-referrer' });
  });
});
