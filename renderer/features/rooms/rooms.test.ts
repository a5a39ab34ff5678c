import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { RoomsAnswer } from '@/lib/resources';
import { AMENITY_GROUPS, hotelFacilities, nameIn, roomAmenities } from '@/features/rooms/roomCatalogue';
import {
  amenityLabel,
  applyRoomChange,
  emptyRoomForm,
  HotelSettingsAnswer,
  normaliseAmenities,
  roomEntry,
  roomForm,
  resourcesOf,
  roomOf,
  settingsBody,
  settingsChange,
  settingsDirty,
  settingsForm,
  usableImages,
  withAmenity,
  withoutAmenity,
} from '@/features/rooms/rooms';

describe('amenity texts', () => {
  it.each<[string, string]>([
    ['wi-fi', 'WiFi'],
    ['ücretsiz wifi', 'WiFi'],
    ['  WIFI  ', 'WiFi'],
    ['Wİ-Fİ', 'WiFi'],
    ['smart_tv', 'Smart TV'],
    ['SAÇ   KURUTMA', 'Saç Kurutma Makinesi'],
    ['sac kurutma makinesi', 'Saç Kurutma Makinesi'],
    ['nespresso', 'Çay/Kahve Makinesi'],
    ['  İLK yardım ', 'İlk Yardım Kiti'],
    ['Masaj koltuğu', 'Masaj koltuğu'],
    ['   ', ''],
    ['x'.repeat(80), 'x'.repeat(60)],
  ])('%j reads as %j', (text, label) => {
    expect(amenityLabel(text)).toBe(label);
  });

  it('keeps a room free of duplicates, empties and more than 30 entries', () => {
    expect(normaliseAmenities(['wifi', 'Klima', ' WIFI ', 'wi-fi', '', 'klima', 'Masaj', 'masaj', 7])).toEqual(['WiFi', 'Klima', 'Masaj']);
    const many = Array.from({ length: 40 }, (_, i) => `Özel ${i}`);
    expect(normaliseAmenities(many)).toHaveLength(30);
  });

  it('adds a typed amenity once and removes every entry with the same text', () => {
    expect(withAmenity(['WiFi'], 'ücretsiz wifi')).toEqual(['WiFi']);
    expect(withAmenity(['WiFi'], '  ')).toEqual(['WiFi']);
    expect(withAmenity(['WiFi'], 'balcony')).toEqual(['WiFi', 'Balkon']);
    expect(withoutAmenity(['WiFi', 'wifi', 'Balkon'], 'WiFi')).toEqual(['Balkon']);
  });

  it('holds 42 room amenities in 8 groups and 22 facilities, each id once', () => {
    expect(roomAmenities).toHaveLength(42);
    expect(new Set(roomAmenities.map((e) => e.id)).size).toBe(42);
    expect(AMENITY_GROUPS.map((g) => g.id)).toEqual(['basic', 'bathroom', 'view', 'comfort', 'policy', 'comfort_items', 'safety', 'connectivity']);
    expect(roomAmenities.every((e) => AMENITY_GROUPS.some((g) => g.id === e.group))).toBe(true);
    expect(hotelFacilities).toHaveLength(22);
    expect(new Set(hotelFacilities.map((e) => e.id)).size).toBe(22);
    // Every label and alias reads back as its own entry's label.
    for (const e of roomAmenities) for (const t of [e.label, e.id, ...e.aliases]) expect(amenityLabel(t)).toBe(e.label);
    expect(nameIn(roomAmenities[0].names, 'en')).toBe('Wi-Fi');
    expect(nameIn(roomAmenities[0].names, 'de')).toBe('WiFi');
  });
});

