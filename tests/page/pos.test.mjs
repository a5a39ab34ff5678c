// The quick sale page in Chromium against the fake service: the branch
// catalogue, cart and variants, the barcode field, coupons and their
// rounding, the sale with its receipt, a sale retried after its answer was
// lost (recorded once), the failure texts and a failed first load; each
// branch of the till with a cart of its own.
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { tillCatalogue } from '../fake-service/seeds/pos.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

// The till's own catalogue: the café's shared entries and one own product per
// branch, whatever other areas seed into the same world.
beforeEach(() => {
  Object.assign(h.state.businesses.find((b) => b.id === 'b1'), tillCatalogue());
  const tillOwn = new Set(['p-br1-1', 'p-br2-1']);
  h.state.products = h.state.products.filter((p) => !p.branchId || tillOwn.has(p.id));
  h.state.services = h.state.services.filter((s) => !s.branchId);
});

async function openPos(opts = {}) {
  const opened = await h.openPanel({ page: 'pos', ...opts });
  await opened.page.getByTestId('pos-items').waitFor();
  return opened;
}

const card = (page, id) => page.locator(`[data-item-id="${id}"]`);
const line = (page, id) => page.locator(`[data-line="${id}"]`);
const cartLines = (page) => page.locator('[data-line]').evaluateAll((els) => els.map((e) => `${e.getAttribute('data-line')}=${e.querySelector('[data-testid="line-quantity"]').textContent}`));
const sales = () => h.requests('/api/vendor/pos').map((r) => r.body);
const posOrders = () => h.state.orders.filter((o) => o.orderSource === 'pos');

async function untilLines(page, expected) {
  await h.until(async () => JSON.stringify(await cartLines(page)) === JSON.stringify(expected), `cart ${expected.join(', ')}`);
}

async function scan(page, code) {
  const field = page.getByTestId('barcode');
  await field.fill(code);
  await field.press('Enter');
  await h.until(async () => (await field.inputValue()) === '', 'the barcode field emptied');
}


/** A PNG of the EAN-13 code, drawn by the page's canvas: 3 px a module, quiet zones. */
function ean13Png(page, code) {
  return page.evaluate((digits) => {
    const L = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
    const G = L.map((l) => [...l].map((b) => (b === '1' ? '0' : '1')).reverse().join(''));
    const R = L.map((l) => [...l].map((b) => (b === '1' ? '0' : '1')).join(''));
    const PARITY = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];
    const d = [...digits].map(Number);
    let bits = '101';
    for (let i = 1; i <= 6; i++) bits += (PARITY[d[0]][i - 1] === 'L' ? L : G)[d[i]];
    bits += '01010';
    for (let i = 7; i <= 12; i++) bits += R[d[i]];
    bits += '101';
    const scale = 3;
    const quiet = 12 * scale;
    const canvas = document.createElement('canvas');
    canvas.width = bits.length * scale + 2 * quiet;
    canvas.height = 120;
    const g = canvas.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#000';
    [...bits].forEach((b, i) => b === '1' && g.fillRect(quiet + i * scale, 10, scale, 100));
    return canvas.toDataURL('image/png').split(',')[1];
  }, code).then((b64) => Buffer.from(b64, 'base64'));
}

