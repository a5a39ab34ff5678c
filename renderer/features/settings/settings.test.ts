import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { parseAnswer } from '@/lib/schemas';
import {
  channelHoursFrom,
  closedWeek,
  incompleteDay,
  CategoriesAnswer,
  categoryGroupsFrom,
  cleanSlug,
  toggleCategory,
  dependantsOf,
  dependencyReason,
  formFromRecord,
  generalDirty,
  generalSaveRequest,
  galleryFrom,
  SettingsBusinessAnswer,
  HOUR_PRESETS,
  hoursToSave,
  normalizeWeek,
  saveAll,
  saveAllOrder,
  switchOffPlan,
  slugNeedsCheck,
  slugToCheck,
  tabDirty,
  uploadBatch,
  visibleChannels,
  type DirtyFlags,
  type Week,
} from '@/features/settings/settings';

const business = {
  id: 'b1',
  slug: 'ayse-kafe',
  name: 'Ayşe Kafe',
  email: 'info@ayse.test',
  city: 'İstanbul',
  categoryId: 'restaurant',
  socialMedia: { instagram: 'aysekafe' },
  gallery: ['/uploads/b1.jpg'],
  branches: [{ id: 'br1', name: 'Merkez', gallery: ['/uploads/br1.jpg'], district: 'Kadıköy' }],
};

describe('formFromRecord', () => {
  it.each([
    ['a set point', { lat: 40.99, lng: 29.03 }, true],
    ['the default point', { lat: 41.0082, lng: 28.9784 }, false],
    ['the default point to four places', { lat: 41.00821, lng: 28.97839 }, false],
    ['zero zero', { lat: 0, lng: 0 }, false],
    ['a latitude out of range', { lat: 91, lng: 29 }, false],
    ['texts that are no numbers', { lat: 'x', lng: '29' }, false],
    ['no location', undefined, false],
  ])('%s', (_, location, set) => {
    const form = formFromRecord({ ...business, location }, business);
    expect(form.locationSet).toBe(set);
    if (!set) expect([form.locationLat, form.locationLng]).toEqual([41.0082, 28.9784]);
  });

  it('takes a branch its own fields and the business its slug, social media and city', () => {
    const form = formFromRecord(business.branches[0], business);
    expect(form).toMatchObject({ name: 'Merkez', slug: 'ayse-kafe', email: 'info@ayse.test', instagram: 'aysekafe', city: 'İstanbul', district: 'Kadıköy' });
  });
});

describe('slug', () => {
  it.each([
    ['Çiçek Evi?x=1', 'cicek-evi'],
    ['  --Şişli Öğün Işık--  ', 'sisli-ogun-isik'],
    ['a__b', 'a-b'],
    ['?only', ''],
  ])('cleans %j to %j', (typed, cleaned) => expect(cleanSlug(typed)).toBe(cleaned));

  it('checks only a cleaned slug that is new', () => {
    expect(slugNeedsCheck('Çiçek Evi?x=1', 'ayse-kafe')).toBe('cicek-evi');
    expect(slugNeedsCheck('Ayse Kafe', 'ayse-kafe')).toBeNull();
    expect(slugNeedsCheck('???', 'ayse-kafe')).toBeNull();
  });

  it.each<[string, string, string | null]>([
    ['a changed slug, cleaned', 'Çiçek Evi?x=1', 'cicek-evi'],
    ['an untouched one', 'ayse-kafe', null],
    ['one cleaned to the stored one', 'Ayse Kafe', null],
    ['an emptied one', '', null],
    ['one with nothing left once cleaned', '???', null],
  ])('asks the check about %s as %j (null keeps the stored slug)', (_name, typed, asked) => {
    expect(slugToCheck(typed, 'ayse-kafe', 'ayse-kafe')).toBe(asked);
  });
});

