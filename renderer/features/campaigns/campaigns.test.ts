import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  assignUser,
  campaignBody,
  campaignCategoryGroups,
  campaignError,
  campaignState,
  canEditCampaigns,
  defaultCampaignForm,
  editedCampaignBody,
  campaignLevel,
  dottedDate,
  formFromCampaign,
  fullSelection,
  percentText,
  personalCode,
  searchGroups,
  selectionCount,
  toggleGroup,
  toggleItem,
  userSearchPath,
  type CampaignForm,
} from '@/features/campaigns/campaigns';
import type { CatalogItem } from '@/features/campaigns/answer';

describe('campaign state around the Istanbul day boundaries', () => {
  // The computer's own zone must not matter: run the table far from Istanbul.
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'America/Los_Angeles';
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  const dated = { isActive: true, startDate: '2026-03-10', endDate: '2026-03-20' };
  it.each<[string, string, string]>([
    // First day: Istanbul midnight is 21:00 UTC the evening before.
    ['the last minute before the first Istanbul day', '2026-03-09T20:59:59.999Z', 'upcoming'],
    ['Istanbul midnight of the first day', '2026-03-09T21:00:00.000Z', 'active'],
    ['01:00 Istanbul on the first day, before 03:00', '2026-03-09T22:00:00.000Z', 'active'],
    ['03:00 Istanbul on the first day', '2026-03-10T00:00:00.000Z', 'active'],
    // Last day: it runs until the next Istanbul midnight, not until 03:00.
    ['03:00 Istanbul on the last day', '2026-03-20T00:00:00.000Z', 'active'],
    ['23:59 Istanbul on the last day', '2026-03-20T20:59:59.999Z', 'active'],
    ['Istanbul midnight after the last day', '2026-03-20T21:00:00.000Z', 'expired'],
    ['03:00 Istanbul the day after', '2026-03-21T00:00:00.000Z', 'expired'],
  ])('%s', (_, now, expected) => {
    expect(campaignState(dated, new Date(now))).toBe(expected);
  });

  it.each<[string, Parameters<typeof campaignState>[0], string, string]>([
    ['a full end stamp counts as it stands', { isActive: true, startDate: '2026-03-01', endDate: '2026-03-20T10:00:00Z' }, '2026-03-20T10:00:01Z', 'expired'],
    ['up to its very instant', { isActive: true, startDate: '2026-03-01', endDate: '2026-03-20T10:00:00Z' }, '2026-03-20T10:00:00Z', 'active'],
    ['a full start stamp counts as it stands', { isActive: true, startDate: '2026-03-10T12:00:00+03:00', endDate: '2026-03-20' }, '2026-03-10T08:59:00Z', 'upcoming'],
    // A stamp without a zone is Istanbul time, wherever this computer is.
    ['an end stamp without a zone is read in Istanbul', { isActive: true, startDate: '2026-03-01', endDate: '2026-03-20T10:00:00' }, '2026-03-20T07:00:01Z', 'expired'],
    ['so it still runs at 06:59 UTC', { isActive: true, startDate: '2026-03-01', endDate: '2026-03-20T10:00:00' }, '2026-03-20T06:59:00Z', 'active'],
    ['a start stamp with a blank instead of T', { isActive: true, startDate: '2026-03-10 12:00', endDate: '2026-03-20' }, '2026-03-10T08:59:00Z', 'upcoming'],
    ['a paused campaign is paused whatever its dates', { isActive: false, startDate: '2026-03-10', endDate: '2026-03-20' }, '2026-04-01T00:00:00Z', 'paused'],
    ['missing dates never expire', { isActive: true, startDate: null, endDate: '' }, '2030-01-01T00:00:00Z', 'active'],
  ])('%s', (_, c, now, expected) => {
    expect(campaignState(c, new Date(now))).toBe(expected);
  });
});

describe('who edits', () => {
  it.each([['owner', true], ['businessAdmin', true], ['admin', false], ['staff', false], [undefined, false]])('%s: %s', (role, yes) => {
    expect(canEditCampaigns(role)).toBe(yes);
  });
});

const products: CatalogItem[] = [
  { id: 'p1', name: 'Türk Kahvesi', category: 'Sıcak İçecekler' },
  { id: 'p2', name: 'Latte', category: 'Sıcak İçecekler' },
  { id: 'p3', name: 'Cheesecake', category: 'Tatlılar' },
  { id: 'p4', name: 'Su', category: null },
  { id: 'p5', name: 'Çay', category: 'Çaylar' },
];
const services: CatalogItem[] = [{ id: 's1', name: 'Kahve tadımı', category: 'Atölye' }];

