// The reports and account analytics pages in Chromium against the fake
// service: one read per period (a custom range only once applied), the
// old numbers kept until a new period arrives, tiles, tabs and sections,
// the two CSV downloads byte for byte, and the load failures.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, it } from 'node:test';
import { analyticsAnswer } from '../fake-service/routes/analytics.mjs';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

const reads = () => h.requests('/api/vendor/analytics').map((r) => r.query);
const tileText = (page, id) => page.getByTestId(id).innerText();

async function untilTile(page, id, text) {
  await h.until(async () => (await tileText(page, id)).includes(text), `${id} showing ${text}`, 15_000);
}

async function downloadOf(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

const BOM = Buffer.from([0xef, 0xbb, 0xbf]);

describe('reports page', () => {
  it('reads each period once and keeps the old numbers until the new period arrives', async () => {
    const { page, problems } = await h.openPanel({ page: 'raporlar' });
    await untilTile(page, 'tile-revenue', '199.500,00 ₺');
    assert.equal(await tileText(page, 'tile-revenue'), 'Toplam Gelir\n199.500,00 ₺\nKomisyon: 15.960,00 ₺');
    assert.equal(await tileText(page, 'tile-net'), 'Net Kazanç\n183.540,00 ₺\nOrt. Sipariş: 236,11 ₺');
    assert.equal(await tileText(page, 'tile-orders'), 'Sipariş\n750\n540 Sipariş + 150 Randevu');
    assert.equal(await tileText(page, 'tile-customers'), 'Yeni Müşteri\n90\nMüşteriler: 330');

    h.state.analyticsDelayMs = { yearly: 3_000 };
    await page.getByTestId('periods').getByRole('button', { name: 'Bu Yıl' }).click();
    await h.until(() => reads().some((q) => q.period === 'yearly'), 'the yearly read');
    assert.match(await tileText(page, 'tile-revenue'), /199\.500,00 ₺/, 'the monthly numbers stay while the year loads');
    assert.equal(await page.getByRole('button', { name: 'CSV İndir' }).isDisabled(), true, 'no yearly file of the monthly numbers');
    await untilTile(page, 'tile-revenue', '2.427.250,00 ₺');
    await h.until(() => page.getByRole('button', { name: 'CSV İndir' }).isEnabled(), 'the download offered again');
    assert.match(await tileText(page, 'tile-orders'), /\n9\.1K\n/);
    assert.deepEqual(reads().map((q) => `${q.businessId}:${q.period}`), ['b1:monthly', 'b1:yearly']);
    assert.deepEqual(problems, []);
  });

  // Both overview charts of thirty days, as laid out: no sideways scroll, every
  // bar inside the chart, labels inside it, whole and apart from each other.
  const chartLayout = (page) =>
    page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="revenue-trend"] [data-chart], [data-testid="paired-bars"]')].map((chart) => {
        const box = chart.getBoundingClientRect();
        const section = chart.closest('section').getBoundingClientRect();
        const bars = [...chart.querySelectorAll('[title]')].filter((b) => !b.hasAttribute('data-axis-label'));
        const labels = [...chart.querySelectorAll('[data-axis-label]')].map((l) => ({ text: l.textContent, rect: l.getBoundingClientRect(), cut: l.scrollWidth > l.clientWidth }))
          .sort((a, b) => a.rect.left - b.rect.left);
        return {
          scrolls: chart.scrollWidth > chart.clientWidth + 0.5,
          outsideSection: box.right > section.right + 0.5,
          bars: bars.length,
          barsOutside: bars.filter((b) => b.getBoundingClientRect().right > box.right + 0.5).length,
          labels: labels.length,
          labelsOutside: labels.filter((l) => l.rect.left < box.left - 0.5 || l.rect.right > box.right + 0.5).map((l) => l.text),
          labelsCut: labels.filter((l) => l.cut).map((l) => l.text),
          overlapping: labels.slice(1).filter((l, i) => l.rect.left < labels[i].rect.right - 0.5).map((l) => l.text),
        };
      }));

  for (const viewport of [{ width: 1280, height: 800 }, { width: 1024, height: 700 }]) {
    it(`fits both charts of thirty days in their box at ${viewport.width} × ${viewport.height}, their labels whole and apart`, async () => {
      const { page } = await h.openPanel({ page: 'raporlar', viewport });
      await untilTile(page, 'tile-revenue', '199.500,00 ₺');
      await page.getByTestId('paired-bars').locator('[data-axis-label]').first().waitFor();
      const charts = await chartLayout(page);
      assert.equal(charts.length, 2);
      for (const chart of charts) {
        assert.deepEqual(
          { ...chart, labels: chart.labels >= 5 },
          { scrolls: false, outsideSection: false, bars: 30, barsOutside: 0, labels: true, labelsOutside: [], labelsCut: [], overlapping: [] },
        );
      }
    });
  }

  it('shows the tiles whole in a 1024-pixel window', async () => {
    const { page } = await h.openPanel({ page: 'raporlar', viewport: { width: 1024, height: 700 } });
    await page.getByTestId('periods').getByRole('button', { name: 'Bu Yıl' }).click();
    await untilTile(page, 'tile-revenue', '2.427.250,00 ₺');
    const cut = await page.getByTestId('report-tiles').locator('[data-testid="tile-value"]')
      .evaluateAll((values) => values.filter((v) => v.scrollWidth > v.clientWidth).map((v) => v.textContent));
    assert.deepEqual(cut, []);
  });

  it('downloads the CSV with its byte-order mark, line feeds and name', async () => {
    const { page } = await h.openPanel({ page: 'raporlar' });
    await untilTile(page, 'tile-revenue', '199.500,00 ₺');
    const { name, bytes } = await downloadOf(page, page.getByRole('button', { name: 'CSV İndir' }));
    assert.equal(name, `raporlar-monthly-${istanbulDate(new Date())}.csv`);
    assert.deepEqual(bytes.subarray(0, 3), BOM);
    assert.equal(
      bytes.subarray(3).toString('utf8'),
      'Donem,monthly\nToplam Gelir,199500\nNet Kazanc,183540\nSiparis,540\nRandevu,150\nYeni Musteri,90',
    );
  });

  it('shows products and hours in their tabs; with no orders at all the first hour is the peak and every bar is faint', async () => {
    const { page } = await h.openPanel({ page: 'raporlar' });
    await untilTile(page, 'tile-revenue', '199.500,00 ₺');
    await page.getByRole('tab', { name: 'Ürün Analizi' }).click();
    const best = page.getByTestId('best-sellers').locator('li');
    await best.first().waitFor();
    assert.equal(await best.count(), 5);
    assert.equal(await best.first().innerText(), '1\nLatte\n270 adet\n32.400,00 ₺');
    await page.getByRole('tab', { name: 'Zaman Analizi' }).click();
    assert.equal(await page.getByTestId('tile-peak').getByTestId('tile-value').textContent(), '17:00');

    const answer = analyticsAnswer('weekly', new Date());
    answer.hourlyDistribution = answer.hourlyDistribution.map((x) => ({ ...x, count: 0 }));
    answer.topProducts = [];
    h.state.analyticsOverride = answer;
    await page.getByTestId('periods').getByRole('button', { name: 'Bu Hafta' }).click();
    await untilTile(page, 'tile-revenue', '46.550,00 ₺');
    await h.until(async () => (await page.getByTestId('tile-peak').getByTestId('tile-value').textContent()) === '00:00', 'the first hour as the peak');
    const opacities = await page.getByTestId('hourly').locator('[data-bar]').evaluateAll((els) => els.map((e) => e.style.opacity));
    assert.equal(opacities.length, 24);
    assert.ok(opacities.every((o) => o === '0.2'));
    await page.getByRole('tab', { name: 'Ürün Analizi' }).click();
    await page.getByText('Bu dönemde ürün satışı yok').first().waitFor();
  });

  it('says so when the read fails and reads again on retry', async () => {
    h.state.failures['GET /api/vendor/analytics'] = [500, {}];
    const { page } = await h.openPanel({ page: 'raporlar' });
    const failed = page.getByTestId('load-error');
    await failed.getByText('Veri yüklenemedi.').waitFor();
    assert.equal(await tileText(page, 'tile-revenue'), 'Toplam Gelir\n--');
    assert.equal(await page.getByRole('button', { name: 'CSV İndir' }).isDisabled(), true);
    delete h.state.failures['GET /api/vendor/analytics'];
    await h.pressRetry(failed);
    await untilTile(page, 'tile-revenue', '199.500,00 ₺');
  });

  for (const theme of ['light', 'dark']) {
    it(`looks right in the ${theme} theme`, async () => {
      const { page } = await h.openPanel({ page: 'raporlar', theme, viewport: { width: 1360, height: 900 } });
      await untilTile(page, 'tile-revenue', '199.500,00 ₺');
      await h.screenshot(page, `reports-${theme}`);
    });
  }

  for (const theme of ['light', 'dark']) {
    for (const language of ['tr', 'en']) {
      it(`draws its charts in the ${theme} theme in ${language} at 1280 × 800`, async () => {
        const { page } = await h.openPanel({ page: 'raporlar', theme, language, viewport: { width: 1280, height: 800 } });
        await page.getByTestId('paired-bars').locator('[data-axis-label]').first().waitFor();
        await page.getByTestId('revenue-trend').scrollIntoViewIfNeeded();
        await h.screenshot(page, `reports-charts-${theme}-${language}`);
      });
    }
  }

  it('writes its counts in English with the form of their number', async () => {
    const answer = analyticsAnswer('monthly', new Date());
    answer.summary = { ...answer.summary, totalOrders: 1, totalAppointments: 1 };
    answer.topProducts = [{ productId: 'p1', name: 'Latte', sold: 1, revenue: 120 }];
    h.state.analyticsOverride = answer;
    const { page } = await h.openPanel({ page: 'raporlar', language: 'en' });
    await h.until(async () => (await tileText(page, 'tile-orders')).endsWith('1 Order + 1 Appointment'), 'the singular counts');
    await page.getByRole('tab', { name: 'Product analysis' }).click();
    assert.match(await page.getByTestId('best-sellers').locator('li').first().innerText(), /^1\nLatte\n1 pc\n/);
  });
});

