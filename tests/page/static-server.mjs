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
      // Asked again on every load, but answered "not modified" from the browser's
      // cache, so a page's script is compiled once per test file, not per page.
      const etag = `"${stat.size}-${stat.mtimeMs}"`;
      const headers = { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: etag };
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
