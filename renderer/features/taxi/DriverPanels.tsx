// The rank's side panels: the deposit setting, staff made drivers, and the
// drivers' availability.
import { AmountInput } from '@/components/kit/AmountField';
import { ActionButton } from '@/components/kit/Button';
import { ReadState } from '@/components/kit/ReadGate';
import { useEdit } from '@/components/kit/editStore';
import { useSentField } from '@/components/kit/useDirtyForm';
import { saveStored, type SaveAnswer } from '@/components/kit/useWrite';
import type { ApiRead } from '@/lib/api';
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
  read,
  text,
  saving,
  onText,
  onSave,
}: {
  /** The rank's stored settings: the field and its save exist only once they are read. */
  read: ApiRead<unknown>;
  text: string;
  saving: boolean;
  onText: (text: string) => void;
  onSave: () => void;
}) {
  const { p } = usePageTexts(texts);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-deposit">
      <div>
        <h2 className="font-semibold">{p.depositTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.depositHint}</p>
      </div>
      {/* A failed re-read keeps the typed amount, hidden behind the failure, and the save waits. */}
      <ReadState read={read} retryLabel={p.refresh}>
        {() => (
          <div className="flex items-start gap-2">
            <label className="flex flex-1 flex-col gap-1 text-sm font-medium">
              {p.depositField}
              <AmountInput placeholder={p.depositPlaceholder} value={text} onChange={onText} />
            </label>
            <ActionButton variant="primary" className="mt-6" busy={saving} disabled={!read.ok} onClick={onSave}>
              {p.save}
            </ActionButton>
          </div>
        )}
      </ReadState>
    </section>
  );
}

interface NewDriver {
  staffId: string;
  vehicleId: string;
  plate: string;
}
const NO_DRIVER: NewDriver = { staffId: '', vehicleId: '', plate: '' };
const NEW_DRIVER_EDIT = 'yeni-surucu';

export function NewDriverCard({
  read,
  adding,
  onAdd,
}: {
  /** The drivers' read: staff and free vehicles are offered only from its answer. */
  read: ApiRead<Drivers, unknown>;
  adding: boolean;
  /** Sends the new driver: the write's outcome, false when it was not sent. */
  onAdd: (staffMemberId: string, vehicleId: string, plate: string) => Promise<SaveAnswer>;
}) {
  const { p, language } = usePageTexts(texts);
  // The choices live in the edit store: what is chosen while one driver is added stays for the next.
  const edit = useEdit<NewDriver>({ page: 'taksi', record: NEW_DRIVER_EDIT }, NO_DRIVER, { countedByComponent: true });
  const { staffId, vehicleId, plate } = edit.value;
  const set = (patch: Partial<NewDriver>) => edit.set((now) => ({ ...now, ...patch }));
  const [send] = useSentField(
    async (chosen: NewDriver) => {
      const stored = edit.sent(chosen);
      const outcome = await onAdd(chosen.staffId, chosen.vehicleId, chosen.plate);
      if (saveStored(outcome)) stored();
      return outcome;
    },
    NEW_DRIVER_EDIT,
    { typed: edit.dirty, send: (): Promise<boolean> => send(edit.value), revert: edit.drop, value: edit.value, restore: edit.set },
  );
  const add = () => void send(edit.value);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-new-driver">
      <div>
        <h2 className="font-semibold">{p.newDriverTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.newDriverHint}</p>
      </div>
      <ReadState read={read}>
        {(data) => {
          const drivers = data;
          const candidates = staffCandidates(drivers.staff, drivers.profiles);
          return (
            <>
              <select className="input" aria-label={p.staffLabel} value={staffId} onChange={(e) => set({ staffId: e.target.value })}>
                <option value="">{candidates.length === 0 ? p.noStaff : p.chooseStaff}</option>
                {candidates.map((s) => (
                  <option key={s.id} value={s.id}>
                    {staffLabel(s, p.staffFallback, language)}
                  </option>
                ))}
              </select>
              <select className="input" aria-label={p.vehicleLabel} value={vehicleId} onChange={(e) => set({ vehicleId: e.target.value })}>
                <option value="">{p.chooseFreeVehicle}</option>
                {freeVehicles(drivers.vehicles).map((v) => (
                  <option key={v.id} value={v.id}>
                    {vehicleLabel(v)}
                  </option>
                ))}
              </select>
              <input className="input" placeholder={p.newPlate} aria-label={p.newPlate} disabled={vehicleId !== ''} value={plate} onChange={(e) => set({ plate: e.target.value })} />
              <ActionButton variant="primary" busy={adding} disabled={!read.ok || !staffId || (!vehicleId && plate.trim() === '')} onClick={add}>
                {p.addDriver}
              </ActionButton>
            </>
          );
        }}
      </ReadState>
    </section>
  );
}

const STATE_TONES = {
  online: 'bg-green-100 text-green-700 dark:bg-green-950 dark:text-green-300',
  busy: 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300',
  offline: 'bg-muted text-muted-foreground',
};

/** The drivers' availability; a failed read shows its failure with a retry, never "no drivers". */
export function DriverStatuses({ read }: { read: ApiRead<Drivers, unknown> }) {
  const { p, language } = usePageTexts(texts);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="taxi-drivers">
      <div>
        <h2 className="font-semibold">{p.statusesTitle}</h2>
        <p className="text-xs text-muted-foreground">{p.statusesHint}</p>
      </div>
      <ReadState read={read}>
        {(data) => {
          const drivers = data;
          if (drivers.profiles.length === 0) return <p className="text-sm text-muted-foreground">{p.noDrivers}</p>;
          return (
            <ul className="flex flex-col divide-y divide-border">
              {drivers.profiles.map((d) => {
                const vehicle = driverVehicle(drivers.vehicles, d);
                const { state, lastPingAt } = driverState(drivers.availability, d.id);
                return (
                  <li key={d.id} className="flex items-center gap-3 py-2" data-profile-id={d.id}>
                    <div className="min-w-0 flex-1">
                      <div className="truncate text-sm font-medium">{personName(d, language) ?? p.driver}</div>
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
          );
        }}
      </ReadState>
    </section>
  );
}
