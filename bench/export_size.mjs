#!/usr/bin/env node
// Size of the web export: all files, and the files the main document loads
// (its stylesheet, scripts and fonts), raw and Brotli (quality 11), beside the
// seed build's figure.   node bench/export_size.mjs [renderer/out]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const SEED_BROTLI_BYTES = 850_290;
const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] ?? path.join(here, '..', 'renderer', 'out'));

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

// What index.html references directly, plus the fonts its stylesheet names
// (the page draws Latin and Latin Extended text on the first screen).
function loadedByIndex() {
  const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
  const refs = new Set([path.join(out, 'index.html')]);
  for (const m of html.matchAll(/(?:src|href)="\.?(\/[^"]+)"/g)) {
    const file = path.join(out, m[1]);
    if (fs.existsSync(file)) refs.add(file);
  }
  for (const css of [...refs].filter((f) => f.endsWith('.css'))) {
    for (const m of fs.readFileSync(css, 'utf8').matchAll(/url\((\/fonts\/[^)]+)\)/g)) refs.add(path.join(out, m[1]));
  }
  return [...refs];
}

const all = measure(walk(out));
const index = measure(loadedByIndex());
const row = (name, m) =>
  `${name.padEnd(22)} ${String(m.count).padStart(5)} files ${String(m.raw).padStart(10)} B raw ${String(m.br).padStart(10)} B brotli`;
console.log(row('all files', all));
console.log(row('loaded by /index.html', index));
console.log(`seed build: ${SEED_BROTLI_BYTES} B brotli; this export ${(all.br / SEED_BROTLI_BYTES).toFixed(3)}x of it`);
