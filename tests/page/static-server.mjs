// Serves the static export at the root, as the program's scheme does:
// "/" is index.html and "/home" is home.html.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
};

export function serveExport(folder) {
  // A folder given with ".." in it would fail the containment check below for every file.
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (rel === '/') rel = '/index.html';
    // The browser's own icon probe is no request of the pages.
    if (rel === '/favicon.ico') return res.writeHead(204).end();
    let file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) return res.writeHead(403).end();
    if (!path.extname(file) && fs.existsSync(`${file}.html`)) file = `${file}.html`;
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) return res.writeHead(404).end();
      // The build's own files carry their content's hash in their names and
      // the fonts never change within a run: kept by the browser without
      // asking again (some forty requests a page load). The rest is asked
      // again on every load and answered "not modified" from the cache.
      const etag = `"${stat.size}-${stat.mtimeMs}"`;
      const kept = rel.startsWith('/_next/static/') || rel.startsWith('/fonts/');
      const headers = { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': kept ? 'public, max-age=31536000, immutable' : 'no-cache', ETag: etag };
      if (req.headers['if-none-match'] === etag) return res.writeHead(304, headers).end();
      fs.readFile(file, (readErr, data) => {
        if (readErr) return res.writeHead(404).end();
        res.writeHead(200, headers);
        res.end(data);
      });
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }) });
    });
  });
}