describe('selection groups', () => {
  it('groups by category in Turkish order, products before services in the scope all', () => {
    expect(campaignCategoryGroups('all', products, services).map((g) => g.key)).toEqual([
      '🛒 Çaylar', '🛒 Kategorisiz', '🛒 Sıcak İçecekler', '🛒 Tatlılar', '✂️ Atölye',
    ]);
    expect(campaignCategoryGroups('services', products, services).map((g) => g.key)).toEqual(['Atölye']);
    expect(campaignCategoryGroups('products', products, []).map((g) => g.key)[0]).toBe('Çaylar');
  });

  const groups = campaignCategoryGroups('products', products, services);
  const hot = groups.find((g) => g.key === 'Sıcak İçecekler')!;

  it('excludes one item of a selected group and counts one less', () => {
    const all = fullSelection(groups);
    expect(selectionCount(all, groups)).toEqual({ chosen: 5, total: 5 });
    const one = toggleItem(all, hot, 'p2');
    expect(one.excludedProducts).toEqual(['p2']);
    expect(one.selectedCategories).toContain('Sıcak İçecekler');
    expect(selectionCount(one, groups)).toEqual({ chosen: 4, total: 5 });
    // Ticking it again takes the exclusion back.
    expect(selectionCount(toggleItem(one, hot, 'p2'), groups).chosen).toBe(5);
  });

  it('drops a group with its items and exclusions, and takes it back whole', () => {
    const one = toggleItem(fullSelection(groups), hot, 'p2');
    const off = toggleGroup(one, hot);
    expect(off.selectedCategories).not.toContain('Sıcak İçecekler');
    expect(off.selectedProducts).not.toContain('p1');
    expect(off.excludedProducts).toEqual([]);
    expect(selectionCount(off, groups).chosen).toBe(3);
    // Inside an unselected group an item is selected on its own.
    const single = toggleItem(off, hot, 'p1');
    expect(selectionCount(single, groups).chosen).toBe(4);
    expect(single.selectedCategories).not.toContain('Sıcak İçecekler');
    const back = toggleGroup(single, hot);
    expect(selectionCount(back, groups)).toEqual({ chosen: 5, total: 5 });
    expect(back.excludedProducts).toEqual([]);
  });

  it.each<[string, string[]]>([
    ['latte', ['Sıcak İçecekler:p2']],
    ['TATLI', ['Tatlılar:p3']],
    ['kahve', ['Sıcak İçecekler:p1']],
    ['yok', []],
  ])('searching %s keeps the matching groups and items', (text, expected) => {
    expect(searchGroups(groups, text).flatMap((g) => g.items.map((i) => `${g.key}:${i.id}`))).toEqual(expected);
  });
});

const form = (over: Partial<CampaignForm> = {}): CampaignForm => ({
  ...defaultCampaignForm([], new Date('2026-03-01T22:00:00Z')),
  name: 'Yaz İndirimi',
  discountValue: '20',
  ...over,
});

