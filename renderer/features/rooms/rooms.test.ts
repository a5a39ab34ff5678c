import { describe, expect, it } from 'vitest';
import { AMENITY_GROUPS, hotelFacilities, nameIn, roomAmenities } from '@/features/rooms/roomCatalogue';
import {
  amenityLabel,
  applyRoomChange,
  emptyRoomForm,
  normaliseAmenities,
  roomEntry,
  roomForm,
  roomOf,
  settingsBody,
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
    expect(roomEntry({ ...form, capacity: 'iki' }, 'r9')).toMatchObject({ id: 'r9', capacity: 1, pricePerUnit: 0 });
  });

  it('starts editing from the usable images and normalised amenities', () => {
    const room = roomOf({ id: 'r1', name: 'Oda', images: ['/placeholder.svg', '/b.jpg'], amenities: ['wi-fi', 'WiFi', 'balkon'] });
    expect(roomForm(room)).toMatchObject({ images: ['/b.jpg'], amenities: ['WiFi', 'Balkon'] });
  });

  // Another user added r3 and renamed r2 after the page read the list.
  const fresh = [
    { id: 'r1', name: 'Oda 1', businessId: 'b2', extra: 'kept' },
    { id: 'r2', name: 'Oda 2 (yeni ad)' },
    { id: 'r3', name: 'Başkasının eklediği oda' },
  ];

  it.each<[string, Parameters<typeof applyRoomChange>[1], unknown[]]>([
    ['an edit replaces only that room, keeping its other fields', { kind: 'save', id: 'r1', entry: { id: 'r1', name: 'Oda 1 Deluxe' } }, [
      { id: 'r1', name: 'Oda 1 Deluxe', businessId: 'b2', extra: 'kept' },
      fresh[1],
      fresh[2],
    ]],
    ['a new room is appended with its empty id', { kind: 'save', id: null, entry: { id: '', name: 'Yeni' } }, [...fresh, { id: '', name: 'Yeni' }]],
    ['a delete removes only that room', { kind: 'delete', id: 'r2' }, [fresh[0], fresh[2]]],
    ['an edited room deleted elsewhere is written back', { kind: 'save', id: 'r9', entry: { id: 'r9', name: 'Geri' } }, [...fresh, { id: 'r9', name: 'Geri' }]],
  ])('%s', (_name, change, expected) => {
    expect(applyRoomChange(fresh, change)).toEqual(expected);
  });
});

describe('hotel settings form', () => {
  it.each<[string, Record<string, unknown> | null, Partial<ReturnType<typeof settingsForm>>]>([
    ['a percentage without an amount', { reservationDepositAmount: 0, reservationDepositPercent: 20 }, { depositMode: 'percent', depositAmount: '0', depositPercent: '20' }],
    ['an amount wins over a percentage', { reservationDepositAmount: 150, reservationDepositPercent: 20 }, { depositMode: 'fixed', depositAmount: '150', depositPercent: '0' }],
    ['neither', { reservationDepositAmount: 0, reservationDepositPercent: 0 }, { depositMode: 'none', depositAmount: '0', depositPercent: '0' }],
    ['missing times and facilities', { facilities: 'wifi' }, { checkInTime: '14:00', checkOutTime: '11:00', facilities: [] }],
    ['stored times', { checkInTime: '15:00', checkOutTime: '12:00', facilities: ['spa'] }, { checkInTime: '15:00', checkOutTime: '12:00', facilities: ['spa'] }],
    ['no answer', null, { depositMode: 'none', checkInTime: '14:00' }],
  ])('%s', (_name, answer, form) => {
    expect(settingsForm(answer)).toMatchObject(form);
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
});
