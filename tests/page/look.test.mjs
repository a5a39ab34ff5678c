// How the pages look at 1280 px in both themes, where users saw them go
// wrong: a cut appointment time, an invisible taxi icon, cut service tabs,
// a "0,00 ₺" variant product, an empty avatar, review stars and 12-hour
// times. Each case checks what went wrong and keeps a screenshot.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const WIDE = { width: 1280, height: 800 };
const THEMES = ['light', 'dark'];

describe('look at 1280 px', () => {
  for (const theme of THEMES) {
    it(`dashboard keeps a pending row's time and shows the taxi icon (${theme})`, async () => {
      const b1 = h.state.businesses.find((b) => b.id === 'b1');
      b1.businessType = 'taxi_station';
      b1.modules = { ...b1.modules, rides: true };
      const a2 = h.state.appointments.find((a) => a.id === 'a2');
      a2.customerName = 'Mehmet Emin Karamehmetoğlu';
      const { page } = await h.openPanel({ page: 'dashboard', theme, viewport: WIDE });
      const row = page.locator('[data-testid="today-appointments"] [data-row-id="a2"]');
      await row.getByRole('button', { name: 'Onayla' }).waitFor();
      const time = row.getByText('· 16:00', { exact: true });
      const [timeBox, rowBox] = [await time.boundingBox(), await row.boundingBox()];
      assert.ok(timeBox && rowBox && timeBox.x + timeBox.width <= rowBox.x + rowBox.width, 'the time lies inside the row');
      assert.equal(await time.evaluate((el) => el.scrollWidth <= el.clientWidth + 1), true, 'the time is not cut');

      const icon = page.locator('[data-tile="taksi"] svg');
      const colour = await icon.evaluate((el) => getComputedStyle(el).color);
      assert.equal(colour, theme === 'dark' ? 'rgb(229, 231, 235)' : 'rgb(17, 24, 39)');
      await page.getByTestId('today-appointments').scrollIntoViewIfNeeded();
      await h.screenshot(page, `look-dashboard-${theme}`);
    });

    it(`service tracking fits its tabs and writes its row buttons (${theme})`, async () => {
      const { page } = await h.openPanel({ page: 'servis-takip', record: { version: 3, state: { businessId: 'b3' } }, theme, viewport: WIDE });
      const root = page.getByTestId('service-tracking-page');
      await root.locator('tr[data-row-id="so1"]').waitFor();
      assert.equal(await root.locator('[data-all-tabs]').count(), 0, 'no all-tabs button beside the tabs');
      const waiting = root.getByRole('tab', { name: /^Parça Bekleniyor/ }).locator('span.truncate');
      assert.equal(await waiting.evaluate((el) => el.scrollWidth <= el.clientWidth), true, 'the tab label is whole');
      for (const name of ['Detay', 'Ara', 'WhatsApp ile yaz']) {
        assert.equal((await root.locator('tr[data-row-footer="so1"]').getByRole('button', { name }).innerText()).trim(), name);
      }
      await h.screenshot(page, `look-service-tracking-${theme}`);
    });

    it(`settings draws the review star without an emoji font (${theme})`, async () => {
      const { page } = await h.openPanel({ page: 'ayarlar', theme, viewport: WIDE });
      await page.getByTestId('settings-page').waitFor();
      await page.getByRole('tab', { name: 'Yorumlar', exact: true }).click();
      const card = page.getByTestId('external-reviews');
      await card.getByLabel('Google Maps yorum bağlantısı').fill('https://maps.google.com/?cid=42');
      await card.getByRole('button', { name: 'Yorumları Çek' }).click();
      await card.locator('[data-result="google"] [data-star]').first().waitFor();
      assert.equal(await card.innerText().then((t) => t.includes('⭐')), false, 'no emoji left as text');
      await page.locator('[data-stars="google"] [data-star]').first().waitFor();
      await h.screenshot(page, `look-settings-reviews-${theme}`);
    });

    it(`settings writes opening hours in 24-hour fields (${theme})`, async () => {
      const { page } = await h.openPanel({ page: 'ayarlar', theme, viewport: WIDE, language: 'en' });
      await page.getByTestId('settings-page').waitFor();
      await page.getByRole('tab', { name: 'Hours', exact: true }).click();
      await page.getByTestId('hours-tab').waitFor();
      const opens = page.getByTestId('hours-tab').getByRole('textbox', { name: 'Opens' }).first();
      await opens.waitFor();
      assert.match(await opens.inputValue(), /^\d{2}:\d{2}$/);
      await opens.fill('7');
      await opens.blur();
      assert.equal(await opens.inputValue(), '07:00');
      await h.screenshot(page, `look-settings-hours-${theme}`);
    });

    it(`the order dialog's menu gives a variant-only product no price of its own (${theme})`, async () => {
      const latte = h.state.products.find((p) => p.id === 'p2');
      latte.price = 0;
      h.state.orders = [{
        id: 'o71', businessId: 'b1', branchId: 'br1', orderNumber: 71, status: 'confirmed', orderSource: 'qr', tableName: 'Masa 2', lastConfirmedAt: new Date().toISOString(), items: [{ productId: 'p1', productName: 'Türk Kahvesi', quantity: 1, price: 90 }],
        subtotal: 90, deliveryFee: 0, total: 90, deliveryType: 'takeaway', paymentStatus: 'unpaid', createdAt: new Date().toISOString(), customerName: 'Ali',
      }];
      const { page } = await h.openPanel({ page: 'siparisler', theme, viewport: WIDE });
      await page.getByTestId('orders-page').waitFor();
      await page.getByRole('tab', { name: /^Aktif/ }).click();
      await page.locator('[data-order-id="o71"] h3').click();
      const dialog = page.getByTestId('order-dialog');
      await dialog.getByRole('button', { name: 'Ürün Ekle' }).click();
      const row = dialog.locator('[data-product-id="p2"]');
      await row.getByRole('button', { name: /^Büyük/ }).waitFor();
      assert.doesNotMatch(await row.locator('span').first().innerText(), /0,00/);
      assert.match(await dialog.locator('[data-product-id="p1"]').innerText(), /90,00 ₺/);
      await h.screenshot(page, `look-order-menu-${theme}`);
    });

    it(`messages show the initials of a conversation whose picture fails (${theme})`, async () => {
      const c = h.state.conversations.find((x) => x.other?.name === 'Şule Doğan');
      c.other.userId = 'u-nobody'; // the avatar service answers 404
      const { page } = await h.openPanel({ page: 'mesajlar', theme, viewport: WIDE });
      const avatar = page.locator(`[data-conversation-id="${c.id}"] [data-initials]`);
      await page.waitForFunction((id) => document.querySelector(`[data-conversation-id="${id}"] [data-avatar="initials"]`) !== null, c.id);
      assert.equal(await avatar.innerText(), 'ŞD');
      // A person with a picture: the service's picture carries the initials too, so it never reads as an empty circle.
      const can = h.state.conversations.find((x) => x.other?.name === 'Can Müşteri');
      const picture = page.locator(`[data-conversation-id="${can.id}"] [data-avatar="image"] img`);
      await page.waitForFunction((id) => document.querySelector(`[data-conversation-id="${id}"] img`)?.naturalWidth > 0, can.id);
      const svg = await picture.evaluate((img) => fetch(img.src).then((r) => r.text()));
      assert.match(svg, />CM<\/text>/);
      await h.screenshot(page, `look-messages-avatar-${theme}`);
    });
  }
});
