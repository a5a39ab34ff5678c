// Copies the static files that come from npm packages into public/ before the
// build: the two Inter subsets the pages use, cut to the weights they draw
// (scripts/fit-fonts.py), and Leaflet's stylesheet and images. Nothing is
// fetched; the packages are already installed.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modules = path.join(root, 'node_modules');
const pub = path.join(root, 'public');

const fonts = [
  ['@fontsource-variable/inter/files/inter-latin-wght-normal.woff2', 'fonts/inter-latin.woff2'],
  ['@fontsource-variable/inter/files/inter-latin-ext-wght-normal.woff2', 'fonts/inter-latin-ext.woff2'],
];
// Debian's fontTools: the pyenv python found first on PATH may lack it.
const fit = spawnSync(
  '/usr/bin/python3',
  [
    path.join(root, 'scripts', 'fit-fonts.py'),
    path.join(root, 'cache', 'fonts'),
    ...fonts.flatMap(([from, to]) => [path.join(modules, from), path.join(pub, to)]),
  ],
  { stdio: 'inherit' },
);
if (fit.status !== 0) {
  console.error(`copy-static: fit-fonts.py failed (${fit.error?.message ?? `exit ${fit.status}`})`);
  process.exit(1);
}

const copies = [['leaflet/dist/leaflet.css', 'leaflet/leaflet.css']];
for (const image of ['layers.png', 'layers-2x.png', 'marker-icon.png', 'marker-icon-2x.png', 'marker-shadow.png']) {
  copies.push([`leaflet/dist/images/${image}`, `leaflet/images/${image}`]);
}

for (const [from, to] of copies) {
  const target = path.join(pub, to);
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(path.join(modules, from), target);
}