describe('quick sale page', () => {
  it('fills the cart by click, variant and barcode, and shows each branch its own catalogue', async () => {
    const { page, problems } = await openPos();
    const ids = () => page.locator('[data-item-id]').evaluateAll((els) => els.map((e) => e.getAttribute('data-item-id')));
    // Shared entries the branch took over, then its own, products before services.
    assert.deepEqual(await ids(), ['ortak_1', 'ortak_2', 'ortak_3', 'ortak_4', 'p-br1-1', 'ortak_svc_1']);
    assert.equal(await card(page, 'ortak_4').locator('[data-mark="sold-out"]').textContent(), 'Tükendi');
    assert.equal(await card(page, 'ortak_2').getByTestId('item-price').textContent(), '110,00 ₺ ve üzeri');
    assert.match(await card(page, 'ortak_3').innerText(), /2,5\u00a0kg/);

    await card(page, 'ortak_1').click();
    await card(page, 'ortak_1').click();
    await card(page, 'ortak_2').click();
    const variants = page.getByTestId('variant-dialog');
    await variants.getByRole('heading', { name: 'Latte — Seçenek' }).waitFor();
    await variants.getByRole('button', { name: /Büyük/ }).click();
    await card(page, 'ortak_2').click();
    await variants.getByRole('button', { name: /Küçük/ }).click();
    // A sold-out product still goes in.
    await card(page, 'ortak_4').click();
    await untilLines(page, ['ortak_1|=2', 'ortak_2|ortak_2-l=1', 'ortak_2|ortak_2-s=1', 'ortak_4|=1']);

    // F2 from anywhere focuses the field; a matching code adds, an unknown one only empties it.
    await page.getByTestId('pos-page').locator('h1').click();
    await page.keyboard.press('F2');
    await h.until(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid') === 'barcode'), 'the barcode field focused');
    await scan(page, ' 8690000000104 ');
    await scan(page, '0000');
    await untilLines(page, ['ortak_1|=2', 'ortak_2|ortak_2-l=1', 'ortak_2|ortak_2-s=1', 'ortak_4|=1', 'p-br1-1|=1']);
    assert.equal(await page.getByTestId('cart-count').textContent(), '6');

    await line(page, 'ortak_1|').getByRole('button', { name: 'Azalt' }).click();
    await line(page, 'ortak_4|').getByRole('button', { name: 'Azalt' }).click();
    await line(page, 'ortak_2|ortak_2-s').getByRole('button', { name: 'Kaldır' }).click();
    await line(page, 'p-br1-1|').getByRole('button', { name: 'Ekle' }).click();
    await untilLines(page, ['ortak_1|=1', 'ortak_2|ortak_2-l=1', 'p-br1-1|=2']);
    // 90 + 140 + 2 × 160
    assert.equal(await page.getByTestId('total').innerText(), 'Toplam\n550,00 ₺');

    // Filters: type clears the category; a second click on a category clears it; folded search.
    await page.getByTestId('pos-categories').getByRole('button', { name: 'Tatlılar' }).click();
    assert.deepEqual(await ids(), ['p-br1-1']);
    await page.getByRole('button', { name: 'Hizmetler', exact: true }).click();
    assert.deepEqual(await ids(), ['ortak_svc_1']);
    await page.getByRole('button', { name: 'Tümü', exact: true }).click();
    await page.getByTestId('pos-search').fill('yirgacheffe');
    assert.deepEqual(await ids(), ['ortak_3']);
    await page.getByTestId('pos-search').fill('zzz');
    await page.getByTestId('empty-state').getByText('Sonuç bulunamadı').waitFor();
    await page.getByTestId('pos-search').fill('');

    await page.getByTestId('pos-branch').selectOption('br2');
    await h.until(async () => JSON.stringify(await ids()) === JSON.stringify(['ortak_1', 'ortak_2', 'p-br2-1']), 'the second branch catalogue');
    // Each branch of the till has its own cart: a sale for this branch holds only its items.
    assert.deepEqual(await cartLines(page), [], "the other branch's items stayed in the cart");
    await card(page, 'p-br2-1').click();
    await page.getByRole('button', { name: 'Satışı Tamamla' }).click();
    await page.getByTestId('receipt-dialog').getByRole('button', { name: 'Yeni Satış' }).click();
    const sold = sales().at(-1);
    assert.deepEqual([sold.branchId, sold.items], ['br2', [{ productId: 'p-br2-1', quantity: 1 }]]);
    await page.getByTestId('pos-branch').selectOption('br1');
    await untilLines(page, ['ortak_1|=1', 'ortak_2|ortak_2-l=1', 'p-br1-1|=2']);
    assert.deepEqual(problems, []);
  });

  it('applies coupons with the discount rounded to cents, under the minimum none, and drops them with the cart', async () => {
    h.state.businesses[0].defaultProducts[0].price = 99.99;
    h.state.failures['GET /api/coupons'] = [500, {}];
    const { page } = await openPos();
    await card(page, 'ortak_1').click();
    const coupons = page.getByTestId('coupons');
    await coupons.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/coupons'];

    const code = coupons.getByLabel('Kupon kodu');
    const apply = coupons.getByRole('button', { name: 'Uygula' });
    assert.equal(await apply.isDisabled(), true);
    await code.fill('YOKBOYLE');
    await code.press('Enter');
    await page.getByTestId('coupon-error').getByText('Kupon bulunamadı veya süresi dolmuş').waitFor();
    h.state.failures['POST /api/coupons'] = [400, {}];
    await apply.click();
    await page.getByTestId('coupon-error').getByText('Geçersiz kupon kodu').waitFor();
    delete h.state.failures['POST /api/coupons'];

    await code.fill('  haftasonu10 ');
    await apply.click();
    await page.getByTestId('applied-coupon').getByText('Hafta Sonu %10').waitFor();
    assert.deepEqual(h.requests('/api/coupons').filter((r) => r.method === 'POST').at(-1).body, { businessId: 'b1', code: 'haftasonu10' });
    assert.equal(await code.count(), 0);
    assert.equal(await page.getByTestId('coupon-error').count(), 0);
    assert.equal(await page.getByTestId('discount').innerText(), 'İndirim\n-10,00 ₺');
    assert.equal(await page.getByTestId('total').innerText(), 'Toplam\n89,99 ₺');

    // The offered list: a click applies, a second click on the same one removes.
    await page.locator('[data-coupon="cmp2"]').click();
    await page.getByTestId('applied-coupon').getByText('Kahve Günü 25 ₺').waitFor();
    assert.equal(await page.getByTestId('discount').count(), 0, 'a subtotal under the minimum gets no discount');
    await page.locator('[data-coupon="cmp2"]').click();
    await page.getByTestId('applied-coupon').waitFor({ state: 'detached' });
    await page.locator('[data-coupon="cmp1"]').click();
    await page.getByTestId('applied-coupon').waitFor();

    // Removing the last line removes the coupon too.
    await line(page, 'ortak_1|').getByRole('button', { name: 'Kaldır' }).click();
    await page.getByTestId('cart-empty').waitFor();
    await card(page, 'ortak_1').click();
    await coupons.getByLabel('Kupon kodu').waitFor();
    assert.equal(await page.getByTestId('applied-coupon').count(), 0);
  });

  it('records the sale, shows its receipt and starts over', async () => {
    const { page } = await openPos();
    await card(page, 'ortak_2').click();
    await page.getByTestId('variant-dialog').getByRole('button', { name: /Büyük/ }).click();
    await line(page, 'ortak_2|ortak_2-l').getByRole('button', { name: 'Ekle' }).click();
    await card(page, 'p-br1-1').click();
    await page.locator('[data-coupon="cmp1"]').click();
    await page.getByRole('button', { name: 'Kart', exact: true }).click();
    const reads = h.requests('/api/vendor/businesses').filter((r) => r.query.businessId === 'b1').length;
    await page.getByRole('button', { name: 'Satışı Tamamla' }).click();

    const receipt = page.getByTestId('receipt-dialog');
    await receipt.getByRole('heading', { name: 'Satış Tamamlandı' }).waitFor();
    const [sale] = sales();
    assert.match(sale.idempotencyKey, /^[0-9a-f-]{36}$/);
    assert.deepEqual({ ...sale, idempotencyKey: 'k' }, {
      businessId: 'b1', branchId: 'br1', items: [{ productId: 'ortak_2', quantity: 2, variantId: 'ortak_2-l' }, { productId: 'p-br1-1', quantity: 1 }],
      paymentMethod: 'online', idempotencyKey: 'k', campaignId: 'cmp1', couponCode: 'HAFTASONU10',
    });
    assert.equal(
      await receipt.innerText(),
      ['Satış Tamamlandı', 'Sipariş No\n1046', 'Latte (Büyük) x2\n280,00 ₺', 'San Sebastian Cheesecake x1\n160,00 ₺',
        'Ara Toplam\n440,00 ₺', 'İndirim (HAFTASONU10)\n-44,00 ₺', 'Toplam\n396,00 ₺', 'Ödeme\nKart', 'Yeni Satış'].join('\n'),
    );
    // Stock changed: the business is read again.
    await h.until(() => h.requests('/api/vendor/businesses').filter((r) => r.query.businessId === 'b1').length > reads, 'the business read again');
    await receipt.getByRole('button', { name: 'Yeni Satış' }).click();
    await receipt.waitFor({ state: 'detached' });
    await page.getByTestId('cart-empty').waitFor();
    assert.equal(await page.getByTestId('coupons').count(), 0);
    await h.until(async () => (await card(page, 'p-br1-1').innerText()).includes('5\u00a0porsiyon'), 'the stock after the sale');
  });

  it('retries a sale whose answer was lost with the same key, recorded once; a changed cart gets a new key', async () => {
    const { page } = await openPos();
    await card(page, 'ortak_1').click();
    const complete = page.getByRole('button', { name: 'Satışı Tamamla' });
    const toast = page.getByTestId('toast');

    h.state.posDropAnswers = 1;
    await complete.click();
    // No answer is no failure: the till says it does not know, and the cart stays for a retry under the same key.
    await toast.getByText('satış için yanıt gelmedi', { exact: false }).waitFor();
    assert.equal(posOrders().length, 1, 'the service recorded it before the answer was lost');
    await untilLines(page, ['ortak_1|=1']);
    await h.until(() => complete.isEnabled(), 'the sale button again');

    await complete.click();
    await page.getByTestId('receipt-dialog').waitFor();
    const keys = sales().map((s) => s.idempotencyKey);
    assert.equal(keys.length, 2);
    assert.equal(keys[0], keys[1]);
    assert.equal(posOrders().length, 1);
    await page.getByTestId('receipt-dialog').getByRole('button', { name: 'Yeni Satış' }).click();

    // A refused sale keeps the cart; adding an item before the retry makes it another sale.
    await card(page, 'ortak_1').click();
    h.state.failures['POST /api/vendor/pos'] = [409, { error: 'Kasa kapalı' }];
    await complete.click();
    await toast.getByText('Kasa kapalı').waitFor();
    delete h.state.failures['POST /api/vendor/pos'];
    await card(page, 'ortak_3').click();
    await complete.click();
    await page.getByTestId('receipt-dialog').waitFor();
    const later = sales().map((s) => s.idempotencyKey);
    assert.equal(later.length, 4);
    assert.notEqual(later[2], keys[0], 'a new sale after a successful one');
    assert.notEqual(later[3], later[2], 'a changed cart');
    assert.equal(posOrders().length, 2);
  });

  it('opens the scanner with F4 and adds the item whose barcode a picture shows', async () => {
    const { page } = await openPos();
    await page.keyboard.press('F4');
    const scanner = page.getByTestId('scanner-dialog');
    await scanner.waitFor();
    await scanner.getByRole('tab', { name: 'Resimden Oku' }).click();
    await scanner.getByTestId('scanner-file').setInputFiles({ name: 'barkod.png', mimeType: 'image/png', buffer: await ean13Png(page, '8690000000104') });
    await scanner.waitFor({ state: 'detached' });
    await untilLines(page, ['p-br1-1|=1']);
  });

  it('offers a reload when the first load fails', async () => {
    h.state.failures['GET /api/vendor/businesses?businessId'] = [500, {}];
    const { page } = await h.openPanel({ page: 'pos' });
    const failed = page.getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    delete h.state.failures['GET /api/vendor/businesses?businessId'];
    await h.pressRetry(failed, 'Yenile');
    await page.getByTestId('pos-items').waitFor();
  });

  it('keeps a long branch name inside the catalogue in a narrow window', async () => {
    h.state.businesses.find((b) => b.id === 'b1').branches[0].name = 'Merkez Kadıköy Moda Sahil Yolu Üzeri Büyük Aile Lokantası Şubesi';
    const { page } = await openPos({ viewport: { width: 1024, height: 700 } });
    const catalogue = page.locator('[data-onboarding-id="pos-catalogue"]');
    assert.ok(await catalogue.evaluate((el) => el.scrollWidth <= el.clientWidth), 'the branch choice overflows the catalogue');
  });

  for (const theme of ['light', 'dark']) {
    it(`looks right in the ${theme} theme`, async () => {
      const { page } = await openPos({ theme, viewport: { width: 1360, height: 860 } });
      await card(page, 'ortak_3').click();
      await card(page, 'ortak_2').click();
      await page.getByTestId('variant-dialog').getByRole('button', { name: /Büyük/ }).click();
      await card(page, 'p-br1-1').click();
      await page.locator('[data-coupon="cmp1"]').click();
      await page.getByTestId('discount').waitFor();
      await h.screenshot(page, `pos-${theme}`);
    });
  }
});

describe('quick sale: the cart while its sale runs', () => {
  it('takes no item while the sale request runs and sells what the cart showed', async () => {
    const { page } = await openPos();
    await card(page, 'ortak_1').click();
    await untilLines(page, ['ortak_1|=1']);
    let release;
    const held = new Promise((r) => { release = r; });
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/vendor/pos' ? held : null);
    await page.getByRole('button', { name: 'Satışı Tamamla' }).click();
    try {
      await h.until(() => sales().length === 1, 'the sale asked');
      assert.equal(await card(page, 'p-br1-1').isDisabled(), true);
      // The barcode field and the line's own button are other ways in; neither adds.
      await scan(page, '8690000000104');
      await line(page, 'ortak_1|').getByRole('button', { name: 'Ekle' }).click({ force: true });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.deepEqual(await cartLines(page), ['ortak_1|=1']);
    } finally {
      release();
    }
    await page.getByTestId('receipt-dialog').waitFor();
    assert.deepEqual(sales()[0].items, [{ productId: 'ortak_1', quantity: 1 }]);
    assert.equal(sales().length, 1);
  });
});
