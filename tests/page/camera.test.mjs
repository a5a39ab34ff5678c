// The camera sign-in in Chromium: its fake camera plays a video of a QR code.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startFakeService } from '../fake-service/server.mjs';
import { writeQrVideo } from './qr-video.mjs';
import { serveExport } from './static-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = process.env.RENDERER_OUT ?? path.resolve(here, '..', '..', 'renderer', 'out');

let site;
let service;
let tmp;

function fetchService(p, body) {
  return new Promise((resolve, reject) => {
    const req = https.request(
      { host: '127.0.0.1', port: service.port, path: p, method: body === undefined ? 'GET' : 'POST', rejectUnauthorized: false,
        headers: { 'Content-Type': 'application/json' } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () => resolve(text ? JSON.parse(text) : null));
      },
    );
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'movark-camera-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-keyout', path.join(tmp, 'key.pem'), '-out', path.join(tmp, 'cert.pem')], { stdio: 'ignore' });
  site = await serveExport(out);
  service = await startFakeService({
    cert: fs.readFileSync(path.join(tmp, 'cert.pem')),
    key: fs.readFileSync(path.join(tmp, 'key.pem')),
    port: 0,
    origins: [site.url],
  });
});

after(async () => {
  await site?.close();
  await service?.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

/** A browser whose only camera shows `text` as a QR code, on the sign-in screen. */
async function cameraShowing(text) {
  const video = path.join(tmp, `qr-${Date.now()}.y4m`);
  writeQrVideo(text, video);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`,
      `--host-resolver-rules=MAP * 127.0.0.1:${service.port}, EXCLUDE 127.0.0.1`],
  });
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  await context.grantPermissions(['camera']);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`${site.url}/`);
  await page.getByTestId('auth-card').waitFor();
  await page.getByRole('button', { name: 'QR okutarak giriş yap' }).click();
  return { browser, page, problems, dialog: page.getByTestId('camera-qr-dialog') };
}

describe('the camera dialog', () => {
  it('redeems a scanned sign-in offer and signs in once the other device approves', async () => {
    const offer = await fetchService('/__test/device-link/offer', { userId: 'u1' });
    const { browser, page, problems, dialog } = await cameraShowing(offer.url);
    try {
      await dialog.getByText('Diğer cihazda onay bekleniyor…').waitFor({ timeout: 20_000 });
      // The waiting text can show before the redeem reaches the service.
      const redeemed = () => service.state.log.filter((r) => r.path === '/api/auth/device-link/redeem');
      for (let i = 0; i < 100 && redeemed().length === 0; i++) await new Promise((r) => setTimeout(r, 50));
      const redeem = redeemed();
      assert.equal(redeem.length, 1);
      assert.equal(redeem[0].body.t, offer.token);
      assert.equal(redeem[0].body.target, 'desktop');
      await fetchService('/__test/bridge/claim', { userId: 'u1' });
      await page.getByTestId('panel').waitFor({ timeout: 20_000 });
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  });

  it('refuses a code that is not a sign-in link and keeps scanning', async () => {
    const redeems = () => service.state.log.filter((r) => r.path === '/api/auth/device-link/redeem').length;
    const before = redeems();
    const { browser, problems, dialog } = await cameraShowing('https://example.com/not-a-link');
    try {
      await dialog.getByText('Bu bir Movark giriş kodu değil.').waitFor({ timeout: 20_000 });
      assert.equal(redeems(), before);
      assert.equal(await dialog.locator('#movark-login-qr-reader video').count(), 1);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  });
});
