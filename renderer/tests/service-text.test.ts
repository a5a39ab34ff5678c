// Texts the service sends, kept per language ({tr, en, az}): the one function
// that draws them, and every reader of a service record keeping such a name
// (never dropping it to a blank, an id or "[object Object]") so that the page
// draws it in its own language, Turkish when that language has none.
import { describe, expect, it } from 'vitest';
import { itemLines, serviceNamesOf } from '@/features/appointments/appointments';
import { branchesOf as branchPageBranches, branchFormOf, editBranchBody } from '@/features/branches/branches';
import { campaignBody, formFromCampaign } from '@/features/campaigns/campaigns';
import { servicesOf as staffServices } from '@/features/employees/StaffDialogs';
import { roomName, roomsOf } from '@/features/hotel/hotel';
import { branchCatalogue, branchesOf as posBranches, PosBusinessesAnswer } from '@/features/pos/pos';
import { ReservationsAnswer } from '@/features/reservations/answer';
import { parseAnswer } from '@/lib/schemas';
import { sheetCatalogue } from '@/features/qr-menu/tables';
import { resourcesOf, roomEntry, roomForm, roomOf } from '@/features/rooms/rooms';
import { catalogueOf, pickedName } from '@/features/service-tracking/service-tracking';
import { markableProducts } from '@/features/suspended/suspended';
import { planEventAlert } from '@/lib/alerts';
import { readReport } from '@/lib/analytics';
import { replyOf } from '@/lib/assistant';
import { CampaignListAnswer } from '@/features/campaigns/answer';
import { CatalogReviewsAnswer } from '@/features/settings/catalogReviews';
import { AlertsAnswer } from '@/features/content-alerts/answer';
import { ordersOf } from '@/lib/orders';
import { JobCategoriesAnswer, packageBody, packageFormOf, packagesOf } from '@/lib/packages';
import { branchView, checkOptionGroups, groupsToSend, optionGroupsOf, productFields, productFormOf, productValid, serviceFields, serviceFormOf, variantsToSend } from '@/lib/products';
import { entryFields } from '@/lib/entryChange';
import { applyRecordChange, changedOnFresh } from '@/lib/listWrite';
import { editedText, hasServiceText, localName, serviceText, type ServiceText } from '@/lib/serviceText';
import { editChange, editFormOf } from '@/lib/staff';
import { buildWidgetView } from '@/lib/widget';

const LANGUAGES = ['tr', 'en', 'az'] as const;
const named = (base: string) => ({ tr: `${base} (tr)`, en: `${base} (en)`, az: `${base} (az)` });
const drawn = (base: string) => LANGUAGES.map((l) => `${base} (${l})`);

describe('localName', () => {
  it.each<[string, unknown, [string, string, string]]>([
    ['a plain text', 'Merkez', ['Merkez', 'Merkez', 'Merkez']],
    ['one text per language', named('Merkez'), ['Merkez (tr)', 'Merkez (en)', 'Merkez (az)']],
    ['no Azerbaijani', { tr: 'Çay', en: 'Tea' }, ['Çay', 'Tea', 'Çay']],
    ['a blank language', { tr: 'Çay', en: '  ' }, ['Çay', 'Çay', 'Çay']],
    ['no Turkish', { en: 'Tea' }, ['Tea', 'Tea', 'Tea']],
    ['nothing in any language', {}, ['', '', '']],
    ['a number', 101, ['101', '101', '101']],
    ['nothing', null, ['', '', '']],
    ['a list', ['Çay'], ['', '', '']],
  ])('draws %s', (_n, text, want) => {
    expect(LANGUAGES.map((l) => localName(text, l))).toEqual(want);
  });

  it('reads a field as a service text: a text, the per-language texts, else a blank', () => {
    expect([serviceText('Çay'), serviceText(7), serviceText({ tr: 'Çay', en: 1, az: null }), serviceText(null), serviceText(['x'])])
      .toEqual(['Çay', '7', { tr: 'Çay' }, '', '']);
    expect([hasServiceText(' '), hasServiceText({ en: 'Tea' }), hasServiceText({ en: '' }), hasServiceText('Çay')]).toEqual([false, true, false, true]);
  });
});

