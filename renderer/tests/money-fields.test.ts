// Every money field of the panel against the same typed texts: a Turkish
// amount reads as meant, and a text the amount reader refuses is refused
// (the form names it) rather than sent as 0 or as a tenth of it.
import { describe, expect, it } from 'vitest';
import { readWholeLira } from '@/features/appointments/appointments';
import { campaignBody, campaignError, defaultCampaignForm } from '@/features/campaigns/campaigns';
import { newStayBody, newStayForm } from '@/features/hotel/hotel';
import { hourlyRate } from '@/features/parking/parking';
import { emptyRoomForm, roomEntry, settingsBody, settingsForm } from '@/features/rooms/rooms';
import { readZoneAmount } from '@/lib/delivery-zones';
import { checkPackage, emptyPackageForm, packageBody, quoteAmount } from '@/lib/packages';
import {
  checkOptionGroups,
  emptyProductForm,
  emptyServiceForm,
  productFields,
  productValid,
  readOptionPrice,
  serviceFields,
  serviceValid,
  type OptionGroup,
} from '@/lib/products';

const REFUSED = 'refused';
type Read = number | null | typeof REFUSED;

const TEXTS = ['1.250,50', '1.500', '22,5', '150', '-5', 'abc', ''] as const;

const campaign = (over: Record<string, string>) => ({ ...defaultCampaignForm([]), name: 'Yaz', discountType: 'fixed' as const, discountValue: '10', ...over });
const campaignRead = (field: 'discountValue' | 'minOrderAmount' | 'maxUsageCount') => (text: string): Read =>
  campaignError(campaign({ [field]: text })) ? REFUSED : (campaignBody(campaign({ [field]: text }), 'b1', null)[field] as number | null);

const sizeGroups = (text: string): OptionGroup[] => [
  { id: 'g1', name: 'Boyut', type: 'radio', required: false, options: [{ id: 'o1', name: 'Büyük', priceAdd: readOptionPrice(text), isAvailable: true }] },
];
/** What the product form and the options dialog would send as the option's price. */
const optionPriceSent = (text: string): Read => {
  const optionGroups = sizeGroups(text);
  const formTakes = productValid({ ...emptyProductForm(), name: 'Çay', price: '30', optionGroups });
  const dialogTakes = checkOptionGroups(optionGroups) === null;
  if (formTakes !== dialogTakes) throw new Error(`the form and the dialog disagree on "${text}"`);
  return formTakes ? optionGroups[0].options[0].priceAdd : REFUSED;
};

const FIELDS: [string, (text: string) => Read, Read[]][] = [
  ['appointment price (whole lira)', (t) => {
    const r = readWholeLira(t);
    return r.ok ? r.value : REFUSED;
  }, [REFUSED, 1500, REFUSED, 150, REFUSED, REFUSED, 0]],
  ['new stay room fee', (t) => (newStayBody({ ...newStayForm(), roomRate: t })?.roomRate as number | undefined) ?? REFUSED, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['parking hourly fee', (t) => hourlyRate(t) ?? REFUSED, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['room nightly price', (t) => (roomEntry({ ...emptyRoomForm(), name: 'Süit', price: t }, null)?.pricePerUnit as number | undefined) ?? REFUSED, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['hotel settings fixed amount', (t) => {
    const body = settingsBody({ ...settingsForm({}), depositMode: 'fixed', depositAmount: t });
    return body ? (body.reservationDepositAmount as number) : REFUSED;
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['campaign fixed discount', campaignRead('discountValue'), [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, REFUSED]],
  ['campaign minimum order', campaignRead('minOrderAmount'), [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['campaign usage limit (a count, blank is none)', campaignRead('maxUsageCount'), [REFUSED, 1500, REFUSED, 150, REFUSED, REFUSED, null]],
  ['product price', (t) => {
    const f = { ...emptyProductForm(), name: 'Simit', price: t };
    return productValid(f) ? (productFields(f).price as number) : REFUSED;
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, REFUSED]],
  ['service price', (t) => {
    const f = { ...emptyServiceForm(), name: 'Kesim', price: t };
    return serviceValid(f) ? (serviceFields(f).price as number) : REFUSED;
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, REFUSED]],
  ['service deposit', (t) => {
    const f = { ...emptyServiceForm(true), name: 'Kesim', price: '100', depositAmount: t };
    return serviceValid(f) ? (serviceFields(f).depositAmount as number) : REFUSED;
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['variant price', (t) => {
    const f = { ...emptyProductForm(), name: 'Çay', variants: [{ name: 'Küçük', price: t }, { name: 'Büyük', price: '30' }] };
    return productValid(f) ? ((productFields(f).variants as { price: number }[])[0].price) : REFUSED;
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['package fixed price', (t) => {
    const f = { ...emptyPackageForm([]), title: 'Logo', fixedPrice: t };
    return checkPackage(f) ? REFUSED : (packageBody(f, 'b1', []).fixedPrice as number);
  }, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, REFUSED]],
  ['package quote', (t) => quoteAmount(t) ?? REFUSED, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, REFUSED]],
  ['delivery zone amount', (t) => readZoneAmount(t) ?? REFUSED, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
  ['modifier option price', optionPriceSent, [1250.5, 1500, 22.5, 150, REFUSED, REFUSED, 0]],
];

describe('money fields', () => {
  it.each(FIELDS)('%s', (_name, read, expected) => {
    expect(TEXTS.map((t) => [t, read(t)])).toEqual(TEXTS.map((t, i) => [t, expected[i]]));
  });

  it('takes option prices only in steps of 0,50, as the service keeps them', () => {
    expect(['22,3', '0,25', '1.250,75'].map(optionPriceSent)).toEqual([REFUSED, REFUSED, REFUSED]);
    expect(['0,50', '2.5', '1.250,00'].map(optionPriceSent)).toEqual([0.5, 2.5, 1250]);
    // A stored price off the steps is named by its field, and kept from a save until it is mended.
    const stored = sizeGroups('10');
    stored[0].options[0].priceAdd = 0.3;
    expect(checkOptionGroups(stored)).toEqual({ kind: 'optionPrice', group: 'Boyut' });
  });

  it('keeps refusing a real fraction of whole lira, with either mark', () => {
    expect(['149,90', '149.90', '2.5'].map((t) => readWholeLira(t))).toEqual(Array(3).fill({ ok: false, reason: 'fraction' }));
    expect(['1.000', '2.500', '150,00'].map((t) => readWholeLira(t))).toEqual([1000, 2500, 150].map((value) => ({ ok: true, value })));
  });
});
