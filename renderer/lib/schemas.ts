// The pieces the answers' schemas are made of (valibot). An answer is parsed
// once, where it is read, into the panel's record types: a field of the wrong
// shape fails the read instead of turning into "" or "[object Object]" on a
// page. Absent fields take their empty value; what is there must fit.
import * as v from 'valibot';
import { AnswerShapeError, shapeProblems } from './api';
import type { LanguageTexts, ServiceText } from './serviceText';

const finite = v.pipe(v.number(), v.finite());

/** One text per language ({tr, en, az}, any of them missing), keyed by language codes; a list is none. */
const languageTexts = v.pipe(
  v.custom<Record<string, unknown>>((x) => typeof x === 'object' && x !== null && !Array.isArray(x), 'a name per language is an object'),
  v.record(v.pipe(v.string(), v.regex(/^[a-z]{2,3}(?:[-_][A-Za-z0-9]{2,8})?$/)), v.string()),
  v.transform((texts): LanguageTexts => texts),
);

/**
 * A text the service may keep per language: one text (a number as its
 * digits) or an object of languages. Anything else fails the read.
 */
export function serviceText() {
  return v.union([v.string(), v.pipe(finite, v.transform(String)), languageTexts]);
}

/** A service text that may be absent or null: '' then. */
export function nameField() {
  return v.optional(v.nullable(serviceText(), ''), '') as v.GenericSchema<unknown, ServiceText>;
}

/** An id the service sends as a text or a number, kept as a text. */
export function idField() {
  return v.pipe(v.union([v.pipe(v.string(), v.nonEmpty()), v.pipe(finite, v.transform(String))]), v.string());
}

/** A plain text (a code, a category, a date): a number as its digits, absent or null as ''. */
export function plainText() {
  return v.optional(v.nullable(v.union([v.string(), v.pipe(finite, v.transform(String))]), ''), '') as v.GenericSchema<unknown, string>;
}

/** A number or a numeric text; absent, null or blank as `blank`. */
function numberOrText<B extends number | null>(blank: B) {
  const read = v.pipe(
    v.string(),
    v.transform((s): number | null => (s.trim() === '' ? blank : Number(s))),
    v.nullable(finite),
  );
  return v.optional(v.nullable(v.union([finite, read]), blank), blank) as v.GenericSchema<unknown, number | B>;
}

/** A stored amount: a number or a numeric text; absent, null or blank as `fallback`. */
export function amountField(fallback = 0) {
  return numberOrText(fallback) as v.GenericSchema<unknown, number>;
}

/** A stored amount that may be missing: a number or a numeric text; absent, null or blank as null. */
export function optionalAmount() {
  return numberOrText(null);
}

/** A list that may be absent or null: [] then; its entries must fit. */
/** A field the service may leave out or send as null. */
export function maybe<T extends v.GenericSchema>(schema: T) {
  return v.optional(v.nullable(schema));
}

export function listOf<T>(item: v.GenericSchema<unknown, T>) {
  return v.optional(v.nullable(v.array(item), []), []) as v.GenericSchema<unknown, T[]>;
}

/** An answer read outside useApi (a write's answer, a fresh read) parsed, or its problems thrown as the read's failure. */
export function parseAnswer<T>(schema: v.GenericSchema<unknown, T>, answer: unknown): T {
  const result = v.safeParse(schema, answer);
  if (!result.success) throw new AnswerShapeError(shapeProblems(result.issues));
  return result.output;
}