// Each reader fed a record named per language; the page draws what it keeps with localName.
const business = {
  id: 'b1',
  name: named('Ayşe Kafe'),
  branches: [{ id: 'br1', name: named('Merkez') }],
  products: [{ id: 'p1', name: named('Latte'), price: 100, variants: [{ id: 'v1', name: named('Büyük'), price: 120 }] }],
  services: [{ id: 's1', name: named('Kahve tadımı'), price: 300 }],
};
/** The quick sale's catalogue of the business without branches, read as the page reads it. */
const posCatalogue = (b: unknown) => branchCatalogue(parseAnswer(PosBusinessesAnswer, [{ ...(b as object), branches: [] }])[0], null);
const readers: [string, () => unknown, string][] = [
  ['products page branch', () => branchView(business, { defaultServices: [], defaultProducts: [] } as never, 'br1').branches[0].name, 'Merkez'],
  ['branches page branch', () => branchPageBranches({ branches: business.branches })[0].name, 'Merkez'],
  ['campaign product', () => parseAnswer(CampaignListAnswer, { products: business.products }).products[0].name, 'Latte'],
  ['staff service choice', () => staffServices({ defaultServices: business.services })[0].name, 'Kahve tadımı'],
  ['front desk room', () => roomName(roomsOf({ resources: [{ id: 'r1', name: named('Oda 101') }] }), 'r1'), 'Oda 101'],
  ['rooms page room', () => roomOf(resourcesOf({ resources: [{ id: 'r1', name: named('Oda 101') }] })[0]).name, 'Oda 101'],
  ['quick sale item', () => posCatalogue(business)[0].name, 'Latte'],
  ['quick sale variant', () => posCatalogue(business)[0].variants[0].name, 'Büyük'],
  ['quick sale branch', () => posBranches(parseAnswer(PosBusinessesAnswer, [business])[0])[0].name, 'Merkez'],
  ['table order product', () => sheetCatalogue(business, null)[0]?.name, 'Latte'],
  ['suspended product', () => markableProducts(business)[0].name, 'Latte'],
  ['service tracking item', () => catalogueOf({ businesses: [business] }).services[0].name, 'Kahve tadımı'],
  ['package category', () => parseAnswer(JobCategoriesAnswer, { categories: [{ id: 'c1', name: named('Tadilat') }] })[0].name, 'Tadilat'],
  ['report product', () => readReport({ topProducts: [{ productId: 'p1', name: named('Latte'), sold: 2 }] })?.topProducts[0].name, 'Latte'],
  ['report staff', () => readReport({ staffPerformance: [{ staffId: 's', displayName: named('Ece') }] })?.staffPerformance[0].displayName, 'Ece'],
  ['campaign', () => parseAnswer(CampaignListAnswer, { campaigns: [{ campaignId: 'k1', name: named('Kahve Keyfi') }] }).campaigns[0].name, 'Kahve Keyfi'],
  ['order business', () => ordersOf({ orders: [{ id: 'o1', businessName: named('Ayşe Kafe') }] })[0].businessName, 'Ayşe Kafe'],
  ['catalogue review item', () => parseAnswer(CatalogReviewsAnswer, { reviews: [{ id: 'c1', targetName: named('Latte') }] }).reviews[0].targetName, 'Latte'],
  ['catalogue review choice', () => parseAnswer(CatalogReviewsAnswer, { targets: [{ targetType: 'product', targetId: 'p1', targetName: named('Latte') }] }).targets[0].targetName, 'Latte'],
  ['content alert item', () => parseAnswer(AlertsAnswer, { items: [{ id: 'a1', targetNameSnapshot: named('Latte') }] })[0].targetNameSnapshot, 'Latte'],
  ['reservation room', () => parseAnswer(ReservationsAnswer, { reservations: [{ id: 'rs1', resourceNames: [named('Oda 101'), '', null] }] })[0].resourceNames, 'Oda 101'],
];

describe('readers of service records keep a name kept per language', () => {
  it.each(readers)('%s', (_place, read, base) => {
    const kept = read();
    // A list of names draws each; here only the one that had something to draw is left.
    expect(LANGUAGES.map((l) => (Array.isArray(kept) ? kept.map((n) => localName(n, l)).join() : localName(kept, l)))).toEqual(drawn(base));
  });
});

