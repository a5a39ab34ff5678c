// The appointments page: one day of the selected business, its appointments
// by status with their actions, a new appointment and the day's blocked times.
import { Eye, RefreshCw } from '@/lib/frameIcons';
import { ChevronLeft, ChevronRight, Plus, Ban } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { DataTable, type Column } from '@/components/kit/Rows';
import StatusBadge from '@/components/kit/StatusBadge';
import { takeKeptEdit } from '@/components/kit/leftSave';
import { useWrite } from '@/components/kit/useWrite';
import { toastApiError, useApi } from '@/lib/api';
import {
  APPOINTMENT_TABS,
  appointmentCounts,
  appointmentsOf,
  AppointmentsAnswer,
  BlockedTimesAnswer,
  BusinessServicesAnswer,
  filterAppointments,
  itemLines,
  rowActions,
  shiftDay,
  type Appointment,
  type AppointmentTab,
} from '@/features/appointments/appointments';
import { formatDateTime, formatMoney, istanbulTodayKey } from '@/lib/dates';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import BlockedTimes from './BlockedTimes';
import { AppointmentDetail, BlockDialog, NEW_APPOINTMENT, NewAppointmentDialog } from './AppointmentDialogs';
import { countText } from '@/lib/plural';

const TAB_LABELS = {
  all: 'tabAll',
  pending: 'tabPending',
  confirmed: 'tabConfirmed',
  completed: 'tabCompleted',
  cancelled: 'tabCancelled',
} as const;

function PaymentLine({ a }: { a: Appointment }) {
  const { t, language } = useTexts();
  const tx = t.appointments;
  if (a.paymentStatus === 'deposit_pending') return <span className="text-amber-600 dark:text-amber-400">{tx.depositPending}</span>;
  if (a.paymentStatus === 'fully_paid') return <span className="text-emerald-600 dark:text-emerald-400">{tx.fullyPaid}</span>;
  if (a.paymentStatus === 'deposit_paid') {
    const rest = typeof a.remainingAmount === 'number' && a.remainingAmount > 0 ? ` · ${tx.remaining}: ${formatMoney(a.remainingAmount, language)}` : '';
    return <span className="text-blue-600 dark:text-blue-400">{`${tx.depositPaid}${rest}`}</span>;
  }
  return <span className="text-muted-foreground">-</span>;
}

