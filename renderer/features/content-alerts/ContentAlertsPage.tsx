// The content alerts page: reports about the business's content that the
// platform passed on, filtered by status. It only reads.
import { ShieldAlert } from '@/lib/frameIcons';
import { useState } from 'react';
import { FrameState, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { useApi } from '@/lib/api';
import {
  ALERT_FILTERS,
  alertStatuses,
  alertTargets,
  AlertsAnswer,
  alertsPath,
  formatAlertTime,
  reportReasons,
  tableText,
  type AlertFilter,
} from '@/features/content-alerts/contentAlerts';
import { usePageTexts } from '@/lib/pageTexts';
import { hasServiceText, localName } from '@/lib/serviceText';
import { statusTone, TONE_CLASSES } from '@/lib/status';
import { useStore } from '@/lib/store';
import { contentAlertTexts } from './texts';

const STATUS_TONES: Record<string, keyof typeof TONE_CLASSES> = {
  open: 'amber',
  reviewing: 'blue',
  escalated_to_vendor: 'red',
  resolved: 'green',
  dismissed: 'grey',
};

function Badge({ text, tone, testId }: { text: string; tone: keyof typeof TONE_CLASSES; testId?: string }) {
  return (
    <span data-testid={testId} className={`inline-flex items-center whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[tone]}`}>
      {text}
    </span>
  );
}

export default function ContentAlertsPage() {
  const { p, t, language } = usePageTexts(contentAlertTexts);
  const businessId = useStore((s) => s.businessId);
  const [filter, setFilter] = useState<AlertFilter>('all');
  const read = useApi(businessId ? alertsPath(businessId, filter) : null, { schema: AlertsAnswer });

  return (
    <PageBody testId="content-alerts-page">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          <p className="text-sm text-muted-foreground">{p.subtitle}</p>
        </div>
        <select
          className="input !w-auto"
          aria-label={p.filterLabel}
          value={filter}
          onChange={(e) => setFilter(e.target.value as AlertFilter)}
          data-testid="alert-filter"
        >
          {ALERT_FILTERS.map((f) => (
            <option key={f} value={f}>
              {tableText(alertStatuses, f, language)}
            </option>
          ))}
        </select>
      </div>
      {!businessId ? (
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      ) : (
        <ReadState read={read} failedText={p.loadFailed} emptyText={p.empty} isEmpty={(data) => data.length === 0} compact={false}>
          {(data) => (
            <ul className="flex flex-col gap-3" data-testid="alert-list">
              {data.map((a) => (
                <li key={a.id} className="card flex gap-3 p-4" data-alert-id={a.id}>
                  <ShieldAlert className="mt-0.5 h-5 w-5 shrink-0 text-amber-500" aria-hidden />
                  <div className="flex min-w-0 flex-1 flex-col gap-1.5">
                    <div className="flex flex-wrap items-center gap-2">
                      <Badge text={tableText(alertTargets, a.targetType, language)} tone="violet" testId="alert-target" />
                      <Badge
                        text={tableText(alertStatuses, a.status, language)}
                        tone={STATUS_TONES[a.status ?? ''] ?? statusTone(a.status ?? '')}
                        testId="alert-status"
                      />
                      <span className="ml-auto text-xs text-muted-foreground" data-testid="alert-time">
                        {formatAlertTime(a.createdAt, language)}
                      </span>
                    </div>
                    {hasServiceText(a.targetNameSnapshot) && <p className="break-words font-medium">{localName(a.targetNameSnapshot, language)}</p>}
                    <p className="text-sm" data-testid="alert-reason">
                      <span className="text-muted-foreground">{`${p.subject}: `}</span>
                      {tableText(reportReasons, a.reasonCode, language)}
                    </p>
                    {a.vendorNote && (
                      <p className="whitespace-pre-line break-words rounded-md bg-muted/60 px-3 py-2 text-sm dark:bg-white/5">{a.vendorNote}</p>
                    )}
                  </div>
                </li>
              ))}
            </ul>
          )}
        </ReadState>
      )}
    </PageBody>
  );
}