describe('rooms from resources', () => {
  it('fills defaults and reads the price from pricePerUnit, else pricePerNight', () => {
    expect(roomOf({ id: 'r1', name: 'Oda 1' })).toMatchObject({ type: 'double', capacity: 2, pricePerUnit: 0, status: 'available', amenities: [] });
    expect(roomOf({ id: 'r1', pricePerNight: 900 }).pricePerUnit).toBe(900);
    expect(roomOf({ id: 'r1', pricePerUnit: 750, pricePerNight: 900 }).pricePerUnit).toBe(750);
  });

  it('reads a room named per language, and no answer as no rooms', () => {
    expect(v.parse(RoomsAnswer, { resources: [{ id: 4, name: { tr: 'Deniz Süit', en: 'Sea Suite' }, capacity: '3' }] })).toMatchObject([
      { id: '4', name: { tr: 'Deniz Süit', en: 'Sea Suite' }, capacity: 3 },
    ]);
    expect(v.parse(RoomsAnswer, null)).toEqual([]);
  });

  it.each<[string, unknown]>([
    ['a room named by a list', { resources: [{ id: 'r1', name: ['Oda'] }] }],
    ['a room named by an object of numbers', { resources: [{ id: 'r1', name: { tr: 101 } }] }],
    ['a description per language', { resources: [{ id: 'r1', description: { tr: 'Geniş' } }] }],
    ['a capacity that reads as no number', { resources: [{ id: 'r1', capacity: 'iki' }] }],
    ['images that are no list', { resources: [{ id: 'r1', images: '/a.jpg' }] }],
    ['an entry that is no record', { resources: [null] }],
    ['resources that are no list', { resources: 'yok' }],
  ])('fails the read on %s, and a write over that list never starts', (_name, answer) => {
    expect(v.safeParse(RoomsAnswer, answer).success).toBe(false);
    expect(() => applyRoomChange(resourcesOf(answer), { kind: 'delete', id: 'r1' })).toThrow(AnswerShapeError);
  });

  it.each<[string, string, string[], string[]]>([
    ['the list without placeholders', '/a.jpg', ['/placeholder.svg', 'https://cdn.test/x.jpg', '/placeholders/room.png'], ['https://cdn.test/x.jpg']],
    ['the single image when the list is empty', '/uploads/r.jpg', [], ['/uploads/r.jpg']],
    ['nothing when the single image is a placeholder', 'https://x.test/img/placeholder.svg?v=2', [], []],
    ['nothing when the single image is empty', '', [], []],
  ])('usable images: %s', (_name, image, images, usable) => {
    expect(usableImages({ image, images })).toEqual(usable);
  });
});

