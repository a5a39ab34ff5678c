// The taxi calls page: ride requests of a taxi rank with driver assignment,
// staff made drivers with a vehicle, drivers' availability and the deposit
// customers pay when they call a taxi.
import { RefreshCw } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs } from '@/components/kit/Filters';
import { EmptyState, LoadError, LoadingPlaceholder, PageBody } from '@/components/kit/PageFrame';
import { useUnsavedSource } from '@/components/kit/useDirtyForm';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { useStore } from '@/lib/store';
import {
  depositBody,
  depositFieldText,
  driversKey,
  driversOf,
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
const toast = (title: string, body: string, tone: 'success' | 'error') => showToast(`${title}: ${body}`, { tone });

export default function TaxiPage() {
  const { p, t, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const objectId = useStore((s) => s.businessObjectId);
  const [tab, setTab] = useState<RideTab>('active');
  const [choices, setChoices] = useState<Record<string, Choice>>({});
  const [assigning, setAssigning] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [depositEdit, setDepositEdit] = useState<string | null>(null);
  const [savingDeposit, setSavingDeposit] = useState(false);

  const requestsRead = useApiUnchecked<unknown>(requestsKey(tab, objectId));
  const driversRead = useApiUnchecked<unknown>(driversKey(objectId));
  const businessRead = useApiUnchecked<unknown>(businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null);
  useIdlePrefetch([requestsKey(tab === 'active' ? 'history' : 'active', objectId)]);

  const requests = requestsOf(requestsRead.data);
  const drivers = driversOf(driversRead.data);
  const taxi = taxiSettingsOf(businessRead.data);
  const refetchRides = () => {
    void requestsRead.mutate();
    void driversRead.mutate();
  };

  const assign = async (requestId: string) => {
    const choice = choices[requestId] ?? NO_CHOICE;
    if (!choice.profileId) return;
    setAssigning(requestId);
    try {
      await apiClient.post(`/api/vendor/rides/${encodeURIComponent(requestId)}/assign`, {
        businessId: objectId,
        profileId: choice.profileId,
        vehicleId: choice.vehicleId || undefined,
      });
      refetchRides();
    } catch (error) {
      // The choices stay, so the user can try again or pick another driver.
      showToast(apiErrorMessage(error, t.common.actionFailed), { tone: 'error' });
    } finally {
      setAssigning(null);
    }
  };

  const addDriver = async (staffMemberId: string, vehicleId: string, plate: string): Promise<boolean> => {
    if (!objectId) return false;
    if (!staffMemberId) {
      toast(p.staffMissingTitle, p.staffMissingBody, 'error');
      return false;
    }
    if (!vehicleId && plate.trim() === '') {
      toast(p.vehicleMissingTitle, p.vehicleMissingBody, 'error');
      return false;
    }
    setAdding(true);
    try {
      await apiClient.post('/api/vendor/rides/drivers', newDriverBody(objectId, staffMemberId, vehicleId, plate));
      toast(p.driverAdded, p.driverAddedBody, 'success');
      refetchRides();
      return true;
    } catch (error) {
      showToast(apiErrorMessage(error, p.driverFailed), { tone: 'error' });
      return false;
    } finally {
      setAdding(false);
    }
  };

  /** True when saved; the typed deposit stays after a failure. */
  const saveDeposit = async (): Promise<boolean> => {
    if (!businessId) {
      toast(p.noBusinessTitle, p.noBusinessBody, 'error');
      return false;
    }
    // The body carries the stored taxi settings: without their read they would be dropped.
    if (!businessRead.ok) return false;
    const amount = readTaxiDeposit(depositEdit ?? depositFieldText(taxi));
    if (amount === null) {
      toast(p.invalidTitle, p.invalidBody, 'error');
      return false;
    }
    setSavingDeposit(true);
    try {
      await apiClient.put(`/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`, depositBody(taxi, amount));
      setDepositEdit(null);
      void businessRead.mutate();
      toast(p.depositSaved, amount > 0 ? fill(p.depositNew, { amount: formatMoney(amount, language) }) : p.depositOff, 'success');
      return true;
    } catch (error) {
      showToast(apiErrorMessage(error, p.depositFailed), { tone: 'error' });
      return false;
    } finally {
      setSavingDeposit(false);
    }
  };
  // A typed deposit is an unsaved edit: leaving the page or the business asks first.
  const depositDirty = depositEdit !== null && depositEdit !== depositFieldText(taxi);
  useUnsavedSource(depositDirty, saveDeposit, () => setDepositEdit(null), 'taksi');

  const loading = (requestsRead.data === undefined && !requestsRead.error) || (driversRead.data === undefined && !driversRead.error);
  const failed = requestsRead.error && requests.length === 0;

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
          {loading ? (
            <LoadingPlaceholder text={p.loading} />
          ) : failed ? (
            <LoadError text={loadErrorText(requestsRead.error, t.common.connectionLost, t.common.loadFailed)} onRetry={refetchRides} retryLabel={p.refresh} />
          ) : requests.length === 0 ? (
            <EmptyState text={tab === 'active' ? p.emptyActive : p.emptyHistory} />
          ) : (
            <ul className="grid gap-3 lg:grid-cols-2" data-testid="ride-requests">
              {requests.map((r) => (
                <RequestCard
                  key={r.id}
                  request={r}
                  profiles={drivers.profiles}
                  vehicles={drivers.vehicles}
                  choice={choices[r.id] ?? NO_CHOICE}
                  busy={assigning === r.id}
                  onChoose={(c) => setChoices((all) => ({ ...all, [r.id]: c }))}
                  onAssign={() => void assign(r.id)}
                />
              ))}
            </ul>
          )}
        </div>
        <div className="flex flex-col gap-4">
          {businessId && (
            <DepositCard
              text={depositEdit ?? depositFieldText(taxi)}
              saving={savingDeposit}
              ready={businessRead.ok}
              failure={businessRead.error ? loadErrorText(businessRead.error, t.common.connectionLost, t.common.loadFailed) : null}
              onText={setDepositEdit}
              onSave={() => void saveDeposit()}
              onRetry={() => void businessRead.mutate()}
            />
          )}
          {objectId && <NewDriverCard drivers={drivers} adding={adding} onAdd={addDriver} />}
          <DriverStatuses drivers={drivers} />
        </div>
      </div>
    </PageBody>
  );
}