// Places that resolve a service text themselves, given the page's language.
const NOW = Date.parse('2026-03-10T12:00:00Z');
const drawers: [string, (language: string) => unknown, string][] = [
  ['widget header', (l) => buildWidgetView({ state: 'ok', language: l, theme: 'light', revenueText: null,
    summary: { businessName: named('Ayşe Kafe'), counts: { pendingOrders: 0, todayAppointments: 0, unreadMessages: 0 }, revenue: null, generatedAt: new Date(NOW).toISOString() } }, NOW).header, 'Ayşe Kafe'],
  ['notification on the desktop', (l) => planEventAlert('notification', { silent: false, title: named('Yeni yorum'), body: named('Beş yıldız') }, false, l).notification?.title, 'Yeni yorum'],
  ['notification body on the desktop', (l) => planEventAlert('notification', { silent: false, title: named('Yeni yorum'), body: named('Beş yıldız') }, false, l).notification?.body, 'Beş yıldız'],
  ['assistant reply', (l) => replyOf({ message: named('Merhaba') }, 'default', l).text, 'Merhaba'],
  ['assistant action', (l) => replyOf({ message: 'x', actions: [{ type: 'navigate', label: named('Siparişler'), payload: {} }] }, 'd', l).actions[0]?.label, 'Siparişler'],
  ['appointment item', (l) => itemLines([{ serviceName: named('Kahve tadımı') }], l)[0], 'Kahve tadımı'],
  ['appointment service choice', (l) => serviceNamesOf({ businesses: [business] }, l)[0], 'Kahve tadımı'],
  ['service tracking request', (l) => pickedName([{ id: 's1', name: named('Kahve tadımı'), price: 1, quantity: 1 }], l), 'Kahve tadımı'],
];

describe('places that draw a name kept per language in the page language', () => {
  it.each(drawers)('%s', (_place, draw, base) => {
    expect(LANGUAGES.map((l) => draw(l))).toEqual(drawn(base));
  });
});

describe('forms edit a name kept per language in Turkish', () => {
  it.each<[string, () => string]>([
    ['product', () => productFormOf({ id: 'p1', name: named('Latte') }).name],
    ['branch', () => branchFormOf(branchPageBranches({ branches: [{ id: 'br1', name: named('Latte') }] })[0]).name],
    ['room', () => roomForm(roomOf(resourcesOf({ resources: [{ id: 'r1', name: named('Latte') }] })[0])).name],
    ['package', () => packageFormOf(packagesOf({ packages: [{ id: 'k1', title: named('Latte') }] })[0]).title],
    ['staff member', () => editFormOf({ id: 'm1', displayName: named('Latte') }).displayName],
    ['product variant', () => productFormOf({ id: 'p1', name: 'Latte', variants: [{ id: 'v1', name: named('Latte'), price: 1 }] }).variants[0].name],
  ])('%s', (_n, name) => {
    expect(name()).toBe('Latte (tr)');
  });

  it('keeps option groups named per language, named while some language has a name', () => {
    const groups = (name: unknown) => optionGroupsOf([{ id: 'g1', name, type: 'radio', options: [{ id: 'o1', name: named('Yulaf'), priceAdd: 0 }] }]);
    expect(groupsToSend(groups(named('Süt'))).map((g) => [g.name, g.options[0].name])).toEqual([[named('Süt'), named('Yulaf')]]);
    expect(checkOptionGroups(groups({ en: 'Milk' }))).toBeNull();
    expect(checkOptionGroups(groups({ tr: '', en: ' ' }))).toEqual({ kind: 'unnamedGroup' });
  });

  it('saves a product priced by variants named per language', () => {
    const form = productFormOf({ id: 'p1', name: named('Latte'), price: 0, variants: [{ name: named('Küçük'), price: 90 }, { name: { en: 'Large' }, price: 120 }] });
    expect(form.variants.map((v) => v.name)).toEqual(['Küçük (tr)', 'Large']);
    expect(productValid(form)).toBe(true);
    expect(variantsToSend(form.variants)).toEqual([{ name: named('Küçük'), price: 90 }, { name: { en: 'Large' }, price: 120 }]);
  });
});

