// A video file for Chromium's fake camera that shows one QR code, so a page
// test can scan it. The QR encoder is the one the web interface's drawing
// library depends on.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const renderer = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'renderer', 'package.json');
const qrcode = createRequire(renderer)('qrcode-generator');

// The dialog's reader decodes only the 220 px box in the middle of its 320 px
// view. The code and its quiet zone (4 modules a side) must fit in that box:
// cut to a module of quiet zone, some codes (the token is random) never decode.
const READ_SHARE = 220 / 320;
const QUIET_MODULES = 4;

/** Two frames of a YUV4MPEG2 video (the fake camera loops it): dark modules on white. */
export function writeQrVideo(text, file, size = 480) {
  const qr = qrcode(0, 'L');
  qr.addData(text);
  qr.make();
  const n = qr.getModuleCount();
  const scale = Math.floor((size * READ_SHARE * 0.9) / (n + 2 * QUIET_MODULES));
  const off = Math.floor((size - scale * n) / 2);
  const y = Buffer.alloc(size * size, 235);
  for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) {
    if (!qr.isDark(r, c)) continue;
    for (let dy = 0; dy < scale; dy++) y.fill(16, (off + r * scale + dy) * size + off + c * scale, (off + r * scale + dy) * size + off + (c + 1) * scale);
  }
  const uv = Buffer.alloc((size / 2) * (size / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), y, uv]);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`YUV4MPEG2 W${size} H${size} F10:1 Ip A1:1 C420jpeg\n`), frame, frame]));
}
