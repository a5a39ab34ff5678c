// Payment methods and the payment-related feature switches of a business or
// one of its branches: reading the answers, the draft per scope and the saves
// (each written over the stored value as it is now).
import { businessBranches, idText, overlayBranch } from './business';
import { applyRecordChange } from './listWrite';
import type { BusinessEntry } from './store';

export interface PaymentSettings {
  cash: { enabled: boolean; [key: string]: unknown };
  /** Further fields of `online` are the service's own; they are sent back unchanged. */
  online: { enabled: boolean; [key: string]: unknown };
  [key: string]: unknown;
}

/** The feature keys the payment form switches. */
export const PAYMENT_FEATURE_KEYS = ['order', 'takeAway'] as const;
export type PaymentFeatureKey = (typeof PAYMENT_FEATURE_KEYS)[number];

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

export function defaultPaymentSettings(): PaymentSettings {
  return { cash: { enabled: true }, online: { enabled: false } };
}

/** The settings of a payment-settings answer, the defaults filling what it lacks. */
export function paymentSettingsOf(answer: unknown): PaymentSettings {
  const raw = isObject(answer) && isObject(answer.paymentSettings) ? answer.paymentSettings : null;
  const base = defaultPaymentSettings();
  if (!raw) return base;
  const cash = isObject(raw.cash) ? raw.cash : {};
  const online = isObject(raw.online) ? raw.online : {};
  return {
    ...raw,
    cash: { ...cash, enabled: typeof cash.enabled === 'boolean' ? cash.enabled : base.cash.enabled },
    online: { ...online, enabled: typeof online.enabled === 'boolean' ? online.enabled : base.online.enabled },
  };
}

export function providerStatusOf(answer: unknown): string | null {
  const s = isObject(answer) ? answer.iyzicoSubMerchantStatus : null;
  return typeof s === 'string' && s !== '' ? s : null;
}

export type ProviderTone = 'active' | 'pending' | 'other';
export function providerTone(status: string): ProviderTone {
  return status === 'active' ? 'active' : status === 'pending' ? 'pending' : 'other';
}

export const noMethodOn = (s: PaymentSettings): boolean => !s.cash.enabled && !s.online.enabled;

/** The business entry of a "businesses?businessId=" answer. */
export function businessOfAnswer(answer: unknown): BusinessEntry | null {
  const list = isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses : Array.isArray(answer) ? answer : [];
  const first: unknown = list[0];
  return isObject(first) ? (first as BusinessEntry) : null;
}

/** The features being edited: the selected branch's when it is found, else the business's. */
export function scopeFeatures(entry: BusinessEntry | null, branchId: string | null): Record<string, unknown> {
  if (!entry) return {};
  const branch = branchId ? businessBranches(entry).find((b) => idText(b.id) === branchId) : undefined;
  const features = branch ? branch.features : entry.features;
  return isObject(features) ? { ...features } : {};
}

export const scopeKey = (businessId: string, branchId: string | null): string => `${businessId}|${branchId ?? ''}`;

export interface PaymentValues {
  paymentSettings: PaymentSettings;
  features: Record<string, unknown>;
}

export interface PaymentDraft extends PaymentValues {
  scope: string;
}

/** A draft counts only in the scope it was made in. */
export function draftValues(draft: PaymentDraft | null, scope: string): PaymentValues | null {
  return draft && draft.scope === scope ? { paymentSettings: draft.paymentSettings, features: draft.features } : null;
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export function changedParts(loaded: PaymentValues, edited: PaymentValues) {
  return { paymentSettings: !same(loaded.paymentSettings, edited.paymentSettings), features: !same(loaded.features, edited.features) };
}

/** The payment settings read of a business, or of one of its branches. */
export function paymentSettingsPath(businessId: string, branchId: string | null): string {
  return `/api/vendor/payment-settings?businessId=${encodeURIComponent(businessId)}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`;
}

/** The read of one business with its branches. */
export const businessPath = (businessId: string): string => `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;

export interface SaveRequest {
  method: 'put' | 'patch';
  path: string;
  body: Record<string, unknown>;
}

/**
 * One step of a save. Both parts are kept whole by the service, so each is
 * written over the stored value read afresh (`freshPath`) with only the
 * user's change applied: what another device stored meanwhile stays.
 */
export interface SaveStep {
  part: 'paymentSettings' | 'features';
  freshPath: string;
  request: (freshAnswer: unknown) => SaveRequest;
}

/** The steps that save what changed, payment settings first. */
export function saveSteps(businessId: string, branchId: string | null, loaded: PaymentValues, edited: PaymentValues): SaveStep[] {
  const changed = changedParts(loaded, edited);
  const q = encodeURIComponent(businessId);
  const out: SaveStep[] = [];
  if (changed.paymentSettings) {
    out.push({
      part: 'paymentSettings',
      freshPath: paymentSettingsPath(businessId, branchId),
      request: (fresh) => ({
        method: 'put',
        path: '/api/vendor/payment-settings',
        body: {
          businessId,
          paymentSettings: applyRecordChange(paymentSettingsOf(fresh), loaded.paymentSettings, edited.paymentSettings),
          ...(branchId ? { branchId } : {}),
        },
      }),
    });
  }
  if (changed.features) {
    out.push({
      part: 'features',
      freshPath: businessPath(businessId),
      request: (fresh) => {
        const features = applyRecordChange(scopeFeatures(businessOfAnswer(fresh), branchId), loaded.features, edited.features);
        return branchId
          ? { method: 'patch', path: `/api/vendor/businesses/branches?businessId=${q}`, body: { id: branchId, features } }
          : { method: 'put', path: `/api/vendor/businesses?businessId=${q}`, body: { features } };
      },
    });
  }
  return out;
}

/**
 * The store's features after a features save: the business's features with
 * the selected branch's laid over them, so sidebar entries the branch does not
 * set keep the business's value.
 */
export function featuresAfterSave(entry: BusinessEntry | null, branchId: string | null, saved: Record<string, unknown>): Record<string, unknown> {
  if (!entry) return { ...saved };
  const branch = branchId ? businessBranches(entry).find((b) => idText(b.id) === branchId) ?? null : null;
  if (branchId && branch) return overlayBranch(entry, { ...branch, features: saved });
  const withSaved = { ...entry, features: saved };
  return overlayBranch(withSaved, null);
}
