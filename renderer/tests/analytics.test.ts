import { describe, expect, it } from 'vitest';
import {
  analyticsCsv,
  analyticsKey,
  axisLabels,
  axisLabelWidth,
  barScale,
  compactNumber,
  csvFileName,
  labelStep,
  peakIndex,
  rankColor,
  readReport,
  reportsCsv,
  sourceShares,
  sparkScale,
} from '@/lib/analytics';

describe('compact numbers', () => {
  it.each<[number, string]>([
    [1_250_000, '1.3M'],
    [1_000_000, '1.0M'],
    [999_999, '1000.0K'],
    [1_000, '1.0K'],
    [999, '999'],
    [12.6, '13'],
    [0, '0'],
  ])('%s is %s', (n, expected) => expect(compactNumber(n)).toBe(expected));
});

describe('chart scaling', () => {
  it('draws every bar faint at the 2 % floor when all are zero, and the first wins ties for the peak', () => {
    expect(barScale([0, 0, 0])).toEqual([{ size: 2, opacity: 0.2 }, { size: 2, opacity: 0.2 }, { size: 2, opacity: 0.2 }]);
    expect(peakIndex([0, 0, 0])).toBe(0);
    expect(peakIndex([3, 7, 7, 1])).toBe(1);
    expect(peakIndex([])).toBe(-1);
  });

  it('scales to the largest value, with a floor for small bars', () => {
    expect(barScale([50, 100, 1]).map((b) => b.size)).toEqual([50, 100, 2]);
    expect(barScale([0.5]).map((b) => b.size)).toEqual([50]);
    expect(barScale([4, 0]).map((b) => b.opacity)).toEqual([0.9, 0.2]);
  });

  it('scales the spark chart in pixels of its height', () => {
    expect(sparkScale([10, 5, 0, 0.1], 64)).toEqual([
      { size: 64, opacity: 0.85 }, { size: 32, opacity: 0.85 }, { size: 2, opacity: 0.2 }, { size: 2, opacity: 0.85 },
    ]);
  });

  it('repeats the ten rank colours in order', () => {
    expect([0, 4, 5, 9, 10].map(rankColor)).toEqual(['#007d00', '#922ba8', '#14b8a6', '#84cc16', '#007d00']);
  });

  it('gives source shares, or none when nothing was earned', () => {
    expect(sourceShares({ orders: 50, appointments: 25, serviceOrders: 25 })).toEqual([50, 25, 25]);
    expect(sourceShares({ orders: 0, appointments: 0, serviceOrders: 0 })).toBeNull();
  });
});

describe('chart axis labels', () => {
  // The reports page's charts at 1280 × 800: about 420 px of bars for 30 days.
  it.each<[string, number, number, number, number]>([
    ['thirty days in a half-width chart', 30, 420, axisLabelWidth(6), 4],
    ['thirty days across the page', 30, 700, axisLabelWidth(6), 2],
    ['24 hours of two digits', 24, 420, axisLabelWidth(2), 1],
    ['a week', 7, 420, axisLabelWidth(6), 1],
    ['not measured yet: at most twelve labels', 30, 0, axisLabelWidth(6), 3],
  ])('%s', (_name, count, width, labelPx, step) => {
    expect(labelStep(count, width, labelPx)).toBe(step);
  });

  it.each<[number, number]>([
    [30, 1],
    [30, 3],
    [30, 4],
    [7, 2],
    [12, 5],
    [1, 1],
  ])('%i bars, a label per %i: labels never overlap, stay inside the chart and sit on their bar', (count, step) => {
    const labels = axisLabels(count, step);
    expect(labels.length).toBeGreaterThan(0);
    labels.forEach((l, i) => {
      expect(l.from).toBeGreaterThanOrEqual(0);
      expect(l.to).toBeLessThanOrEqual(count);
      expect(l.to - l.from).toBeCloseTo(Math.min(step, count));
      if (count >= step) expect((l.from + l.to) / 2).toBeCloseTo(l.index + 0.5);
      if (i > 0) expect(l.from).toBeGreaterThanOrEqual(labels[i - 1].to - 1e-9);
    });
    // Evenly spaced, the last one as near the newest bar as its width lets it be.
    expect(new Set(labels.slice(1).map((l, i) => l.index - labels[i].index)).size).toBeLessThanOrEqual(1);
    expect(count - 1 - labels[labels.length - 1].index).toBeLessThan(Math.max(1, step));
  });

  it('every bar keeps its own label when each has room', () => {
    expect(axisLabels(4, 1).map((l) => [l.index, l.from, l.to])).toEqual([[0, 0, 1], [1, 1, 2], [2, 2, 3], [3, 3, 4]]);
  });

  it('gives a chart narrower than one label a single label across it', () => {
    expect(axisLabels(2, 5)).toEqual([{ index: 1, from: 0, to: 2 }]);
  });
});

