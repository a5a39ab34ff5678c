// The hotel front desk: rooms as occupied or vacant, stay requests to answer,
// guests to check in and out with their folios, and the housekeeping board.
import { Plus, RefreshCw } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FilterTabs } from '@/components/kit/Filters';
import { LoadingPlaceholder, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { StatCard } from '@/components/kit/Rows';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import {
  folioOf,
  freeRooms,
  hotelFigures,
  moduleOn,
  occupiedRoomIds,
  roomsOf,
  stayBase,
  stayGuests,
  stayPath,
  stayRequests,
  staysOf,
  type CleaningState,
  type Stay,
} from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import { useStore } from '@/lib/store';
import FolioView from './FolioView';
import NewStayDialog from './NewStayDialog';
import { HousekeepingBoard, RoomsOverview } from './RoomBoards';
import { StayGuests, StayRequests } from './StayLists';
import texts from './texts';

export type HotelTab = 'rooms' | 'requests' | 'guests' | 'housekeeping';

export default function HotelFrontDesk({ initialTab = 'rooms' }: { initialTab?: HotelTab }) {
  const { p, t } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const slug = useStore((s) => s.businessSlug);
  const type = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);

  const [tab, setTab] = useState<HotelTab>(initialTab);
  const [folioView, setFolioView] = useState(false);
  const [folioStayId, setFolioStayId] = useState<string | null>(null);
  const [closing, setClosing] = useState(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [newStayOpen, setNewStayOpen] = useState(false);
  const [cleaning, setCleaning] = useState<Record<string, CleaningState>>({});

  const roomsOn = moduleOn('rooms', type, modules);
  const housekeepingOn = moduleOn('housekeeping', type, modules);
  const base = roomsOn ? stayBase(slug) : null;

  const inHouseRead = useApiUnchecked<unknown>(base ? `${base}/stays?status=checked_in` : null);
  const allRead = useApiUnchecked<unknown>(base ? `${base}/stays` : null);
  const roomsRead = useApiUnchecked<unknown>(roomsOn && businessId ? `/api/vendor/resources?businessId=${encodeURIComponent(businessId)}` : null);
  const folioRead = useApiUnchecked<unknown>(base && folioStayId ? stayPath(base, folioStayId, '/folio') : null);

  const inHouse = staysOf(inHouseRead.data);
  const all = staysOf(allRead.data);
  const rooms = roomsOf(roomsRead.data, p.room);
  const occupied = occupiedRoomIds(inHouse);
  const requests = stayRequests(all);

  const refetchLists = () => {
    void inHouseRead.mutate();
    void allRead.mutate();
    void roomsRead.mutate();
  };

  if (!businessId) {
    return (
      <PageBody testId="hotel-page">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }
  if (!roomsOn) {
    return (
      <PageBody testId="hotel-page">
        <div className="card flex flex-col gap-1 p-6 text-center" data-testid="hotel-module-off">
          <h1 className="text-lg font-semibold">{p.moduleOffTitle}</h1>
          <p className="text-sm text-muted-foreground">{p.moduleOffText}</p>
        </div>
      </PageBody>
    );
  }

  const changeStatus = async (stay: Stay, status: string) => {
    if (!base) return;
    setBusyId(stay.id);
    setActionError(null);
    try {
      await apiClient.patch(stayPath(base, stay.id), { status });
      refetchLists();
    } catch (error) {
      setActionError(apiErrorMessage(error, p.updateFailed));
    } finally {
      setBusyId(null);
    }
  };

  const closeFolio = async () => {
    if (!base || !folioStayId) return;
    const yes = await confirmDialog({ title: p.closeTitle, description: p.closeText, confirmText: p.closeConfirm, destructive: true });
    if (!yes) return;
    setClosing(true);
    setActionError(null);
    try {
      await apiClient.post(stayPath(base, folioStayId, '/folio'), { paymentMethod: 'cash' });
      await folioRead.mutate();
      refetchLists();
    } catch (error) {
      setActionError(apiErrorMessage(error, p.closeFailed));
    } finally {
      setClosing(false);
    }
  };

  const listsLoading = (base !== null && (inHouseRead.isLoading || allRead.isLoading)) || roomsRead.isLoading;
  const listError = inHouseRead.error ?? allRead.error ?? roomsRead.error;
  const error =
    actionError ??
    (listError
      ? loadErrorText(listError, t.common.connectionLost, p.loadFailed)
      : folioView && folioRead.error
        ? loadErrorText(folioRead.error, t.common.connectionLost, p.folioLoadFailed)
        : null);
  const figures = hotelFigures(all);
  const loaded = !listsLoading && (base === null || (inHouseRead.data !== undefined && allRead.data !== undefined)) && roomsRead.data !== undefined;
  const actionsOff = base === null;

  const chooseTab = (next: HotelTab) => {
    setFolioView(false);
    setTab(next);
  };

  return (
    <PageBody testId="hotel-page">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <div className="flex gap-2" data-onboarding-id="hotel-actions">
          <ActionButton
            icon={RefreshCw}
            busy={inHouseRead.isValidating || allRead.isValidating || roomsRead.isValidating}
            onClick={() => {
              setActionError(null);
              refetchLists();
            }}
          >
            {p.refresh}
          </ActionButton>
          <ActionButton icon={Plus} variant="primary" disabled={actionsOff} onClick={() => setNewStayOpen(true)}>
            {p.newStay}
          </ActionButton>
        </div>
      </div>
      {loaded && (
        <div className="grid grid-cols-3 gap-3" data-testid="hotel-figures">
          <StatCard label={p.figureOccupied} value={figures.occupied} testId="figure-occupied" />
          <StatCard label={p.figureArrivals} value={figures.arrivals} testId="figure-arrivals" />
          <StatCard label={p.figureDepartures} value={figures.departures} testId="figure-departures" />
        </div>
      )}
      <FilterTabs
        idPrefix="hotel"
        value={tab}
        onChange={(v) => chooseTab(v as HotelTab)}
        items={[
          { value: 'rooms', label: p.tabRooms },
          { value: 'requests', label: p.tabRequests, count: allRead.data === undefined ? undefined : requests.length, onboardingId: 'hotel-tab-requests' },
          { value: 'guests', label: p.tabGuests, onboardingId: 'hotel-tab-guests' },
          ...(housekeepingOn ? [{ value: 'housekeeping', label: p.tabHousekeeping, onboardingId: 'hotel-tab-housekeeping' }] : []),
        ]}
      />
      {error && (
        <div role="alert" data-testid="hotel-error" className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-300">
          {error}
        </div>
      )}
      {listsLoading ? (
        <LoadingPlaceholder />
      ) : tab === 'rooms' ? (
        roomsRead.error ? null : <RoomsOverview rooms={rooms} occupied={occupied} />
      ) : tab === 'requests' ? (
        <StayRequests stays={requests} rooms={rooms} busyId={busyId} actionsOff={actionsOff} onStatus={(s, st) => void changeStatus(s, st)} />
      ) : tab === 'guests' && folioView ? (
        <FolioView
          stayId={folioStayId}
          folio={folioRead.data !== undefined ? folioOf(folioRead.data) : null}
          loading={folioRead.isLoading}
          failed={folioRead.error !== undefined && !folioRead.isValidating}
          closing={closing}
          onBack={() => setFolioView(false)}
          onRetry={() => void folioRead.mutate()}
          onClose={() => void closeFolio()}
        />
      ) : tab === 'guests' ? (
        <StayGuests
          stays={stayGuests(all, rooms, search)}
          rooms={rooms}
          search={search}
          onSearch={setSearch}
          busyId={busyId}
          actionsOff={actionsOff}
          onStatus={(s, st) => void changeStatus(s, st)}
          onFolio={(s) => {
            setFolioStayId(s.id);
            setFolioView(true);
          }}
        />
      ) : (
        <HousekeepingBoard rooms={rooms} states={cleaning} onChange={setCleaning} />
      )}
      <NewStayDialog
        open={newStayOpen}
        base={base}
        rooms={freeRooms(rooms, occupied)}
        onClose={() => setNewStayOpen(false)}
        onSaved={() => {
          setNewStayOpen(false);
          refetchLists();
        }}
      />
    </PageBody>
  );
}