describe('the form', () => {
  it('starts today in Istanbul and ends 30 days later', () => {
    // 22:00 UTC on 1 March is already 2 March in Istanbul.
    const f = defaultCampaignForm([], new Date('2026-03-01T22:00:00Z'));
    expect([f.startDate, f.endDate, f.discountType, f.appliesTo, f.couponType]).toEqual(['2026-03-02', '2026-04-01', 'percentage', 'all', 'selectable']);
  });

  it.each<[string, Partial<CampaignForm>, string | null]>([
    ['a blank name comes first', { name: '  ', discountValue: 'x', startDate: '' }, 'nameRequired'],
    ['a value that is no number', { discountValue: 'abc', startDate: '' }, 'invalidValue'],
    ['a zero value', { discountValue: '0' }, 'invalidValue'],
    ['an empty value', { discountValue: '' }, 'invalidValue'],
    ['101 percent', { discountValue: '101', startDate: '' }, 'percentTooHigh'],
    ['100 percent is fine', { discountValue: '100' }, null],
    ['a fixed 150 is fine', { discountType: 'fixed', discountValue: '150' }, null],
    ['a missing date', { endDate: '' }, 'datesRequired'],
    ['start and end on the same day', { startDate: '2026-03-05', endDate: '2026-03-05' }, 'endBeforeStart'],
    ['an end before the start', { startDate: '2026-03-05', endDate: '2026-03-04' }, 'endBeforeStart'],
  ])('%s', (_, over, expected) => {
    expect(campaignError(form(over))).toBe(expected);
  });

  it('sends trimmed texts, numbers, the code only for code coupons and unprefixed categories', () => {
    const groups = campaignCategoryGroups('all', products, services);
    const f = form({
      name: ' Yaz ', description: ' sıcak günler ', minOrderAmount: '', maxUsageCount: '3', couponType: 'code', couponCode: ' yaza20 ',
      selection: { ...fullSelection(groups), excludedProducts: ['p2'] },
    });
    const body = campaignBody(f, 'b1', null);
    expect(body).toMatchObject({
      businessId: 'b1', branchId: null, name: 'Yaz', description: 'sıcak günler', discountValue: 20, minOrderAmount: 0,
      maxUsageCount: 3, couponType: 'code', couponCode: 'yaza20', excludedProducts: ['p2'],
    });
    expect(body.selectedCategories).toEqual(['Çaylar', 'Kategorisiz', 'Sıcak İçecekler', 'Tatlılar', 'Atölye']);
    const plain = campaignBody(form({ couponCode: 'X' }), 'b1', 'br1');
    expect('couponCode' in plain).toBe(false);
    expect([plain.branchId, plain.maxUsageCount]).toEqual(['br1', null]);
  });

  it('loads a stored campaign with its own selection, else everything', () => {
    const groupsFor = (scope: 'all' | 'products' | 'services') => campaignCategoryGroups(scope, products, services);
    const stored = formFromCampaign(
      {
        campaignId: 'c1', appliesTo: 'products', startDate: '2026-03-10T00:00:00.000Z', endDate: '2026-03-20', couponType: 'none',
        selectedCategories: ['Tatlılar'], selectedProducts: ['p3', 'p1', 's1'], excludedProducts: ['p3'], discountValue: 10,
      },
      groupsFor,
    );
    expect(stored.selection).toEqual({ selectedCategories: ['Tatlılar'], selectedProducts: ['p1', 'p3'], excludedProducts: ['p3'] });
    expect([stored.startDate, stored.couponType, stored.discountValue]).toEqual(['2026-03-10', 'selectable', '10']);
    const whole = formFromCampaign({ campaignId: 'c2', appliesTo: 'services' }, groupsFor);
    expect(whole.selection).toEqual({ selectedCategories: ['Atölye'], selectedProducts: ['s1'], excludedProducts: [] });
  });
});

describe('stored numbers in the form', () => {
  it('shows them as the field reads them, so an untouched save sends the same values', () => {
    const stored = { campaignId: 'c1', name: 'Kilo', discountType: 'fixed', discountValue: 2.125, minOrderAmount: 1250.5, maxUsageCount: 1500, startDate: '2026-03-01', endDate: '2026-04-01' };
    const f = formFromCampaign(stored, () => []);
    expect([f.discountValue, f.minOrderAmount, f.maxUsageCount]).toEqual(['2,125', '1250,5', '1500']);
    expect(campaignError(f)).toBeNull();
    const body = campaignBody(f, 'b1', null);
    expect([body.discountValue, body.minOrderAmount, body.maxUsageCount]).toEqual([2.125, 1250.5, 1500]);
  });

  it('reads numbers the service sent as text, and leaves no minimum empty', () => {
    const f = formFromCampaign({ campaignId: 'c1', discountValue: '12.5' as unknown as number, minOrderAmount: 0, maxUsageCount: null }, () => []);
    expect([f.discountValue, f.minOrderAmount, f.maxUsageCount]).toEqual(['12,5', '', '']);
  });
});

