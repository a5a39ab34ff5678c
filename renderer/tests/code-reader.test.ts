// The build cuts the code reader's decoder library down to what the reader
// calls; what is left must still read every kind of code the panel is shown.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import qrcode from 'qrcode-generator';
import { describe, expect, it } from 'vitest';

// The page tests' barcode drawing, untyped plain JavaScript.
const barcodeImage = new URL('../../tests/page/barcode-image.mjs', import.meta.url).href;
const { ean13Modules } = (await import(barcodeImage)) as { ean13Modules: (code: string) => string };
const require = createRequire(import.meta.url);
const { prune, READER_EXPORTS } = require('../scripts/prune-code-reader-loader.cjs');
const packageDir = path.dirname(require.resolve('html5-qrcode/package.json'));
const libraryFile = path.join(packageDir, 'third_party', 'zxing-js.umd.js');
const source = fs.readFileSync(libraryFile, 'utf8');

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the library's UMD build has no types here.
type Library = Record<string, any>;

function evaluate(text: string): Library {
  const holder = { exports: {} as Library };
  new Function('exports', 'module', text)(holder.exports, holder);
  return holder.exports;
}

const whole = evaluate(source);
const kept: string = prune(source, READER_EXPORTS);
const pruned = evaluate(kept);

/** A picture of dark (true) and light modules, with a quiet zone, as a canvas the reader takes. */
function canvasOf(rows: boolean[][], scale = 4, quiet = 8) {
  const width = (rows[0].length + 2 * quiet) * scale;
  const height = (rows.length + 2 * quiet) * scale;
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  rows.forEach((row, r) =>
    row.forEach((dark, c) => {
      if (!dark) return;
      for (let dy = 0; dy < scale; dy++) {
        for (let dx = 0; dx < scale; dx++) {
          const i = (((r + quiet) * scale + dy) * width + (c + quiet) * scale + dx) * 4;
          data[i] = data[i + 1] = data[i + 2] = 0;
        }
      }
    }),
  );
  return { width, height, getContext: () => ({ getImageData: () => ({ data }) }) };
}

function qrRows(text: string): boolean[][] {
  const qr = qrcode(0, 'M');
  qr.addData(text);
  qr.make();
  const n = qr.getModuleCount();
  return Array.from({ length: n }, (_, r) => Array.from({ length: n }, (_, c) => qr.isDark(r, c)));
}

function ean13Rows(code: string): boolean[][] {
  const row = [...ean13Modules(code)].map((bit) => bit === '1');
  return Array.from({ length: 30 }, () => row);
}

/** Decodes the way the code reader does: every format it knows, no extra effort. */
function read(library: Library, canvas: ReturnType<typeof canvasOf>) {
  const formats = Object.values(library.BarcodeFormat).filter((v) => typeof v === 'number');
  const hints = new Map<unknown, unknown>([
    [library.DecodeHintType.POSSIBLE_FORMATS, formats],
    [library.DecodeHintType.TRY_HARDER, false],
  ]);
  const reader = new library.MultiFormatReader(false, hints);
  const bitmap = new library.BinaryBitmap(new library.HybridBinarizer(new library.HTMLCanvasElementLuminanceSource(canvas)));
  const result = reader.decode(bitmap);
  return { text: result.getText(), format: library.BarcodeFormat[result.getBarcodeFormat()] };
}

describe('the cut decoder library', () => {
  it('is smaller by the parts the reader never reaches', () => {
    expect(kept.length).toBeLessThan(source.length * 0.9);
    expect(Object.keys(pruned).sort()).toEqual([...READER_EXPORTS].sort());
  });

  it('exports everything the code reader takes from it', () => {
    const esm = path.join(packageDir, 'esm');
    const used = new Set<string>();
    for (const name of fs.readdirSync(esm).filter((n) => n.endsWith('.js'))) {
      for (const m of fs.readFileSync(path.join(esm, name), 'utf8').matchAll(/\bZXing\.(\w+)/g)) used.add(m[1]);
    }
    expect(used.size).toBeGreaterThan(0);
    for (const name of used) expect(pruned[name], name).toBeDefined();
  });

  it.each([
    ['QR_CODE', () => qrRows('https://movark.app/menu/kafe-12?masa=4')],
    ['QR_CODE', () => qrRows('movark-signin:9f3c2a7e-51b0-4d7e-9a43-0c6f1e2d8b55')],
    ['EAN_13', () => ean13Rows('8690504000013')],
    ['EAN_13', () => ean13Rows('3017620422003')],
  ] as const)('reads a %s code as the whole library does', (format, rows) => {
    const canvas = canvasOf(rows());
    const expected = read(whole, canvas);
    expect(expected.format).toBe(format);
    expect(read(pruned, canvas)).toEqual(expected);
  });

  it('fails on a picture without a code as the whole library does', () => {
    const blank = canvasOf([[false, false], [false, false]]);
    expect(() => read(whole, blank)).toThrow();
    expect(() => read(pruned, blank)).toThrow();
  });
});
