// Pages left open across Istanbul midnight, in Chromium with the page's clock
// driven by the test: the new stay dialog and the parking page take the new
// day instead of the one they were first shown on.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };
const DAY_MS = 86_400_000;
const ISTANBUL_MS = 3 * 3_600_000;

/** A minute before the last Istanbul midnight, and the two days around it. */
function beforeMidnight() {
  const midnight = Math.floor((Date.now() + ISTANBUL_MS) / DAY_MS) * DAY_MS - ISTANBUL_MS;
  const at = midnight - 60_000;
  return { at, day: istanbulDate(new Date(at)), next: istanbulDate(new Date(at), 1), after: istanbulDate(new Date(at), 2) };
}

/** The panel page `pageId`, its clock started at `time` before the panel's own scripts ran. */
async function openAt(time, pageId, testId) {
  // A fake clock stays with its browser context: this one is the case's own.
  const { page } = await h.open({ session: h.storedSession(), record: HOTEL, ownContext: true });
  await page.clock.install({ time });
  await page.reload();
  await page.waitForSelector('[data-testid="panel"]');
  await h.goTo(page, pageId);
  await page.getByTestId(testId).waitFor();
  return page;
}

describe('pages open across Istanbul midnight', () => {
  it('gives a new stay the day the dialog opens on', async () => {
    const { at, day, next, after } = beforeMidnight();
    const page = await openAt(at, 'otel', 'hotel-page');
    const dialog = page.getByTestId('new-stay-dialog');
    const dates = async () => [await dialog.getByLabel('Giriş').inputValue(), await dialog.getByLabel('Çıkış').inputValue()];
    await page.getByRole('button', { name: 'Yeni Konaklama' }).click();
    assert.deepEqual(await dates(), [day, next]);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.clock.fastForward(120_000);
    await page.getByRole('button', { name: 'Yeni Konaklama' }).click();
    assert.deepEqual(await dates(), [next, after]);
  });

  it('moves the parking day on at midnight', async () => {
    const { at, day, next } = beforeMidnight();
    const page = await openAt(at, 'otopark', 'parking-page');
    await page.getByTestId('parking-page').getByRole('tab', { name: /^Rezervasyonlar/ }).click();
    const dayField = page.getByTestId('parking-day');
    assert.equal(await dayField.inputValue(), day);
    await page.clock.fastForward(120_000);
    await h.until(async () => (await dayField.inputValue()) === next, 'the new day');
  });

  for (const [button, testId, typed] of [
    ['Rezervasyon Al', 'parking-reservation-dialog', [['Müşteri Adı *', 'Hakan Yurt'], ['Telefon', '0532 765 43 21'], ['Plaka', '34 HY 1907']]],
    ['Zaman Bloke Et', 'parking-block-dialog', [['Sebep (opsiyonel)', 'Gece bakımı']]],
  ]) {
    it(`keeps what was typed in an open parking form ("${button}") and moves only its date`, async () => {
      const { at, day, next } = beforeMidnight();
      const page = await openAt(at, 'otopark', 'parking-page');
      await page.getByTestId('parking-page').getByRole('button', { name: button }).click();
      const dialog = page.getByTestId(testId);
      const date = dialog.getByLabel('Tarih');
      assert.equal(await date.inputValue(), day);
      for (const [label, text] of typed) await dialog.getByLabel(label, { exact: true }).fill(text);

      await page.clock.fastForward(120_000);
      await h.until(async () => (await date.inputValue()) === next, "the form's date on the new day");
      for (const [label, text] of typed) assert.equal(await dialog.getByLabel(label, { exact: true }).inputValue(), text, label);

      // A date the user chose is the user's: the next turn leaves it. The
      // page's figure of the day's reservations tells that the day turned
      // (two seeded for today, one for tomorrow).
      const dayFigure = page.getByTestId('figure-day').locator('[data-stat-value]');
      await h.until(async () => (await dayFigure.textContent()) === '2', "today's figure");
      await date.fill(day);
      await page.clock.fastForward(86_400_000);
      await h.until(async () => (await dayFigure.textContent()) === '1', "tomorrow's figure");
      assert.equal(await date.inputValue(), day);
    });
  }
});