describe('the general save', () => {
  const base = formFromRecord(business, business);
  const cats = { categoryIds: base.categoryIds, primaryCategoryId: base.primaryCategoryId };
  const fresh = { business, record: business };
  // The business's whole record as the fixture stores it.
  const whole = {
    name: 'Ayşe Kafe',
    slug: 'ayse-kafe',
    description: '',
    phone: '',
    email: 'info@ayse.test',
    whatsapp: '',
    address: '',
    city: 'İstanbul',
    categoryId: 'restaurant',
    website: '',
    socialMedia: { instagram: 'aysekafe', facebook: '' },
  };

  it('sends the whole record: an emptied city as empty text, an emptied picture not at all', () => {
    const withLogo = { ...base, logo: '/uploads/logo.png' };
    const { body } = generalSaveRequest({ ...withLogo, city: '', logo: '' }, withLogo, fresh, 'b1', null, cats);
    expect(body).toEqual({ ...whole, city: '' });
  });

  it('lays the change on the record as stored now, never the copy read before', () => {
    const now = { ...business, phone: '+90 216 000', website: 'https://ayse.test', city: 'İzmir' };
    const { body } = generalSaveRequest({ ...base, name: 'Yeni' }, base, { business: now, record: now }, 'b1', null, cats);
    expect(body).toEqual({ ...whole, name: 'Yeni', phone: '+90 216 000', website: 'https://ayse.test', city: 'İzmir' });
  });

  it('sends a new slug only as the address the check said is free', () => {
    const edited = { ...base, slug: 'Çiçek Evi' };
    expect(generalSaveRequest(edited, base, fresh, 'b1', null, cats, 'cicek-evi').body.slug).toBe('cicek-evi');
    expect(generalSaveRequest(edited, base, fresh, 'b1', null, cats).body.slug).toBe('ayse-kafe');
  });

  it('changes only the edited language of a name kept per language, and keeps a plain name plain', () => {
    const named = { ...business, name: { tr: 'Ayşe Kafe', en: 'Ayse Cafe', az: 'Ayşe Kafe' }, description: { tr: 'Kahve', en: 'Coffee' } };
    const form = formFromRecord(named, named);
    expect([form.name, form.description]).toEqual(['Ayşe Kafe', 'Kahve']);
    const { body } = generalSaveRequest({ ...form, name: 'Ayşe Kafe & Pastane' }, form, { business: named, record: named }, 'b1', null, cats);
    expect(body).toMatchObject({ name: { tr: 'Ayşe Kafe & Pastane', en: 'Ayse Cafe', az: 'Ayşe Kafe' }, description: { tr: 'Kahve', en: 'Coffee' } });
    expect(generalSaveRequest({ ...base, name: 'Yeni' }, base, fresh, 'b1', null, cats).body.name).toBe('Yeni');
  });

  it('lays a changed social account on the stored ones as read now', () => {
    const now = { ...business, socialMedia: { instagram: 'aysekafe', facebook: 'aysekafe.fb', tiktok: 'ayse' } };
    const { body } = generalSaveRequest({ ...base, instagram: 'ayse.kafe' }, base, { business: now, record: now }, 'b1', null, cats);
    expect(body.socialMedia).toEqual({ instagram: 'ayse.kafe', facebook: 'aysekafe.fb', tiktok: 'ayse' });
  });

  it('sends stored categories unknown to the catalogue back as stored unless they were changed', () => {
    const odd = { ...business, categoryId: 'uzay-istasyonu', categoryIds: ['uzay-istasyonu'], primaryCategoryId: 'uzay-istasyonu' };
    const form = formFromRecord(odd, odd);
    expect(form.categoryIds).toEqual(['restaurant']);
    const kept = generalSaveRequest({ ...form, phone: '+90 555' }, form, { business: odd, record: odd }, 'b1', null, { categoryIds: form.categoryIds, primaryCategoryId: form.primaryCategoryId });
    expect(kept.body).toMatchObject({ phone: '+90 555', categoryId: 'uzay-istasyonu', categoryIds: ['uzay-istasyonu'], primaryCategoryId: 'uzay-istasyonu' });
    const changed = generalSaveRequest({ ...form, categoryIds: ['cafe'], primaryCategoryId: 'cafe' }, form, { business: odd, record: odd }, 'b1', null, { categoryIds: ['cafe'], primaryCategoryId: 'cafe' });
    expect(changed.body).toMatchObject({ categoryId: 'cafe', categoryIds: ['cafe'], primaryCategoryId: 'cafe' });
  });

  it("sends a branch its own record, never the business's slug, categories, web site, social media or the e-mail and city it shows", () => {
    const branch = business.branches[0];
    const form = formFromRecord(branch, business);
    const edited = { ...form, slug: 'yeni', website: 'https://x.test', instagram: 'x', categoryIds: ['cafe'], phone: '1', locationSet: true };
    const req = generalSaveRequest(edited, form, { business, record: branch }, 'b1', 'br1', cats, 'yeni');
    expect(req.method).toBe('PATCH');
    expect(req.path).toBe('/api/vendor/businesses/branches?businessId=b1');
    expect(req.body).toEqual({
      id: 'br1',
      name: 'Merkez',
      description: '',
      phone: '1',
      email: '',
      whatsapp: '',
      address: '',
      district: 'Kadıköy',
      location: { lat: form.locationLat, lng: form.locationLng },
    });
  });
});

