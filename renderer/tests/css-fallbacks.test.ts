import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
// eslint-disable-next-line @typescript-eslint/no-require-imports -- the build's PostCSS plugin is CommonJS
const dropFallbacks = require('../scripts/postcss-drop-fallbacks.cjs');

const MIX = '@supports (color:color-mix(in lab, red, red))';
const run = (css: string) => postcss([dropFallbacks()]).process(css, { from: undefined }).css;

describe('the stylesheet without old engines’ fallbacks', () => {
  it.each([
    ['a colour with an opacity keeps its mixed value only', `.a{color:#0006}${MIX}{.a{color:color-mix(in oklab, black 40%, transparent)}}`, '.a{color:color-mix(in oklab, black 40%, transparent)}'],
    ['a fallback rule keeps what the mixed rule does not set', `.a{color:red;margin:0}${MIX}{.a{color:color-mix(in oklab, red 5%, transparent)}}`, '.a{margin:0}.a{color:color-mix(in oklab, red 5%, transparent)}'],
    ['a fallback shared by a list loses only the overridden selector', `.b,.a{color:red}${MIX}{.a{color:color-mix(in oklab, red 5%, transparent)}}`, '.b{color:red}.a{color:color-mix(in oklab, red 5%, transparent)}'],
    ['a shared fallback with more declarations stays whole', `.b,.a{color:red;margin:0}${MIX}{.a{color:color-mix(in oklab, red 5%, transparent)}}`, '.b,.a{color:red;margin:0}.a{color:color-mix(in oklab, red 5%, transparent)}'],
    ['a rule of another selector before the block stays', `.b{color:red}${MIX}{.a{color:color-mix(in oklab, red 5%, transparent)}}`, '.b{color:red}.a{color:color-mix(in oklab, red 5%, transparent)}'],
    ['nested inside another block and a media query', `@media (hover:hover){.a:hover{color:#fff}${MIX}{.a:hover{color:color-mix(in oklab, white 5%, transparent)}}}`, '@media (hover:hover){.a:hover{color:color-mix(in oklab, white 5%, transparent)}}'],
    ['declarations nested in the rule', `.a{color:red;${MIX}{color:color-mix(in oklab, red 5%, transparent)}}`, '.a{color:color-mix(in oklab, red 5%, transparent)}'],
    ['a block for engines without color-mix() goes', ':root{--t:x}@supports not (color:color-mix(in oklch, red 50%, blue)){:root{--t:y}}', ':root{--t:x}'],
    ['the @property fallback layer goes with its block', '@layer properties{@supports (((-webkit-hyphens:none)) and (not (margin-trim:block))) or ((-moz-orient:inline) and (not (color:rgb(from red r g b)))){*{--tw-x:0}}}.a{color:red}', '.a{color:red}'],
    ['other feature queries stay', '@supports (display:grid){.a{display:grid}}', '@supports (display:grid){.a{display:grid}}'],
  ])('%s', (_, input, expected) => {
    expect(run(input)).toBe(expected);
  });
});