// Each form opened on a record named per language, its name typed anew in
// Turkish: what it sends keeps the English and Azerbaijani names.
const kept = { tr: 'Yeni', en: 'Latte (en)', az: 'Latte (az)' };
const renamed = <F>(form: F, key: keyof F) => ({ ...form, [key]: '  Yeni ' });
const room = roomOf(resourcesOf({ resources: [{ id: 'r1', name: named('Latte'), pricePerUnit: 100, capacity: 2 }] })[0]);
const branch = branchPageBranches({ branches: [{ id: 'br1', name: named('Latte'), phone: '1' }] })[0];
const packageRecord = packagesOf({ packages: [{ id: 'k1', title: named('Latte'), fixedPrice: 100, category: 'c1' }] })[0];
const campaign = parseAnswer(CampaignListAnswer, { campaigns: [{ campaignId: 'k1', name: named('Latte') }] }).campaigns[0];
const member = { id: 'm1', displayName: named('Latte'), role: 'staff' };
const variantPair = productFormOf({ id: 'p1', variants: [{ name: named('Latte'), price: 1 }, { name: 'B', price: 2 }] }).variants;
const forms: [string, () => unknown, () => unknown][] = [
  ['product', () => productFields(renamed(productFormOf({ id: 'p1', name: named('Latte') }), 'name')).name, () => productFields(productFormOf({ id: 'p1', name: named('Latte') })).name],
  ['service', () => serviceFields(renamed(serviceFormOf({ id: 's1', name: named('Latte') }), 'name')).name, () => serviceFields(serviceFormOf({ id: 's1', name: named('Latte') })).name],
  ['product variant', () => variantsToSend(variantPair.map((v, i) => (i === 0 ? renamed(v, 'name') : v)))[0].name, () => variantsToSend(variantPair)[0].name],
  ['package', () => packageBody(renamed(packageFormOf(packageRecord), 'title'), 'b1', []).title, () => packageBody(packageFormOf(packageRecord), 'b1', []).title],
  ['branch', () => editBranchBody('b1', branch, renamed(branchFormOf(branch), 'name')).name, () => editBranchBody('b1', branch, branchFormOf(branch)).name],
  ['room', () => roomEntry(renamed(roomForm(room), 'name'), 'r1')?.name, () => roomEntry(roomForm(room), 'r1')?.name],
  ['campaign', () => campaignBody(renamed(formFromCampaign(campaign, () => []), 'name'), 'b1', null).name, () => campaignBody(formFromCampaign(campaign, () => []), 'b1', null).name],
  ['staff member', () => editChange(renamed(editFormOf(member), 'displayName'), member).displayName, () => editChange(editFormOf(member), member).displayName],
];

describe('a name edited in a form keeps its other languages', () => {
  it.each(forms)('%s', (_form, edited, untouched) => {
    expect(edited()).toEqual(kept);
    // Untouched, a partial write leaves the name out and a whole one sends it as stored.
    expect([undefined, named('Latte')]).toContainEqual(untouched());
  });

  it('replaces a plain name as typed', () => {
    const plain = branchPageBranches({ branches: [{ id: 'br1', name: 'Merkez' }] })[0];
    expect(editBranchBody('b1', plain, { ...branchFormOf(plain), name: 'Kadıköy' }).name).toBe('Kadıköy');
    expect(productFields({ ...productFormOf({ id: 'p1', name: 'Latte' }), name: 'Mocha' }).name).toBe('Mocha');
  });
});

