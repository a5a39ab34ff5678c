// The parking page: a car park's spaces set up once with an hourly rate,
// their states, reservations for a space and a time range, and blocks.
import { Ban, CalendarPlus, ParkingSquare, RefreshCw, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs } from '@/components/kit/Filters';
import { EmptyState, LoadError, LoadingPlaceholder, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { DataTable, StatCard, type Column } from '@/components/kit/Rows';
import { apiClient, loadErrorText, toastApiError, useApiUnchecked } from '@/lib/api';
import { useIstanbulToday } from '@/lib/useIstanbulToday';
import { usePageTexts } from '@/lib/pageTexts';
import { dayReservations, parkingFigures, parkingOf, type ParkingBlock, type ParkingReservation } from '@/features/parking/parking';
import { useStore } from '@/lib/store';
import { BlockDialog, ReservationDialog, SetupDialog } from './ParkingDialogs';
import SlotTiles from './SlotTiles';
import texts from './texts';

type Tab = 'slots' | 'reservations' | 'blocks';

export default function ParkingPage() {
  const { p, t, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  // Today until the user picks a day; past midnight "today" moves on with the clock.
  const today = useIstanbulToday();
  const [pickedDay, setDay] = useState<string | null>(null);
  const day = pickedDay ?? today;
  const [tab, setTab] = useState<Tab>('slots');
  const [dialog, setDialog] = useState<'setup' | 'reservation' | 'block' | null>(null);
  const [busyRow, setBusyRow] = useState<string | null>(null);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const read = useApiUnchecked<unknown>(businessId ? `/api/vendor/parking?businessId=${q}` : null);

  if (!businessId) {
    return (
      <PageBody testId="parking-page">
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }

  const data = parkingOf(read.data);
  const figures = parkingFigures(data, day);
  const loading = read.data === undefined && !read.error;
  const error = read.error ? loadErrorText(read.error, t.common.connectionLost, t.common.loadFailed) : null;

  /** One write; the parking data are read again after it. A failure keeps the form open. */
  const write = async (run: () => Promise<unknown>): Promise<boolean> => {
    try {
      await run();
      void read.mutate();
      return true;
    } catch (err) {
      toastApiError(err, t.common.actionFailed);
      return false;
    }
  };
  const remove = async (id: string, type: 'reservation' | 'block') => {
    setBusyRow(id);
    await write(() => apiClient.delete(`/api/vendor/parking?id=${encodeURIComponent(id)}&type=${type}&businessId=${q}`));
    setBusyRow(null);
  };

  const dialogs = (
    <>
      <SetupDialog
        open={dialog === 'setup'}
        onClose={() => setDialog(null)}
        onSave={(body) => write(() => apiClient.put(`/api/vendor/parking?businessId=${q}`, { businessId, ...body }))}
      />
      <ReservationDialog
        open={dialog === 'reservation'}
        day={day}
        slots={data.slots}
        businessId={businessId}
        onClose={() => setDialog(null)}
        onSend={(body) => write(() => apiClient.post(`/api/vendor/parking?businessId=${q}`, body))}
      />
      <BlockDialog
        open={dialog === 'block'}
        day={day}
        slots={data.slots}
        businessId={businessId}
        onClose={() => setDialog(null)}
        onSend={(body) => write(() => apiClient.post('/api/vendor/parking', body))}
      />
    </>
  );

  if (!loading && !error && data.slots.length === 0) {
    return (
      <PageBody testId="parking-page">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <div className="card flex flex-col items-center gap-3 p-10 text-center" data-testid="parking-not-set-up">
          <ParkingSquare className="h-10 w-10 text-primary" aria-hidden />
          <h2 className="text-lg font-semibold">{p.notSetUp}</h2>
          <p className="text-sm text-muted-foreground">{p.notSetUpHint}</p>
          <ActionButton variant="primary" onClick={() => setDialog('setup')}>
            {p.defineSlots}
          </ActionButton>
        </div>
        {dialogs}
      </PageBody>
    );
  }

  const reservationColumns: Column<ParkingReservation>[] = [
    { key: 'slot', header: p.colSlot, render: (r) => <span className="font-medium">{r.slotName ?? '-'}</span> },
    {
      key: 'customer',
      header: p.colCustomer,
      render: (r) => (
        <div className="max-w-64">
          <div className="break-words">{r.customerName || '-'}</div>
          {r.customerPhone && <div className="text-xs text-muted-foreground">{r.customerPhone}</div>}
        </div>
      ),
    },
    { key: 'plate', header: p.colPlate, className: 'whitespace-nowrap', render: (r) => r.plateNumber || '-' },
    { key: 'time', header: p.colTime, className: 'whitespace-nowrap tabular-nums', render: (r) => `${r.startTime ?? ''} - ${r.endTime ?? ''}` },
    {
      key: 'status',
      header: p.colStatus,
      render: (r) =>
        r.status === 'active' ? (
          <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs font-medium text-green-700 dark:bg-green-950 dark:text-green-300">{p.active}</span>
        ) : (
          <span className="rounded-full bg-muted px-2 py-0.5 text-xs font-medium text-muted-foreground">{p.completed}</span>
        ),
    },
    {
      key: 'actions',
      header: p.colActions,
      render: (r) => (
        <ActionButton small variant="ghost" icon={Trash2} aria-label={p.delete} title={p.delete} busy={busyRow === r.id} onClick={() => void remove(r.id, 'reservation')} />
      ),
    },
  ];
  const blockColumns: Column<ParkingBlock>[] = [
    { key: 'date', header: p.colDate, className: 'whitespace-nowrap tabular-nums', render: (b) => b.date ?? '-' },
    { key: 'range', header: p.colRange, className: 'whitespace-nowrap', render: (b) => (b.startTime && b.endTime ? `${b.startTime} - ${b.endTime}` : p.allDay) },
    { key: 'scope', header: p.colScope, render: (b) => (b.allSlots ? p.allSlots : `${p.slot} ${b.slotId ?? ''}`) },
    { key: 'reason', header: p.colReason, render: (b) => <span className="break-words">{b.reason || '-'}</span> },
    {
      key: 'actions',
      header: p.colActions,
      render: (b) => <ActionButton small variant="ghost" icon={Trash2} aria-label={p.delete} title={p.delete} busy={busyRow === b.id} onClick={() => void remove(b.id, 'block')} />,
    },
  ];
  const shownReservations = dayReservations(data.reservations, day);

  return (
    <PageBody testId="parking-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <div className="flex flex-wrap gap-2" data-onboarding-id="parking-actions">
          <ActionButton icon={RefreshCw} busy={read.isValidating} aria-label={p.refresh} title={p.refresh} onClick={() => void read.mutate()} />
          <ActionButton icon={Ban} onClick={() => setDialog('block')}>
            {p.blockTime}
          </ActionButton>
          <ActionButton variant="primary" icon={CalendarPlus} onClick={() => setDialog('reservation')}>
            {p.reserve}
          </ActionButton>
        </div>
      </div>
      {loading ? (
        <LoadingPlaceholder />
      ) : error ? (
        <LoadError text={error} onRetry={() => void read.mutate()} />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4" data-testid="parking-figures" data-onboarding-id="parking-figures">
            <StatCard label={p.figAvailable} value={figures.available} />
            <StatCard label={p.figTaken} value={figures.taken} />
            <StatCard label={p.figBlocked} value={figures.blocked} />
            <StatCard label={p.figToday} value={figures.dayReservations} testId="figure-day" />
          </div>
          <FilterTabs
            idPrefix="parking"
            value={tab}
            onChange={(v) => setTab(v as Tab)}
            items={[
              { value: 'slots', label: p.tabSlots },
              { value: 'reservations', label: p.tabReservations, count: data.reservations.length },
              { value: 'blocks', label: p.tabBlocks, count: data.blocks.length },
            ]}
          />
          {tab === 'slots' && <SlotTiles slots={data.slots} />}
          {tab === 'reservations' && (
            <div className="flex flex-col gap-3">
              <div className="flex flex-wrap items-center gap-3">
                <input type="date" className="input !w-44" aria-label={p.day} value={day} onChange={(e) => setDay(e.target.value)} data-testid="parking-day" />
                <span className="text-sm text-muted-foreground" data-testid="day-count">{`${shownReservations.length} ${p.tabReservations.toLocaleLowerCase(language)}`}</span>
              </div>
              {shownReservations.length === 0 ? (
                <EmptyState text={p.noReservations} />
              ) : (
                <DataTable columns={reservationColumns} rows={shownReservations} rowKey={(r) => r.id} testId="reservation-table" />
              )}
            </div>
          )}
          {tab === 'blocks' &&
            (data.blocks.length === 0 ? <EmptyState text={p.noBlocks} /> : <DataTable columns={blockColumns} rows={data.blocks} rowKey={(b) => b.id} testId="block-table" />)}
        </>
      )}
      {dialogs}
    </PageBody>
  );
}
