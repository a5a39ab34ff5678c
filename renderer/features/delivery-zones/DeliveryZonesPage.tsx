// The delivery zones page: the neighbourhoods of the business's city it
// delivers to, each with a minimum basket and a fee, chosen in lists or on
// the map and saved in one write under the unsaved-changes guard.
import { Map as MapIcon, MapPinOff } from 'lucide-react';
import { RefreshCw } from '@/lib/frameIcons';
import { useEffect, useMemo, useRef, useState } from 'react';
import * as v from 'valibot';
import { ActionButton } from '@/components/kit/Button';
import { LoadingPlaceholder, NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadGate, ReadState } from '@/components/kit/ReadGate';
import { takeKeptEdit } from '@/components/kit/leftSave';
import { useRunningSave, useUnsavedSource } from '@/components/kit/useDirtyForm';
import { saveStored, useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { parseAnswer } from '@/lib/schemas';
import { toastApiError, useApi } from '@/lib/api';
import {
  applyBulk,
  applyZoneEdits,
  citySlug,
  districtNames,
  isDirty,
  listedGroups,
  neighbourhoodOf,
  saveBody,
  zonesOf,
  type AmountMap,
  type Zones,
} from '@/lib/delivery-zones';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { BoundariesAnswer, ZoneBusinessAnswer } from './answer';
import DeliveryMap from './DeliveryMap';
import texts from './texts';
import { DistrictsCard, NeighbourhoodsCard } from './ZoneLists';

export const SAVED_FLASH_MS = 2_500;
const SOURCE = 'teslimat-bolgeleri';
const NO_ZONES: Zones = { ticked: [], amounts: {} };

/** What the user changed, and the zones the change was made on. */
interface ZoneEdit {
  edited: Zones;
  loaded: Zones;
}

export default function DeliveryZonesPage() {
  const { p, t, language } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null;

  const [branchId, setBranchId] = useState<string | null>(null);
  const [districts, setDistricts] = useState<string[]>([]);
  const [ticked, setTicked] = useState<string[]>([]);
  const [savedTicked, setSavedTicked] = useState<string[]>([]);
  const [amounts, setAmounts] = useState<AmountMap>({});
  const [savedAmounts, setSavedAmounts] = useState<AmountMap>({});
  const [search, setSearch] = useState('');
  const [mapShown, setMapShown] = useState(true);
  const [justSaved, setJustSaved] = useState(false);
  /** Amount fields whose text is not an amount: nothing is saved while one stands. */
  const [refused, setRefused] = useState<ReadonlySet<string>>(new Set());
  const filledFor = useRef<string | null>(null);
  const flashTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** "Yenile" refills the edit copies from its own answer only; a failed read keeps the edits. */
  const refillNext = useRef(false);

  const fill = (zones: Zones) => {
    setTicked(zones.ticked);
    setSavedTicked(zones.ticked);
    setAmounts(zones.amounts);
    setSavedAmounts(zones.amounts);
  };

  const businessRead = useApi(businessKey, {
    schema: ZoneBusinessAnswer,
    onSuccess: (answer) => {
      if (!refillNext.current) return;
      refillNext.current = false;
      // An answer of another shape fills nothing: the read shows its failure.
      const parsed = v.safeParse(ZoneBusinessAnswer, answer);
      if (parsed.success && parsed.output) fill(zonesOf(parsed.output));
    },
    onError: () => {
      refillNext.current = false;
    },
  });
  // Zones belong to the business: a branch change keeps a save's answer.
  const write = useWrite({ needs: [businessRead], level: 'business' });
  const business = businessRead.status === 'ok' ? businessRead.data : null;
  const branches = business?.branches ?? [];

  const branch = branches.find((b) => b.id === branchId) ?? branches[0] ?? null;
  const city = branch?.city || business?.city || '';

  // The edit copies are filled once per business, so a background refetch keeps the edits.
  useEffect(() => {
    if (!business || !businessId || filledFor.current === businessId) return;
    filledFor.current = businessId;
    const stored = zonesOf(business);
    fill(stored);
    // A change whose save failed after the user left it is laid on the zones stored now.
    const kept = takeKeptEdit<ZoneEdit>(SOURCE);
    if (kept) {
      const back = applyZoneEdits(stored, kept.edited, kept.loaded);
      setTicked(back.ticked);
      setAmounts(back.amounts);
    }
    const first = business.branches[0];
    setBranchId(first?.id ?? null);
    const district = first?.district || business.district || '';
    setDistricts(district ? [district] : []);
  }, [business, businessId]);

  useEffect(() => () => {
    if (flashTimer.current) clearTimeout(flashTimer.current);
  }, []);

  const boundariesRead = useApi(city ? `/api/geo/boundaries?city=${encodeURIComponent(citySlug(city))}` : null, { schema: BoundariesAnswer });
  // Districts and neighbourhoods exist only from the boundaries' own answer.
  const boundaries = boundariesRead.status === 'ok' ? boundariesRead.data : null;
  const allDistricts = useMemo(() => (boundaries ? districtNames(boundaries.districts) : []), [boundaries]);
  const allHoods = useMemo(() => (boundaries ? boundaries.neighbourhoods.map(neighbourhoodOf) : []), [boundaries]);
  const groups = listedGroups(allHoods, districts, search);
  const tickedSet = useMemo(() => new Set(ticked), [ticked]);
  const cityTicked = useMemo(() => {
    const ids = new Set(allHoods.map((n) => n.id));
    return ticked.filter((id) => ids.has(id));
  }, [allHoods, ticked]);

  const filled = businessId !== null && filledFor.current === businessId;
  const dirty = filled && isDirty(ticked, savedTicked, amounts, savedAmounts);
  const saving = write.isBusy();

  // A clean form follows each read of the business (a return to the page, a
  // dropped answer read again); while edited or saving it keeps what it holds.
  const storedZones = business ? JSON.stringify(zonesOf(business)) : null;
  const followRead = useRef({ dirty, saving });
  followRead.current = { dirty, saving };
  useEffect(() => {
    if (storedZones === null || !filled || followRead.current.dirty || followRead.current.saving) return;
    fill(JSON.parse(storedZones) as Zones);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new read refills
  }, [storedZones]);

  // What the form holds as a save's answer comes: ticks and amounts changed while it ran.
  const current = useRef<Zones>({ ticked, amounts });
  current.current = { ticked, amounts };

  // The zones the running save's change was made on: a failure the user left keeps the change measured from them.
  const sentFrom = useRef<Zones | null>(null);
  const save = async (): Promise<SaveAnswer> => {
    if (!businessKey || refused.size > 0) return false;
    if (!dirty) return true;
    const edited: Zones = { ticked, amounts };
    const loaded: Zones = { ticked: savedTicked, amounts: savedAmounts };
    sentFrom.current = loaded;
    // While the save runs, what it sends counts as saved: leaving asks only about what comes after it.
    setSavedTicked(edited.ticked);
    setSavedAmounts(edited.amounts);
    const outcome = await write.run({
      // The zones are stored whole: the user's edits go onto the zones stored now.
      work: async (kit) => {
        const fresh = parseAnswer(ZoneBusinessAnswer, await kit.fresh(businessKey));
        const next = applyZoneEdits(fresh ? zonesOf(fresh) : NO_ZONES, edited, loaded);
        await kit.send('put', businessKey, saveBody(next.ticked, next.amounts));
        return next;
      },
      done: (written) => {
        // What was changed while the save ran stays on what was stored, and the form stays unsaved.
        const kept = applyZoneEdits(written, current.current, edited);
        setSavedTicked(written.ticked);
        setSavedAmounts(written.amounts);
        setTicked(kept.ticked);
        setAmounts(kept.amounts);
        void businessRead.mutate();
        setJustSaved(true);
        if (flashTimer.current) clearTimeout(flashTimer.current);
        flashTimer.current = setTimeout(() => setJustSaved(false), SAVED_FLASH_MS);
      },
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });
    // Not stored: the form is unsaved again, beside its failure.
    if (!saveStored(outcome)) {
      setSavedTicked(loaded.ticked);
      setSavedAmounts(loaded.amounts);
    }
    return outcome;
  };
  const [runSave, saveRunning, leaveSave] = useRunningSave(save, {
    name: SOURCE,
    kept: (): ZoneEdit => ({ edited: current.current, loaded: sentFrom.current ?? current.current }),
  });
  const revert = () => {
    setTicked(savedTicked);
    setAmounts(savedAmounts);
  };
  useUnsavedSource(dirty, runSave, revert, SOURCE, { saving: saveRunning, leave: leaveSave });

  const refresh = () => {
    refillNext.current = true;
    businessRead.retry();
  };

  const tick = (ids: string[], on: boolean) =>
    setTicked((list) => (on ? [...list, ...ids.filter((id) => !list.includes(id))] : list.filter((id) => !ids.includes(id))));
  const toggleDistrict = (name: string) => setDistricts((list) => (list.includes(name) ? list.filter((d) => d !== name) : [...list, name]));
  const toggleDistrictTicks = (name: string) => {
    const ids = allHoods.filter((n) => n.district === name).map((n) => n.id);
    tick(ids, !ids.every((id) => tickedSet.has(id)));
  };
  // Another branch shows another city: the chosen districts go, the ticks stay,
  // so a save never drops zones the user did not untick.
  const chooseBranch = (id: string) => {
    setBranchId(id);
    setDistricts([]);
    setSearch('');
  };

  if (!businessId) {
    return (
      <PageBody testId="delivery-zones-page">
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }

  const header = (
    <div className="flex flex-wrap items-center justify-between gap-3" data-onboarding-id="delivery-zones-header">
      <h1 className="text-xl font-semibold">{p.title}</h1>
      <div className="flex flex-wrap items-center gap-2">
        {branches.length > 1 && (
          <select className="input !w-48" aria-label={p.branch} value={branch?.id ?? ''} onChange={(e) => chooseBranch(e.target.value)} data-testid="zone-branch">
            {branches.map((b) => (
              <option key={b.id} value={b.id}>
                {localName(b.name, language) || b.id}
              </option>
            ))}
          </select>
        )}
        <ActionButton icon={RefreshCw} busy={businessRead.isValidating} onClick={refresh}>
          {p.refresh}
        </ActionButton>
      </div>
    </div>
  );

  // A failed read shows the service's own words with a retry; the edits wait in the page until it answers.
  // Once the edit copies are filled, a failed re-read keeps the editor mounted behind its failure (below).
  if (!filled || (business === null && businessRead.status !== 'error')) {
    return (
      <PageBody testId="delivery-zones-page">
        {header}
        {businessRead.status !== 'ok' ? (
          <ReadState read={businessRead} compact={false}>
            {() => null}
          </ReadState>
        ) : business === null ? (
          <NoBusiness text={p.noBusiness} />
        ) : (
          // The edit copies are filled from this answer on the next render.
          <LoadingPlaceholder />
        )}
      </PageBody>
    );
  }

  const chosenFeatures = boundaries ? boundaries.districts.filter((f) => districts.includes(f.properties.name)) : [];
  const chosenOutlines = boundaries ? boundaries.neighbourhoods.filter((f) => districts.includes(f.properties.district)) : [];
  const chosenHoods = allHoods.filter((n) => districts.includes(n.district));
  const footerText = saving ? p.saving : justSaved ? p.savedNote : dirty ? p.unsaved : `${ticked.length} ${p.chosen}`;
  return (
    <PageBody testId="delivery-zones-page" className="!pb-0">
      {header}
      {/* The edits, the bulk fields and the search stay as typed while the business fails to read again; the save waits. */}
      <ReadGate reads={[businessRead]} compact={false}>
        {!city ? (
          <div className="card flex flex-col items-center gap-2 p-10 text-center" data-testid="no-city">
            <MapPinOff className="h-8 w-8 text-muted-foreground" aria-hidden />
            <h2 className="font-semibold">{p.noCity}</h2>
            <p className="text-sm text-muted-foreground">{p.noCityHint}</p>
          </div>
        ) : (
          <div className="grid gap-4 lg:grid-cols-[18rem_minmax(0,1fr)]">
            <DistrictsCard
              names={allDistricts}
              chosen={districts}
              read={boundariesRead}
              onToggle={toggleDistrict}
            />
            {/* The map and the neighbourhoods are drawn from the boundaries: a failed re-read keeps them, and the bulk fields, behind its failure. */}
            <ReadGate reads={[boundariesRead]}>
              <div className="flex min-w-0 flex-col gap-4">
                {boundaries && districts.length > 0 && (
                  <section className="card flex flex-col gap-2 p-4" data-testid="map-card">
                    <div className="flex items-center justify-between gap-2">
                      <h2 className="font-semibold">{p.map}</h2>
                      <ActionButton small icon={MapIcon} onClick={() => setMapShown((s) => !s)}>
                        {mapShown ? p.hideMap : p.showMap}
                      </ActionButton>
                    </div>
                    {mapShown && (
                      <>
                        <DeliveryMap
                          districts={chosenFeatures}
                          outlines={chosenOutlines}
                          neighbourhoods={chosenHoods}
                          ticked={tickedSet}
                          texts={{ picked: p.picked, clickToPick: p.clickToPick }}
                          onToggleNeighbourhood={(id) => tick([id], !tickedSet.has(id))}
                          onToggleDistrict={toggleDistrictTicks}
                        />
                        <p className="text-xs text-muted-foreground">{p.mapHint}</p>
                      </>
                    )}
                  </section>
                )}
                {boundaries && (
                  <NeighbourhoodsCard
                    groups={groups}
                    ticked={tickedSet}
                    amounts={amounts}
                    search={search}
                    onSearch={setSearch}
                    onTick={tick}
                    onAmount={(id, field, n) =>
                      setAmounts((map) => ({ ...map, [id]: { ...(map[id] ?? { minOrderAmount: 0, deliveryFee: 0 }), [field]: n } }))
                    }
                    onRefused={(key, r) =>
                      setRefused((set) => {
                        if (set.has(key) === r) return set;
                        const next = new Set(set);
                        if (r) next.add(key);
                        else next.delete(key);
                        return next;
                      })
                    }
                    bulkCount={cityTicked.length}
                    onBulk={(min, fee) => setAmounts((map) => applyBulk(map, cityTicked, min, fee))}
                  />
                )}
              </div>
            </ReadGate>
          </div>
        )}
        <div
          className="sticky bottom-0 z-10 -mx-4 flex items-center justify-between gap-3 border-t border-border bg-card px-4 py-3 md:-mx-6 md:px-6"
          data-testid="zone-footer"
          data-onboarding-id="delivery-zones-save"
        >
          <span className={`text-sm ${dirty && !saving && !justSaved ? 'font-medium text-amber-700 dark:text-amber-400' : 'text-muted-foreground'}`} data-testid="zone-status">
            {footerText}
          </span>
          <div className="flex gap-2">
            <button type="button" className="btn-secondary" disabled={!dirty || saving} onClick={revert}>
              {p.revert}
            </button>
            <ActionButton variant="primary" busy={saving} disabled={!dirty || refused.size > 0 || !write.ready} onClick={() => void runSave()}>
              {justSaved ? p.saved : p.save}
            </ActionButton>
          </div>
        </div>
      </ReadGate>
    </PageBody>
  );
}
