// A PNG of an EAN-13 barcode, so a page test can hand the scanner a picture.
import zlib from 'node:zlib';

const L = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const G = ['0100111', '0110011', '0011011', '0100001', '0011101', '0111001', '0000101', '0010001', '0001001', '0010111'];
const R = L.map((c) => [...c].map((b) => (b === '1' ? '0' : '1')).join(''));
const PARITY = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];

/** The 95 modules of an EAN-13 code (13 digits, check digit included). */
export function ean13Modules(code) {
  const d = [...code].map(Number);
  const parity = PARITY[d[0]];
  let bits = '101';
  for (let i = 1; i <= 6; i++) bits += (parity[i - 1] === 'L' ? L : G)[d[i]];
  bits += '01010';
  for (let i = 7; i <= 12; i++) bits += R[d[i]];
  return `${bits}101`;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body) >>> 0);
  return Buffer.concat([len, body, crc]);
}

/** A grey-scale PNG: black bars on white with quiet zones. */
export function ean13Png(code, { scale = 3, height = 90 } = {}) {
  const modules = `${'0'.repeat(12)}${ean13Modules(code)}${'0'.repeat(12)}`;
  const width = modules.length * scale;
  const row = Buffer.alloc(width + 1);
  for (let x = 0; x < width; x++) row[x + 1] = modules[Math.floor(x / scale)] === '1' ? 0 : 255;
  const blank = Buffer.alloc(width + 1, 255);
  blank[0] = 0;
  const rows = [];
  for (let y = 0; y < height + 40; y++) rows.push(y < 20 || y >= height + 20 ? blank : row);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height + 40, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // grey scale
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A YUV4MPEG2 video for Chromium's fake camera showing the barcode (two equal frames, looped). */
export function ean13Video(code, { width = 640, height = 480, scale = 4 } = {}) {
  const modules = `${'0'.repeat(12)}${ean13Modules(code)}${'0'.repeat(12)}`;
  const left = Math.floor((width - modules.length * scale) / 2);
  const y = Buffer.alloc(width * height, 235);
  for (let row = Math.floor(height * 0.3); row < Math.floor(height * 0.7); row++) {
    for (let i = 0; i < modules.length; i++) {
      if (modules[i] === '1') y.fill(16, row * width + left + i * scale, row * width + left + (i + 1) * scale);
    }
  }
  const uv = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), y, uv]);
  return Buffer.concat([Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`), frame, frame]);
}
