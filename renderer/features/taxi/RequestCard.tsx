// One ride request: customer, status, fare, pickup and drop-off, and for a
// request still looking for a driver the assignment controls.
import { MapPin } from 'lucide-react';
import { UserCheck } from '@/lib/pageIcons';
import { ActionButton } from '@/components/kit/Button';
import { ReadFailureLine } from '@/components/kit/PageFrame';
import { WaitingReadsFailure } from '@/components/kit/ReadGate';
import { useSectionReads } from '@/components/kit/sectionReads';
import { usePageTexts } from '@/lib/pageTexts';
import { fareLine, personName, placeText, vehicleChoices, vehicleLabel, type Drivers, type RideRequest } from '@/features/taxi/taxi';
import texts from './texts';

const STATUS_KEYS = {
  searching: 'stSearching',
  accepted: 'stAccepted',
  driver_arriving: 'stDriverArriving',
  in_progress: 'stInProgress',
  completed: 'stCompleted',
  cancelled: 'stCancelled',
  expired: 'stExpired',
} as const;

export interface Choice {
  profileId: string;
  vehicleId: string;
}

export default function RequestCard({
  request,
  drivers,
  choice,
  busy,
  onChoose,
  onAssign,
}: {
  request: RideRequest;
  /**
   * From the drivers' read (FormReads around the cards); null before it first
   * answered: no driver is offered then, and a failure shows in the choice's place.
   */
  drivers: Drivers | null;
  choice: Choice;
  busy: boolean;
  onChoose: (choice: Choice) => void;
  onAssign: () => void;
}) {
  const { p, language } = usePageTexts(texts);
  const searching = request.status === 'searching';
  const statusText = request.status in STATUS_KEYS ? p[STATUS_KEYS[request.status as keyof typeof STATUS_KEYS]] : request.status;
  const fare = fareLine(request.fareSnapshot, p.minutesShort, language);
  const profiles = drivers?.profiles ?? [];
  const driver = profiles.find((x) => x.id === choice.profileId) ?? null;
  const reads = useSectionReads();
  return (
    <li className="card flex flex-col gap-2 p-4" data-request-id={request.id} aria-busy={busy || undefined}>
      <div className="flex flex-wrap items-start justify-between gap-2">
        <h3 className="min-w-0 break-words font-semibold">{request.customerName || p.customer}</h3>
        <span
          data-status={request.status}
          className={`shrink-0 rounded-full px-2 py-0.5 text-xs font-medium ${
            searching ? 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300' : 'bg-muted text-muted-foreground'
          }`}
        >
          {statusText}
        </span>
      </div>
      {fare && (
        <p className="text-sm tabular-nums text-muted-foreground" data-testid="fare">
          {fare}
        </p>
      )}
      <div className="flex flex-col gap-1 text-sm">
        <p className="flex gap-1.5">
          <MapPin className="mt-0.5 h-4 w-4 shrink-0 text-primary" aria-hidden />
          <span className="font-medium">{p.pickup}</span>
          <span className="min-w-0 break-words">{placeText(request.pickupAddress, request.pickupCity, request.pickupDistrict) ?? p.placeChosen}</span>
        </p>
        <p className="flex gap-1.5">
          <MapPin className="mt-0.5 h-4 w-4 shrink-0 text-red-500" aria-hidden />
          <span className="font-medium">{p.dropoff}</span>
          <span className="min-w-0 break-words">{placeText(request.dropoffAddress, request.dropoffCity, request.dropoffDistrict) ?? p.placeChosen}</span>
        </p>
      </div>
      {searching && !drivers && reads.failure && <ReadFailureLine text={reads.failure.text} onRetry={reads.failure.retry} />}
      {searching && drivers && (
        <div className="flex flex-wrap items-center gap-2 border-t border-border pt-3">
          <div className="basis-full empty:hidden">
            <WaitingReadsFailure />
          </div>
          <select
            className="input !w-auto min-w-40 flex-1"
            aria-label={p.chooseDriver}
            value={choice.profileId}
            onChange={(e) => onChoose({ profileId: e.target.value, vehicleId: '' })}
          >
            <option value="">{p.chooseDriver}</option>
            {profiles.map((d) => (
              <option key={d.id} value={d.id}>
                {personName(d, language) ?? p.driver}
              </option>
            ))}
          </select>
          <select
            className="input !w-auto min-w-32 flex-1"
            aria-label={p.chooseVehicle}
            value={choice.vehicleId}
            onChange={(e) => onChoose({ ...choice, vehicleId: e.target.value })}
          >
            <option value="">{p.chooseVehicle}</option>
            {vehicleChoices(drivers.vehicles, driver).map((v) => (
              <option key={v.id} value={v.id}>
                {vehicleLabel(v)}
              </option>
            ))}
          </select>
          <ActionButton variant="primary" icon={UserCheck} busy={busy} disabled={!choice.profileId || !reads.ok} onClick={onAssign}>
            {p.assign}
          </ActionButton>
        </div>
      )}
    </li>
  );
}
