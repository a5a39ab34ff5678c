// The camera sign-in in Chromium: its fake camera plays a video of a QR code.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fetchService, launchChromium, startWorld } from './harness.mjs';
import { writeQrVideo } from './qr-video.mjs';

let world;

before(async () => {
  world = await startWorld();
});

after(async () => {
  await world?.close();
});

/** A browser whose only camera shows `text` as a QR code, on the sign-in screen. */
async function cameraShowing(text) {
  const video = path.join(world.tmp, `qr-${Date.now()}.y4m`);
  writeQrVideo(text, video);
  const browser = await launchChromium(world.service, ['--use-fake-ui-for-media-stream',
    '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`]);
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  await context.grantPermissions(['camera']);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`${world.site.url}/`);
  await page.getByTestId('auth-card').waitFor();
  await page.getByRole('button', { name: 'QR okutarak giriş yap' }).click();
  return { browser, page, problems, dialog: page.getByTestId('camera-qr-dialog') };
}

/** Waits for `text` in the dialog; a wait that ends says what the dialog showed instead. */
async function seen(dialog, text) {
  try {
    // Decoding the fake camera's frames is slow on a loaded machine.
    await dialog.getByText(text).waitFor({ timeout: 90_000 });
  } catch (e) {
    const shown = await dialog.innerText().catch(() => '(no dialog)');
    throw new Error(`${e.message}\nthe dialog showed: ${JSON.stringify(shown)}`);
  }
}

describe('the camera dialog', () => {
  it('redeems a scanned sign-in offer and signs in once the other device approves', async () => {
    const offer = await fetchService(world.service, '/__test/device-link/offer', { userId: 'u1' });
    const { browser, page, problems, dialog } = await cameraShowing(offer.url);
    try {
      await seen(dialog, 'Diğer cihazda onay bekleniyor…');
      // The waiting text can show before the redeem reaches the service.
      const redeemed = () => world.service.state.log.filter((r) => r.path === '/api/auth/device-link/redeem');
      for (let i = 0; i < 400 && redeemed().length === 0; i++) await new Promise((r) => setTimeout(r, 50));
      const redeem = redeemed();
      assert.equal(redeem.length, 1);
      assert.equal(redeem[0].body.t, offer.token);
      assert.equal(redeem[0].body.target, 'desktop');
      await fetchService(world.service, '/__test/bridge/claim', { userId: 'u1' });
      await page.getByTestId('panel').waitFor({ timeout: 60_000 });
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  });

  it('refuses a code that is not a sign-in link and keeps scanning', async () => {
    const redeems = () => world.service.state.log.filter((r) => r.path === '/api/auth/device-link/redeem').length;
    const before = redeems();
    const { browser, problems, dialog } = await cameraShowing('https://example.com/not-a-link');
    try {
      await seen(dialog, 'Bu bir Movark giriş kodu değil.');
      assert.equal(redeems(), before);
      assert.equal(await dialog.locator('#movark-login-qr-reader video').count(), 1);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  });
});
