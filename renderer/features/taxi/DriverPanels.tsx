// The rank's side panels: the deposit setting, staff made drivers, and the
// drivers' availability.
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { LoadError } from '@/components/kit/PageFrame';
import { formatDateTime } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { fill } from '@/lib/i18n';
import {
  driverState,
  driverVehicle,
  freeVehicles,
  personName,
  staffCandidates,
  staffLabel,
  vehicleLabel,
  type Drivers,
} from '@/features/taxi/taxi';
import texts from './texts';

export function DepositCard({
  text,
  saving,
  ready,
  failure,
  onText,
  onSave,
  onRetry,
}: {
  text: string;
  saving: boolean;
  /** The stored settings are read: a save can keep them. */
  ready: boolean;
  /** Why the stored settings could not be read, shown instead of the field. */
  failure: string | null;
  onText: (text: string) => void;
  onSave: () => void;
  onRetry: () => void;
}) {
  const { p } = usePageTexts(texts);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-deposit">
      <div>
        <h2 className="font-semibold">{p.depositTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.depositHint}</p>
      </div>
      {failure ? (
        <LoadError text={failure} onRetry={onRetry} retryLabel={p.refresh} />
      ) : (
        <div className="flex items-end gap-2">
          <label className="flex flex-1 flex-col gap-1 text-sm font-medium">
            {p.depositField}
            <input className="input" inputMode="decimal" placeholder={p.depositPlaceholder} value={text} onChange={(e) => onText(e.target.value)} />
          </label>
          <ActionButton variant="primary" busy={saving} disabled={!ready} onClick={onSave}>
            {p.save}
          </ActionButton>
        </div>
      )}
    </section>
  );
}

export function NewDriverCard({
  drivers,
  adding,
  onAdd,
}: {
  drivers: Drivers;
  adding: boolean;
  /** True when added; the choices are then emptied. */
  onAdd: (staffMemberId: string, vehicleId: string, plate: string) => Promise<boolean>;
}) {
  const { p } = usePageTexts(texts);
  const [staffId, setStaffId] = useState('');
  const [vehicleId, setVehicleId] = useState('');
  const [plate, setPlate] = useState('');
  const candidates = staffCandidates(drivers.staff, drivers.profiles);
  const free = freeVehicles(drivers.vehicles);
  const add = async () => {
    if (await onAdd(staffId, vehicleId, plate)) {
      setStaffId('');
      setVehicleId('');
      setPlate('');
    }
  };
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-new-driver">
      <div>
        <h2 className="font-semibold">{p.newDriverTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.newDriverHint}</p>
      </div>
      <select className="input" aria-label={p.staffLabel} value={staffId} onChange={(e) => setStaffId(e.target.value)}>
        <option value="">{candidates.length === 0 ? p.noStaff : p.chooseStaff}</option>
        {candidates.map((s) => (
          <option key={s.id} value={s.id}>
            {staffLabel(s, p.staffFallback)}
          </option>
        ))}
      </select>
      <select className="input" aria-label={p.vehicleLabel} value={vehicleId} onChange={(e) => setVehicleId(e.target.value)}>
        <option value="">{p.chooseFreeVehicle}</option>
        {free.map((v) => (
          <option key={v.id} value={v.id}>
            {vehicleLabel(v)}
          </option>
        ))}
      </select>
      <input className="input" placeholder={p.newPlate} aria-label={p.newPlate} disabled={vehicleId !== ''} value={plate} onChange={(e) => setPlate(e.target.value)} />
      <ActionButton variant="primary" busy={adding} disabled={!staffId || (!vehicleId && plate.trim() === '')} onClick={() => void add()}>
        {p.addDriver}
      </ActionButton>
    </section>
  );
}

const STATE_TONES = {
  online: 'bg-green-100 text-green-700 dark:bg-green-950 dark:text-green-300',
  busy: 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300',
  offline: 'bg-muted text-muted-foreground',
};

export function DriverStatuses({ drivers }: { drivers: Drivers }) {
  const { p, language } = usePageTexts(texts);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-drivers">
      <div>
        <h2 className="font-semibold">{p.statusesTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.statusesHint}</p>
      </div>
      {drivers.profiles.length === 0 ? (
        <p className="text-sm text-muted-foreground">{p.noDrivers}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-border">
          {drivers.profiles.map((d) => {
            const vehicle = driverVehicle(drivers.vehicles, d);
            const { state, lastPingAt } = driverState(drivers.availability, d.id);
            return (
              <li key={d.id} className="flex items-center gap-3 py-2" data-profile-id={d.id}>
                <div className="min-w-0 flex-1">
                  <div className="truncate text-sm font-medium">{personName(d) ?? p.driver}</div>
                  <div className="truncate text-xs text-muted-foreground">{vehicle ? fill(p.vehicle, { plate: vehicle.plate ?? '' }) : p.noVehicle}</div>
                  <div className="text-xs text-muted-foreground">{`${p.lastPing}: ${lastPingAt ? formatDateTime(lastPingAt, undefined, language) : p.never}`}</div>
                </div>
                <span data-state={state} className={`shrink-0 rounded-full px-2 py-0.5 text-xs font-medium ${STATE_TONES[state]}`}>
                  {p[state]}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
