#!/usr/bin/env node
// Size of the web export, Brotli (quality 11), against the project's budgets,
// which the export's page test enforces: the first load of /index.html without
// fonts (the document and the stylesheet and scripts it references; pages load
// their own modules later) and the whole export, a tenth under the seed
// build's figure, so that the kit has room to grow.
//   node bench/export_size.mjs [renderer/out]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const SEED_BROTLI_BYTES = 850_290;
export const WHOLE_EXPORT_BUDGET = Math.floor(SEED_BROTLI_BYTES * 0.9);
export const FIRST_LOAD_BUDGET = 207_000;

function walk(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)],
  );
}

const brotli = (buf) =>
  zlib.brotliCompressSync(buf, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: buf.length } }).length;

function measure(files) {
  let raw = 0;
  let br = 0;
  for (const f of files) {
    const buf = fs.readFileSync(f);
    raw += buf.length;
    br += brotli(buf);
  }
  return { count: files.length, raw, br };
}

/** index.html and the stylesheets and scripts it references. */
export function firstLoadFiles(out) {
  const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
  const refs = new Set([path.join(out, 'index.html')]);
  for (const m of html.matchAll(/(?:src|href)="\.?(\/[^"]+\.(?:js|css))"/g)) {
    const file = path.join(out, m[1]);
    if (fs.existsSync(file)) refs.add(file);
  }
  return [...refs];
}

export function exportReport(out) {
  return { firstLoad: measure(firstLoadFiles(out)), all: measure(walk(out)) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const out = path.resolve(process.argv[2] ?? path.join(here, '..', 'renderer', 'out'));
  const { firstLoad, all } = exportReport(out);
  const row = (name, m, budget) =>
    `${name.padEnd(30)} ${String(m.count).padStart(5)} files ${String(m.raw).padStart(10)} B raw ${String(m.br).padStart(10)} B brotli` +
    `  budget ${budget} B: ${(m.br / budget).toFixed(3)}x`;
  console.log(row('first load without fonts', firstLoad, FIRST_LOAD_BUDGET));
  console.log(row('whole export', all, WHOLE_EXPORT_BUDGET) + `  seed build ${SEED_BROTLI_BYTES} B: ${(all.br / SEED_BROTLI_BYTES).toFixed(3)}x`);
}
