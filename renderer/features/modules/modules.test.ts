import { describe, expect, it } from 'vitest';
import {
  choiceOf,
  choiceOverStored,
  dependantsOf,
  featureLabel,
  keepForType,
  modulesPath,
  modulesShown,
  moduleStatus,
  sameModules,
  switchedOff,
} from '@/features/modules/modules';

describe('modules a type offers in this build', () => {
  it.each<[string, string[]]>([
    ['hotel', ['rooms', 'housekeeping', 'valet', 'roomCharge', 'reservation']],
    // Inventory's build switch falls back to off.
    ['market', ['pos']],
    // So does the ticket's.
    ['venue', ['reservation']],
    ['classic', []],
    ['unknown-type', []],
  ])('%s', (type, shown) => {
    expect(modulesShown(type)).toEqual(shown);
  });
});

describe('a module status line', () => {
  it.each<[string, string, Record<string, unknown>, Record<string, unknown>, string, unknown]>([
    ['on', 'rooms', { rooms: true }, {}, 'hotel', { kind: 'on' }],
    ['off with nothing missing', 'rooms', {}, {}, 'hotel', { kind: 'off' }],
    ['off and blocked by its parent', 'housekeeping', { rooms: false }, {}, 'hotel', { kind: 'blocked', missing: ['rooms'] }],
    ['a parent switched on in the features counts', 'valet', {}, { rooms: true }, 'hotel', { kind: 'off' }],
    ['a type rule that does not apply', 'reservation', {}, {}, 'venue', { kind: 'off' }],
    ['reservation needs rooms in a hotel', 'reservation', {}, {}, 'hotel', { kind: 'blocked', missing: ['rooms'] }],
    ['the platform switched it off', 'inventory', { inventory: true }, {}, 'market', { kind: 'platformOff' }],
  ])('%s', (_, key, switches, features, type, expected) => {
    expect(moduleStatus(key, switches, features, type)).toEqual(expected);
  });
});

describe('switching off', () => {
  it('takes the dependants that are on with it', () => {
    const on = { rooms: true, housekeeping: true, valet: true, roomCharge: false };
    expect(dependantsOf('rooms', on, 'hotel')).toEqual(['housekeeping', 'valet']);
    expect(switchedOff(on, 'rooms', 'hotel')).toEqual({ rooms: false, housekeeping: false, valet: false, roomCharge: false });
  });

  it('respects a rule limited to types', () => {
    expect(dependantsOf('rooms', { rooms: true, reservation: true }, 'hotel')).toEqual(['reservation']);
    expect(dependantsOf('rooms', { rooms: true, reservation: true }, 'venue')).toEqual([]);
  });

  it('drops a one-of dependant only when no other listed key is on', () => {
    expect(dependantsOf('order', { order: true, campaigns: true }, 'cafe')).toEqual(['campaigns']);
    expect(dependantsOf('order', { order: true, appointment: true, campaigns: true }, 'cafe')).toEqual([]);
  });
});

describe('a change of type', () => {
  it.each<[string, Record<string, unknown>, string, Record<string, unknown>]>([
    ['hotel to cafe leaves nothing on', { rooms: true, housekeeping: true, pos: false }, 'cafe', {}],
    ['keeps what the new type offers', { rooms: true, roomCharge: true, valet: true }, 'apart', { rooms: true, roomCharge: true }],
    ['drops a module the build switched off', { pos: true, inventory: true }, 'market', { pos: true }],
  ])('%s', (_, switches, type, kept) => {
    expect(keepForType(switches, type)).toEqual(kept);
  });
});

describe('unsaved edits', () => {
  it.each<[Record<string, unknown>, Record<string, unknown>, boolean]>([
    [{ pos: true }, { pos: true, rooms: false }, true],
    [{ pos: true, rooms: true }, { rooms: true, pos: true }, true],
    [{}, { pos: false }, true],
    [{ pos: true }, {}, false],
  ])('%j against %j: same %s', (a, b, same) => {
    expect(sameModules(a, b)).toBe(same);
  });
});

it('names a feature by its feature text, else its module text, else the key', () => {
  const texts = { featureNames: { campaigns: 'Kampanya Yönetimi' }, modules: { rooms: 'Oda / Konaklama' } };
  expect(['campaigns', 'rooms', 'order', 'toString'].map((k) => featureLabel(k, texts))).toEqual(['Kampanya Yönetimi', 'Oda / Konaklama', 'order', 'toString']);
});

it('encodes the slug of the save', () => {
  expect(modulesPath('ayşe kafe/1')).toBe('/api/businesses/ay%C5%9Fe%20kafe%2F1/modules');
});

describe('a save over the business as stored now', () => {
  const hotel = { id: 'b2', businessType: 'hotel', modules: { rooms: true, housekeeping: true } };
  const loaded = choiceOf(hotel);
  const on = (modules: Record<string, boolean>) => Object.keys(modules).filter((k) => modules[k]).sort();

  it.each<[string, Record<string, unknown>, (c: typeof loaded) => typeof loaded, string, string[]]>([
    // Valet was switched on elsewhere after the page read the business.
    ['keeps a module switched on elsewhere', { ...hotel, modules: { ...hotel.modules, valet: true } }, (c) => ({ ...c, modules: { ...c.modules, roomCharge: true } }), 'hotel', ['housekeeping', 'roomCharge', 'rooms', 'valet']],
    ["writes the user's own switch off", { ...hotel, modules: { ...hotel.modules, valet: true } }, (c) => ({ ...c, modules: { ...c.modules, housekeeping: false } }), 'hotel', ['rooms', 'valet']],
    ['keeps a type changed elsewhere the user did not touch', { ...hotel, businessType: 'apart' }, (c) => c, 'apart', ['housekeeping', 'rooms']],
    ["a new type keeps only the stored modules it offers", { ...hotel, modules: { ...hotel.modules, valet: true } }, (c) => ({ businessType: 'apart', modules: { ...c.modules, housekeeping: false } }), 'apart', ['rooms']],
  ])('%s', (_, stored, edit, type, modules) => {
    const next = choiceOverStored(stored, loaded, edit(loaded));
    expect(next.businessType).toBe(type);
    expect(on(next.modules)).toEqual(modules);
  });
});
