// The stay requests to answer and the guests to check in and out. Each
// stay's buttons wait for that stay's own answer only.
import type { ReactNode } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import { EmptyState } from '@/components/kit/PageFrame';
import StatusBadge from '@/components/kit/StatusBadge';
import { dayText, guestStep, roomName, type Room, type Stay } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import texts from './texts';

function StayLine({ stay, rooms }: { stay: Stay; rooms: Room[] }) {
  const { p, language } = usePageTexts(texts);
  return (
    <>
      <p className="break-words text-sm text-muted-foreground">
        {`${p.room}: ${localName(roomName(rooms, stay.roomId), language)} · ${dayText(stay.checkInDate)} → ${dayText(stay.checkOutDate)}`}
      </p>
      {stay.primaryGuest?.phone && <p className="text-xs text-muted-foreground">{`${p.phone}: ${stay.primaryGuest.phone}`}</p>}
    </>
  );
}

export function StayRequests({
  stays,
  rooms,
  isBusy,
  actionsOff,
  onStatus,
}: {
  stays: Stay[];
  rooms: Room[];
  isBusy: (stayId: string) => boolean;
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
            <ActionButton small variant="primary" busy={isBusy(s.id)} disabled={actionsOff} onClick={() => onStatus(s, 'reserved')}>
              {p.approve}
            </ActionButton>
            <ActionButton small variant="danger" disabled={actionsOff || isBusy(s.id)} onClick={() => onStatus(s, 'rejected')}>
              {p.reject}
            </ActionButton>
          </div>
        </li>
      ))}
    </ul>
  );
}

/** The guest search above the guest list, which is drawn from its reads. */
export function GuestSearch({ search, onSearch, children }: { search: string; onSearch: (text: string) => void; children: ReactNode }) {
  const { p } = usePageTexts(texts);
  return (
    <div className="flex flex-col gap-3">
      <SearchBox className="max-w-sm" value={search} onChange={onSearch} placeholder={p.search} testId="guest-search" />
      {children}
    </div>
  );
}

export function StayGuests({
  stays,
  rooms,
  isBusy,
  actionsOff,
  onStatus,
  onFolio,
}: {
  stays: Stay[];
  rooms: Room[];
  isBusy: (stayId: string) => boolean;
  actionsOff: boolean;
  onStatus: (stay: Stay, status: string) => void;
  onFolio: (stay: Stay) => void;
}) {
  const { p } = usePageTexts(texts);
  if (stays.length === 0) return <EmptyState text={p.noGuests} />;
  return (
    <ul className="grid gap-3 md:grid-cols-2" data-testid="stay-guests">
      {stays.map((s) => {
        const step = guestStep(s.status);
        const busy = isBusy(s.id);
        return (
          <li key={s.id} className="card flex flex-col gap-1 p-4" data-stay-id={s.id}>
            <div className="flex items-start justify-between gap-2">
              <p className="min-w-0 break-words font-medium">{s.primaryGuest?.fullName ?? ''}</p>
              <StatusBadge status={s.status} />
            </div>
            <StayLine stay={s} rooms={rooms} />
            <div className="mt-2 flex flex-wrap gap-2">
              {step && (
                <ActionButton small variant="primary" busy={busy} disabled={actionsOff} onClick={() => onStatus(s, step)}>
                  {step === 'checked_in' ? p.checkIn : p.checkOut}
                </ActionButton>
              )}
              <ActionButton small disabled={actionsOff || busy} onClick={() => onFolio(s)}>
                {p.folioLink}
              </ActionButton>
            </div>
          </li>
        );
      })}
    </ul>
  );
}