describe('dirty rules and saving all', () => {
  const none: DirtyFlags = { general: false, hours: false, features: false, gallery: false, payment: false };

  it('compares general lists element by element', () => {
    const base = formFromRecord(business, business);
    expect(generalDirty({ ...base, categoryIds: [...base.categoryIds] }, base)).toBe(false);
    expect(generalDirty({ ...base, categoryIds: [...base.categoryIds, 'x'] }, base)).toBe(true);
    expect(generalDirty({ ...base, locationLat: 41 }, base)).toBe(true);
  });

  it.each([
    ['payment', { features: true }, true],
    ['payment', { payment: true }, true],
    ['features', { payment: true }, false],
    ['about', { general: true }, false],
    ['gallery', { gallery: true }, true],
  ] as const)('tab %s with %j is dirty: %s', (tab, flags, dirty) => {
    expect(tabDirty(tab, { ...none, ...flags })).toBe(dirty);
  });

  it('saves general, hours, gallery, payment, features in order and stops at a failure', async () => {
    const all: DirtyFlags = { general: true, hours: true, features: true, gallery: true, payment: true };
    expect(saveAllOrder({ ...all, payment: false })).toEqual(['general', 'hours', 'gallery', 'features']);
    // The payment save writes the features as well: they are not written twice.
    expect(saveAllOrder(all)).toEqual(['general', 'hours', 'gallery', 'payment']);
    const ran: string[] = [];
    const ok = await saveAll(all, async (k) => (ran.push(k), k !== 'gallery'));
    expect(ok).toBe(false);
    expect(ran).toEqual(['general', 'hours', 'gallery']);
  });
});

describe('hours', () => {
  it('reads day names in any case, dotted capital İ included, the later entry winning', () => {
    const week = normalizeWeek([
      { day: 'pazartesi', open: '09:00', close: '17:00' },
      { day: 'PAZARTESİ', timeRanges: [{ open: '10:00', close: '12:00' }, { open: '', close: '13:00' }] },
      { day: 'CUMARTESİ', closed: true },
      { day: 'Funday', open: '01:00', close: '02:00' },
    ]);
    expect(week).toHaveLength(7);
    expect(week[0]).toEqual({ day: 'Pazartesi', closed: false, timeRanges: [{ open: '10:00', close: '12:00' }] });
    expect(week[5]).toEqual({ day: 'Cumartesi', closed: true, timeRanges: [] });
    expect(week[6].closed).toBe(true);
  });

  it('takes general hours from the working hours when the channel list is empty', () => {
    const hours = channelHoursFrom(
      { workingHours: [{ day: 'Salı', open: '08:00', close: '16:00' }], channelWorkingHours: { general: [], parking: [{ day: 'Pazar', open: '00:00', close: '23:59' }] } },
      {},
    );
    expect(Object.keys(hours)).toEqual(['general', 'parking']);
    expect(hours.general?.[1].closed).toBe(false);
  });

  it('keeps Saturday open in the weekday presets', () => {
    expect(HOUR_PRESETS.weekdays8()[5].closed).toBe(false);
    expect(HOUR_PRESETS.weekdays8()[6].closed).toBe(true);
  });

  it.each([
    [{}, {}, {}, ['general']],
    [{ products: [{ id: 1 }] }, {}, {}, ['general', 'menu']],
    [{}, { order: true, appointment: true, parking: true }, { rooms: true }, ['general', 'menu', 'services', 'rooms', 'parking']],
    [{ services: [{ id: 1 }] }, { parking: false }, { rooms: false }, ['general', 'services']],
  ])('visible channels of %j %j %j', (b, switches, modules, channels) => {
    expect(visibleChannels(b, switches, modules)).toEqual(channels);
  });
});

describe('features', () => {
  const names = (k: string) => ({ order: 'Sipariş', appointment: 'Randevu' })[k] ?? k;

  it('names the missing requirements', () => {
    expect(dependencyReason('qrMenu', { order: false }, {}, 'cafe', names, 'Önce {parent} açılmalı')).toBe('Önce Sipariş açılmalı');
    expect(dependencyReason('campaigns', {}, {}, 'cafe', names, 'Önce {parent} açılmalı')).toBe('Önce Sipariş / Randevu açılmalı');
    expect(dependencyReason('campaigns', {}, { appointment: true }, 'cafe', names, 'x {parent}')).toBeNull();
  });

  it.each([
    ['order off with qrMenu and delivery on', { order: true, qrMenu: true, delivery: true, cargo: false }, ['qrMenu', 'delivery']],
    ['order off with campaigns and appointment on', { order: true, campaigns: true, appointment: true }, []],
    ['order off with campaigns alone', { order: true, campaigns: true }, ['campaigns']],
  ])('%s', (_, switches, dependants) => {
    expect(dependantsOf('order', switches, 'cafe')).toEqual(dependants);
  });
});