export default function AppointmentsPage() {
  const { t, language } = useTexts();
  const tx = t.appointments;
  const businessId = useStore((s) => s.businessId);
  const today = istanbulTodayKey();
  const [day, setDay] = useState(today);
  const [tab, setTab] = useState<AppointmentTab>('all');
  const [search, setSearch] = useState('');
  const [detail, setDetail] = useState<Appointment | null>(null);
  // A new appointment whose save failed after the user left opens again with what was typed.
  // A new appointment refused after the user left opens again, with its values, on the return.
  const [creating, setCreating] = useState(() => takeKeptEdit<boolean>(NEW_APPOINTMENT) === true);
  const [blocking, setBlocking] = useState(false);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const listRead = useApi(businessId ? `/api/vendor/appointments?date=${day}&businessId=${q}` : null, { schema: AppointmentsAnswer });
  const blockedRead = useApi(businessId ? `/api/vendor/appointments/blocked?businessId=${q}&date=${day}` : null, { schema: BlockedTimesAnswer });
  const businessRead = useApi(businessId ? `/api/vendor/businesses?businessId=${q}` : null, { schema: BusinessServicesAnswer });
  // Appointments belong to the business, not to a branch.
  const write = useWrite({ level: 'business' });

  if (!businessId) {
    return (
      <PageBody testId="appointments-page">
        <NoBusiness text={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  // Counts only from the day's own answer: a failed read is no empty day.
  const all = listRead.status === 'ok' ? listRead.data : null;
  const counts = all ? appointmentCounts(all) : null;
  const shownOf = (data: Appointment[]) => filterAppointments(data, tab, search);

  const setStatus = (a: Appointment, status: string) =>
    write.run({
      row: a.id,
      needs: [listRead],
      work: async (kit) => {
        // Its buttons were drawn for the status it showed: one changed elsewhere meanwhile is left as it is.
        if (!listRead.key) throw new Error('no list');
        return kit.changeStatus({
          path: listRead.key,
          record: { kind: 'appointment', id: a.id },
          status: (answer) => appointmentsOf(answer).find((r) => r.id === a.id)?.status,
          drawnFor: a.status,
          request: () => ({ method: 'patch', path: '/api/vendor/appointments', body: { appointmentId: a.id, status, businessId } }),
        });
      },
      done: () => void listRead.mutate(),
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });

  const unblock = (id: string) =>
    write.run({
      row: `unblock:${id}`,
      needs: [blockedRead],
      work: (kit) => kit.send('delete', `/api/vendor/appointments/blocked?id=${encodeURIComponent(id)}&businessId=${q}`),
      done: () => void blockedRead.mutate(),
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });

  const actionLabel = { confirm: tx.confirm, complete: tx.complete, cancel: tx.cancel };
  const columns: Column<Appointment>[] = [
    { key: 'time', header: tx.colTime, render: (a) => <span className="font-medium tabular-nums">{a.time}</span> },
    {
      key: 'customer',
      header: tx.colCustomer,
      render: (a) => (
        <div>
          <div>{a.customerName || '-'}</div>
          {a.customerPhone && <div className="whitespace-nowrap text-xs text-muted-foreground">{a.customerPhone}</div>}
        </div>
      ),
    },
    {
      key: 'service',
      header: tx.colService,
      render: (a) => (
        <div>
          <div>{localName(a.serviceName, language)}</div>
          {itemLines(a.items, language).map((line, i) => (
            <div key={i} className="text-xs text-muted-foreground">
              {line}
            </div>
          ))}
          {a.note && <div className="text-xs text-muted-foreground">{a.note}</div>}
        </div>
      ),
    },
    { key: 'duration', header: tx.colDuration, className: 'whitespace-nowrap', render: (a) => (typeof a.duration === 'number' ? `${a.duration} ${tx.minutes}` : '-') },
    { key: 'price', header: tx.colPrice, className: 'whitespace-nowrap tabular-nums', render: (a) => (typeof a.servicePrice === 'number' ? formatMoney(a.servicePrice, language) : '-') },
    { key: 'payment', header: tx.colPayment, render: (a) => <PaymentLine a={a} /> },
    { key: 'status', header: tx.colStatus, render: (a) => <StatusBadge status={a.status} cancelReason={a.cancelReason} /> },
    {
      key: 'actions',
      header: tx.colActions,
      render: (a) => (
        <div className="flex flex-wrap gap-1.5">
          <ActionButton small icon={Eye} aria-label={tx.detail} title={tx.detail} onClick={() => setDetail(a)} />
          {rowActions(a.status).map((action) => (
            <ActionButton
              key={action.label}
              small
              variant={action.label === 'cancel' ? 'danger' : 'primary'}
              disabled={write.isBusy(a.id) || !listRead.ok}
              onClick={() => void setStatus(a, action.status)}
            >
              {actionLabel[action.label]}
            </ActionButton>
          ))}
        </div>
      ),
    },
  ];

  return (
    <PageBody testId="appointments-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-2" data-onboarding-id="appointments-day">
          <ActionButton small icon={ChevronLeft} aria-label={tx.prevDay} title={tx.prevDay} onClick={() => setDay(shiftDay(day, -1))} />
          <div className="flex flex-col items-center">
            <span className="font-semibold" data-testid="shown-day" data-day={day}>
              {formatDateTime(`${day}T12:00:00+03:00`, 'd MMMM yyyy', language)}
            </span>
            {day === today && <span className="text-xs text-muted-foreground">{tx.today}</span>}
          </div>
          <ActionButton small icon={ChevronRight} aria-label={tx.nextDay} title={tx.nextDay} onClick={() => setDay(shiftDay(day, 1))} />
          {day !== today && (
            <ActionButton small onClick={() => setDay(today)}>
              {tx.today}
            </ActionButton>
          )}
        </div>
        <div className="flex flex-wrap gap-2" data-onboarding-id="appointments-actions">
          <ActionButton icon={RefreshCw} busy={listRead.isValidating} onClick={listRead.retry}>
            {tx.refresh}
          </ActionButton>
          <ActionButton variant="primary" icon={Plus} onClick={() => setCreating(true)}>
            {tx.newAppointment}
          </ActionButton>
          <ActionButton icon={Ban} onClick={() => setBlocking(true)}>
            {tx.blockTime}
          </ActionButton>
        </div>
      </div>

      {blockedRead.status === 'error' ? (
        <div role="alert" className="flex flex-wrap items-center gap-3 rounded-md border border-amber-500/50 px-3 py-2 text-sm" data-testid="blocked-error">
          <span>{tx.blockedLoadError}</span>
          <ActionButton small onClick={blockedRead.retry}>
            {tx.refresh}
          </ActionButton>
        </div>
      ) : (
        <BlockedTimes
          blocked={blockedRead.status === 'ok' ? blockedRead.data : null}
          isBusy={(id) => write.isBusy(`unblock:${id}`)}
          onRemove={(id) => void unblock(id)}
        />
      )}

      <div className="flex flex-wrap items-center justify-between gap-3">
        <FilterTabs
          idPrefix="appointments"
          items={APPOINTMENT_TABS.map((value) => ({ value, label: tx[TAB_LABELS[value]], count: counts ? counts[value] : null }))}
          value={tab}
          onChange={(v) => setTab(v as AppointmentTab)}
        />
        <SearchBox value={search} onChange={setSearch} placeholder={tx.search} className="w-full sm:w-64" testId="appointment-search" />
      </div>

      <ReadState read={listRead} compact={false} emptyText={tx.empty} isEmpty={(data) => shownOf(data).length === 0}>
        {(data) => <DataTable columns={columns} rows={shownOf(data)} rowKey={(a) => a.id} testId="appointment-table" />}
      </ReadState>
      {listRead.status === 'ok' && (
        <p className="text-center text-xs text-muted-foreground" data-testid="count-line">
          {countText(language, shownOf(listRead.data).length, { one: tx.countSuffixOne, other: tx.countSuffix })}
        </p>
      )}

      <AppointmentDetail appointment={detail} onClose={() => setDetail(null)} />
      <NewAppointmentDialog
        open={creating}
        day={day}
        businessId={businessId}
        servicesRead={businessRead}
        write={write}
        onClose={() => setCreating(false)}
        onCreated={() => void listRead.mutate()}
      />
      <BlockDialog
        open={blocking}
        day={day}
        businessId={businessId}
        write={write}
        onClose={() => setBlocking(false)}
        onBlocked={() => void blockedRead.mutate()}
      />
    </PageBody>
  );
}
