// Product details by barcode: the service's own lookup first, then the public
// product database. The second read goes to a host outside the service, so it
// is made without the API client: no session token, no client header.
import { apiClient } from './api';
import { PRODUCT_LOOKUP_ORIGIN } from './config';
import { foldTurkish } from './text-fold';

/** Codes shorter than this are never looked up. */
export const MIN_BARCODE_LENGTH = 8;

export type SuggestionSource = 'tr' | 'en' | 'general' | 'brand';

export interface NameSuggestion {
  name: string;
  source: SuggestionSource;
}

export interface BarcodeMatch {
  suggestions: NameSuggestion[];
  category: string;
  image: string;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function firstPart(value: unknown): string {
  return text(value).split(',')[0]?.trim() ?? '';
}

// "ETİ", "ETI" and "Eti" are one brand however they were typed.
function caseless(value: string): string {
  return foldTurkish(value).toLowerCase();
}

/** Names prefixed with the brand where they lack it, repeats dropped, the brand alone last. */
export function buildSuggestions(brand: string, names: { name: string; source: SuggestionSource }[]): NameSuggestion[] {
  const out: NameSuggestion[] = [];
  const seen = new Set<string>();
  const add = (name: string, source: SuggestionSource) => {
    const key = caseless(name);
    if (!name || seen.has(key)) return;
    seen.add(key);
    out.push({ name, source });
  };
  const lowerBrand = caseless(brand);
  for (const { name, source } of names) {
    if (!name) continue;
    add(brand && !caseless(name).includes(lowerBrand) ? `${brand} - ${name}` : name, source);
  }
  if (brand) add(brand, 'brand');
  return out;
}

/** The service's answer ({found, product}), or null when it found nothing. */
export function readServiceMatch(answer: unknown): BarcodeMatch | null {
  const a = answer as { found?: unknown; product?: Record<string, unknown> } | null;
  if (!a || a.found !== true || !a.product || typeof a.product !== 'object') return null;
  const p = a.product;
  const suggestions = buildSuggestions(text(p.brand), [
    { name: text(p.nameTr), source: 'tr' },
    { name: text(p.nameEn), source: 'en' },
  ]);
  const images = Array.isArray(p.images) ? p.images.filter((i): i is string => typeof i === 'string' && i !== '') : [];
  return { suggestions, category: text(p.category), image: images[0] ?? '' };
}

/** The public database's answer, or null unless its status is 1 with a product. */
export function readPublicMatch(answer: unknown): BarcodeMatch | null {
  const a = answer as { status?: unknown; product?: Record<string, unknown> } | null;
  if (!a || a.status !== 1 || !a.product || typeof a.product !== 'object') return null;
  const p = a.product;
  const tr = text(p.product_name_tr);
  const en = text(p.product_name_en);
  const general = text(p.product_name);
  const names: NameSuggestion[] = [
    { name: tr, source: 'tr' },
    { name: en, source: 'en' },
  ];
  if (general && general !== tr && general !== en) names.push({ name: general, source: 'general' });
  const display = ((p.selected_images as Record<string, unknown> | undefined)?.front as Record<string, unknown> | undefined)
    ?.display as Record<string, unknown> | undefined;
  const image = text(display?.tr) || text(display?.en) || text(display?.fr) || text(p.image_front_url) || text(p.image_url);
  return { suggestions: buildSuggestions(firstPart(p.brands), names), category: firstPart(p.categories), image };
}

/** The public database's product address for a code. */
export function publicProductUrl(code: string, origin: string = PRODUCT_LOOKUP_ORIGIN): string {
  return `${origin}/api/v0/product/${encodeURIComponent(code)}.json`;
}

/** Reads the public database with a bare request: nothing of the session goes along. */
export async function fetchPublicProduct(code: string, fetcher: typeof fetch = fetch): Promise<unknown> {
  const res = await fetcher(publicProductUrl(code), { credentials: 'omit', referrerPolicy: 'no-referrer' });
  if (!res.ok) return null;
  return res.json();
}

export interface LookupDeps {
  service: (code: string) => Promise<unknown>;
  publicProduct: (code: string) => Promise<unknown>;
}

const defaultDeps: LookupDeps = {
  service: async (code) => (await apiClient.get(`/api/public/barcode/${encodeURIComponent(code)}`)).data,
  publicProduct: (code) => fetchPublicProduct(code),
};

/**
 * What is known of a product by its barcode, or null. Failures are silent:
 * a failed or empty first lookup falls through to the second, a failed
 * second one gives null.
 */
export async function lookupBarcode(raw: string, deps: LookupDeps = defaultDeps): Promise<BarcodeMatch | null> {
  const code = raw.trim();
  if (code.length < MIN_BARCODE_LENGTH) return null;
  try {
    const own = readServiceMatch(await deps.service(code));
    if (own) return own;
  } catch {
    // Fall through to the public database.
  }
  try {
    return readPublicMatch(await deps.publicProduct(code));
  } catch {
    return null;
  }
}
