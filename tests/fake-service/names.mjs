// Names as the service keeps them: one text, or one text per language
// ({tr, en, az}). It takes back every name it sends in the shape it sends it.

const LANGUAGES = new Set(['tr', 'en', 'az']);

const isRecord = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Whether `v` is a name the service keeps: a text, or texts per language, not empty in every language. */
export function isName(v) {
  if (typeof v === 'string') return v.trim() !== '';
  if (!isRecord(v)) return false;
  const entries = Object.entries(v);
  if (entries.length === 0 || !entries.every(([code, text]) => LANGUAGES.has(code) && typeof text === 'string')) return false;
  return entries.some(([, text]) => text.trim() !== '');
}

/** A name as stored: each text trimmed, its shape kept. */
export function storedName(v) {
  if (typeof v === 'string') return v.trim();
  return Object.fromEntries(Object.entries(v).map(([code, text]) => [code, text.trim()]));
}
