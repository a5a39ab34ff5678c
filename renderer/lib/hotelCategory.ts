// Whether a business's category counts as a hotel, without the category
// catalogue: the business list needs this from the first page on, while the
// catalogue (names in three languages, old ids) only the settings page reads.
// The keys are the catalogue's hotel id and the old ids it takes in; a test
// holds them to the catalogue.
export const HOTEL_CATEGORY_KEYS: ReadonlySet<string> = new Set(['hotel', 'otel', 'konaklama']);

export function isHotelCategory(text: unknown): boolean {
  return typeof text === 'string' && HOTEL_CATEGORY_KEYS.has(text.trim().toLowerCase());
}