describe('the room a dialog saves', () => {
  it('trims the name, keeps capacity at least 1, and normalises amenities', () => {
    const form = { ...emptyRoomForm(), name: '  Deniz Süit ', capacity: '0', price: '0', amenities: ['wifi', 'WiFi', 'x'.repeat(80)], images: [' /a.jpg ', ''] };
    expect(roomEntry(form, null)).toMatchObject({
      id: '',
      name: 'Deniz Süit',
      capacity: 1,
      pricePerUnit: 0,
      amenities: ['WiFi', 'x'.repeat(60)],
      images: ['/a.jpg'],
      image: '/a.jpg',
    });
    expect(roomEntry({ ...form, capacity: '' }, 'r9')).toMatchObject({ id: 'r9', capacity: 1, pricePerUnit: 0 });
  });

  it.each<[string, Partial<ReturnType<typeof emptyRoomForm>>, Record<string, unknown> | null]>([
    ['Turkish decimals', { price: '1.250,50', areaM2: '22,5', floorNumber: '12' }, { pricePerUnit: 1250.5, areaM2: 22.5, floorNumber: 12 }],
    ['a floor below the ground', { floorNumber: '-1' }, { floorNumber: -1 }],
    ['blank area and floor', { areaM2: '', floorNumber: '' }, { areaM2: null, floorNumber: null }],
    ['a capacity with a fraction', { capacity: '2,5' }, null],
    ['a capacity that is no number', { capacity: 'iki' }, null],
    ['a negative area', { areaM2: '-5' }, null],
    ['a floor with a fraction', { floorNumber: '1,5' }, null],
    ['a lone minus as floor', { floorNumber: '-' }, null],
    ['a price that is no amount', { price: 'abc' }, null],
  ])('number fields: %s', (_name, change, saved) => {
    const entry = roomEntry({ ...emptyRoomForm(), name: 'Oda', ...change }, 'r1');
    if (saved === null) expect(entry).toBeNull();
    else expect(entry).toMatchObject(saved);
  });

  it('shows stored numbers as the fields read them back, so an unchanged room saves the same numbers', () => {
    const room = roomOf({ id: 'r1', name: 'Oda', pricePerUnit: 2.125, areaM2: 22.5, floorNumber: -1, capacity: 3 });
    const form = roomForm(room);
    expect(form).toMatchObject({ price: '2,125', areaM2: '22,5', floorNumber: '-1', capacity: '3' });
    expect(roomEntry(form, 'r1')).toMatchObject({ pricePerUnit: 2.125, areaM2: 22.5, floorNumber: -1, capacity: 3 });
  });

  it('starts editing from the usable images and normalised amenities', () => {
    const room = roomOf({ id: 'r1', name: 'Oda', images: ['/placeholder.svg', '/b.jpg'], amenities: ['wi-fi', 'WiFi', 'balkon'] });
    expect(roomForm(room)).toMatchObject({ images: ['/b.jpg'], amenities: ['WiFi', 'Balkon'] });
  });

  // Another user added r3, renamed r2 and described r1 after the page read the list.
  const fresh = [
    { id: 'r1', name: 'Oda 1', businessId: 'b2', extra: 'kept', description: 'Başkasının yazdığı' },
    { id: 'r2', name: 'Oda 2 (yeni ad)' },
    { id: 'r3', name: 'Başkasının eklediği oda' },
  ];
  const loaded = { id: 'r1', name: 'Oda 1', description: '' };

  it.each<[string, Parameters<typeof applyRoomChange>[1], unknown[] | null]>([
    ['an edit changes only the fields the user changed in that room', { kind: 'save', loaded, entry: { ...loaded, name: 'Oda 1 Deluxe' } }, [
      { id: 'r1', name: 'Oda 1 Deluxe', businessId: 'b2', extra: 'kept', description: 'Başkasının yazdığı' },
      fresh[1],
      fresh[2],
    ]],
    ['a new room is appended with its empty id', { kind: 'save', loaded: null, entry: { id: '', name: 'Yeni' } }, [...fresh, { id: '', name: 'Yeni' }]],
    ['a delete removes only that room', { kind: 'delete', id: 'r2' }, [fresh[0], fresh[2]]],
    ['an edited room deleted elsewhere is not written back', { kind: 'save', loaded: { id: 'r9', name: 'Oda 9' }, entry: { id: 'r9', name: 'Geri' } }, null],
  ])('%s', (_name, change, expected) => {
    expect(applyRoomChange(fresh, change)).toEqual(expected);
  });
});

