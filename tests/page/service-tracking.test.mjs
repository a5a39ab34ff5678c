// The service tracking page in Chromium against the fake service: a request
// moved through its statuses, the phone links, the update dialog with its
// final amount and deposit, and new requests from picked items or by hand.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const GARAGE = { version: 3, state: { businessId: 'b3' } };

async function openServices(opts = {}) {
  const opened = await h.openPanel({ page: 'servis-takip', record: GARAGE, ...opts });
  await opened.page.getByTestId('service-tracking-page').waitFor();
  return opened;
}

const root = (page) => page.getByTestId('service-tracking-page');
const row = (page, id) => root(page).locator(`tr[data-row-id="${id}"]`);
// The line of buttons under a request.
const buttons = (page, id) => root(page).locator(`tr[data-row-footer="${id}"]`);
const writes = (method) => h.requests('/api/vendor/service-orders').filter((r) => r.method === method).map((r) => r.body);

async function waitForWrites(method, n) {
  await h.until(() => writes(method).length >= n, `${n} ${method} writes`);
  return writes(method);
}

describe('service tracking page', () => {
  for (const theme of ['light', 'dark']) {
    it(`shows the requests with figures, tabs and search (${theme})`, async () => {
      const { page, problems } = await openServices({ theme });
      await row(page, 'so1').waitFor();
      const figures = await root(page).getByTestId('service-figures').locator('[data-stat-value]').allTextContents();
      assert.deepEqual(figures, ['5', '1', '1', '1', '1', '1']);
      assert.match(await row(page, 'so2').textContent(), /Misafir/);
      assert.match(await row(page, 'so2').textContent(), /3\.400,00 ₺/);
      await h.screenshot(page, `service-tracking-${theme}`);
      if (theme === 'dark') return;
      // Folded search over customer, number and service.
      await page.getByTestId('service-search').fill('gulizar');
      await h.until(async () => (await root(page).locator('tr[data-row-id]').count()) === 1, 'one match');
      await page.getByTestId('service-search').fill('SRV-1004');
      await row(page, 'so4').waitFor();
      await page.getByTestId('service-search').fill('hiçbiri');
      await root(page).getByText('Servis talebi bulunamadı.').waitFor();
      await page.getByTestId('service-search').fill('');
      await root(page).getByRole('tab', { name: /^Parça Bekleniyor/ }).click();
      assert.deepEqual(await root(page).locator('tr[data-row-id]').evaluateAll((r) => r.map((x) => x.dataset.rowId)), ['so3']);
      assert.deepEqual(problems, []);
    });
  }

  // The row buttons are written out in every language, on their own line, with no sideways scroll.
  const BUTTON_TEXTS = {
    tr: ['Onayla', 'Detay', 'Ara', 'WhatsApp ile yaz'],
    en: ['Confirm', 'Details', 'Call', 'Write on WhatsApp'],
    az: ['Təsdiqlə', 'Ətraflı', 'Zəng et', 'WhatsApp ilə yaz'],
  };
  const WAITING_TAB = { tr: 'Parça Bekleniyor', en: 'Waiting for parts', az: 'Hissə gözlənilir' };
  const ALL_TAB = { tr: 'Tümü', en: 'All', az: 'Hamısı' };
  const MORE_TABS = { tr: 'Daha fazla', en: 'More', az: 'Daha çox' };
  // At 1024 px the tabs no longer fit: each language in both themes where the overflow button shows.
  const LOOKS = {
    1024: [['tr', 'light'], ['tr', 'dark'], ['en', 'light'], ['en', 'dark'], ['az', 'dark']],
    1280: [['tr', 'light'], ['tr', 'dark'], ['en', 'light'], ['az', 'dark']],
  };
  for (const width of [1024, 1280]) {
    for (const [language, theme] of LOOKS[width]) {
      it(`writes out the row buttons without widening the table (${width} px, ${language}, ${theme})`, async () => {
        const texts = BUTTON_TEXTS[language];
        // The assistant's button where a new user finds it (its strip takes the panel's width on that side).
        const { page } = await openServices({ language, theme, viewport: { width, height: 760 }, assistantAt: null });
        await row(page, 'so1').waitFor();
        const table = root(page).getByTestId('service-table');
        assert.ok(await table.evaluate((el) => el.scrollWidth <= el.clientWidth), 'the table scrolls sideways');
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), 'the page scrolls sideways');
        const shown = await buttons(page, 'so1').getByRole('button').evaluateAll((els) => els.map((b) => {
          const box = b.getBoundingClientRect();
          return { text: b.innerText.trim(), whole: b.scrollWidth <= b.clientWidth, right: box.right };
        }));
        assert.deepEqual(shown.map((b) => b.text), texts);
        const tableRight = (await table.boundingBox()).x + (await table.boundingBox()).width;
        for (const b of shown) assert.ok(b.whole && b.right <= tableRight, `"${b.text}" is cut or outside the table`);
        if (width === 1280) {
          // Every tab fits whole: no cut label, no all-tabs button.
          assert.equal(await root(page).locator('[data-all-tabs]').count(), 0, 'an all-tabs button beside the tabs');
          const waiting = root(page).getByRole('tab', { name: new RegExp(`^${WAITING_TAB[language]}`) }).locator('span.truncate');
          assert.equal(await waiting.evaluate((el) => el.scrollWidth <= el.clientWidth), true, 'the tab label is cut');
        }
        if (width === 1024) {
          // The date column gives way below the number.
          assert.match(await row(page, 'so1').locator('td').first().innerText(), /^SRV-1001\n\d\d\.\d\d\.\d{4}$/);
          // Tabs that don't fit scroll beside a button listing them all, named apart from the "All" tab.
          const more = root(page).locator('[data-all-tabs] > button');
          if ((await more.count()) > 0) {
            assert.equal((await more.innerText()).trim(), MORE_TABS[language]);
            await more.click();
            const listed = await root(page).locator('[data-all-tabs] [role="menuitemradio"]').allInnerTexts();
            assert.ok(listed.some((t) => t.startsWith(WAITING_TAB[language])), `the menu lists ${listed}`);
            await h.screenshot(page, `service-tracking-${width}-${language}-${theme}-tabs`);
            await more.click();
          }
        }
        await h.screenshot(page, `service-tracking-${width}-${language}-${theme}`);
      });
    }
  }

  it('moves a request through its statuses and opens the phone links through the shell', async () => {
    const { page } = await openServices();
    const steps = [['Onayla', 'confirmed'], ['Başlat', 'in-progress'], ['Hazır İşaretle', 'ready'], ['Tamamla', 'completed']];
    for (const [button, status] of steps) {
      const before = writes('PATCH').length;
      await buttons(page, 'so1').getByRole('button', { name: button, exact: true }).click();
      const sent = await waitForWrites('PATCH', before + 1);
      assert.deepEqual(sent.at(-1), { businessId: 'b3', orderId: 'so1', status });
      await h.until(async () => (await row(page, 'so1').locator(`[data-status="${status}"]`).count()) === 1, `the ${status} row`);
    }
    assert.equal(await buttons(page, 'so1').getByRole('button', { name: 'Tamamla' }).count(), 0);

    await buttons(page, 'so1').getByRole('button', { name: 'Ara' }).click();
    await buttons(page, 'so1').getByRole('button', { name: 'WhatsApp ile yaz' }).click();
    await h.until(async () => (await h.calls(page, 'shell_open_external')).length === 2, 'two opened links');
    const [call, chat] = await h.calls(page, 'shell_open_external');
    assert.deepEqual(call, { url: 'tel:+905321234567' });
    // The click-to-chat host is a build option (wa.me unless a test build names another).
    assert.match(chat.url, /^https:\/\/[a-z0-9.-]+\/905321234567$/);
    // A phone without digits gets no links.
    assert.equal(await buttons(page, 'so4').getByRole('button', { name: 'Ara' }).count(), 0);
  });

  it('updates a request: Turkish amounts, a cleared final amount, and a refused one', async () => {
    const { page } = await openServices();
    await buttons(page, 'so1').getByRole('button', { name: 'Detay' }).click();
    let dialog = page.getByTestId('service-update-dialog');
    await dialog.getByText('SRV-1001 — Periyodik bakım').waitFor();
    const amount = dialog.getByLabel('Nihai tutar (TL)');
    await amount.fill('abc');
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    await dialog.getByText('Nihai tutar geçersiz').waitFor();
    await amount.fill('-5');
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    await dialog.getByText('Nihai tutar geçersiz').waitFor();
    assert.deepEqual(writes('PATCH'), []);

    await dialog.getByLabel('Yeni Durum').selectOption('waiting-parts');
    await dialog.getByLabel('Not (opsiyonel)').fill('Parça bekleniyor');
    await dialog.getByLabel('Tahmini Teslim Tarihi').fill('2026-12-24');
    await dialog.getByLabel('İşletme Notu').fill('Cuma teslim');
    await amount.fill('1.250,50');
    await dialog.getByLabel('Açıklama (parça, işçilik...)').fill(`  ${'x'.repeat(600)}`);
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    const [sent] = await waitForWrites('PATCH', 1);
    assert.deepEqual(sent, {
      businessId: 'b3', orderId: 'so1', status: 'waiting-parts', statusNote: 'Parça bekleniyor', vendorNote: 'Cuma teslim',
      estimatedCompletionDate: '2026-12-24', finalTotal: 1250.5, finalPriceNote: 'x'.repeat(500),
    });
    await dialog.waitFor({ state: 'detached' });

    // Emptying a saved final amount clears it with null.
    await buttons(page, 'so2').getByRole('button', { name: 'Detay' }).click();
    dialog = page.getByTestId('service-update-dialog');
    await dialog.getByText('Kayıtlı nihai tutarı silmek için tutar alanını boş bırakıp güncelleyin.').waitFor();
    assert.equal(await dialog.getByLabel('Nihai tutar (TL)').inputValue(), '3650');
    await dialog.getByLabel('Nihai tutar (TL)').fill('');
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    const cleared = (await waitForWrites('PATCH', 2)).at(-1);
    assert.equal(cleared.finalTotal, null);
    assert.equal('statusNote' in cleared, false);
    await h.until(() => h.state.serviceOrders.find((o) => o.id === 'so2').finalTotal === null, 'the cleared amount');

    // Without a saved amount an empty field sends no final amount at all.
    await buttons(page, 'so3').getByRole('button', { name: 'Detay' }).click();
    dialog = page.getByTestId('service-update-dialog');
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    const plain = (await waitForWrites('PATCH', 3)).at(-1);
    assert.equal('finalTotal' in plain, false);
    assert.equal('estimatedCompletionDate' in plain, false);
  });

  it('asks for a deposit, refuses a bad amount and keeps the dialog open when the write fails', async () => {
    const { page } = await openServices();
    await buttons(page, 'so2').getByRole('button', { name: 'Detay' }).click();
    let dialog = page.getByTestId('service-update-dialog');
    assert.match(await dialog.getByTestId('deposit-state').textContent(), /500,00 ₺ - Ödendi/);
    await dialog.getByRole('button', { name: 'Kapat' }).click();

    await buttons(page, 'so1').getByRole('button', { name: 'Detay' }).click();
    dialog = page.getByTestId('service-update-dialog');
    for (const bad of ['0', 'abc']) {
      await dialog.getByLabel('Tutar (TL)', { exact: true }).fill(bad);
      await dialog.getByRole('button', { name: 'Depozito İste' }).click();
      await dialog.getByText('Geçerli bir tutar girin').waitFor();
    }
    assert.deepEqual(writes('PATCH'), []);

    h.state.failures['PATCH /api/vendor/service-orders'] = [500, { error: 'Ödeme sağlayıcısı yanıt vermedi' }];
    await dialog.getByLabel('Tutar (TL)', { exact: true }).fill('1.500');
    await dialog.getByRole('button', { name: 'Depozito İste' }).click();
    await page.getByTestId('toast').getByText('Ödeme sağlayıcısı yanıt vermedi').waitFor();
    assert.equal(await dialog.isVisible(), true);

    delete h.state.failures['PATCH /api/vendor/service-orders'];
    await dialog.getByRole('button', { name: 'Depozito İste' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(writes('PATCH').at(-1), { businessId: 'b3', orderId: 'so1', depositAmount: 1500 });
  });

  it('creates requests from picked items and by hand, and sends nothing without a name', async () => {
    const { page } = await openServices();
    await row(page, 'so1').waitFor();
    await root(page).getByRole('button', { name: 'Yeni Servis Talebi' }).click();
    const dialog = page.getByTestId('service-new-dialog');
    const item = (id) => dialog.locator(`[data-item-id="${id}"]`);
    await item('s3').waitFor();
    await item('s3').getByRole('button', { name: 'Ekle' }).click();
    await item('s3').getByRole('button', { name: 'Artır' }).click();
    await item('s3').getByRole('button', { name: 'Artır' }).click();
    await dialog.getByRole('button', { name: 'Ürünler' }).click();
    await dialog.getByPlaceholder('Ürün ara...').fill('silecek');
    await item('p32').getByRole('button', { name: 'Ekle' }).click();
    await dialog.getByPlaceholder('Ürün ara...').fill('yok böyle');
    await dialog.getByText('Aramanızla eşleşen sonuç yok.').waitFor();
    assert.match(await dialog.getByTestId('picked-items').textContent(), /Seçili \(4 kalem\)/);
    assert.equal(await dialog.getByTestId('picked-total').textContent(), '7.820,00 ₺');

    // A guest without a name: nothing is sent.
    await dialog.getByRole('button', { name: 'Talep Oluştur' }).click();
    await dialog.getByLabel('Ad Soyad').fill('Deniz Tan');
    await dialog.getByLabel('Telefon').fill('0544 111 22 33');
    await dialog.getByRole('button', { name: 'Talep Oluştur' }).click();
    const [created] = await waitForWrites('POST', 1);
    assert.deepEqual(created, {
      customerType: 'guest', customerSearch: '', guestCustomerName: 'Deniz Tan', guestCustomerPhone: '0544 111 22 33', guestCustomerEmail: '',
      note: '', estimatedCompletionDate: '', initialStatus: 'confirmed',
      serviceName: 'Periyodik bakım x3, Silecek süpürgesi', servicePrice: 7820, businessId: 'b3',
    });
    assert.equal(h.requests('/api/vendor/service-orders').at(-1).query.businessId, 'b3');
    await dialog.waitFor({ state: 'detached' });
    await root(page).locator('tr[data-row-id]', { hasText: 'Deniz Tan' }).waitFor();

    // By hand, for a registered customer, with a Turkish price; the form starts over.
    await root(page).getByRole('button', { name: 'Yeni Servis Talebi' }).click();
    await dialog.getByRole('button', { name: 'Kayıtlı Müşteri' }).click();
    await dialog.getByLabel('Müşteri ara (ad, tel, e-posta)').fill('can@example.com');
    await dialog.getByLabel('Manuel hizmet/ürün adı').fill('  Klima gazı dolumu ');
    await dialog.getByLabel('Fiyat (₺)').fill('1.250,50');
    await dialog.getByLabel('Başlangıç Durumu').selectOption('pending');
    await dialog.getByRole('button', { name: 'Talep Oluştur' }).click();
    const byHand = (await waitForWrites('POST', 2)).at(-1);
    assert.equal(writes('POST').length, 2);
    assert.deepEqual(
      { type: byHand.customerType, search: byHand.customerSearch, name: byHand.serviceName, price: byHand.servicePrice, status: byHand.initialStatus },
      { type: 'registered', search: 'can@example.com', name: 'Klima gazı dolumu', price: 1250.5, status: 'pending' },
    );
  });
});

