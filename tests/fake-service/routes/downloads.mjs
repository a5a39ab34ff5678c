// The download area "/downloads/masaustu/": answered from a folder as the
// files are at the time of each request, so a test can publish and withdraw
// documents while the program runs. Without a release manifest the update
// endpoint answers 204 (no release); installers ("*-setup.exe") are sent in
// small paced chunks so downloads show progress. Without a folder the area
// is empty.
import fs from 'node:fs';
import path from 'node:path';

export const DOWNLOADS_PREFIX = '/downloads/masaustu/';
const INSTALLER_CHUNK = 64 * 1024;
const INSTALLER_PACE_MS = 15;

function send(dir, name, res) {
  const parts = name.split('/');
  if (!name || parts.some((p) => p === '' || p === '.' || p === '..')) return res.writeHead(404).end();
  let bytes;
  try {
    if (!dir) throw new Error('no download folder');
    bytes = fs.readFileSync(path.join(dir, ...parts));
  } catch {
    if (name === 'latest.json') return res.writeHead(204).end();
    return res.writeHead(404).end();
  }
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length, 'Cache-Control': 'no-store' });
  if (!name.endsWith('-setup.exe')) return res.end(bytes);
  let at = 0;
  const next = () => {
    if (at >= bytes.length) return res.end();
    res.write(bytes.subarray(at, at + INSTALLER_CHUNK));
    at += INSTALLER_CHUNK;
    setTimeout(next, INSTALLER_PACE_MS);
  };
  next();
}

export function downloadRoutes(dir) {
  return [
    {
      method: 'GET',
      path: `${DOWNLOADS_PREFIX}*`,
      handle: ({ url }) => (res) => send(dir, decodeURIComponent(url.pathname.slice(DOWNLOADS_PREFIX.length)), res),
    },
  ];
}
