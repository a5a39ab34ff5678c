// A text the service sends about a record (a business, branch, product,
// service, category, package, staff member or room name, a notification, the
// widget summary): one text, or one text per language. Records declare such
// fields as ServiceText, so that drawing one takes localName: an object in
// JSX does not type-check, and the lint refuses String() and template
// literals of it.

export type LanguageTexts = { tr?: string; en?: string; az?: string };
export type ServiceText = string | LanguageTexts;

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** The service's main language: a form edits a text kept per language in it. */
export const SERVICE_LANGUAGE = 'tr';

const filled = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/**
 * A service text in the page's language: a plain text as it is, one kept per
 * language in that language, else Turkish, else any language it has; '' for
 * nothing to draw. Never an object.
 */
export function localName(text: unknown, language: string): string {
  if (typeof text === 'string') return text;
  if (typeof text === 'number' && Number.isFinite(text)) return String(text);
  if (!isObject(text)) return '';
  for (const code of [language, 'tr']) {
    if (filled(text[code])) return text[code];
  }
  return Object.values(text).find(filled) ?? '';
}

/**
 * A field of a service record as a service text: a text (a number as its
 * digits), or the per-language texts it has; '' for anything else.
 */
export function serviceText(v: unknown): ServiceText {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  if (!isObject(v)) return '';
  const texts: Record<string, string> = {};
  for (const [code, text] of Object.entries(v)) if (typeof text === 'string') texts[code] = text;
  return texts;
}

/** Whether a service text has something to draw in some language. */
export function hasServiceText(v: unknown): boolean {
  return filled(v) || (isObject(v) && Object.values(v).some(filled));
}

/** Every text a service text holds, for a search that finds a record by any of its names. */
export function serviceTextVariants(v: unknown): string[] {
  if (typeof v === 'string') return [v];
  if (typeof v === 'number' && Number.isFinite(v)) return [String(v)];
  return isObject(v) ? Object.values(v).filter((x): x is string => typeof x === 'string') : [];
}

/**
 * What to store for a text edited in `language`: a text kept per language
 * takes the edit in that language and keeps the others; a plain one (or none)
 * is replaced by the edit.
 */
export function editedText(stored: unknown, typed: string, language: string = SERVICE_LANGUAGE): ServiceText {
  return isObject(stored) ? { ...(serviceText(stored) as LanguageTexts), [language]: typed } : typed;
}