describe('a new service request', () => {
  it('names the field it lacks under that field and sends nothing, a refused price included', async () => {
    const { page } = await openServices();
    await row(page, 'so1').waitFor();
    await root(page).getByRole('button', { name: 'Yeni Servis Talebi' }).click();
    const dialog = page.getByTestId('service-new-dialog');
    await dialog.locator('[data-item-id="s3"]').waitFor();
    const create = dialog.getByRole('button', { name: 'Talep Oluştur' });
    const named = async (label, text) => {
      const field = dialog.getByLabel(label, { exact: true });
      await h.until(async () => (await field.getAttribute('aria-invalid')) === 'true', `${label} named`);
      assert.equal(await dialog.getByText(text, { exact: true }).count(), 1, `"${text}" under ${label}`);
    };

    await create.click();
    await named('Manuel hizmet/ürün adı', 'Hizmet adını girin ya da listeden seçin.');
    await dialog.getByLabel('Manuel hizmet/ürün adı').fill('Klima gazı dolumu');
    await create.click();
    await named('Ad Soyad', 'Müşterinin adını girin.');
    await dialog.getByLabel('Ad Soyad').fill('Deniz Tan');
    // A price the amount reader refuses is named and nothing is sent: never saved as 0.
    for (const [price, text] of [['-5', 'Tutar eksi olamaz'], ['abc', 'Geçerli bir tutar girin (ör. 1.250,50)']]) {
      await dialog.getByLabel('Fiyat (₺)').fill(price);
      await create.click();
      await named('Fiyat (₺)', text);
    }
    await h.settled();
    assert.deepEqual(writes('POST'), []);

    await dialog.getByLabel('Fiyat (₺)').fill('1.250,50');
    await create.click();
    const [sent] = await waitForWrites('POST', 1);
    assert.deepEqual({ name: sent.serviceName, price: sent.servicePrice, guest: sent.guestCustomerName }, { name: 'Klima gazı dolumu', price: 1250.5, guest: 'Deniz Tan' });
    await dialog.waitFor({ state: 'detached' });
  });
});

