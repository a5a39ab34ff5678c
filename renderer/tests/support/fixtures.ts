// A throw-away CA and a localhost certificate, made by the project's fixture
// script (or taken from MOVARK_FIXTURES when the test build already made them).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const repo = path.resolve(__dirname, '..', '..', '..');

export function testCertificates(): { ca: Buffer; cert: Buffer; key: Buffer } {
  let dir = process.env.MOVARK_FIXTURES;
  if (!dir || !fs.existsSync(path.join(dir, 'server.pem'))) {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'movark-web-fixtures-'));
    execFileSync('bash', [path.join(repo, 'scripts', 'make-test-fixtures.sh'), dir]);
  }
  return {
    ca: fs.readFileSync(path.join(dir, 'ca.pem')),
    cert: fs.readFileSync(path.join(dir, 'server.pem')),
    key: fs.readFileSync(path.join(dir, 'server.key')),
  };
}
