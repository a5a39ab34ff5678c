// Post-export step: the desktop program serves the pages under a policy of
// script-src 'self' plus digests of script files, so every executable inline
// script (the bundler's bootstrap) moves into a file of its own, loaded by an
// ordinary script element at the same place so that it still runs before the
// deferred chunks. Data blocks (the JSON page data) stay inline.
//
// Usage: node scripts/externalize-inline-scripts.mjs <export folder>
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { findScripts, isExecutableInline, listHtmlFiles } from './html-scripts.mjs';

const INLINE_DIR = path.join('_next', 'static', 'inline');

function externalize(outDir, htmlFile) {
  const html = fs.readFileSync(htmlFile, 'utf8');
  const moved = findScripts(html).filter(isExecutableInline);
  if (moved.length === 0) return 0;

  let result = '';
  let cursor = 0;
  for (const script of moved) {
    const bytes = Buffer.from(script.text, 'utf8');
    const name = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 20) + '.js';
    fs.mkdirSync(path.join(outDir, INLINE_DIR), { recursive: true });
    fs.writeFileSync(path.join(outDir, INLINE_DIR, name), bytes);
    // Keep the element's own attributes (a module stays a module); only its
    // text moves. References are relative like every other asset of the export.
    const tagRest = script.openTag.slice('<script'.length);
    const src = `./${INLINE_DIR.split(path.sep).join('/')}/${name}`;
    result += html.slice(cursor, script.start) + `<script src="${src}"${tagRest}</script>`;
    cursor = script.end;
  }
  result += html.slice(cursor);
  fs.writeFileSync(htmlFile, result);
  return moved.length;
}

// Fails the build when any exported document still carries an executable
// inline script: such a page would not hydrate under the program's policy.
function check(outDir) {
  const offenders = [];
  for (const htmlFile of listHtmlFiles(outDir)) {
    const html = fs.readFileSync(htmlFile, 'utf8');
    for (const script of findScripts(html)) {
      if (isExecutableInline(script)) {
        offenders.push(`${path.relative(outDir, htmlFile)}: ${script.openTag}`);
      }
    }
  }
  return offenders;
}

const outDir = process.argv[2];
if (!outDir || !fs.existsSync(path.join(outDir, 'index.html'))) {
  console.error(`externalize-inline-scripts: no exported index.html in "${outDir ?? ''}"`);
  process.exit(2);
}
let count = 0;
for (const htmlFile of listHtmlFiles(outDir)) count += externalize(outDir, htmlFile);
const offenders = check(outDir);
if (offenders.length > 0) {
  console.error('executable inline scripts remain in the export:');
  for (const line of offenders) console.error(`  ${line}`);
  process.exit(1);
}
console.log(`externalize-inline-scripts: moved ${count} inline script(s) into ${INLINE_DIR}`);
