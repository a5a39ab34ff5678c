import fs from 'node:fs';
import { startWorld, launchChromium, tourSeenKeys, markToursSeen } from './page/harness.mjs';
const world = await startWorld();
const browser = await launchChromium(world.service);
const ctx = await browser.newContext({ ignoreHTTPSErrors: true });
const page = await ctx.newPage();
const cdp = await ctx.newCDPSession(page);
const pageId = process.argv[2] ?? 'calisanlar';
const state = world.service.state;
const token = 'acc-stored-u1'; state.tokens.set(token, 'u1');
const { password: _p, ...user } = state.users.find((u) => u.id === 'u1');
const session = { user, token, canRefresh: true };
await page.addInitScript(markToursSeen, tourSeenKeys(state));
await page.addInitScript(([s, b]) => {
  localStorage.setItem('movark-desktop-store', JSON.stringify({ version: 3, state: { businessId: b } }));
  localStorage.setItem('movark:assistant-fab:kolvu-assistant-message', JSON.stringify({ side: 'left', topRatio: 0 }));
  window.__native__ = { invoke: (cmd) => Promise.resolve(cmd === 'auth_get' ? s : cmd === 'app_version' ? '1.0.21' : null), listen: () => Promise.resolve(() => {}), emit: () => Promise.resolve(), emitTo: () => Promise.resolve(),
    window: { minimize: () => Promise.resolve(), toggleMaximize: () => Promise.resolve(), isMaximized: () => Promise.resolve(false), close: () => Promise.resolve(), startDragging: () => Promise.resolve(), onResized: () => Promise.resolve(() => {}) } };
}, [session, 'b1']);
const once = async (go) => {
  await page.goto('about:blank');
  await page.goto(world.site.url + '/');
  await page.waitForSelector('[data-testid="panel"]');
  await page.waitForTimeout(800);
  if (go) {
  await page.locator(`[data-testid="sidebar-entries"] [data-page="${pageId}"]`).click();
  await page.waitForFunction((id) => document.querySelector(`[data-page="${id}"][aria-current="page"]`) !== null, pageId);
  await page.waitForTimeout(800);
  }
};
await once(true); await once(true);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
await cdp.send('Profiler.start');
for (let i = 0; i < 4; i++) await once(process.argv[3] !== 'nogo');
const { profile } = await cdp.send('Profiler.stop');
fs.writeFileSync('/tmp/prof/js.cpuprofile', JSON.stringify(profile));
await browser.close(); await world.close();
