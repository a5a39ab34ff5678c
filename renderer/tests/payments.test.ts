import { describe, expect, it } from 'vitest';
import {
  businessOfAnswer,
  draftValues,
  featuresAfterSave,
  paymentSettingsOf,
  saveSteps,
  scopeFeatures,
  scopeKey,
  type PaymentValues,
} from '@/lib/payments';

const business = {
  id: 'b1',
  features: { order: true, takeAway: false, campaigns: true, qrMenu: true },
  branches: [
    { id: 'br1', features: { order: false, takeAway: true } },
    { id: 'br2' },
  ],
};

describe('payment settings answer', () => {
  it.each([
    ['no answer', null, { cash: { enabled: true }, online: { enabled: false } }],
    ['no settings', { iyzicoSubMerchantStatus: 'active' }, { cash: { enabled: true }, online: { enabled: false } }],
    ['partial', { paymentSettings: { online: { enabled: true } } }, { cash: { enabled: true }, online: { enabled: true } }],
    [
      'the provider fields of online kept',
      { paymentSettings: { cash: { enabled: false }, online: { enabled: true, subMerchantKey: 'k', installments: [1, 3] } } },
      { cash: { enabled: false }, online: { enabled: true, subMerchantKey: 'k', installments: [1, 3] } },
    ],
  ])('%s', (_name, answer, want) => {
    expect(paymentSettingsOf(answer)).toEqual(want);
  });
});

describe('features of the scope', () => {
  it.each([
    ['the business without a branch', null, business.features],
    ['the selected branch', 'br1', { order: false, takeAway: true }],
    ['a branch without its own features', 'br2', {}],
    ['an unknown branch falls back to the business', 'nope', business.features],
  ])('%s', (_name, branchId, want) => {
    expect(scopeFeatures(businessOfAnswer({ businesses: [business] }), branchId)).toEqual(want);
  });

  it('reads a plain list answer too', () => {
    expect(businessOfAnswer([business])?.id).toBe('b1');
    expect(businessOfAnswer({ businesses: [] })).toBeNull();
  });
});

describe('draft per scope', () => {
  const values: PaymentValues = { paymentSettings: { cash: { enabled: false }, online: { enabled: true } }, features: { order: true } };
  it('counts only in the scope it was made in', () => {
    const draft = { ...values, scope: scopeKey('b1', 'br1') };
    expect(draftValues(draft, scopeKey('b1', 'br1'))).toEqual(values);
    expect(draftValues(draft, scopeKey('b1', 'br2'))).toBeNull();
    expect(draftValues(draft, scopeKey('b1', null))).toBeNull();
    expect(draftValues(null, scopeKey('b1', null))).toBeNull();
  });
  it('keeps the business and the branch apart in the scope text', () => {
    expect(scopeKey('b1', 'br1')).toBe('b1|br1');
    expect(scopeKey('b1', null)).toBe('b1|');
  });
});

describe('saving the changed parts', () => {
  const loaded: PaymentValues = { paymentSettings: { cash: { enabled: true }, online: { enabled: false } }, features: { order: true, takeAway: false } };
  const cashOff = { ...loaded, paymentSettings: { ...loaded.paymentSettings, cash: { enabled: false } } };
  const takeAwayOn = { ...loaded, features: { ...loaded.features, takeAway: true } };
  const stored = { businesses: [{ id: 'b1', features: { order: true, takeAway: false }, branches: [{ id: 'br1', features: { order: true, takeAway: false } }] }] };

  it.each([
    ['nothing changed', null, loaded, []],
    ['only cash, business', null, cashOff, ['PUT /api/vendor/payment-settings over /api/vendor/payment-settings?businessId=b%201']],
    ['only a feature, business', null, takeAwayOn, ['PUT /api/vendor/businesses?businessId=b%201 over /api/vendor/businesses?businessId=b%201']],
    ['only a feature, branch', 'br1', takeAwayOn, ['PATCH /api/vendor/businesses/branches?businessId=b%201 over /api/vendor/businesses?businessId=b%201']],
    [
      'both, payment first',
      'br 1',
      { ...cashOff, features: takeAwayOn.features },
      [
        'PUT /api/vendor/payment-settings over /api/vendor/payment-settings?businessId=b%201&branchId=br%201',
        'PATCH /api/vendor/businesses/branches?businessId=b%201 over /api/vendor/businesses?businessId=b%201',
      ],
    ],
  ])('%s', (_name, branchId, edited, want) => {
    const shown = saveSteps('b 1', branchId, loaded, edited).map((s) => {
      const r = s.request(stored);
      return `${r.method.toUpperCase()} ${r.path} over ${s.freshPath}`;
    });
    expect(shown).toEqual(want);
  });

  it('sends the branch id only with a branch', () => {
    const body = (branchId: string | null, edited: PaymentValues, fresh: unknown = stored) => saveSteps('b1', branchId, loaded, edited)[0].request(fresh).body;
    const settings = { paymentSettings: cashOff.paymentSettings };
    expect(body(null, cashOff, settings)).toEqual({ businessId: 'b1', paymentSettings: cashOff.paymentSettings });
    expect(body('br1', cashOff, settings)).toEqual({ businessId: 'b1', paymentSettings: cashOff.paymentSettings, branchId: 'br1' });
    expect(body('br1', takeAwayOn)).toEqual({ id: 'br1', features: takeAwayOn.features });
    expect(body(null, takeAwayOn)).toEqual({ features: takeAwayOn.features });
  });

  // Another device switched delivery off and wifi on, and set installments,
  // after the page read them: the save writes only the user's own switch.
  it.each<[string, string | null, PaymentValues, unknown, Record<string, unknown>]>([
    [
      "the branch's features",
      'br1',
      takeAwayOn,
      { businesses: [{ id: 'b1', features: {}, branches: [{ id: 'br1', features: { order: true, takeAway: false, delivery: false, wifi: true } }] }] },
      { id: 'br1', features: { order: true, takeAway: true, delivery: false, wifi: true } },
    ],
    [
      "the business's features",
      null,
      takeAwayOn,
      { businesses: [{ id: 'b1', features: { order: false, takeAway: false, wifi: true } }] },
      { features: { order: false, takeAway: true, wifi: true } },
    ],
    [
      'the payment settings',
      null,
      cashOff,
      { paymentSettings: { cash: { enabled: true }, online: { enabled: true, installments: [1, 3, 6] } } },
      { businessId: 'b1', paymentSettings: { cash: { enabled: false }, online: { enabled: true, installments: [1, 3, 6] } } },
    ],
  ])('keeps what was stored meanwhile in %s', (_name, branchId, edited, fresh, want) => {
    expect(saveSteps('b1', branchId, loaded, edited)[0].request(fresh).body).toEqual(want);
  });
});

describe('store features after a features save', () => {
  it('keeps the business features under a saved branch', () => {
    expect(featuresAfterSave(business, 'br1', { order: true, takeAway: true })).toEqual({ order: true, takeAway: true, campaigns: true, qrMenu: true });
  });
  it('takes saved business features as they are without a branch', () => {
    expect(featuresAfterSave(business, null, { order: false, takeAway: true, campaigns: false })).toEqual({ order: false, takeAway: true, campaigns: false });
  });
  it('without the entry keeps what was saved', () => {
    expect(featuresAfterSave(null, 'br1', { order: true })).toEqual({ order: true });
  });
});
