// The settings page's editable values: read from the records, seeded once per
// record, compared with baselines, saved per tab and all together. Every save
// goes through the kit's write: it reads the stored record afresh and sends
// only the owner's change, and its answer lands only in the business and
// branch it was started in.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useReadIntoStore } from '@/components/kit/useReadIntoStore';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import { ApiFetchError, apiErrorMessage, dataOf, useApi } from '@/lib/api';
import { overlayBranch, resolveBusinessType } from '@/lib/business';
import { validateCategorySelection } from '@/lib/categories';
import { applyListChange, applyRecordChange } from '@/lib/listWrite';
import { paymentSettingsOf, providerStatusOf, type PaymentSettings } from '@/lib/payments';
import {
  channelHoursFrom,
  editedRecord,
  formFromRecord,
  galleryFrom,
  generalDirty,
  generalSaveRequest,
  hoursToSave,
  incompleteDay,
  jsonDirty,
  recordSaveRequest,
  saveAll,
  valuesAfterRead,
  type Channel,
  type ChannelHours,
  type DirtyFlags,
  type EditableKey,
  type SaveRequest,
  type SettingsGeneralForm,
} from '@/features/settings/settings';
import type { BusinessBranch, BusinessEntry } from '@/lib/store';
import { useStore } from '@/lib/store';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

export interface RecordValues {
  general: SettingsGeneralForm;
  hours: ChannelHours;
  features: Rec;
  gallery: string[];
}

export type SettingsTexts = {
  saveFailed: string;
  notFound: string;
  hoursIncomplete: string;
  days: string;
} & Record<`channel_${Channel}`, string>;

const copy = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;
const SAVED_MARK_MS = 2_000;

function businessOf(answer: unknown): Rec | null {
  if (isRec(answer) && Array.isArray(answer.businesses)) return isRec(answer.businesses[0]) ? answer.businesses[0] : null;
  if (Array.isArray(answer)) return isRec(answer[0]) ? answer[0] : null;
  return null;
}

function branchRecord(business: Rec, branchId: string | null): BusinessBranch | null {
  if (!branchId) return null;
  return (editedRecord(business, branchId) as BusinessBranch | null) ?? null;
}

/** The store's switches after the record's features were written. */
function storedSwitches(business: Rec, branchId: string | null, features: Rec): Rec {
  const branch = branchRecord(business, branchId);
  return branch ? overlayBranch(business as BusinessEntry, { ...branch, features }) : { ...features };
}

/** The business or branch edited here is no longer stored. */
class RecordGone extends Error {}

function send(kit: WriteKit, req: SaveRequest) {
  return kit.send(req.method === 'PUT' ? 'put' : 'patch', req.path, req.body);
}

/** What one save wrote that its answer puts in place. */
interface Saved {
  features?: { business: Rec; features: Rec };
  payment?: { sent: PaymentSettings; stored: PaymentSettings };
}

