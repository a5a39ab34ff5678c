// The settings page's editable values: read from the records, seeded once per
// record, compared with the copy each edit started from, saved per tab and all
// together. Every save goes through the kit's write: it reads the stored record
// afresh and lays the owner's change on it. The records are the business's: a
// save's answer is kept across a branch change (its re-read shows what was
// stored on coming back), and lands in a form only while that form's record is
// the one shown.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { takeKeptEdit, useLeftSave } from '@/components/kit/leftSave';
import { afterSaved, followRead } from '@/components/kit/useDirtyForm';
import { useReadIntoStore } from '@/components/kit/useReadIntoStore';
import { useWrite, wasStored, type WriteKit } from '@/components/kit/useWrite';
import { ApiFetchError, apiErrorMessage, dataOf, useApi } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import { forgetRead } from '@/lib/cache';
import { overlayBranch, resolveBusinessType, withSavedFeatures } from '@/lib/business';
import { validateCategorySelection } from '@/lib/categories';
import { applyListChange, applyRecordChange } from '@/lib/listWrite';
import { paymentSettingsOf, providerStatusOf, type PaymentSettings } from '@/lib/payments';
import {
  CategoriesAnswer,
  channelHoursFrom,
  editedRecord,
  formFromRecord,
  galleryFrom,
  SettingsBusinessAnswer,
  generalDirty,
  generalSaveRequest,
  hoursToSave,
  incompleteDay,
  jsonDirty,
  recordSaveRequest,
  saveAll,
  slugToCheck,
  type Channel,
  type ChannelHours,
  type DirtyFlags,
  type EditableKey,
  type SaveRequest,
  type SettingsGeneralForm,
} from '@/features/settings/settings';
import { currentScope, stillIn, type Scope } from '@/lib/scope';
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
  hoursUnread: string;
  slugTaken: string;
  days: string;
} & Record<`channel_${Channel}`, string>;

/** The values a tab edits (the payment settings are kept on their own). */
type RecordKey = keyof RecordValues;
/** The page's name with the unsaved-changes guard, and its kept edits'. */
export const SOURCE = 'ayarlar';
const RECORD_KEYS: readonly RecordKey[] = ['general', 'hours', 'features', 'gallery'];

/** The values edited and the copies their edits started from. */
interface Form {
  values: RecordValues;
  baselines: RecordValues;
}

/** The payment methods as edited, and the copy their edit started from. */
interface PaymentHeld {
  edit: PaymentSettings;
  base: PaymentSettings;
}

/** What a save the owner left keeps when it fails: the form, with the payment methods edited beside it. */
type KeptForm = Form & { payment?: PaymentHeld };

/** A tab's value on its way to the service, and the copy its edit started from. */
type Sending = Partial<Record<RecordKey, { sent: unknown; from: unknown }>>;

/** One value after a read: untouched, it takes the read; changed, it keeps its edit and the copy the edit started from. */
function followKey<K extends RecordKey>(f: Form, read: RecordValues, k: K): Form {
  const { base, value } = followRead(copy(read[k]), f.baselines[k], f.values[k]);
  return { values: { ...f.values, [k]: value }, baselines: { ...f.baselines, [k]: base } };
}

/** One value once stored: the sent change laid on its baseline; what was typed since stays unsaved. */
function storedKey<K extends RecordKey>(f: Form, k: K, from: RecordValues, sent: RecordValues): Form {
  return { values: f.values, baselines: { ...f.baselines, [k]: afterSaved(f.baselines[k], from[k], sent[k]) } };
}

/** What is being saved counts as saved: the baseline with the sent change laid on it. */
function savedBaseline<K extends RecordKey>(form: Form, sending: Sending, key: K): RecordValues[K] {
  const out = sending[key];
  return out ? afterSaved(form.baselines[key], out.from as RecordValues[K], out.sent as RecordValues[K]) : form.baselines[key];
}

const copy = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;
const SAVED_MARK_MS = 2_000;

/** The business of a fresh read; one of another shape throws the read's failure, so nothing is saved over it. */
const businessOf = (answer: unknown): Rec | null => parseAnswer(SettingsBusinessAnswer, answer);

