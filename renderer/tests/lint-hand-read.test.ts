// The rule that keeps readers converted to schemas from reading a raw field
// as a text by hand, on planted readers (without the types every member read
// counts; with them, only fields typed unknown or any).
import tsParser from '@typescript-eslint/parser';
import { RuleTester } from 'eslint';
import { describe, it } from 'vitest';
import handRead from '../lint/hand-read.mjs';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const tester = new RuleTester({ languageOptions: { parser: tsParser, ecmaVersion: 2022, sourceType: 'module' } });
const refused = [{ messageId: 'handRead' }];

tester.run('hand-read/no-hand-read-field', handRead.rules['no-hand-read-field'], {
  valid: [
    // Schemas and drawing a parsed text.
    `const Name = v.object({ name: serviceText() });`,
    `localName(row.name, language);`,
    // A reader of a value that is no field read.
    `text(value); String(Math.round(n)); String(a ?? '');`,
    // Another function of a field.
    `storedNumber(raw.price); idText(raw.id);`,
  ],
  invalid: [
    { code: `const n = text(raw.name);`, errors: refused },
    { code: `const n = String(t.name);`, errors: refused },
    { code: `const n = serviceText(x.name);`, errors: refused },
    { code: `const n = text(raw?.user?.name);`, errors: refused },
    { code: `const n = text(raw!.name);`, errors: refused },
  ],
});
