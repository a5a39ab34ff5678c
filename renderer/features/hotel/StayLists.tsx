// The stay requests to answer and the guests to check in and out.
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import { EmptyState } from '@/components/kit/PageFrame';
import StatusBadge from '@/components/kit/StatusBadge';
import { dayText, guestStep, roomName, type Room, type Stay } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import texts from './texts';

function StayLine({ stay, rooms }: { stay: Stay; rooms: Room[] }) {
  const { p } = usePageTexts(texts);
  return (
    <>
      <p className="break-words text-sm text-muted-foreground">
        {`${p.room}: ${roomName(rooms, stay.roomId)} · ${dayText(stay.checkInDate)} → ${dayText(stay.checkOutDate)}`}
      </p>
      {stay.primaryGuest?.phone && <p className="text-xs text-muted-foreground">{`${p.phone}: ${stay.primaryGuest.phone}`}</p>}
    </>
  );
}

export function StayRequests({
  stays,
  rooms,
  busyId,
  actionsOff,
  onStatus,
}: {
  stays: Stay[];
  rooms: Room[];
  busyId: string | null;
  actionsOff: boolean;
  onStatus: (stay: Stay, status: string) => void;
}) {
  const { p } = usePageTexts(texts);
  if (stays.length === 0) return <EmptyState text={p.noRequests} />;
  return (
    <ul className="grid gap-3 md:grid-cols-2" data-testid="stay-requests">
      {stays.map((s) => (
        <li key={s.id} className="card flex flex-col gap-1 p-4" data-stay-id={s.id}>
          <p className="break-words font-medium">{s.primaryGuest?.fullName ?? ''}</p>
          <StayLine stay={s} rooms={rooms} />
          <div className="mt-2 flex gap-2">
            <ActionButton small variant="primary" disabled={actionsOff || busyId === s.id} onClick={() => onStatus(s, 'reserved')}>
              {p.approve}
            </ActionButton>
            <ActionButton small variant="danger" disabled={actionsOff || busyId === s.id} onClick={() => onStatus(s, 'rejected')}>
              {p.reject}
            </ActionButton>
          </div>
        </li>
      ))}
    </ul>
  );
}

export function StayGuests({
  stays,
  rooms,
  search,
  onSearch,
  busyId,
  actionsOff,
  onStatus,
  onFolio,
}: {
  stays: Stay[];
  rooms: Room[];
  search: string;
  onSearch: (text: string) => void;
  busyId: string | null;
  actionsOff: boolean;
  onStatus: (stay: Stay, status: string) => void;
  onFolio: (stay: Stay) => void;
}) {
  const { p } = usePageTexts(texts);
  return (
    <div className="flex flex-col gap-3">
      <SearchBox className="max-w-sm" value={search} onChange={onSearch} placeholder={p.search} testId="guest-search" />
      {stays.length === 0 ? (
        <EmptyState text={p.noGuests} />
      ) : (
        <ul className="grid gap-3 md:grid-cols-2" data-testid="stay-guests">
          {stays.map((s) => {
            const step = guestStep(s.status);
            const busy = actionsOff || busyId === s.id;
            return (
              <li key={s.id} className="card flex flex-col gap-1 p-4" data-stay-id={s.id}>
                <div className="flex items-start justify-between gap-2">
                  <p className="min-w-0 break-words font-medium">{s.primaryGuest?.fullName ?? ''}</p>
                  <StatusBadge status={s.status} />
                </div>
                <StayLine stay={s} rooms={rooms} />
                <div className="mt-2 flex flex-wrap gap-2">
                  {step && (
                    <ActionButton small variant="primary" disabled={busy} onClick={() => onStatus(s, step)}>
                      {step === 'checked_in' ? p.checkIn : p.checkOut}
                    </ActionButton>
                  )}
                  <ActionButton small disabled={busy} onClick={() => onFolio(s)}>
                    {p.folioLink}
                  </ActionButton>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