export function useSettingsValues(texts: SettingsTexts) {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const enc = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${enc}` : null;
  const paymentKey = businessId
    ? `/api/vendor/payment-settings?businessId=${enc}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`
    : null;
  const businessRead = useApi<unknown>(businessKey);
  const categoriesRead = useApi<unknown>('/api/categories');
  const paymentRead = useApi<unknown>(paymentKey);
  const { run: runWrite, isBusy } = useWrite({ needs: [businessRead] });

  const businessAnswer = businessRead.ok ? dataOf(businessRead) : undefined;
  const business = useMemo(() => businessOf(businessAnswer), [businessAnswer]);
  const record = useMemo(() => editedRecord(business, branchId), [business, branchId]);
  const fromRecord = useMemo<RecordValues | null>(
    () =>
      record && business
        ? {
            general: formFromRecord(record, business),
            hours: channelHoursFrom(record, business),
            features: isRec(record.features) ? record.features : {},
            gallery: galleryFrom(business),
          }
        : null,
    [record, business],
  );

  const [values, setValues] = useState<RecordValues | null>(null);
  const [baselines, setBaselines] = useState<RecordValues | null>(null);
  const seededKey = useRef<string | null>(null);
  const justSaved = useRef(new Set<EditableKey>());

  const paymentAnswer = paymentRead.ok ? dataOf(paymentRead) : undefined;
  const readRef = useRef({ fromRecord, record, payment: paymentAnswer });
  readRef.current = { fromRecord, record, payment: paymentAnswer };

  /** Seeds from the last read: all values for a new record, else only the ones just saved. */
  const applyRead = useCallback(() => {
    const { fromRecord: read, record: rec } = readRef.current;
    if (!read || !rec) return;
    const key = `${businessId}|${branchId ?? ''}|${String(rec.id ?? '')}`;
    const keyChanged = key !== seededKey.current;
    seededKey.current = key;
    const saved = new Set(justSaved.current);
    justSaved.current.clear();
    setValues((prev) => copy(valuesAfterRead(prev ?? read, read, keyChanged || prev === null, saved)));
    setBaselines(copy(read));
  }, [businessId, branchId]);

  // Every read of the record renews the baselines; only a new record (or a
  // value just saved) replaces what is being edited.
  useEffect(() => {
    applyRead();
  }, [fromRecord, applyRead]);

  // The sidebar's switches follow the record, keeping the selected branch's overlay.
  useReadIntoStore(businessRead, (answer, store) => {
    const b = businessOf(answer);
    if (!b) return;
    if (isRec(b.features)) store.setBusinessFeatures(overlayBranch(b as BusinessEntry, branchRecord(b, branchId)));
    // The type the panel works with: a hotel by its category is a hotel.
    if (typeof b.businessType === 'string') store.setBusinessType(resolveBusinessType(b as BusinessEntry));
    if (isRec(b.modules)) store.setModules(b.modules);
  });

  // The payment form belongs to one business and branch: it holds another's
  // values until the new branch's read answers, and shows and saves nothing then.
  const paymentScope = businessId ? `${businessId}|${branchId ?? ''}` : null;
  const [paymentEdit, setPaymentEdit] = useState<PaymentSettings | null>(null);
  const [paymentBaseline, setPaymentBaseline] = useState<PaymentSettings | null>(null);
  const [paymentFor, setPaymentFor] = useState<string | null>(null);
  const paymentSeeded = useRef<string | null>(null);
  const seedPayment = useCallback((answer: unknown, scope: string) => {
    paymentSeeded.current = scope;
    const read = paymentSettingsOf(answer);
    setPaymentEdit(copy(read));
    setPaymentBaseline(copy(read));
    setPaymentFor(scope);
  }, []);
  useEffect(() => {
    if (paymentAnswer === undefined || !paymentScope || paymentScope === paymentSeeded.current) return;
    seedPayment(paymentAnswer, paymentScope);
  }, [paymentAnswer, paymentScope, seedPayment]);
  const paymentShown = paymentRead.ok && paymentFor !== null && paymentFor === paymentScope;
  const payment = paymentShown ? paymentEdit : null;
  const setPayment = useCallback(
    (next: PaymentSettings) => {
      if (paymentShown) setPaymentEdit(next);
    },
    [paymentShown],
  );

  const dirty: DirtyFlags = {
    general: !!values && !!baselines && generalDirty(values.general, baselines.general),
    hours: !!values && !!baselines && jsonDirty(values.hours, baselines.hours),
    features: !!values && !!baselines && jsonDirty(values.features, baselines.features),
    gallery: !!values && !!baselines && jsonDirty(values.gallery, baselines.gallery),
    payment: paymentShown && jsonDirty(paymentEdit, paymentBaseline),
  };

  const [pageError, setPageError] = useState<string | null>(null);
  const [savedTab, setSavedTab] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const latest = useRef({ values, baselines, payment, paymentBaseline, dirty, paymentRead });
  latest.current = { values, baselines, payment, paymentBaseline, dirty, paymentRead };

  const { mutate: rereadBusiness } = businessRead;
  const { mutate: rereadCategories } = categoriesRead;
  const { mutate: rereadPayment } = paymentRead;

  /** The header's refresh: every value seeds again from what is read. */
  const refresh = useCallback(async () => {
    seededKey.current = null;
    paymentSeeded.current = null;
    await Promise.all([rereadBusiness(), rereadCategories(), rereadPayment()]);
    // A read that brought nothing new leaves the cache as it was: seed here.
    if (seededKey.current === null) applyRead();
    const answer = readRef.current.payment;
    if (paymentSeeded.current === null && answer !== undefined) seedPayment(answer, `${businessId}|${branchId ?? ''}`);
  }, [rereadBusiness, rereadCategories, rereadPayment, applyRead, seedPayment, businessId, branchId]);

  const hoursRefusal = useCallback(
    (gap: { channel: Channel; day: number }) =>
      texts.hoursIncomplete.replace('{channel}', texts[`channel_${gap.channel}`]).replace('{day}', texts.days.split('|')[gap.day] ?? ''),
    [texts],
  );

  /** One tab's save; true once the service took it. */
  const runSave = useCallback(
    async (key: EditableKey, markTab: boolean): Promise<boolean> => {
      const { values: v, baselines: base, payment: pay, paymentBaseline: payBase, dirty: d, paymentRead: payRead } = latest.current;
      if (!businessId || !businessKey || !paymentKey || !v || !base) return false;
      if (key === 'payment' && (!pay || !payBase)) return false;
      setPageError(null);
      let categories = { categoryIds: v.general.categoryIds, primaryCategoryId: v.general.primaryCategoryId };
      if (key === 'general' && !branchId) {
        const check = validateCategorySelection(v.general.categoryIds, v.general.primaryCategoryId);
        if (!check.ok) {
          setPageError(check.error);
          return false;
        }
        categories = check;
      }
      if (key === 'hours') {
        // A cleared time would be stored as an empty range and the day read back closed.
        const gap = incompleteDay(v.hours);
        if (gap !== null) {
          setPageError(hoursRefusal(gap));
          return false;
        }
      }

      const freshRecord = async (kit: WriteKit) => {
        const b = businessOf(await kit.fresh(businessKey));
        const rec = editedRecord(b, branchId);
        if (!b || !rec) throw new RecordGone();
        return { business: b, record: rec };
      };
      const saveFeatures = async (kit: WriteKit) => {
        const fresh = await freshRecord(kit);
        const features = applyRecordChange(isRec(fresh.record.features) ? fresh.record.features : {}, base.features, v.features);
        await send(kit, recordSaveRequest(businessId, branchId, { features }));
        return { business: fresh.business, features };
      };

      const outcome = await runWrite<Saved>({
        row: key,
        needs: key === 'payment' ? [payRead] : [],
        work: async (kit) => {
          if (key === 'payment') {
            const saved: Saved = {};
            if (d.payment && pay && payBase) {
              const stored = applyRecordChange(paymentSettingsOf(await kit.fresh(paymentKey)), payBase, pay);
              await kit.send('put', '/api/vendor/payment-settings', { businessId, paymentSettings: stored, ...(branchId ? { branchId } : {}) });
              saved.payment = { sent: pay, stored };
            }
            // The payment tab switches features too: they are saved with it.
            if (d.features && kit.current()) saved.features = await saveFeatures(kit);
            return saved;
          }
          if (key === 'features') return { features: await saveFeatures(kit) };
          const fresh = await freshRecord(kit);
          if (key === 'general') {
            await send(kit, generalSaveRequest(v.general, base.general, fresh, businessId, branchId, categories));
          } else if (key === 'hours') {
            const hours = hoursToSave(channelHoursFrom(fresh.record, fresh.business), base.hours, v.hours);
            await send(kit, recordSaveRequest(businessId, branchId, { channelWorkingHours: hours, workingHours: hours.general ?? [] }));
          } else {
            const gallery = applyListChange(galleryFrom(fresh.business), base.gallery, v.gallery, (src) => src);
            await send(kit, { method: 'PUT', path: `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`, body: { gallery } });
          }
          return {};
        },
        done: (saved, store) => {
          if (saved.features) {
            store.setBusinessFeatures(storedSwitches(saved.features.business, branchId, saved.features.features));
            justSaved.current.add('features');
          }
          if (saved.payment) {
            const { sent, stored } = saved.payment;
            setPaymentBaseline(copy(stored));
            // Edits made while the save ran stay on top of what was stored.
            setPaymentEdit((now) => (now ? copy(applyRecordChange(stored, sent, now)) : now));
            void rereadPayment();
          }
          if (key !== 'payment') justSaved.current.add(key);
          // The saved value takes what is read, also when the read brings nothing new.
          void rereadBusiness().then(() => {
            if (justSaved.current.size) applyRead();
          });
          if (markTab) {
            setSavedTab(key);
            if (savedTimer.current) clearTimeout(savedTimer.current);
            savedTimer.current = setTimeout(() => setSavedTab(null), SAVED_MARK_MS);
          }
        },
        failed: (error) => {
          const text =
            error instanceof RecordGone
              ? texts.notFound
              : error instanceof ApiFetchError
                ? (error.serverMessage ?? texts.saveFailed)
                : apiErrorMessage(error, texts.saveFailed);
          setPageError(text);
        },
      });
      return outcome.status === 'done';
    },
    [businessId, branchId, businessKey, paymentKey, runWrite, hoursRefusal, rereadBusiness, rereadPayment, applyRead, texts],
  );

  const saveTab = useCallback((tab: EditableKey) => runSave(tab, true), [runSave]);
  const saveEverything = useCallback(() => saveAll(latest.current.dirty, (key) => runSave(key, false)), [runSave]);

  const revertTab = useCallback((tab: EditableKey) => {
    const base = latest.current.baselines;
    if (tab === 'payment') {
      setPaymentEdit(copy(latest.current.paymentBaseline));
      if (latest.current.dirty.features && base) setValues((v) => v && { ...v, features: copy(base.features) });
      return;
    }
    if (base) setValues((v) => v && { ...v, [tab]: copy(base[tab]) });
  }, []);

  const revertAll = useCallback(() => {
    const base = latest.current.baselines;
    if (base) setValues(copy(base));
    setPaymentEdit(copy(latest.current.paymentBaseline));
  }, []);

  const edit = useCallback(<K extends keyof RecordValues>(key: K, next: RecordValues[K] | ((prev: RecordValues[K]) => RecordValues[K])) => {
    setValues((v) => v && { ...v, [key]: typeof next === 'function' ? (next as (p: RecordValues[K]) => RecordValues[K])(v[key]) : next });
  }, []);

  return {
    businessId,
    branchId,
    business,
    record,
    businessRead,
    categoriesRead,
    paymentRead,
    providerStatus: providerStatusOf(paymentAnswer),
    values,
    edit,
    payment,
    setPayment,
    dirty,
    isSaving: isBusy,
    pageError,
    setPageError,
    savedTab,
    refresh,
    saveTab,
    saveEverything,
    revertTab,
    revertAll,
  };
}