function branchRecord(business: Rec, branchId: string | null): BusinessBranch | null {
  if (!branchId) return null;
  return (editedRecord(business, branchId) as BusinessBranch | null) ?? null;
}

/** The business or branch edited here is no longer stored. */
class RecordGone extends Error {}

/** The check called the new address taken (or could not say it is free). */
class SlugTaken extends Error {}

function send(kit: WriteKit, req: SaveRequest) {
  return kit.send(req.method === 'PUT' ? 'put' : 'patch', req.path, req.body);
}

/** What one save wrote that its answer puts in place, and the scope it was sent in. */
interface Saved {
  scope: Scope;
  features?: { business: Rec; features: Rec };
  payment?: { sent: PaymentSettings; stored: PaymentSettings };
}

/**
 * `hoursUnread`: whether a time of the hours tab holds text it cannot read;
 * the hours are not saved then (the field is named).
 */
export function useSettingsValues(texts: SettingsTexts, hoursUnread: () => boolean = () => false) {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const enc = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${enc}` : null;
  const paymentKey = businessId
    ? `/api/vendor/payment-settings?businessId=${enc}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`
    : null;
  const businessRead = useApi(businessKey, { schema: SettingsBusinessAnswer });
  const categoriesRead = useApi('/api/categories', { schema: CategoriesAnswer });
  const paymentRead = useApi<unknown>(paymentKey);
  const { run: runWrite, isBusy } = useWrite({ needs: [businessRead], level: 'business' });
  const unreadRef = useRef(hoursUnread);
  unreadRef.current = hoursUnread;

  const business = businessRead.status === 'ok' && businessRead.ok ? businessRead.data : null;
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

  const [form, setForm] = useState<Form | null>(null);
  const [sending, setSending] = useState<Sending>({});
  const sendingRef = useRef<Sending>({});
  const markSending = useCallback((key: RecordKey, out: { sent: unknown; from: unknown } | null) => {
    const next = { ...sendingRef.current };
    if (out) next[key] = out;
    else delete next[key];
    sendingRef.current = next;
    setSending(next);
  }, []);
  const values = form?.values ?? null;
  const seededKey = useRef<string | null>(null);
  // The payment methods of a kept change, for the payment read of their business and branch to take up.
  const [keptPayment, setKeptPayment] = useState<(PaymentHeld & { scope: string }) | null>(null);

  const paymentAnswer = paymentRead.ok ? dataOf(paymentRead) : undefined;
  const readRef = useRef({ fromRecord, record, payment: paymentAnswer });
  readRef.current = { fromRecord, record, payment: paymentAnswer };

  /**
   * Seeds from the last read: every value for a new record; otherwise what
   * the owner has not touched follows the read, and what the owner changed
   * keeps its value and the copy its edit started from.
   */
  const applyRead = useCallback(() => {
    const { fromRecord: read, record: rec } = readRef.current;
    if (!read || !rec) return;
    const key = `${businessId}|${branchId ?? ''}|${String(rec.id ?? '')}`;
    const keyChanged = key !== seededKey.current;
    seededKey.current = key;
    // A change whose save failed after the owner left it is taken up again, laid on this read.
    const kept = keyChanged ? takeKeptEdit<KeptForm>(SOURCE) : undefined;
    if (keyChanged) setKeptPayment(kept?.payment ? { ...kept.payment, scope: `${businessId}|${branchId ?? ''}` } : null);
    setForm((f) => {
      if (kept) return RECORD_KEYS.reduce((next, k) => followKey(next, read, k), { values: kept.values, baselines: kept.baselines });
      if (keyChanged || f === null) return { values: copy(read), baselines: copy(read) };
      return RECORD_KEYS.reduce((next, k) => followKey(next, read, k), f);
    });
  }, [businessId, branchId]);

  useEffect(() => {
    applyRead();
  }, [fromRecord, applyRead]);

  // The sidebar's switches follow the record, keeping the selected branch's overlay.
  useReadIntoStore(businessRead, (answer, store) => {
    const b = answer;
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
  // The payment methods on their way: while they are, only what was typed since is unsaved.
  const [paymentSent, setPaymentSent] = useState<PaymentSettings | null>(null);
  const paymentSeeded = useRef<string | null>(null);
  const paymentNow = useRef({ edit: paymentEdit, base: paymentBaseline });
  paymentNow.current = { edit: paymentEdit, base: paymentBaseline };
  const seedPayment = useCallback((answer: unknown, scope: string) => {
    paymentSeeded.current = scope;
    const read = paymentSettingsOf(answer);
    setPaymentEdit(copy(read));
    setPaymentBaseline(copy(read));
    setPaymentFor(scope);
  }, []);
  useEffect(() => {
    if (paymentAnswer === undefined || !paymentScope) return;
    if (keptPayment && keptPayment.scope === paymentScope) {
      // Kept from a save that failed after the owner left it: laid on what is stored.
      const next = followRead(paymentSettingsOf(paymentAnswer), keptPayment.base, keptPayment.edit);
      paymentSeeded.current = paymentScope;
      setPaymentBaseline(copy(next.base));
      setPaymentEdit(copy(next.value));
      setPaymentFor(paymentScope);
      setKeptPayment(null);
      return;
    }
    if (paymentScope !== paymentSeeded.current) {
      seedPayment(paymentAnswer, paymentScope);
      return;
    }
    // Read again for the same business and branch: what the owner has not
    // touched follows the stored copy, what was changed keeps its edit.
    const { edit, base } = paymentNow.current;
    if (edit === null || base === null) return;
    const next = followRead(paymentSettingsOf(paymentAnswer), base, edit);
    setPaymentBaseline(copy(next.base));
    setPaymentEdit(copy(next.value));
  }, [paymentAnswer, paymentScope, seedPayment, keptPayment]);
  const paymentShown = paymentRead.ok && paymentFor !== null && paymentFor === paymentScope;
  const payment = paymentShown ? paymentEdit : null;
  const setPayment = useCallback(
    (next: PaymentSettings) => {
      if (paymentShown) setPaymentEdit(next);
    },
    [paymentShown],
  );

  const dirty: DirtyFlags = {
    general: !!form && generalDirty(form.values.general, savedBaseline(form, sending, 'general')),
    hours: !!form && jsonDirty(form.values.hours, savedBaseline(form, sending, 'hours')),
    features: !!form && jsonDirty(form.values.features, savedBaseline(form, sending, 'features')),
    gallery: !!form && jsonDirty(form.values.gallery, savedBaseline(form, sending, 'gallery')),
    payment: paymentShown && jsonDirty(paymentEdit, paymentSent ?? paymentBaseline),
  };

  const [running, setRunning] = useState(0);
  // The owner going on while a save runs ("Kaydet ve Devam Et"): its failure is told, the typed values kept.
  // The form follows the scope the owner moves to: what it held as the owner left is what is kept.
  const formNow = useRef<KeptForm | null>(null);
  formNow.current = form && (paymentEdit && paymentBaseline && paymentFor === paymentScope ? { ...form, payment: { edit: paymentEdit, base: paymentBaseline } } : form);
  const { leave, started: leftStarted, ended: leftEnded } = useLeftSave<KeptForm | null>(SOURCE, 'branch', () => formNow.current);
  const [pageError, setPageError] = useState<string | null>(null);
  const [savedTab, setSavedTab] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const latest = useRef({ form, payment, paymentBaseline, dirty, paymentRead });
  latest.current = { form, payment, paymentBaseline, dirty, paymentRead };

  const { mutate: rereadBusiness } = businessRead;
  const { mutate: rereadCategories } = categoriesRead;
  const { mutate: rereadPayment } = paymentRead;

  /**
   * The header's refresh: what the owner has not touched follows what is
   * read; what was edited stays as typed, measured against the copy its edit
   * started from.
   */
  const refresh = useCallback(async () => {
    await Promise.all([rereadBusiness(), rereadCategories(), rereadPayment()]);
    // A read that brought nothing new leaves the cache as it was: follow it here.
    applyRead();
    const answer = readRef.current.payment;
    if (answer !== undefined && !latest.current.dirty.payment) seedPayment(answer, `${businessId}|${branchId ?? ''}`);
  }, [rereadBusiness, rereadCategories, rereadPayment, applyRead, seedPayment, businessId, branchId]);

  const hoursRefusal = useCallback(
    (gap: { channel: Channel; day: number }) =>
      texts.hoursIncomplete.replace('{channel}', texts[`channel_${gap.channel}`]).replace('{day}', texts.days.split('|')[gap.day] ?? ''),
    [texts],
  );

  /** One tab's save; true once the service took it. */
  const runSave = useCallback(
    async (key: EditableKey, markTab: boolean): Promise<boolean> => {
      const { form: f, payment: pay, paymentBaseline: payBase, dirty: d, paymentRead: payRead } = latest.current;
      if (!businessId || !businessKey || !paymentKey || !f) return false;
      if (key === 'payment' && (!pay || !payBase)) return false;
      if (key !== 'payment' && sendingRef.current[key]) return false;
      const sentFrom = currentScope();
      setPageError(null);
      const v = f.values;
      const base = f.baselines;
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
        // A time that reads as none would be saved as the one before it.
        if (unreadRef.current()) {
          setPageError(texts.hoursUnread);
          return false;
        }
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

      // What goes out counts as saved while it runs: leaving asks nothing about it.
      const sends: RecordKey[] = key === 'payment' ? (d.features ? ['features'] : []) : [key];
      for (const k of sends) markSending(k, { sent: v[k], from: base[k] });
      if (key === 'payment' && d.payment) setPaymentSent(pay);
      // Until everything its answer changes is applied, leaving counts it as unsaved.
      setRunning((n) => n + 1);
      leftStarted();
      // The payment settings once stored, though the features' step after them fails, and the scope they were stored for.
      let paymentStored: { payment: NonNullable<Saved['payment']>; scope: Scope } | undefined;
      const takeStoredPayment = ({ sent, stored }: NonNullable<Saved['payment']>) => {
        setPaymentBaseline(copy(stored));
        // Edits made while the save ran stay on top of what was stored.
        setPaymentEdit((now) => (now ? copy(applyRecordChange(stored, sent, now)) : now));
        void rereadPayment();
      };
      const outcome = await runWrite<Saved>({
        row: key,
        needs: key === 'payment' ? [payRead] : [],
        work: async (kit) => {
          const saved: Saved = { scope: kit.scope };
          if (key === 'payment') {
            if (d.payment && pay && payBase) {
              const stored = applyRecordChange(paymentSettingsOf(await kit.fresh(paymentKey)), payBase, pay);
              await kit.send('put', '/api/vendor/payment-settings', { businessId, paymentSettings: stored, ...(branchId ? { branchId } : {}) });
              saved.payment = { sent: pay, stored };
              paymentStored = { payment: saved.payment, scope: kit.scope };
            }
            // The payment tab switches features too: they are saved with it, in the scope the save started in.
            if (d.features) saved.features = await saveFeatures(kit);
            return saved;
          }
          if (key === 'features') return { ...saved, features: await saveFeatures(kit) };
          const fresh = await freshRecord(kit);
          if (key === 'general') {
            // A new address is sent only once the check said that very address is free.
            const slug = branchId ? null : slugToCheck(v.general.slug, base.general.slug, typeof fresh.business.slug === 'string' ? fresh.business.slug : '');
            if (slug !== null) {
              const check = await kit.fresh<{ available?: unknown }>(
                `/api/vendor/businesses/check-slug?slug=${encodeURIComponent(slug)}&bizId=${encodeURIComponent(businessId)}`,
              );
              if (check?.available !== true) throw new SlugTaken();
            }
            await send(kit, generalSaveRequest(v.general, base.general, fresh, businessId, branchId, categories, slug));
          } else if (key === 'hours') {
            const hours = hoursToSave(channelHoursFrom(fresh.record, fresh.business), base.hours, v.hours);
            await send(kit, recordSaveRequest(businessId, branchId, { channelWorkingHours: hours, workingHours: hours.general ?? [] }));
          } else {
            const gallery = applyListChange(galleryFrom(fresh.business), base.gallery, v.gallery, (src) => src);
            await send(kit, { method: 'PUT', path: `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`, body: { gallery } });
          }
          return saved;
        },
        done: (saved, store) => {
          // Read again in any branch, so that the records show what is stored.
          void rereadBusiness();
          // The stored switches belong to the business, whichever of its branches is selected now.
          if (saved.features) store.setStoredFeatures(withSavedFeatures(saved.features.business as BusinessEntry, saved.scope.branchId, saved.features.features));
          // The form is the branch's the save was sent for. Left, that branch
          // keeps no copy from before the save: going back reads it afresh.
          if (!stillIn(saved.scope, 'branch')) {
            if (saved.payment) forgetRead(paymentKey);
            return;
          }
          if (saved.payment) takeStoredPayment(saved.payment);
          // The sent values are stored: they take the next read unless typed into meanwhile.
          setForm((now) => {
            if (!now) return now;
            return sends.reduce((next, k) => storedKey(next, k, base, v), now);
          });
          if (markTab) {
            setSavedTab(key);
            if (savedTimer.current) clearTimeout(savedTimer.current);
            savedTimer.current = setTimeout(() => setSavedTab(null), SAVED_MARK_MS);
          }
        },
        failed: (error) => {
          // Only the branch they were stored for takes them; another branch reads its own afresh.
          if (paymentStored && stillIn(paymentStored.scope, 'branch')) takeStoredPayment(paymentStored.payment);
          else if (paymentStored) forgetRead(paymentKey);
          const text =
            error instanceof RecordGone
              ? texts.notFound
              : error instanceof SlugTaken
                ? texts.slugTaken
                : error instanceof ApiFetchError
                  ? (error.serverMessage ?? texts.saveFailed)
                  : apiErrorMessage(error, texts.saveFailed);
          // Left for another branch, the failure is told where the owner is: this form is that branch's now.
          if (stillIn(sentFrom, 'branch')) setPageError(text);
        },
      });
      for (const k of sends) markSending(k, null);
      if (key === 'payment') setPaymentSent(null);
      setRunning((n) => n - 1);
      const stored = wasStored(outcome);
      // What the owner holds now: the sent values and what was typed since.
      leftEnded(stored, (asLeft) => asLeft ?? latest.current.form ?? { values: v, baselines: base });
      return stored;
    },
    [businessId, branchId, businessKey, paymentKey, runWrite, hoursRefusal, rereadBusiness, rereadPayment, markSending, texts, leftStarted, leftEnded],
  );

  const saveTab = useCallback((tab: EditableKey) => runSave(tab, true), [runSave]);
  // Every way of saving runs the tabs' checks: a time typed that reads as none is refused though no value changed.
  const saveEverything = useCallback(async () => {
    if (unreadRef.current()) {
      setPageError(texts.hoursUnread);
      return false;
    }
    return saveAll(latest.current.dirty, (key) => runSave(key, false));
  }, [runSave, texts]);

  /** A tab back to what is stored as last read. */
  const revertTab = useCallback((tab: EditableKey) => {
    const read = readRef.current.fromRecord;
    const back = (k: RecordKey) => {
      if (read) setForm((f) => f && { values: { ...f.values, [k]: copy(read[k]) }, baselines: { ...f.baselines, [k]: copy(read[k]) } });
    };
    if (tab === 'payment') {
      setPaymentEdit(copy(latest.current.paymentBaseline));
      if (latest.current.dirty.features) back('features');
      return;
    }
    back(tab);
  }, []);

  const revertAll = useCallback(() => {
    const read = readRef.current.fromRecord;
    if (read) setForm({ values: copy(read), baselines: copy(read) });
    setPaymentEdit(copy(latest.current.paymentBaseline));
  }, []);

  const edit = useCallback(<K extends keyof RecordValues>(key: K, next: RecordValues[K] | ((prev: RecordValues[K]) => RecordValues[K])) => {
    setForm((f) => f && { ...f, values: { ...f.values, [key]: typeof next === 'function' ? (next as (p: RecordValues[K]) => RecordValues[K])(f.values[key]) : next } });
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
    /** Some save is on its way. */
    saveRunning: running > 0,
    leave,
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
