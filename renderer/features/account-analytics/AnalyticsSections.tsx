// The account analytics page's sections below its tiles, all drawn from one answer.
import { DataTable } from '@/components/kit/Rows';
import { peakIndex, rankColor, sourceShares, type AnalyticsReport } from '@/lib/analytics';
import { formatDateTime, formatMoney, formatPercent, weekdayName } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { SparkChart } from '@/components/kit/report/Charts';
import { Section } from '@/components/kit/report/Parts';
import { reportTexts } from '@/components/kit/report/texts';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';

const hh = (hour: number) => `${String(hour).padStart(2, '0')}:00`;
const SOURCE_COLORS = ['#007d00', '#2784d5', '#e65f2a'];
const KNOWN_METHODS = ['cash', 'online', 'doorPos', 'room_charge'] as const;
const KNOWN_STATUSES = ['completed', 'pending', 'processing', 'failed'] as const;

function ProductList({ rows, money, pieces }: { rows: AnalyticsReport['topProducts']; money: (n: number) => string; pieces: (n: number) => string }) {
  const { language } = usePageTexts(reportTexts);
  return (
    <ol className="flex flex-col divide-y divide-border">
      {rows.map((x, i) => (
        <li key={`${x.productId}-${i}`} className="flex items-center gap-3 py-2 text-sm">
          <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ backgroundColor: rankColor(i) }} />
          <span className="min-w-0 flex-1 truncate" title={localName(x.name, language)}>{localName(x.name, language)}</span>
          <span className="shrink-0 text-muted-foreground tabular-nums">{pieces(x.sold)}</span>
          <span className="w-28 shrink-0 text-right font-medium tabular-nums">{money(x.revenue)}</span>
        </li>
      ))}
    </ol>
  );
}