describe('switching a feature off', () => {
  // The question names exactly what is switched off: a dependant on only in the
  // modules is not in the record, so it is neither named nor written.
  it.each([
    ['a dependant in the record', { appointment: true, campaigns: true }, {}, ['campaigns'], { appointment: false, campaigns: false }],
    ['a dependant on only in the modules', { appointment: true }, { campaigns: true }, [], { appointment: false }],
    ['a dependant the record holds off over the modules', { appointment: true, campaigns: false }, { campaigns: true }, [], { appointment: false, campaigns: false }],
    ['a dependant the record holds on over the modules', { appointment: true, campaigns: true }, { campaigns: false }, ['campaigns'], { appointment: false, campaigns: false }],
    ['another one-of key on in the modules', { appointment: true, campaigns: true }, { order: true }, [], { appointment: false, campaigns: true }],
  ])('%s', (_, switches, modules, dependants, next) => {
    expect(switchOffPlan('appointment', switches, modules, 'cafe')).toEqual({ dependants, next });
  });
});

describe('gallery', () => {
  it('shows the business’s gallery also with a branch selected', () => {
    expect(galleryFrom(business)).toEqual(['/uploads/b1.jpg']);
  });

  it('adds none of a batch whose second file fails', async () => {
    const files = ['a', 'b', 'c'].map((n) => new File(['x'], `${n}.png`));
    const sent: string[] = [];
    const upload = async (f: File) => {
      sent.push(f.name);
      if (f.name === 'b.png') throw new Error('Dosya yüklenemedi.');
      return `/uploads/${f.name}`;
    };
    await expect(uploadBatch(files, upload)).rejects.toThrow('Dosya yüklenemedi.');
    expect(sent).toEqual(['a.png', 'b.png']);
    await expect(uploadBatch(files.slice(0, 1), upload)).resolves.toEqual(['/uploads/a.png']);
  });
});

describe('category picker', () => {
  const groupOf = (id: string) => ({ barber: 'beauty', beauty_salon: 'beauty', cafe: 'food', bakery: 'food' })[id] ?? null;

  it.each([
    ['same group replaces', ['barber'], 'barber', 'beauty_salon', ['beauty_salon'], 'beauty_salon'],
    ['other group adds, primary stays', ['barber'], 'barber', 'cafe', ['barber', 'cafe'], 'barber'],
    ['choosing the primary again removes it', ['barber', 'cafe'], 'barber', 'barber', ['cafe'], 'cafe'],
  ])('%s', (_, selected, primary, id, ids, newPrimary) => {
    expect(toggleCategory(selected, primary, id, groupOf)).toEqual({ categoryIds: ids, primaryCategoryId: newPrimary });
  });

  it('groups the read categories and falls back to the built-in tree', () => {
    const groups = categoryGroupsFrom(
      { categories: [{ categoryId: 'g', name: 'G' }, { categoryId: 7, parentCategoryId: 'g', name: { tr: 'Yedi' } }] },
      [],
    );
    expect(groups).toHaveLength(1);
    expect(groups[0].children.map((c) => c.categoryId)).toEqual(['7']);
    const builtIn = [{ categoryId: 'x', parentCategoryId: null, name: 'X', icon: '', isSelectable: false, children: [] }];
    expect(categoryGroupsFrom({ categories: [] }, builtIn)).toEqual(builtIn);
  });
});

