// The settings page's editable values: read from the records, seeded once per
// record, compared with baselines, saved per tab and all together.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { mutate } from 'swr';
import { apiClient, apiErrorMessage, useApiUnchecked } from '@/lib/api';
import { overlayBranch } from '@/lib/business';
import { validateCategorySelection } from '@/lib/categories';
import { paymentSettingsOf, providerStatusOf, type PaymentSettings } from '@/lib/payments';
import {
  channelHoursFrom,
  editedRecord,
  formFromRecord,
  galleryFrom,
  generalDirty,
  incompleteDay,
  generalSaveRequest,
  jsonDirty,
  recordSaveRequest,
  saveAll,
  valuesAfterRead,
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

const copy = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;
const SAVED_MARK_MS = 2_000;

function businessOf(answer: unknown): Rec | null {
  if (isRec(answer) && Array.isArray(answer.businesses)) return isRec(answer.businesses[0]) ? answer.businesses[0] : null;
  if (Array.isArray(answer)) return isRec(answer[0]) ? answer[0] : null;
  return null;
}

function send(req: SaveRequest) {
  return req.method === 'PUT' ? apiClient.put(req.path, req.body) : apiClient.patch(req.path, req.body);
}

export function useSettingsValues(texts: { saveFailed: string; hoursIncomplete: string; days: string }) {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const enc = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${enc}` : null;
  const paymentKey = businessId
    ? `/api/vendor/payment-settings?businessId=${enc}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`
    : null;
  const businessRead = useApiUnchecked<unknown>(businessKey);
  const categoriesRead = useApiUnchecked<unknown>('/api/categories');
  const paymentRead = useApiUnchecked<unknown>(paymentKey);

  const business = useMemo(() => businessOf(businessRead.data), [businessRead.data]);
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

  const readRef = useRef({ fromRecord, record, payment: paymentRead.data });
  readRef.current = { fromRecord, record, payment: paymentRead.data };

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

  // The store follows the record, keeping the selected branch's overlay.
  const setBusinessFeatures = useStore((s) => s.setBusinessFeatures);
  const setBusinessType = useStore((s) => s.setBusinessType);
  const setModules = useStore((s) => s.setModules);
  useEffect(() => {
    if (!business) return;
    if (isRec(business.features)) setBusinessFeatures({ businessId, branchId }, overlayBranch(business as BusinessEntry, branchRecord(business, branchId)));
    if (typeof business.businessType === 'string') setBusinessType({ businessId }, business.businessType);
    if (isRec(business.modules)) setModules({ businessId }, business.modules);
  }, [business, businessId, branchId, setBusinessFeatures, setBusinessType, setModules]);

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
    if (!paymentRead.ok || !paymentScope || paymentScope === paymentSeeded.current) return;
    seedPayment(paymentRead.data, paymentScope);
  }, [paymentRead.ok, paymentRead.data, paymentScope, seedPayment]);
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

  const [saving, setSaving] = useState(false);
  const [pageError, setPageError] = useState<string | null>(null);
  const [savedTab, setSavedTab] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const latest = useRef({ values, baselines, payment, business, dirty });
  latest.current = { values, baselines, payment, business, dirty };

  const reread = useCallback(
    () => Promise.all([businessKey && mutate(businessKey), mutate('/api/categories'), paymentKey && mutate(paymentKey)]),
    [businessKey, paymentKey],
  );

  /** The header's refresh: every value seeds again from what is read. */
  const refresh = useCallback(async () => {
    seededKey.current = null;
    paymentSeeded.current = null;
    await reread();
    // A read that brought nothing new leaves the cache as it was: seed here.
    if (seededKey.current === null) applyRead();
    const paymentAnswer = readRef.current.payment;
    if (paymentSeeded.current === null && paymentAnswer !== undefined) seedPayment(paymentAnswer, `${businessId}|${branchId ?? ''}`);
  }, [reread, applyRead, seedPayment, businessId, branchId]);

  const saveFeatures = useCallback(async (): Promise<boolean> => {
    const { values: v, business: b } = latest.current;
    if (!businessId || !v || !b) return false;
    await send(recordSaveRequest(businessId, branchId, { features: v.features }));
    const branch = branchRecord(b, branchId);
    useStore.getState().setBusinessFeatures(
      { businessId, branchId },
      branch ? overlayBranch(b as BusinessEntry, { ...branch, features: v.features }) : { ...v.features },
    );
    justSaved.current.add('features');
    return true;
  }, [businessId, branchId]);

  /** One value's save request(s); throws the request's failure. */
  const saveValue = useCallback(
    async (key: EditableKey): Promise<boolean> => {
      const { values: v, baselines: base, payment: pay, business: b, dirty: d } = latest.current;
      if (!businessId || !b) return false;
      if (key === 'payment') {
        if (!pay) return false;
        if (d.payment) {
          await apiClient.put('/api/vendor/payment-settings', { businessId, paymentSettings: pay, ...(branchId ? { branchId } : {}) });
          setPaymentBaseline(copy(pay));
        }
        if (d.features) return saveFeatures();
        return true;
      }
      if (!v || !base) return false;
      if (key === 'general') {
        let categories = { categoryIds: v.general.categoryIds, primaryCategoryId: v.general.primaryCategoryId };
        if (!branchId) {
          const check = validateCategorySelection(v.general.categoryIds, v.general.primaryCategoryId);
          if (!check.ok) {
            setPageError(check.error);
            return false;
          }
          categories = check;
        }
        await send(generalSaveRequest(v.general, base.general, b, businessId, branchId, categories));
      } else if (key === 'hours') {
        // A cleared time would be stored as an empty range and the day read back closed.
        const day = incompleteDay(v.hours);
        if (day !== null) {
          setPageError(texts.hoursIncomplete.replace('{day}', texts.days.split('|')[day] ?? ''));
          return false;
        }
        await send(recordSaveRequest(businessId, branchId, { channelWorkingHours: v.hours, workingHours: v.hours.general ?? [] }));
      } else if (key === 'gallery') {
        await send({ method: 'PUT', path: `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`, body: { gallery: v.gallery } });
      } else if (key === 'features') {
        return saveFeatures();
      }
      justSaved.current.add(key);
      return true;
    },
    [businessId, branchId, saveFeatures, texts.hoursIncomplete, texts.days],
  );

  const runSave = useCallback(
    async (key: EditableKey, markTab: string | null): Promise<boolean> => {
      setSaving(true);
      setPageError(null);
      try {
        const ok = await saveValue(key);
        if (!ok) return false;
        await reread();
        // The saved value takes what was read, also when the read brought nothing new.
        if (justSaved.current.size) applyRead();
        if (markTab) {
          setSavedTab(markTab);
          if (savedTimer.current) clearTimeout(savedTimer.current);
          savedTimer.current = setTimeout(() => setSavedTab(null), SAVED_MARK_MS);
        }
        return true;
      } catch (error) {
        justSaved.current.clear();
        setPageError(apiErrorMessage(error, texts.saveFailed, { allowRawMessage: true }));
        return false;
      } finally {
        setSaving(false);
      }
    },
    [saveValue, reread, applyRead, texts.saveFailed],
  );

  const saveTab = useCallback((tab: EditableKey) => runSave(tab, tab), [runSave]);
  const saveEverything = useCallback(
    () => saveAll(latest.current.dirty, (key) => runSave(key, null)),
    [runSave],
  );

  const revertTab = useCallback((tab: EditableKey) => {
    const base = latest.current.baselines;
    if (tab === 'payment') {
      setPaymentEdit(copy(paymentBaseline));
      if (latest.current.dirty.features && base) setValues((v) => v && { ...v, features: copy(base.features) });
      return;
    }
    if (base) setValues((v) => v && { ...v, [tab]: copy(base[tab]) });
  }, [paymentBaseline]);

  const revertAll = useCallback(() => {
    const base = latest.current.baselines;
    if (base) setValues(copy(base));
    setPaymentEdit(copy(paymentBaseline));
  }, [paymentBaseline]);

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
    providerStatus: providerStatusOf(paymentRead.data),
    values,
    edit,
    payment,
    setPayment,
    dirty,
    saving,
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

function branchRecord(business: Rec, branchId: string | null): BusinessBranch | null {
  if (!branchId) return null;
  return (editedRecord(business, branchId) as BusinessBranch | null) ?? null;
}