// The rule every name write passes: the user's edit, measured from the name
// the form opened with, laid on the name as stored now.
const noTurkish = { en: 'Tea', az: 'Çay (az)' };
const typed = (stored: unknown, text: string) => editedText(stored, text);
const merges: [string, unknown, unknown, unknown, unknown][] = [
  // what, stored now, as the form opened, as the form sends it, stored after
  ['Turkish typed over a name without it', noTurkish, noTurkish, typed(noTurkish, 'Çay'), { ...noTurkish, tr: 'Çay' }],
  ['English changed elsewhere, Turkish typed', { ...named('Latte'), en: 'Flat white' }, named('Latte'), typed(named('Latte'), 'Yeni'), { tr: 'Yeni', en: 'Flat white', az: 'Latte (az)' }],
  ['a name without Turkish saved untouched', { ...noTurkish, en: 'Black tea' }, noTurkish, typed(noTurkish, localName(noTurkish, 'tr')), { ...noTurkish, en: 'Black tea' }],
  ['Turkish typed, English removed elsewhere', { tr: 'Latte', az: 'Latte (az)' }, named('Latte'), typed(named('Latte'), 'Yeni'), { tr: 'Yeni', az: 'Latte (az)' }],
  ['a plain name typed anew', 'Latte', 'Latte', typed('Latte', 'Mocha'), 'Mocha'],
  ['a plain name typed while stored per language meanwhile', { tr: 'Latte', en: 'Latte (en)' }, 'Latte', typed('Latte', 'Mocha'), { tr: 'Mocha', en: 'Latte (en)' }],
  ['a plain name left alone', { tr: 'Latte', en: 'Latte (en)' }, 'Latte', typed('Latte', 'Latte'), { tr: 'Latte', en: 'Latte (en)' }],
];

describe('a name edit laid on the stored name', () => {
  it.each(merges)('%s', (_what, fresh, loaded, edited, want) => {
    expect(applyRecordChange({ id: 'p1', name: fresh, price: 5 }, { id: 'p1', name: loaded, price: 4 }, { id: 'p1', name: edited, price: 4 })).toEqual({ id: 'p1', name: want, price: 5 });
  });

  it('adds no Turkish key to a name without one unless Turkish was typed', () => {
    expect(typed(noTurkish, 'Tea')).toEqual(noTurkish);
    expect(typed({ tr: ' ', en: 'Tea' }, 'Tea')).toEqual({ tr: ' ', en: 'Tea' });
    expect(typed(noTurkish, 'Çay')).toEqual({ ...noTurkish, tr: 'Çay' });
  });

  it("lays variant and option names on the entry's stored lists: variants by position, options by id", () => {
    const groups = (option: ServiceText) => [{ id: 'g1', name: named('Süt'), type: 'radio', required: false, options: [{ id: 'o1', name: option, priceAdd: 0, isAvailable: true }] }];
    const opened = { name: named('Latte'), variants: [{ name: named('Orta'), price: 1 }, { name: named('Büyük'), price: 2 }], optionGroups: optionGroupsOf(groups(named('Yulaf'))) };
    const fresh = {
      id: 'p1', name: named('Latte'), variants: [{ id: 'v1', name: { ...named('Orta'), en: 'Medium' }, price: 1 }, { id: 'v2', name: named('Büyük'), price: 3 }],
      optionGroups: groups({ ...named('Yulaf'), en: 'Oat milk' }),
    };
    const edited = {
      ...opened,
      variants: [{ name: typed(named('Orta'), 'Orta boy'), price: 1 }, opened.variants[1]],
      optionGroups: optionGroupsOf(groups(typed(named('Yulaf'), 'Yulaf sütü'))),
    };
    const saved = applyRecordChange<Record<string, unknown>>(fresh, opened, entryFields(fresh, opened, edited)) as typeof fresh;
    expect(saved.variants).toEqual([{ id: 'v1', name: { tr: 'Orta boy', en: 'Medium', az: 'Orta (az)' }, price: 1 }, fresh.variants[1]]);
    expect(saved.optionGroups[0].options[0].name).toEqual({ tr: 'Yulaf sütü', en: 'Oat milk', az: 'Yulaf (az)' });
  });

  it('sends in a partial update only the changed fields, a name with the languages stored now', () => {
    const loaded = { name: named('Latte'), phone: '1', city: 'İzmir' };
    const fresh = { name: { ...named('Latte'), en: 'Flat white' }, phone: '2', city: 'İzmir' };
    expect(changedOnFresh(fresh, loaded, { ...loaded, name: typed(loaded.name, 'Yeni') })).toEqual({ name: { tr: 'Yeni', en: 'Flat white', az: 'Latte (az)' } });
    expect(changedOnFresh(fresh, loaded, { ...loaded, city: 'Bursa' })).toEqual({ city: 'Bursa' });
  });
});
