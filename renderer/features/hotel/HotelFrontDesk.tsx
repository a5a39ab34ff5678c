// The hotel front desk: rooms as occupied or vacant, stay requests to answer,
// guests to check in and out with their folios, and the housekeeping board.
import { RefreshCw } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FilterTabs } from '@/components/kit/Filters';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadFailureOf, ReadGate, type GateRead } from '@/components/kit/ReadGate';
import { StatCard } from '@/components/kit/Rows';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, useApi } from '@/lib/api';
import { RoomsAnswer } from '@/lib/resources';
import {
  freeRooms,
  hotelFigures,
  moduleOn,
  occupiedRoomIds,
  hotelRooms,
  FolioAnswer,
  StaysAnswer,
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
import { GuestSearch, StayGuests, StayRequests } from './StayLists';
import texts from './texts';

export type HotelTab = 'rooms' | 'requests' | 'guests' | 'housekeeping';

export default function HotelFrontDesk({ initialTab = 'rooms' }: { initialTab?: HotelTab }) {
  const { p } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const slug = useStore((s) => s.businessSlug);
  const type = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);

  const [tab, setTab] = useState<HotelTab>(initialTab);
  const [folioView, setFolioView] = useState(false);
  const [folioStayId, setFolioStayId] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [newStayOpen, setNewStayOpen] = useState(false);
  const [cleaning, setCleaning] = useState<Record<string, CleaningState>>({});

  const roomsOn = moduleOn('rooms', type, modules);
  const housekeepingOn = moduleOn('housekeeping', type, modules);
  const base = roomsOn ? stayBase(slug) : null;

  const inHouseRead = useApi(base ? `${base}/stays?status=checked_in` : null, { schema: StaysAnswer });
  const allRead = useApi(base ? `${base}/stays` : null, { schema: StaysAnswer });
  const roomsRead = useApi(roomsOn && businessId ? `/api/vendor/resources?businessId=${encodeURIComponent(businessId)}` : null, { schema: RoomsAnswer });
  const folioRead = useApi(base && folioStayId ? stayPath(base, folioStayId, '/folio') : null, { schema: FolioAnswer });
  // Stays, folios and rooms are the hotel's, not a branch's: a branch change keeps a write's answer.
  const write = useWrite({ level: 'business' });

  // A business without a slug has no address for stays: it has none to show.
  // Otherwise the lists, and the occupied rooms built from them, exist only
  // once their reads have answered: a failed stays read never shows every room free.
  const inHouse = base === null ? [] : inHouseRead.status === 'ok' ? inHouseRead.data : null;
  const all = base === null ? [] : allRead.status === 'ok' ? allRead.data : null;
  const rooms = roomsRead.status === 'ok' ? hotelRooms(roomsRead.data, p.room) : null;
  const occupied = inHouse === null ? null : occupiedRoomIds(inHouse);
  const free = rooms === null || occupied === null ? null : freeRooms(rooms, occupied);
  const stayReads = base === null ? [] : [allRead];
  // The requests and guests are the stays': without the rooms, a room's id stands in for its name.
  const roomNames = rooms ?? [];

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

  const changeStatus = (stay: Stay, status: string) => {
    if (!base) return;
    setActionError(null);
    void write.run({
      row: stay.id,
      needs: [allRead],
      work: async (kit) => {
        // Its buttons were drawn for the status it showed: a stay changed elsewhere meanwhile is left as it is.
        return kit.changeStatus({
          path: `${base}/stays`,
          record: { kind: 'stay', id: stay.id },
          status: (answer) => staysOf(answer).find((s) => s.id === stay.id)?.status,
          drawnFor: stay.status,
          request: () => ({ method: 'patch', path: stayPath(base, stay.id), body: { status } }),
        });
      },
      done: refetchLists,
      failed: (error) => setActionError(apiErrorMessage(error, p.updateFailed)),
    });
  };

  const closeFolio = async (stayId: string) => {
    if (!base) return;
    // The question belongs to this hotel: a business switch answers it no.
    const yes = await confirmDialog({ title: p.closeTitle, description: p.closeText, confirmText: p.closeConfirm, destructive: true });
    if (!yes) return;
    setActionError(null);
    void write.run({
      row: `folio:${stayId}`,
      needs: [folioRead],
      work: (kit) => kit.send('post', stayPath(base, stayId, '/folio'), { paymentMethod: 'cash' }),
      done: () => {
        void folioRead.mutate();
        refetchLists();
      },
      failed: (error) => setActionError(apiErrorMessage(error, p.closeFailed)),
    });
  };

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
          <ActionButton icon={Plus} variant="primary" disabled={actionsOff || free === null} onClick={() => setNewStayOpen(true)}>
            {p.newStay}
          </ActionButton>
        </div>
      </div>
      {/* Every stay's read draws the figures: its failure stands in their place on every tab. */}
      <ReadFailureOf reads={stayReads} failedText={p.loadFailed} testId="hotel-figures-failure">
        <Figures stays={all} />
      </ReadFailureOf>
      <FilterTabs
        idPrefix="hotel"
        value={tab}
        onChange={(v) => chooseTab(v as HotelTab)}
        items={[
          { value: 'rooms', label: p.tabRooms },
          { value: 'requests', label: p.tabRequests, count: all === null ? null : stayRequests(all).length, onboardingId: 'hotel-tab-requests' },
          { value: 'guests', label: p.tabGuests, onboardingId: 'hotel-tab-guests' },
          ...(housekeepingOn ? [{ value: 'housekeeping', label: p.tabHousekeeping, onboardingId: 'hotel-tab-housekeeping' }] : []),
        ]}
      />
      {actionError && (
        <div role="alert" data-testid="hotel-error" className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-300">
          {actionError}
        </div>
      )}
      {tab === 'rooms' ? (
        <ReadGate reads={[roomsRead, ...(base === null ? [] : [inHouseRead])]} failedText={p.loadFailed}>
          {rooms && occupied && <RoomsOverview rooms={rooms} occupied={occupied} />}
        </ReadGate>
      ) : tab === 'requests' ? (
        <>
          <RoomNamesFailure reads={[roomsRead]} />
          <ReadGate reads={stayReads} failedText={p.loadFailed}>
            {all && <StayRequests stays={stayRequests(all)} rooms={roomNames} isBusy={write.isBusy} actionsOff={actionsOff} onStatus={changeStatus} />}
          </ReadGate>
        </>
      ) : tab === 'guests' && folioView ? (
        <FolioView
          stayId={folioStayId}
          read={folioRead}
          closing={folioStayId !== null && write.isBusy(`folio:${folioStayId}`)}
          onBack={() => setFolioView(false)}
          onClose={(stayId) => void closeFolio(stayId)}
        />
      ) : tab === 'guests' ? (
        <GuestSearch search={search} onSearch={setSearch}>
          <RoomNamesFailure reads={[roomsRead]} />
          <ReadGate reads={stayReads} failedText={p.loadFailed}>
            {all && (
              <StayGuests
                stays={stayGuests(all, roomNames, search)}
                rooms={roomNames}
                isBusy={write.isBusy}
                actionsOff={actionsOff}
                onStatus={changeStatus}
                onFolio={(s) => {
                  setFolioStayId(s.id);
                  setFolioView(true);
                }}
              />
            )}
          </ReadGate>
        </GuestSearch>
      ) : (
        <ReadGate reads={[roomsRead]} failedText={p.loadFailed}>
          {rooms && <HousekeepingBoard rooms={rooms} states={cleaning} onChange={setCleaning} />}
        </ReadGate>
      )}
      <NewStayDialog
        open={newStayOpen}
        base={base}
        rooms={free}
        needs={[roomsRead, inHouseRead]}
        onClose={() => setNewStayOpen(false)}
        onSaved={() => {
          setNewStayOpen(false);
          refetchLists();
        }}
      />
    </PageBody>
  );
}

/** The rooms' failure above a list that only takes their names. */
function RoomNamesFailure({ reads }: { reads: GateRead[] }) {
  const { p } = usePageTexts(texts);
  return <ReadFailureOf reads={reads} failedText={p.loadFailed} testId="room-names-failure" />;
}

/**
 * Before the stays answer, the cards hold their place with a dash, so that the
 * tabs below do not move under a click when the figures arrive.
 */
function Figures({ stays }: { stays: Stay[] | null }) {
  const { p } = usePageTexts(texts);
  const figures = stays === null ? null : hotelFigures(stays);
  const id = (name: string) => (figures ? name : undefined);
  return (
    <div className="grid grid-cols-3 gap-3" data-testid={id('hotel-figures')}>
      <StatCard label={p.figureOccupied} value={figures?.occupied ?? '–'} testId={id('figure-occupied')} />
      <StatCard label={p.figureArrivals} value={figures?.arrivals ?? '–'} testId={id('figure-arrivals')} />
      <StatCard label={p.figureDepartures} value={figures?.departures ?? '–'} testId={id('figure-departures')} />
    </div>
  );
}