describe('CSV files', () => {
  const report = readReport({
    summary: { totalRevenue: 12500.5, netAfterCommission: 11250, commissionAmount: 1250.5, avgOrderValue: 250.01, totalOrders: 50, totalAppointments: 7 },
    customerStats: { newThisPeriod: 4 },
  })!;

  it('writes the reports file as a byte-order mark and six lines joined by line feeds', () => {
    const bytes = new TextEncoder().encode(reportsCsv('monthly', report));
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.slice(3))).toBe(
      'Donem,monthly\nToplam Gelir,12500.5\nNet Kazanc,11250\nSiparis,50\nRandevu,7\nYeni Musteri,4',
    );
  });

  it('writes the analytics file with the given labels', () => {
    const text = analyticsCsv('custom', report, {
      period: 'Dönem', revenue: 'Toplam Gelir (TL)', net: 'Net Kazanç', commission: 'Komisyon', orders: 'Toplam Sipariş',
      appointments: 'Toplam Randevu', newCustomers: 'Yeni Musteri', avgOrder: 'Ortalama Sipariş (TL)',
    });
    expect(text.split('\n')).toEqual([
      '\uFEFFDönem,custom', 'Toplam Gelir (TL),12500.5', 'Net Kazanç,11250', 'Komisyon,1250.5', 'Toplam Sipariş,50',
      'Toplam Randevu,7', 'Yeni Musteri,4', 'Ortalama Sipariş (TL),250.01',
    ]);
    expect(text.includes('\r')).toBe(false);
  });

  it('names the files by page, period and date', () => {
    expect(csvFileName('raporlar', 'yearly', '2026-12-13')).toBe('raporlar-yearly-2026-12-13.csv');
    expect(csvFileName('analitik', 'custom', '2026-01-02')).toBe('analitik-custom-2026-01-02.csv');
  });
});

describe('the read', () => {
  it('reads a custom period only with both dates', () => {
    expect(analyticsKey('b 1', 'weekly', null)).toBe('/api/vendor/analytics?businessId=b%201&period=weekly');
    expect(analyticsKey('b1', 'custom', null)).toBeNull();
    expect(analyticsKey('b1', 'custom', { startDate: '2026-12-01', endDate: '' })).toBeNull();
    expect(analyticsKey('b1', 'custom', { startDate: '2026-12-01', endDate: '2026-12-10' })).toBe(
      '/api/vendor/analytics?businessId=b1&period=custom&startDate=2026-12-01&endDate=2026-12-10',
    );
    expect(analyticsKey(null, 'daily', null)).toBeNull();
  });

  it('fills what the answer lacks with zeros and reads payment methods by key', () => {
    const r = readReport({ summary: { totalRevenue: '10' }, paymentMethods: { cash: { count: 2, amount: 50 }, bogus: 3 } })!;
    expect(r.summary.totalRevenue).toBe(10);
    expect(r.summary.cancelledCount).toBe(0);
    expect(r.paymentMethods).toEqual([{ method: 'cash', count: 2, amount: 50 }]);
    expect(readReport(null)).toBeNull();
  });
});
