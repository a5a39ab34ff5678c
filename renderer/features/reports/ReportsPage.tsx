// The reports page: the period's figures in four tiles and three tabs, and
// a CSV of the headline numbers. A new period's answer replaces the old
// numbers only when it arrives.
import { Download } from '@/lib/frameIcons';
import { useState } from 'react';
import { FilterTabs } from '@/components/kit/Filters';
import { PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import {
  analyticsKey, compactNumber, csvFileName, peakIndex, rankColor, AnalyticsAnswer, reportsCsv, type AnalyticsReport,
  type Period,
} from '@/lib/analytics';
import { useApi } from '@/lib/api';
import { formatDateTime, formatMoney, istanbulTodayKey } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { saveTextFile } from '@/lib/save-file';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { BarChart, PairedBarChart } from '@/components/kit/report/Charts';
import { PeriodButtons, Section, Tile } from '@/components/kit/report/Parts';
import { reportTexts } from '@/components/kit/report/texts';

type Tab = 'overview' | 'products' | 'time';
const hh = (hour: number) => String(hour).padStart(2, '0');

export default function ReportsPage() {
  const { p, t, language } = usePageTexts(reportTexts);
  const businessId = useStore((s) => s.businessId);
  const [period, setPeriod] = useState<Period>('monthly');
  const [tab, setTab] = useState<Tab>('overview');
  const read = useApi(analyticsKey(businessId, period, null), { keepPreviousData: true, schema: AnalyticsAnswer });
  // While a new period loads the old numbers stay on screen (stale), but they are no file of the new period.
  const report = read.status === 'ok' ? read.data : null;
  const current = report !== null && read.ok;
  const money = (n: number) => formatMoney(n, language);
  const figure = (value: (r: AnalyticsReport) => string) => (report ? value(report) : read.status === 'loading' ? '...' : '--');
  const s = report?.summary;
  const count = (n: number, other: string, one: string) => countText(language, n, { one, other });

  const download = () => {
    if (!report || !current) return;
    saveTextFile(csvFileName('raporlar', period, istanbulTodayKey()), reportsCsv(period, report), 'text/csv;charset=utf-8;');
  };

  return (
    <PageBody testId="reports-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{t.nav.raporlar}</h1>
        <div className="flex flex-wrap items-center gap-2" data-onboarding-id="reports-period">
          <PeriodButtons value={period} onChange={setPeriod} />
          <button type="button" className="btn-secondary" disabled={!current} onClick={download}>
            <Download className="h-4 w-4" aria-hidden />
            {p.csv}
          </button>
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3 xl:grid-cols-4" data-testid="report-tiles" data-onboarding-id="reports-tiles">
        <Tile testId="tile-revenue" label={p.revenue} value={figure((r) => money(r.summary.totalRevenue))} sub={s && `${p.commission}: ${money(s.commissionAmount)}`} />
        <Tile testId="tile-net" label={p.net} value={figure((r) => money(r.summary.netAfterCommission))} sub={s && `${p.avgOrder}: ${money(s.avgOrderValue)}`} />
        <Tile
          testId="tile-orders"
          label={p.orders}
          value={figure((r) => compactNumber(r.summary.totalOrders + r.summary.totalAppointments + r.summary.totalServiceOrders))}
          sub={s && `${count(s.totalOrders, p.ordersWord, p.ordersWordOne)} + ${count(s.totalAppointments, p.appointmentsWord, p.appointmentsWordOne)}`}
        />
        <Tile
          testId="tile-customers"
          label={p.newCustomers}
          value={figure((r) => String(r.customerStats.newThisPeriod))}
          sub={report && `${p.customers}: ${report.customerStats.totalInPeriod}`}
        />
      </div>
      <FilterTabs
        idPrefix="reports"
        value={tab}
        onChange={(v) => setTab(v as Tab)}
        items={[
          { value: 'overview', label: p.tabOverview },
          { value: 'products', label: p.tabProducts },
          { value: 'time', label: p.tabTime },
        ]}
      />
      <ReadState read={read} failedText={p.reportsLoadError} loadingText={p.loading}>
        {(data) => {
          const shown = data;
          return shown && <ReportTab report={shown} tab={tab} />;
        }}
      </ReadState>
    </PageBody>
  );
}

function ReportTab({ report, tab }: { report: AnalyticsReport; tab: Tab }) {
  const { p, language } = usePageTexts(reportTexts);
  const money = (n: number) => formatMoney(n, language);
  const count = (n: number, other: string, one: string) => countText(language, n, { one, other });
  const series = report.revenueTimeSeries;
  const dayLabels = series.map((d) => formatDateTime(d.date, 'dd MMM', language));
  const hourly = report.hourlyDistribution;
  const peak = peakIndex(hourly.map((h) => h.count));
  const products = report.topProducts;

  if (tab === 'overview') {
    return (
      <div className="grid gap-4 xl:grid-cols-2">
        <Section title={p.revenueTrend} testId="revenue-trend">
          <BarChart bars={series.map((d, i) => ({ label: dayLabels[i], value: d.total, tooltip: `${dayLabels[i]}: ${money(d.total)}` }))} />
        </Section>
        <Section
          title={p.compare}
          testId="compare"
          aside={
            <span className="flex gap-3">
              <span className="flex items-center gap-1"><span className="h-2 w-2 rounded-full bg-[#007d00]" />{p.orders}</span>
              <span className="flex items-center gap-1"><span className="h-2 w-2 rounded-full bg-[#2784d5]" />{p.appointment}</span>
            </span>
          }
        >
          <PairedBarChart
            labels={dayLabels}
            first={series.map((d) => d.orders)}
            second={series.map((d) => d.appointments)}
            tooltips={series.map((d, i) => `${dayLabels[i]}: ${count(d.orders, p.tipOrders, p.tipOrdersOne)} · ${count(d.appointments, p.tipAppointments, p.tipAppointmentsOne)}`)}
          />
        </Section>
      </div>
    );
  }
  if (tab === 'products') {
    const sold = (n: number) => count(n, p.pieces, p.piecesOne);
    return (
      <div className="grid gap-4 xl:grid-cols-2">
        <Section title={p.productSpread}>
          {products.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{p.noProductSales}</p>
          ) : (
            <BarChart eachLabel bars={products.map((x, i) => ({ label: localName(x.name, language), value: x.sold, tooltip: `${localName(x.name, language)}: ${sold(x.sold)}`, color: rankColor(i) }))} />
          )}
        </Section>
        <Section title={p.bestSellers} testId="best-sellers">
          {products.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{p.noProductSales}</p>
          ) : (
            <ol className="flex flex-col divide-y divide-border">
              {products.slice(0, 5).map((x, i) => (
                <li key={`${x.productId}-${i}`} className="flex items-center gap-3 py-2 text-sm">
                  <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full text-xs font-semibold text-white" style={{ backgroundColor: rankColor(i) }}>
                    {i + 1}
                  </span>
                  <span className="min-w-0 flex-1 truncate" title={localName(x.name, language)}>{localName(x.name, language)}</span>
                  <span className="shrink-0 text-muted-foreground tabular-nums">{sold(x.sold)}</span>
                  <span className="w-28 shrink-0 text-right font-medium tabular-nums">{money(x.revenue)}</span>
                </li>
              ))}
            </ol>
          )}
        </Section>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4">
      <Section title={p.hourly} testId="hourly">
        <BarChart bars={hourly.map((h) => ({ label: hh(h.hour), value: h.count, tooltip: `${hh(h.hour)}:00 - ${h.count}` }))} />
      </Section>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Tile testId="tile-peak" label={p.peakHour} value={peak < 0 ? '--' : `${hh(hourly[peak].hour)}:00`} />
        <Tile label={p.orders} value={compactNumber(report.summary.totalOrders)} />
        <Tile label={p.avgOrder} value={money(report.summary.avgOrderValue)} />
      </div>
    </div>
  );
}
