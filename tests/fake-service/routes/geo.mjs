// City boundaries for the delivery zones page and the map tile its map
// draws, so nothing leaves the machine.
import zlib from 'node:zlib';
import { BOUNDARIES } from '../fixtures/boundaries.mjs';
import { injectedFailure } from './failures.mjs';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(8 + data.length + 4);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}

/** One 256 × 256 tile: a pale ground with a grid, so a drawn map is plain to see. */
function makeTile() {
  const size = 256;
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3);
    for (let x = 0; x < size; x++) {
      const line = x % 32 === 0 || y % 32 === 0;
      const [r, g, b] = line ? [205, 214, 222] : [236, 240, 233];
      row.set([r, g, b], 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const TILE = makeTile();
const EMPTY = { districts: { type: 'FeatureCollection', features: [] }, neighborhoods: { type: 'FeatureCollection', features: [] } };

export default [
  {
    method: 'GET',
    path: '/api/geo/boundaries',
    handle: (ctx) => {
      const denied = injectedFailure(ctx, 'GET /api/geo/boundaries');
      if (denied) return denied;
      const city = ctx.query.get('city') ?? '';
      return [200, Object.prototype.hasOwnProperty.call(BOUNDARIES, city) ? BOUNDARIES[city] : EMPTY];
    },
  },
  {
    // Map tiles as the tile host serves them: /{z}/{x}/{y}.png on any host.
    method: 'GET',
    path: '/:z/:x/:y.png',
    accept: ({ z, x, y }) => [z, x, y].every((p) => /^\d+$/.test(p)),
    handle: () =>
      (res) => res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': TILE.length, 'Cache-Control': 'max-age=3600' }).end(TILE),
  },
];