describe('service tracking with a long list', () => {
  it('counts each request with its line of buttons, so the last one is reached by scrolling', async () => {
    const [first] = h.state.serviceOrders;
    const created = Date.parse('2026-12-01T09:00:00Z');
    h.state.serviceOrders = Array.from({ length: 300 }, (_, i) => ({
      ...first, id: `long${i}`, orderNumber: `SRV-${2000 + i}`, createdAt: new Date(created - i * 60_000).toISOString(),
    }));
    const { page } = await openServices({ viewport: { width: 1280, height: 800 } });
    await row(page, 'long0').waitFor();
    const heights = async () => page.evaluate(() => {
      const main = document.querySelector('main');
      const request = document.querySelector('tr[data-row-id="long0"]');
      const line = document.querySelector('tr[data-row-footer="long0"]');
      return { scroll: main.scrollHeight, perRequest: request.getBoundingClientRect().height + line.getBoundingClientRect().height };
    });
    const { perRequest } = await heights();
    assert.ok((await root(page).locator('tr[data-row-id]').count()) < 300, 'every request is drawn');
    // Scrolled through once, every request has been measured with its line of buttons.
    for (let seen = false; !seen;) {
      seen = await page.evaluate(() => {
        const main = document.querySelector('main');
        main.scrollTop += main.clientHeight / 2;
        return main.scrollTop + main.clientHeight >= main.scrollHeight - 1;
      });
      await page.waitForTimeout(20);
    }
    await buttons(page, 'long299').getByRole('button', { name: 'Detay' }).waitFor();
    const scroll = await page.evaluate(() => document.querySelector('main').scrollHeight);
    assert.ok(scroll >= 300 * perRequest, `the area (${scroll} px) is shorter than the requests with their buttons`);
    assert.ok(await buttons(page, 'long299').isVisible());
  });
});