describe('hotel settings form', () => {
  it.each<[string, Record<string, unknown> | null, Partial<ReturnType<typeof settingsForm>>]>([
    ['a percentage without an amount', { reservationDepositAmount: 0, reservationDepositPercent: 20 }, { depositMode: 'percent', depositAmount: '0', depositPercent: '20' }],
    ['an amount wins over a percentage', { reservationDepositAmount: 150, reservationDepositPercent: 20 }, { depositMode: 'fixed', depositAmount: '150', depositPercent: '0' }],
    ['a percentage with decimals, in the field’s notation', { reservationDepositPercent: 2.5 }, { depositMode: 'percent', depositPercent: '2,5' }],
    ['an amount with decimals', { reservationDepositAmount: 1250.5 }, { depositMode: 'fixed', depositAmount: '1250,5' }],
    ['neither', { reservationDepositAmount: 0, reservationDepositPercent: 0 }, { depositMode: 'none', depositAmount: '0', depositPercent: '0' }],
    ['missing times and facilities', {}, { checkInTime: '14:00', checkOutTime: '11:00', facilities: [] }],
    ['stored times', { checkInTime: '15:00', checkOutTime: '12:00', facilities: ['spa'] }, { checkInTime: '15:00', checkOutTime: '12:00', facilities: ['spa'] }],
    ['no answer', null, { depositMode: 'none', checkInTime: '14:00' }],
  ])('%s', (_name, answer, form) => {
    expect(settingsForm(answer)).toMatchObject(form);
  });

  it.each<[string, unknown]>([
    ['facilities that are no list', { facilities: 'wifi' }],
    ['a facility per language', { facilities: [{ tr: 'Havuz' }] }],
    ['a check-in time as an object', { checkInTime: { hour: 14 } }],
    ['a deposit that reads as no amount', { reservationDepositAmount: 'yüz' }],
  ])('fails the read on %s', (_name, answer) => {
    expect(v.safeParse(HotelSettingsAnswer, answer).success).toBe(false);
    expect(() => settingsForm(answer)).toThrow(AnswerShapeError);
  });

  const stored = settingsForm({ reservationDepositPercent: 20, facilities: ['spa', 'atm'] });

  it.each<[string, Partial<ReturnType<typeof settingsForm>>, boolean]>([
    ['facilities in another order', { facilities: ['atm', 'spa'] }, false],
    ['the amount while in percent mode', { depositAmount: '99' }, false],
    ['another percentage', { depositPercent: '25' }, true],
    ['another mode', { depositMode: 'none' }, true],
    ['another check-out time', { checkOutTime: '10:30' }, true],
    ['one facility more', { facilities: ['spa', 'atm', 'bar'] }, true],
  ])('%s is dirty: %s', (_name, change, dirty) => {
    expect(settingsDirty({ ...stored, ...change }, stored)).toBe(dirty);
  });

  it('refuses a cleared time or a text that reads as none, and sends a typed time as a time', () => {
    expect(settingsBody({ ...stored, checkInTime: '' })).toBeNull();
    expect(settingsBody({ ...stored, checkOutTime: '' })).toBeNull();
    // The form keeps what was typed: a time its field could not read is never sent as the one before it.
    expect(settingsBody({ ...stored, checkInTime: '25:00' })).toBeNull();
    expect(settingsBody({ ...stored, checkOutTime: '11:6x' })).toBeNull();
    expect(settingsBody({ ...stored, checkInTime: '930' })).toMatchObject({ checkInTime: '09:30' });
  });

  it('sends only the chosen mode’s figure', () => {
    expect(settingsBody({ ...stored, depositMode: 'none' })).toMatchObject({ reservationDepositAmount: 0, reservationDepositPercent: 0 });
    expect(settingsBody({ ...stored, depositMode: 'fixed', depositAmount: '250' })).toMatchObject({ reservationDepositAmount: 250, reservationDepositPercent: 0 });
    expect(settingsBody(stored)).toEqual({
      reservationDepositAmount: 0,
      reservationDepositPercent: 20,
      checkInTime: '14:00',
      checkOutTime: '11:00',
      facilities: ['spa', 'atm'],
    });
  });

  it.each<[string, string, number | null]>([
    ['a Turkish decimal', '2,5', 2.5],
    ['three decimals', '2,125', 2.125],
    ['a whole percentage', '100', 100],
    ['over 100', '150', null],
    ['a negative one', '-5', null],
    ['no number', 'abc', null],
  ])('reads the percentage as the kit reader does: %s', (_name, text, percent) => {
    const body = settingsBody({ ...stored, depositPercent: text });
    if (percent === null) expect(body).toBeNull();
    else expect(body).toMatchObject({ reservationDepositPercent: percent });
  });

  // Stored elsewhere after the form was filled: another check-in time and one more facility.
  const storedNow = { reservationDepositAmount: 0, reservationDepositPercent: 20, checkInTime: '15:00', checkOutTime: '11:00', facilities: ['spa', 'atm', 'bar'] };
  const filled = settingsForm({ reservationDepositPercent: 20, checkInTime: '14:00', checkOutTime: '11:00', facilities: ['spa', 'atm'] });

  it.each<[string, Partial<ReturnType<typeof settingsForm>>, Record<string, unknown>]>([
    ['another check-out time keeps the stored check-in time and facilities', { checkOutTime: '10:30' }, { ...storedNow, checkOutTime: '10:30' }],
    ['a ticked facility is added to the stored ones', { facilities: ['spa', 'atm', 'sauna'] }, { ...storedNow, facilities: ['spa', 'atm', 'bar', 'sauna'] }],
    ['a cleared facility is taken out of the stored ones', { facilities: ['atm'] }, { ...storedNow, facilities: ['atm', 'bar'] }],
    ['a fixed deposit replaces the percentage', { depositMode: 'fixed', depositAmount: '500' }, { ...storedNow, reservationDepositAmount: 500, reservationDepositPercent: 0 }],
    ['the user’s own check-in time wins', { checkInTime: '13:00' }, { ...storedNow, checkInTime: '13:00' }],
  ])('a settings save over the stored ones: %s', (_name, change, written) => {
    expect(settingsChange(storedNow, filled, { ...filled, ...change })).toEqual(written);
  });
});
