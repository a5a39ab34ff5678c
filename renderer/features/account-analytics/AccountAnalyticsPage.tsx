// The account analytics page: the same answer as the reports page in full
// depth, with a custom date range that is read only once it is applied.
import { CalendarRange } from 'lucide-react';
import { Download, RefreshCw } from '@/lib/frameIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import {
  analyticsCsv, analyticsKey, csvFileName, AnalyticsAnswer, type AnalyticsReport, type Period,
} from '@/lib/analytics';
import { useApi } from '@/lib/api';
import { formatMoney, istanbulTodayKey } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { saveTextFile } from '@/lib/save-file';
import { useStore } from '@/lib/store';
import AnalyticsSections from './AnalyticsSections';
import { PeriodButtons, Tile } from '@/components/kit/report/Parts';
import { reportTexts } from '@/components/kit/report/texts';

interface Range {
  startDate: string;
  endDate: string;
}

export default function AccountAnalyticsPage() {
  const { p, t } = usePageTexts(reportTexts);
  const businessId = useStore((s) => s.businessId);
  const [period, setPeriod] = useState<Period>('monthly');
  const [draft, setDraft] = useState<Range>({ startDate: '', endDate: '' });
  const [range, setRange] = useState<Range | null>(null);
  const read = useApi(analyticsKey(businessId, period, range), { schema: AnalyticsAnswer });
  // Only the asked period's own answer is exported.
  const report = read.status === 'ok' && read.ok ? read.data : null;

  const choose = (next: Exclude<Period, 'custom'>) => {
    setPeriod(next);
    setRange(null);
  };

  const exportCsv = () => {
    if (!report) return;
    const csv = analyticsCsv(period, report, {
      period: p.csvPeriod, revenue: p.csvRevenue, net: p.csvNet, commission: p.csvCommission, orders: p.csvOrders,
      appointments: p.csvAppointments, newCustomers: p.csvNewCustomers, avgOrder: p.csvAvgOrder,
    });
    saveTextFile(csvFileName('analitik', period, istanbulTodayKey()), csv, 'text/csv;charset=utf-8;');
  };

  const customButton = (
    <button
      type="button"
      aria-pressed={period === 'custom'}
      className={`inline-flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm ${period === 'custom' ? 'bg-card font-medium shadow-sm' : 'text-muted-foreground hover:text-foreground'}`}
      onClick={() => setPeriod('custom')}
    >
      <CalendarRange className="h-4 w-4" aria-hidden />
      {p.custom}
    </button>
  );

  return (
    <PageBody testId="analytics-page">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">{t.nav['hesap-analitik']}</h1>
          <p className="text-sm text-muted-foreground">{p.subtitle}</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" className="btn-secondary" disabled={!report} onClick={exportCsv}>
            <Download className="h-4 w-4" aria-hidden />
            {p.export}
          </button>
          <ActionButton icon={RefreshCw} busy={read.isValidating} disabled={read.status === 'idle' || read.status === 'loading'} onClick={read.retry}>
            {p.refresh}
          </ActionButton>
        </div>
      </div>
      <div className="flex flex-wrap items-end gap-3">
        <PeriodButtons value={period} onChange={choose} extra={customButton} />
        {period === 'custom' && (
          <form
            className="flex flex-wrap items-end gap-2"
            data-testid="custom-range"
            onSubmit={(e) => {
              e.preventDefault();
              if (draft.startDate && draft.endDate) setRange({ ...draft });
            }}
          >
            <label className="flex flex-col gap-1 text-xs text-muted-foreground">
              {p.startDate}
              <input type="date" className="input !w-auto" value={draft.startDate} onChange={(e) => setDraft((d) => ({ ...d, startDate: e.target.value }))} />
            </label>
            <label className="flex flex-col gap-1 text-xs text-muted-foreground">
              {p.endDate}
              <input type="date" className="input !w-auto" value={draft.endDate} onChange={(e) => setDraft((d) => ({ ...d, endDate: e.target.value }))} />
            </label>
            <button type="submit" className="btn-primary" disabled={!draft.startDate || !draft.endDate}>
              {p.apply}
            </button>
          </form>
        )}
      </div>
      {period === 'custom' && range === null ? (
        <p className="py-10 text-center text-sm text-muted-foreground" data-testid="custom-pending">{p.custom}</p>
      ) : (
        <ReadState read={read} failedText={p.analyticsLoadError} retryLabel={p.retry} loadingText={p.loading} compact={false}>
          {(data) => {
            const shown = data;
            return shown && <Figures report={shown} />;
          }}
        </ReadState>
      )}
    </PageBody>
  );
}

function Figures({ report }: { report: AnalyticsReport }) {
  const { p, language } = usePageTexts(reportTexts);
  const money = (n: number) => formatMoney(n, language);
  const s = report.summary;
  const count = (n: number, other: string, one: string) => countText(language, n, { one, other });
  return (
    <>
      <div className="grid grid-cols-2 gap-3 xl:grid-cols-4" data-testid="analytics-tiles">
        <Tile testId="a-revenue" label={p.revenue} value={money(s.totalRevenue)} sub={p.allChannels} accent="#007d00" />
        <Tile testId="a-net" label={p.net} value={money(s.netAfterCommission)} sub={`${p.commissionLower}: ${money(s.commissionAmount)}`} />
        <Tile
          testId="a-orders"
          label={p.orders}
          value={s.totalOrders}
          sub={`${count(s.totalAppointments, p.appointmentLower, p.appointmentLowerOne)} · ${count(s.totalServiceOrders, p.serviceLower, p.serviceLowerOne)}`}
        />
        <Tile testId="a-customers" label={p.customer} value={report.customerStats.totalInPeriod} sub={`${report.customerStats.newThisPeriod} ${p.newWord}`} />
        <Tile testId="a-appointments" label={p.appointmentsAndService} value={s.totalAppointments + s.totalServiceOrders} sub={money(s.appointmentRevenue + s.serviceRevenue)} />
        <Tile testId="a-basket" label={p.avgBasket} value={money(s.avgOrderValue)} />
        <Tile testId="a-cancelled" label={p.cancelled} value={s.cancelledCount} sub={money(s.cancelledRevenueLost)} />
        <Tile testId="a-returning" label={p.returning} value={report.customerStats.returning} sub={p.loyalty} />
      </div>
      <AnalyticsSections report={report} />
    </>
  );
}