describe('settings answers of another shape', () => {
  const business = (over: Record<string, unknown>) => ({ businesses: [{ id: 'b1', name: 'Ayşe Kafe', ...over }] });

  it('takes the first business as stored, names per language and all', () => {
    const stored = { id: 'b1', name: { tr: 'Ayşe Kafe', en: 'Ayse Cafe' }, phone: 212, branches: [{ id: 'br1', name: 'Merkez' }] };
    expect(v.parse(SettingsBusinessAnswer, { businesses: [stored, { id: 'b2' }] })).toBe(stored);
    expect(v.parse(SettingsBusinessAnswer, [])).toBeNull();
  });

  it.each<[string, v.GenericSchema, unknown]>([
    ['a business named by a list', SettingsBusinessAnswer, business({ name: ['Ayşe Kafe'] })],
    ['a description per language with a number in it', SettingsBusinessAnswer, business({ description: { tr: 5 } })],
    ['a phone as an object', SettingsBusinessAnswer, business({ phone: { mobile: '0532' } })],
    ['an instagram account as a list', SettingsBusinessAnswer, business({ socialMedia: { instagram: ['ayse'] } })],
    ['a branch named by a list', SettingsBusinessAnswer, business({ branches: [{ id: 'br1', name: ['Merkez'] }] })],
    ['a branch without an id', SettingsBusinessAnswer, business({ branches: [{ name: 'Merkez' }] })],
    ['a day of hours with a time as a number', SettingsBusinessAnswer, business({ workingHours: [{ day: 'Pazartesi', timeRanges: [{ open: 9, close: { h: 18 } }] }] })],
    ['channel hours that are no list', SettingsBusinessAnswer, business({ channelWorkingHours: { menu: 'her gün' } })],
    ['a category without an id', CategoriesAnswer, { categories: [{ name: 'no id' }] }],
    ['a category named by a list', CategoriesAnswer, { categories: [{ categoryId: 'c', name: ['Kafe'] }] }],
  ])('fails the read on %s', (_name, schema, answer) => {
    expect(() => parseAnswer(schema, answer)).toThrow(AnswerShapeError);
  });

  it('reads a save over a record of another shape as the read failing, never as emptied fields', () => {
    const stored = { id: 'b1', name: 'Ayşe Kafe', email: 'a@b.c' };
    const form = formFromRecord(stored, stored);
    const odd = { ...stored, email: { work: 'a@b.c' } };
    expect(() => generalSaveRequest({ ...form, phone: '1' }, form, { business: odd, record: odd }, 'b1', null, { categoryIds: [], primaryCategoryId: '' })).toThrow(AnswerShapeError);
  });
});

describe('hours with a time left empty', () => {
  const week = (): Week => closedWeek().map((d, i) => (i < 3 ? { ...d, closed: false, timeRanges: [{ open: '09:00', close: '17:00' }] } : d));

  it('names the first open day with an empty time, and its channel', () => {
    const general = week();
    expect(incompleteDay({ general })).toBeNull();
    const menu = week();
    menu[2] = { ...menu[2], timeRanges: [{ open: '09:00', close: '17:00' }, { open: '', close: '22:00' }] };
    expect(incompleteDay({ general, menu })).toEqual({ channel: 'menu', day: 2 });
    const parking = week();
    parking[1] = { ...parking[1], timeRanges: [{ open: '09:00', close: '' }] };
    expect(incompleteDay({ general, menu, parking })).toEqual({ channel: 'parking', day: 1 });
    // A closed day's ranges are not sent, so they do not count.
    const closed = week();
    closed[1] = { ...closed[1], closed: true, timeRanges: [{ open: '', close: '' }] };
    expect(incompleteDay({ general: closed })).toBeNull();
  });
});

describe('hours to save', () => {
  const open = (from: string, to: string) => ({ closed: false, timeRanges: [{ open: from, close: to }] });
  const week = (over: Record<number, { closed: boolean; timeRanges: { open: string; close: string }[] }> = {}): Week =>
    closedWeek().map((d, i) => (over[i] ? { day: d.day, ...over[i] } : d));

  it('keeps a day and a channel changed elsewhere and lays only the edited day on them', () => {
    const loaded = { general: week({ 0: open('08:00', '17:00') }) };
    const edited = { general: week({ 0: open('09:30', '17:00') }) };
    const fresh = { general: week({ 0: open('08:00', '17:00'), 6: open('10:00', '14:00') }), menu: week({ 1: open('11:00', '15:00') }) };
    const next = hoursToSave(fresh, loaded, edited);
    expect(next.general?.[0]).toEqual({ day: 'Pazartesi', ...open('09:30', '17:00') });
    expect(next.general?.[6]).toEqual({ day: 'Pazar', ...open('10:00', '14:00') });
    expect(next.menu).toEqual(fresh.menu);
  });

  it('adds a channel the owner filled that the stored hours lack', () => {
    const parking = week({ 2: open('00:00', '23:59') });
    expect(hoursToSave({ general: week() }, { general: week() }, { general: week(), parking }).parking).toEqual(parking);
  });
});
