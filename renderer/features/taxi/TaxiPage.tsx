// The taxi calls page: ride requests of a taxi rank with driver assignment,
// staff made drivers with a vehicle, drivers' availability and the deposit
// customers pay when they call a taxi.
import { RefreshCw } from '@/lib/frameIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs } from '@/components/kit/Filters';
import { PageBody } from '@/components/kit/PageFrame';
import { FormReads, ReadState } from '@/components/kit/ReadGate';
import { takeKeptEdit } from '@/components/kit/leftSave';
import { afterAnswer } from '@/components/kit/sentField';
import { useRunningSave, useUnsavedSource } from '@/components/kit/useDirtyForm';
import { useKeptWhileOpen } from '@/components/kit/useKeptWhileOpen';
import { useEditMap, useEditSaver } from '@/components/kit/editStore';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { apiErrorMessage, useApi } from '@/lib/api';
import { storedNumber } from '@/lib/amount';
import { formatMoney } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { useStore } from '@/lib/store';
import {
  depositBody,
  depositFieldText,
  driversKey,
  DriversAnswer,
  newDriverBody,
  readTaxiDeposit,
  requestsKey,
  requestsOf,
  taxiSettingsOf,
  type RideTab,
} from '@/features/taxi/taxi';
import { showToast } from '@/lib/toast';
import { DepositCard, DriverStatuses, NewDriverCard } from './DriverPanels';
import RequestCard, { type Choice } from './RequestCard';
import texts from './texts';

const NO_CHOICE: Choice = { profileId: '', vehicleId: '' };
const CHOICE_PREFIX = 'cagri:';
const choiceOf = (requestId: string) => `${CHOICE_PREFIX}${requestId}`;
const NEW_DRIVER = 'new-driver';
const DEPOSIT = 'deposit';
const SOURCE = 'taksi';
const toast = (title: string, body: string, tone: 'success' | 'error') => showToast(`${title}: ${body}`, { tone });