describe('account analytics page', () => {
  it('reads a custom range only after "Uygula", fills every section and exports its CSV', async () => {
    const { page, problems } = await h.openPanel({ page: 'hesap-analitik' });
    await untilTile(page, 'a-revenue', '199.500,00 ₺');
    assert.equal(await tileText(page, 'a-net'), 'Net Kazanç\n183.540,00 ₺\nkomisyon: 15.960,00 ₺');
    assert.equal(await tileText(page, 'a-orders'), 'Sipariş\n540\n150 randevu · 60 servis');
    assert.equal(await tileText(page, 'a-customers'), 'Müşteri\n330\n90 Yeni');
    assert.equal(await tileText(page, 'a-appointments'), 'Randevu & Servis\n210\n72.000,00 ₺');
    assert.equal(await tileText(page, 'a-cancelled'), 'İptal Edilen\n30\n5.400,00 ₺');
    assert.equal(await tileText(page, 'a-returning'), 'Tekrar Eden\n120\nSadakat');
    for (const id of ['section-trend', 'section-sources', 'section-hourly', 'section-weekdays', 'section-top', 'section-slow', 'section-modifiers', 'section-customers', 'section-staff', 'section-payouts']) {
      await page.getByTestId(id).waitFor();
    }
    assert.equal(await page.getByTestId('busiest-hour').textContent(), 'En Yoğun Saat: 17:00');
    assert.match(await page.getByTestId('section-weekdays').innerText(), /En yoğun gün: Cumartesi/);
    assert.deepEqual(
      await page.locator('[data-method]').evaluateAll((els) => els.map((e) => e.innerText.split('\n')[0])),
      ['Nakit', 'Online Ödeme', 'Kapıda Kart', 'Oda Hesabı', 'voucher'],
    );
    const payouts = await page.getByTestId('section-payouts').innerText();
    assert.match(payouts, /Haftalık payout geçmişi · komisyon: 8%/);
    assert.match(payouts, /24\.11\.2026 – 30\.11\.2026\s+21\.400,00 ₺\s+1\.712,00 ₺\s+19\.688,00 ₺\s+Ödendi/);
    assert.match(payouts, /İşleniyor/);
    assert.match(payouts, /on_hold/);

    await page.getByRole('button', { name: 'Özel Aralık' }).click();
    await page.getByTestId('custom-pending').waitFor();
    const range = page.getByTestId('custom-range');
    const apply = range.getByRole('button', { name: 'Uygula' });
    assert.equal(await apply.isDisabled(), true);
    await range.getByLabel('Başlangıç').fill('2026-11-01');
    assert.equal(await apply.isDisabled(), true);
    await range.getByLabel('Bitiş').fill('2026-11-10');
    assert.equal(reads().some((q) => q.period === 'custom'), false, 'nothing is read before the range is applied');
    await apply.click();
    await untilTile(page, 'a-revenue', '66.500,00 ₺');
    assert.deepEqual(reads().at(-1), { businessId: 'b1', period: 'custom', startDate: '2026-11-01', endDate: '2026-11-10' });
    assert.equal(reads().length, 2);

    const { name, bytes } = await downloadOf(page, page.getByRole('button', { name: 'Dışa Aktar' }));
    assert.equal(name, `analitik-custom-${istanbulDate(new Date())}.csv`);
    assert.deepEqual(bytes.subarray(0, 3), BOM);
    assert.deepEqual(bytes.subarray(3).toString('utf8').split('\n'), [
      'Dönem,custom', 'Toplam Gelir (TL),66500', 'Net Kazanç,61180', 'Komisyon,5320', 'Toplam Sipariş,180',
      'Toplam Randevu,50', 'Yeni Musteri,30', 'Ortalama Sipariş (TL),236.11',
    ]);

    // Another period drops the range.
    await page.getByTestId('periods').getByRole('button', { name: 'Bu Hafta' }).click();
    await untilTile(page, 'a-revenue', '46.550,00 ₺');
    assert.equal(await page.getByTestId('custom-range').count(), 0);

    // The service names the days in Turkish: the panel names days and months in its own language.
    await page.evaluate(() => window.__movarkTest.store.getState().setLanguage('en'));
    const weekdays = page.getByTestId('section-weekdays');
    await weekdays.getByText('Busiest day: Saturday').waitFor();
    assert.match(await weekdays.innerText(), /Mon\s+Tue\s+Wed\s+Thu\s+Fri\s+Sat\s+Sun/);
    const today = (part) => new Intl.DateTimeFormat('en-US', { [part]: part === 'day' ? '2-digit' : 'short', timeZone: 'Europe/Istanbul' }).format(h.state.now);
    assert.match(await page.getByTestId('section-trend').innerText(), new RegExp(`${today('day')} ${today('month')}$`));
    assert.match(await page.getByTestId('section-sources').innerText(), /· 64%/);
    assert.deepEqual(problems, []);
  });

  it('offers "Tekrar Dene" when the read fails', async () => {
    h.state.failures['GET /api/vendor/analytics'] = [503, { error: 'Analiz servisi bakımda' }];
    const { page } = await h.openPanel({ page: 'hesap-analitik' });
    const failed = page.getByTestId('load-error');
    await failed.getByText('Analiz servisi bakımda').waitFor();
    h.state.failures['GET /api/vendor/analytics'] = [500, {}];
    await failed.getByRole('button', { name: 'Tekrar Dene' }).click();
    await failed.getByText('Veriler yüklenemedi.').waitFor();
    delete h.state.failures['GET /api/vendor/analytics'];
    await h.pressRetry(failed, 'Tekrar Dene');
    await untilTile(page, 'a-revenue', '199.500,00 ₺');
  });

  for (const theme of ['light', 'dark']) {
    it(`looks right in the ${theme} theme`, async () => {
      const { page } = await h.openPanel({ page: 'hesap-analitik', theme, viewport: { width: 1360, height: 1500 } });
      await untilTile(page, 'a-revenue', '199.500,00 ₺');
      await page.getByTestId('section-payouts').waitFor();
      await h.screenshot(page, `analytics-${theme}`);
    });
  }
});
