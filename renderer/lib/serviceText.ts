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

const LANGUAGES = new Set(['tr', 'en', 'az']);

/** Whether a value is a text kept per language: some of tr, en and az, each a text. */
export function isLanguageTexts(v: unknown): v is LanguageTexts {
  if (!isObject(v)) return false;
  const entries = Object.entries(v);
  return entries.length > 0 && entries.every(([code, text]) => LANGUAGES.has(code) && typeof text === 'string');
}

/**
 * What to store for a text edited in `language`: a text kept per language
 * takes the edit in that language and keeps the others; a plain one (or none)
 * is replaced by the edit. A text kept without that language stays as it is
 * while the field holds what it drew from another language.
 */
export function editedText(stored: unknown, typed: string, language: string = SERVICE_LANGUAGE): ServiceText {
  if (!isObject(stored)) return typed;
  const texts = serviceText(stored) as LanguageTexts;
  if (!filled(stored[language]) && typed === localName(stored, language).trim()) return texts;
  return { ...texts, [language]: typed };
}

/**
 * A service text as stored now (`fresh`) with the user's edit, from `loaded`
 * to `edited`, laid on it: only the languages the user changed take the edit,
 * the others keep what is stored now. A plain text typed over one now kept
 * per language goes into the main language.
 */
export function changedText(fresh: unknown, loaded: unknown, edited: unknown): unknown {
  if (typeof edited === 'string') return isLanguageTexts(fresh) ? { ...fresh, [SERVICE_LANGUAGE]: edited } : edited;
  if (!isLanguageTexts(edited) || !isLanguageTexts(fresh)) return edited;
  const before: LanguageTexts = isLanguageTexts(loaded) ? loaded : typeof loaded === 'string' ? { [SERVICE_LANGUAGE]: loaded } : {};
  const out: Record<string, string> = { ...fresh };
  for (const code of LANGUAGES) {
    const was = before[code as keyof LanguageTexts];
    const now = edited[code as keyof LanguageTexts];
    if (was === now) continue;
    if (now === undefined) delete out[code];
    else out[code] = now;
  }
  return out;
}

/** Whether a change from `loaded` to `edited` over `fresh` is an edit of a service text. */
export function isTextEdit(fresh: unknown, loaded: unknown, edited: unknown): boolean {
  const text = (v: unknown) => typeof v === 'string' || isLanguageTexts(v);
  return text(loaded) && text(edited) && (isLanguageTexts(fresh) || isLanguageTexts(edited) || isLanguageTexts(loaded));
}