export default function TaxiPage() {
  const { p, t, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const objectId = useStore((s) => s.businessObjectId);
  const [tab, setTab] = useState<RideTab>('active');
  // A call's driver and vehicle choice lives in the edit store: it is chosen for a write.
  const choices = useEditMap<Choice>('taksi');
  // A deposit whose save failed after the user left it is typed in again on the return.
  const [depositEdit, setDepositEdit] = useState<string | null>(() => takeKeptEdit<string | null>(SOURCE) ?? null);

  const businessKey = businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null;
  const requestsRead = useApi<unknown>(requestsKey(tab, objectId));
  const driversRead = useApi(driversKey(objectId), { schema: DriversAnswer });
  const businessRead = useApi<unknown>(businessKey);
  useIdlePrefetch([requestsKey(tab === 'active' ? 'history' : 'active', objectId)]);
  // The rank's requests, drivers and settings belong to the business, not to a branch.
  const write = useWrite({ level: 'business' });

  // Drivers exist only from their own read: a failed read offers none and counts none.
  const drivers = driversRead.status === 'ok' ? driversRead.data : null;
  // The cards' driver choices keep what they drew while the drivers read again or fail on a re-read.
  const cardDrivers = useKeptWhileOpen(drivers, objectId !== null);
  const taxi = businessRead.status === 'ok' ? taxiSettingsOf(businessRead.data) : null;
  const refetchRides = () => {
    requestsRead.retry();
    driversRead.retry();
  };

  const assign = async (requestId: string): Promise<SaveAnswer> => {
    const choice = choices.get(choiceOf(requestId), NO_CHOICE);
    if (!choice.profileId) return false;
    const run = () =>
      write.run({
        row: requestId,
        needs: [requestsRead, driversRead],
        // Only a call still looking for a driver is assigned: one taken or cancelled elsewhere is refused before it is sent.
        work: (kit) =>
          kit.changeStatus({
            path: requestsKey('active', objectId),
            record: { kind: 'ride', id: requestId },
            status: (answer) => requestsOf(answer).find((r) => r.id === requestId)?.status,
            drawnFor: 'searching',
            request: () => ({
              method: 'post',
              path: `/api/vendor/rides/${encodeURIComponent(requestId)}/assign`,
              body: { businessId: objectId, profileId: choice.profileId, vehicleId: choice.vehicleId || undefined },
            }),
          }),
        done: refetchRides,
        // The choices stay, so the user can try again or pick another driver.
        failed: (error) => showToast(apiErrorMessage(error, t.common.actionFailed), { tone: 'error' }),
      });
    // The driver and vehicle go out together: a choice changed while they are sent stays whole.
    return choices.send(choiceOf(requestId), choice, run, true);
  };
  // The question's "Kaydet" assigns a call's chosen driver as its button would.
  useEditSaver('taksi', (record) => (record.startsWith(CHOICE_PREFIX) ? assign(record.slice(CHOICE_PREFIX.length)) : undefined));

  const addDriver = async (staffMemberId: string, vehicleId: string, plate: string): Promise<SaveAnswer> => {
    if (!objectId) return false;
    if (!staffMemberId) {
      toast(p.staffMissingTitle, p.staffMissingBody, 'error');
      return false;
    }
    if (!vehicleId && plate.trim() === '') {
      toast(p.vehicleMissingTitle, p.vehicleMissingBody, 'error');
      return false;
    }
    return write.run({
      row: NEW_DRIVER,
      needs: [driversRead],
      work: (kit) => kit.send('post', '/api/vendor/rides/drivers', newDriverBody(objectId, staffMemberId, vehicleId, plate)),
      done: () => {
        toast(p.driverAdded, p.driverAddedBody, 'success');
        refetchRides();
      },
      failed: (error) => showToast(apiErrorMessage(error, p.driverFailed), { tone: 'error' }),
    });
  };

  /** The write's outcome; the typed deposit stays after a failure. */
  const [saveDeposit, depositSaving, leaveDeposit] = useRunningSave(async (): Promise<SaveAnswer> => {
    if (!businessKey) {
      toast(p.noBusinessTitle, p.noBusinessBody, 'error');
      return false;
    }
    // The settings are written whole: without their read nothing is built.
    if (taxi === null) return false;
    const amount = readTaxiDeposit(depositEdit ?? depositFieldText(taxi));
    if (amount === null) {
      toast(p.invalidTitle, p.invalidBody, 'error');
      return false;
    }
    const sent = depositEdit;
    return write.run({
      row: DEPOSIT,
      needs: [businessRead],
      work: async (kit) => {
        const body = depositBody(taxiSettingsOf(await kit.fresh(businessKey)), taxi, amount);
        await kit.send('put', businessKey, body);
        return storedNumber(body.businessTypeConfig.taxi.depositAmount) ?? 0;
      },
      done: (saved) => {
        // A deposit typed while this one saved stays, still unsaved.
        setDepositEdit((now) => afterAnswer(now, sent, null));
        void businessRead.mutate();
        toast(p.depositSaved, saved > 0 ? fill(p.depositNew, { amount: formatMoney(saved, language) }) : p.depositOff, 'success');
      },
      failed: (error) => showToast(apiErrorMessage(error, p.depositFailed), { tone: 'error' }),
    });
  }, { name: SOURCE, kept: () => depositEdit });
  // A typed deposit is an unsaved edit: leaving the page or the business asks first, and waits for one on its way.
  const depositDirty = taxi !== null && depositEdit !== null && depositEdit !== depositFieldText(taxi);
  useUnsavedSource(depositDirty, saveDeposit, () => setDepositEdit(null), SOURCE, { saving: depositSaving, leave: leaveDeposit });

  return (
    <PageBody testId="taxi-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <ActionButton icon={RefreshCw} busy={requestsRead.isValidating || driversRead.isValidating} onClick={refetchRides}>
          {p.refresh}
        </ActionButton>
      </div>
      <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_22rem]">
        <div className="flex min-w-0 flex-col gap-3">
          <FilterTabs
            idPrefix="taxi"
            value={tab}
            onChange={(v) => setTab(v as RideTab)}
            items={[
              { value: 'active', label: p.tabActive },
              { value: 'history', label: p.tabHistory },
            ]}
          />
          <ReadState read={requestsRead} loadingText={p.loading} compact={false} emptyText={tab === 'active' ? p.emptyActive : p.emptyHistory} isEmpty={(data) => requestsOf(data).length === 0}>
            {(data) => (
              <FormReads reads={[driversRead]}>
                <ul className="grid gap-3 lg:grid-cols-2" data-testid="ride-requests">
                  {requestsOf(data).map((r) => (
                    <RequestCard
                      key={r.id}
                      request={r}
                      drivers={cardDrivers}
                      choice={choices.get(choiceOf(r.id), NO_CHOICE)}
                      busy={write.isBusy(r.id)}
                      onChoose={(c) => choices.set(choiceOf(r.id), NO_CHOICE, () => c)}
                      onAssign={() => void assign(r.id)}
                    />
                  ))}
                </ul>
              </FormReads>
            )}
          </ReadState>
        </div>
        <div className="flex flex-col gap-4">
          {businessId && (
            <DepositCard
              read={businessRead}
              text={taxi === null ? '' : (depositEdit ?? depositFieldText(taxi))}
              saving={write.isBusy(DEPOSIT)}
              onText={setDepositEdit}
              onSave={() => void saveDeposit()}
            />
          )}
          {objectId && <NewDriverCard read={driversRead} adding={write.isBusy(NEW_DRIVER)} onAdd={addDriver} />}
          <DriverStatuses read={driversRead} />
        </div>
      </div>
    </PageBody>
  );
}