export default function AnalyticsSections({ report }: { report: AnalyticsReport }) {
  const { p, language } = usePageTexts(reportTexts);
  const money = (n: number) => formatMoney(n, language);
  const pieces = (n: number) => countText(language, n, { one: p.piecesOne, other: p.pieces });
  const shortDay = (d: string) => formatDateTime(d, 'dd MMM', language);
  const fullDate = (d: string) => formatDateTime(d, 'dd.MM.yyyy', language);
  const dayName = (d: AnalyticsReport['weekdayDistribution'][number], short = false) => (d.weekday === null ? d.dayName : weekdayName(d.weekday, language, short));
  const series = report.revenueTimeSeries;
  const hourly = report.hourlyDistribution;
  const peakHour = peakIndex(hourly.map((h) => h.count));
  const weekdays = report.weekdayDistribution;
  const busiest = peakIndex(weekdays.map((d) => d.count));
  const shares = sourceShares(report.revenueSources);
  const sources = [
    [p.sourceOrders, report.revenueSources.orders],
    [p.sourceAppointments, report.revenueSources.appointments],
    [p.sourceService, report.revenueSources.serviceOrders],
  ] as const;
  const methodName = (m: string) => ((KNOWN_METHODS as readonly string[]).includes(m) ? p[`method_${m as (typeof KNOWN_METHODS)[number]}`] : m);
  const statusName = (s: string) => ((KNOWN_STATUSES as readonly string[]).includes(s) ? p[`status_${s as (typeof KNOWN_STATUSES)[number]}`] : s);

  return (
    <div className="grid gap-4 xl:grid-cols-2" data-testid="analytics-sections">
      <Section title={p.revenueTrend} testId="section-trend">
        <SparkChart values={series.map((d) => d.total)} tooltips={series.map((d) => `${shortDay(d.date)}: ${money(d.total)}`)} height={140} testId="trend-spark" />
        {series.length > 0 && (
          <div className="flex justify-between text-xs text-muted-foreground">
            <span>{shortDay(series[0].date)}</span>
            <span>{shortDay(series[series.length - 1].date)}</span>
          </div>
        )}
      </Section>

      <Section title={p.sources} testId="section-sources">
        {shares === null ? (
          <p className="py-4 text-center text-sm text-muted-foreground">{p.noData}</p>
        ) : (
          <div className="flex flex-col gap-2">
            {sources.map(([label, amount], i) => (
              <div key={label} className="flex flex-col gap-1">
                <div className="flex justify-between text-sm">
                  <span>{label}</span>
                  <span className="tabular-nums">{`${money(amount)} · ${formatPercent(shares[i], language)}`}</span>
                </div>
                <div className="h-2 overflow-hidden rounded-full bg-muted dark:bg-white/10">
                  <div className="h-full rounded-full" style={{ width: `${shares[i]}%`, backgroundColor: SOURCE_COLORS[i] }} />
                </div>
              </div>
            ))}
          </div>
        )}
        {report.paymentMethods.length > 0 && (
          <div className="flex flex-col gap-1 border-t border-border pt-2">
            <span className="text-xs font-medium text-muted-foreground">{p.paymentMethod}</span>
            {report.paymentMethods.map((m) => (
              <div key={m.method} className="flex justify-between gap-2 text-sm" data-method={m.method}>
                <span className="truncate">{methodName(m.method)}</span>
                <span className="shrink-0 text-muted-foreground tabular-nums">{`${countText(language, m.count, { one: p.transactionsOne, other: p.transactions })} · ${money(m.amount)}`}</span>
              </div>
            ))}
          </div>
        )}
      </Section>

      <Section title={p.hourlySpread} testId="section-hourly">
        <SparkChart values={hourly.map((h) => h.count)} tooltips={hourly.map((h) => `${hh(h.hour)} - ${h.count}`)} color="#2784d5" testId="hourly-spark" />
        <div className="flex justify-between text-xs text-muted-foreground">
          <span>00:00</span>
          {peakHour >= 0 && <span className="font-medium text-foreground" data-testid="busiest-hour">{`${p.busiestHour}: ${hh(hourly[peakHour].hour)}`}</span>}
          <span>23:00</span>
        </div>
      </Section>

      <Section title={p.dailyLoad} testId="section-weekdays" aside={busiest >= 0 ? `${p.busiestDay}: ${dayName(weekdays[busiest])}` : undefined}>
        <SparkChart values={weekdays.map((d) => d.count)} tooltips={weekdays.map((d) => `${dayName(d)} - ${d.count}`)} color="#ce9200" />
        <div className="flex justify-between gap-1 text-[10px] text-muted-foreground">
          {weekdays.map((d, i) => (
            <span key={i} className="flex-1 truncate text-center">{dayName(d, true)}</span>
          ))}
        </div>
      </Section>

      <Section title={p.topSellers} testId="section-top">
        <ProductList rows={report.topProducts.slice(0, 10)} money={money} pieces={pieces} />
      </Section>

      <Section title={p.slowSellers} aside={p.slowHint} testId="section-slow">
        {report.slowProducts.length === 0 ? (
          <p className="py-4 text-center text-sm text-muted-foreground">{p.noSlow}</p>
        ) : (
          <ProductList rows={report.slowProducts} money={money} pieces={pieces} />
        )}
      </Section>

      {report.topModifiers.length > 0 && (
        <Section title={p.modifiers} aside={`${p.modifierRevenue}: ${money(report.modifierRevenueTotal)}`} testId="section-modifiers">
          <DataTable
            rows={report.topModifiers.slice(0, 10)}
            rowKey={(m) => m.optionId}
            columns={[
              { key: 'option', header: p.option, render: (m) => localName(m.optionName, language) },
              { key: 'group', header: p.group, render: (m) => localName(m.groupName, language) },
              { key: 'count', header: p.selections, render: (m) => m.selectCount, className: 'text-right tabular-nums' },
              { key: 'revenue', header: p.modifierRevenue, render: (m) => money(m.totalPriceAdd), className: 'text-right tabular-nums' },
            ]}
          />
        </Section>
      )}

      <Section title={p.customerAnalysis} testId="section-customers">
        <div className="grid grid-cols-3 gap-2 text-center">
          {[
            [p.total, report.customerStats.totalInPeriod],
            [p.newWord, report.customerStats.newThisPeriod],
            [p.returning, report.customerStats.returning],
          ].map(([label, n]) => (
            <div key={label} className="rounded-md bg-muted p-2 dark:bg-white/5">
              <div className="text-lg font-semibold tabular-nums">{n}</div>
              <div className="text-xs text-muted-foreground">{label}</div>
            </div>
          ))}
        </div>
        <span className="text-xs font-medium text-muted-foreground">{p.loyalCustomers}</span>
        <ol className="flex flex-col divide-y divide-border">
          {report.topCustomers.slice(0, 5).map((c, i) => (
            <li key={`${c.userId}-${i}`} className="flex items-center justify-between gap-2 py-1.5 text-sm">
              <span className="min-w-0 truncate" title={c.name}>{c.name}</span>
              <span className="shrink-0 text-muted-foreground tabular-nums">{`${countText(language, c.orderCount, { one: p.ordersLowerOne, other: p.ordersLower })} · ${money(c.totalSpent)}`}</span>
            </li>
          ))}
        </ol>
      </Section>

      {report.staffPerformance.length > 0 && (
        <Section title={p.staff} testId="section-staff">
          <DataTable
            rows={report.staffPerformance}
            rowKey={(s) => s.staffId}
            columns={[
              { key: 'name', header: p.staffName, render: (s) => localName(s.displayName, language) },
              { key: 'count', header: p.appointment, render: (s) => s.appointmentCount, className: 'text-right tabular-nums' },
              { key: 'revenue', header: p.staffRevenue, render: (s) => money(s.revenue), className: 'text-right tabular-nums' },
              { key: 'rate', header: p.completion, render: (s) => `${s.completionRate}%`, className: 'text-right tabular-nums' },
            ]}
          />
        </Section>
      )}

      {report.payouts.length > 0 && (
        <div className="xl:col-span-2">
          <Section title={p.payouts} aside={`${p.payoutHistory} · ${p.commissionLower}: ${report.summary.commissionRate}%`} testId="section-payouts">
            <DataTable
              rows={report.payouts}
              rowKey={(x) => `${x.periodStart}-${x.periodEnd}`}
              columns={[
                { key: 'period', header: p.payoutPeriod, render: (x) => `${fullDate(x.periodStart)} – ${fullDate(x.periodEnd)}` },
                { key: 'gross', header: p.gross, render: (x) => money(x.totalAmount), className: 'text-right tabular-nums' },
                { key: 'commission', header: p.commission, render: (x) => money(x.commissionAmount), className: 'text-right tabular-nums' },
                { key: 'net', header: p.netShort, render: (x) => money(x.netAmount), className: 'text-right tabular-nums' },
                { key: 'status', header: p.status, render: (x) => statusName(x.status) },
              ]}
            />
          </Section>
        </div>
      )}
    </div>
  );
}
