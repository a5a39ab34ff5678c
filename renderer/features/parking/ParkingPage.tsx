// The parking page: a car park's spaces set up once with an hourly rate,
// their states, reservations for a space and a time range, and blocks.
// Every write built from the car park's read waits for it (a block of every
// space is not: it is a new record); each row stays busy until its own
// answer. An open form keeps what was typed while a re-read fails.
import { CalendarPlus } from 'lucide-react';
import { RefreshCw } from '@/lib/frameIcons';
import { Ban, SquareParking, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs } from '@/components/kit/Filters';
import { EmptyState, LoadError, LoadingPlaceholder, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { DataTable, StatCard, type Column } from '@/components/kit/Rows';
import { startEdit, type EditStart } from '@/components/kit/editStart';
import { useWrite, type SaveAnswer, type WriteKit } from '@/components/kit/useWrite';
import { loadErrorText, toastApiError, useApi, type ApiRead } from '@/lib/api';
import { useIstanbulToday } from '@/lib/useIstanbulToday';
import { usePageTexts } from '@/lib/pageTexts';
import {
  dayReservations,
  parkingFigures,
  parkingOf,
  setupChange,
  type ParkingBlock,
  type ParkingData,
  type ParkingReservation,
  type ParkingSlot,
} from '@/features/parking/parking';
import { useStore } from '@/lib/store';
import { BlockDialog, ReservationDialog, SetupDialog } from './ParkingDialogs';
import SlotTiles from './SlotTiles';
import texts from './texts';

type Tab = 'slots' | 'reservations' | 'blocks';

export default function ParkingPage() {
  const { p, t } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  // Today until the user picks a day; past midnight "today" moves on with the clock.
  const today = useIstanbulToday();
  const [pickedDay, setDay] = useState<string | null>(null);
  const day = pickedDay ?? today;
  const [tab, setTab] = useState<Tab>('slots');
  const [dialog, setDialog] = useState<'setup' | 'reservation' | 'block' | null>(null);
  // The car park as the setup started: what the user left alone follows what is stored by then.
  const [setupFrom, setSetupFrom] = useState<EditStart<ParkingData> | null>(null);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const key = businessId ? `/api/vendor/parking?businessId=${q}` : null;
  const read = useApi<unknown>(key);
  // The car park is the business's, not a branch's: a branch change keeps a write's answer.
  const write = useWrite({ level: 'business' });
  const ready = write.ready && read.ok;

  if (!businessId) {
    return (
      <PageBody testId="parking-page">
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }

  // Drawn only from the car park's own answer: a failed read shows no empty car park to set up.
  const data: ParkingData | null = read.status === 'ok' ? parkingOf(read.data) : null;
  const error = read.status === 'error' ? loadErrorText(read.error, t.common.connectionLost, t.common.loadFailed) : null;
  const figures = data ? parkingFigures(data, day) : null;
  const shownReservations = data ? dayReservations(data.reservations, day) : [];

  /**
   * One write of a row (or form), built from the car park's read unless said
   * otherwise. Every write changes the car park: the kit reads it again and
   * draws nothing of the copy from before until then. Its outcome tells the
   * form whether to close.
   */
  const send = (row: string, work: (kit: WriteKit) => Promise<unknown>, needs: readonly ApiRead<unknown>[] = [read]) =>
    write.run({
      row,
      needs,
      rereads: [read],
      work,
      failed: (err) => toastApiError(err, t.common.actionFailed),
    });
  const remove = (id: string, type: 'reservation' | 'block') =>
    void send(id, (kit) => kit.send('delete', `/api/vendor/parking?id=${encodeURIComponent(id)}&type=${type}&businessId=${q}`));
  /** The spaces the user set up, over the car park as the service has it now. */
  const setUp = (loaded: ParkingData, added: ParkingSlot[], rate: number) =>
    send('setup', async (kit) => {
      const fresh = parkingOf(await kit.fresh(`/api/vendor/parking?businessId=${q}`));
      return kit.send('put', `/api/vendor/parking?businessId=${q}`, { businessId, ...setupChange(fresh, loaded, added, rate) });
    });

  const openSetup = () => {
    if (!data) return;
    setSetupFrom(startEdit(data));
    setDialog('setup');
  };

  const notSetUp = data !== null && data.slots.length === 0;
  // The dialogs stay in one place of the page whatever the read says, so that an open one keeps what was typed.
  const dialogs = (
    <>
      <SetupDialog
        open={dialog === 'setup'}
        storedRate={data?.rate ?? null}
        reads={[read]}
        onClose={() => setDialog(null)}
        onSave={(added, rate) => (setupFrom ? setUp(setupFrom.from, added, rate) : Promise.resolve<SaveAnswer>(false))}
      />
      <ReservationDialog
        open={dialog === 'reservation'}
        day={day}
        slots={data ? data.slots : null}
        businessId={businessId}
        reads={[read]}
        onClose={() => setDialog(null)}
        onSend={(body) => send('reservation-form', (kit) => kit.send('post', `/api/vendor/parking?businessId=${q}`, body))}
      />
      <BlockDialog
        open={dialog === 'block'}
        day={day}
        slots={data ? data.slots : null}
        businessId={businessId}
        reads={[read]}
        onClose={() => setDialog(null)}
        onSend={(body, ofSlot) => send('block-form', (kit) => kit.send('post', '/api/vendor/parking', body), ofSlot ? [read] : [])}
      />
    </>
  );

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
        <ActionButton small variant="ghost" icon={Trash2} aria-label={p.delete} title={p.delete} busy={write.isBusy(r.id)} disabled={!ready} onClick={() => remove(r.id, 'reservation')} />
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
      render: (b) => (
        <ActionButton small variant="ghost" icon={Trash2} aria-label={p.delete} title={p.delete} busy={write.isBusy(b.id)} disabled={!ready} onClick={() => remove(b.id, 'block')} />
      ),
    },
  ];

  return (
    <PageBody testId="parking-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        {!notSetUp && (
          <div className="flex flex-wrap gap-2" data-onboarding-id="parking-actions">
            <ActionButton icon={RefreshCw} busy={read.isValidating} aria-label={p.refresh} title={p.refresh} onClick={read.retry} />
            {/* A block of every space is a new record: it can be made while the car park is not read. */}
            <ActionButton icon={Ban} disabled={!write.ready} onClick={() => setDialog('block')}>
              {p.blockTime}
            </ActionButton>
            <ActionButton variant="primary" icon={CalendarPlus} disabled={!ready} onClick={() => setDialog('reservation')}>
              {p.reserve}
            </ActionButton>
          </div>
        )}
      </div>
      {error ? (
        <LoadError text={error} onRetry={read.retry} />
      ) : !data || !figures ? (
        <LoadingPlaceholder />
      ) : notSetUp ? (
        <div className="card flex flex-col items-center gap-3 p-10 text-center" data-testid="parking-not-set-up">
          <SquareParking className="h-10 w-10 text-primary" aria-hidden />
          <h2 className="text-lg font-semibold">{p.notSetUp}</h2>
          <p className="text-sm text-muted-foreground">{p.notSetUpHint}</p>
          <ActionButton variant="primary" disabled={!ready} onClick={openSetup}>
            {p.defineSlots}
          </ActionButton>
        </div>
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
                <span className="text-sm text-muted-foreground" data-testid="day-count">{p.dayCount(shownReservations.length)}</span>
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