describe('an edit saved over what is stored now', () => {
  const opened = { campaignId: 'c1', name: 'Yaz', description: 'eski', discountType: 'percentage', discountValue: 10, maxUsageCount: 100, startDate: '2026-03-01', endDate: '2026-04-01', couponType: 'selectable' };
  const loaded = formFromCampaign(opened, () => []);

  it("keeps fields changed elsewhere and sends the user's own change", () => {
    const stored = { ...opened, description: 'başka cihazdan', maxUsageCount: 300, usageCount: 7 };
    const body = editedCampaignBody(stored, opened, loaded, { ...loaded, name: 'Yaz Sonu' }, 'b1', 'br1');
    expect(body).toMatchObject({ name: 'Yaz Sonu', description: 'başka cihazdan', maxUsageCount: 300, discountValue: 10, businessId: 'b1', branchId: 'br1' });
    expect('usageCount' in body).toBe(false);
  });

  // [the stored campaign's branch (absent: it does not say), the branch it is edited in, the branch sent, the write's scope]
  it.each([
    [null, 'br1', null, 'business'],
    [null, null, null, 'business'],
    ['br2', 'br2', 'br2', 'branch'],
    ['br2', null, 'br2', 'branch'],
    [undefined, 'br1', 'br1', 'branch'],
  ] as const)('keeps a campaign of branch %j edited in %j under %j, written at the %s scope', (own, selected, sent, level) => {
    const stored = own === undefined ? opened : { ...opened, branchId: own };
    expect(editedCampaignBody(stored, opened, loaded, { ...loaded, name: 'Yaz Sonu' }, 'b1', selected).branchId).toBe(sent);
    expect(campaignLevel(stored, selected)).toBe(level);
  });

  // [what is stored as read, the form's stand-in, what an untouched save sends for it]
  it.each([
    ['couponType', 'none', 'selectable'],
    ['discountType', 'bogo', 'percentage'],
    ['appliesTo', 'tables', 'all'],
  ] as const)('stores the %s the form shows in place of a stored %j it does not offer', (key, storedValue, shown) => {
    const read = { ...opened, [key]: storedValue };
    const form = formFromCampaign(read, () => []);
    expect(form[key]).toBe(shown);
    const body = editedCampaignBody(read, read, form, { ...form, name: 'Yaz Sonu' }, 'b1', null);
    expect([body[key], body.name]).toEqual([shown, 'Yaz Sonu']);
  });

  it('keeps a choice changed elsewhere when the form showed the stored one', () => {
    const read = { ...opened, couponType: 'code', couponCode: 'YAZ10' };
    const form = formFromCampaign(read, () => []);
    const body = editedCampaignBody({ ...read, couponType: 'none' }, read, form, { ...form, name: 'Yaz Sonu' }, 'b1', null);
    expect(body.couponType).toBe('none');
  });

  it("puts the user's value over a field changed elsewhere too, and drops a code no longer asked for", () => {
    const codeForm = { ...loaded, couponType: 'code' as const, couponCode: 'YAZ10' };
    const stored = { ...opened, couponType: 'code', couponCode: 'YAZ10', maxUsageCount: 300 };
    const body = editedCampaignBody(stored, stored, codeForm, { ...codeForm, couponType: 'selectable', maxUsageCount: '50' }, 'b1', null);
    expect([body.couponType, 'couponCode' in body, body.maxUsageCount]).toEqual(['selectable', false, 50]);
  });
});

describe('personal coupons', () => {
  it.each([
    ['a', null],
    [' a ', null],
    ['al', '/api/vendor/user-search?q=al'],
    ['Ayşe Y', '/api/vendor/user-search?q=Ay%C5%9Fe%20Y'],
  ])('searching %j reads %s', (text, path) => {
    expect(userSearchPath(text)).toBe(path);
  });

  it('writes the code in base 36 capitals of an unsigned 32-bit number', () => {
    expect(personalCode(0xffffffff)).toBe('OZEL1Z141Z3');
    expect(personalCode(-1)).toBe('OZEL1Z141Z3');
    expect(personalCode(35)).toBe('OZELZ');
  });

  it('makes the coupon a code for one use unless the form had its own', () => {
    const fresh = assignUser(form(), { id: 'u2', name: 'Can' }, 35);
    expect([fresh.assignedToUserId, fresh.assignedToUserName, fresh.couponType, fresh.couponCode, fresh.maxUsageCount]).toEqual(['u2', 'Can', 'code', 'OZELZ', '1']);
    const kept = assignUser(form({ couponCode: 'YAZA20', maxUsageCount: '5' }), { id: 'u2', name: 'Can' }, 35);
    expect([kept.couponCode, kept.maxUsageCount]).toEqual(['YAZA20', '5']);
  });

  it('writes dates with dots', () => {
    expect(dottedDate('2026-03-09T21:00:00Z')).toBe('09.03.2026');
    expect(dottedDate(null)).toBe('');
  });
});

describe('the discount rate', () => {
  it.each([
    [15, 'tr', '%15'],
    [15, 'en', '15%'],
    [25, 'az', '25%'],
    ['20', 'de', '%20'],
    [null, 'en', '0%'],
  ])('%j in %s reads %s', (value, language, expected) => {
    expect(percentText(value, language)).toBe(expected);
  });
});
