import { describe, expect, it } from 'vitest';
import {
  depositBody,
  depositFieldText,
  driverState,
  driversKey,
  driverVehicle,
  fareLine,
  newDriverBody,
  placeText,
  readTaxiDeposit,
  requestsKey,
  staffCandidates,
  staffLabel,
  taxiSettingsOf,
  vehicleChoices,
} from '@/features/taxi/taxi';

describe('rides reads by business object id', () => {
  it.each<[string | null, string, string]>([
    ['b4-uuid', '/api/vendor/rides/requests?status=active&businessId=b4-uuid', '/api/vendor/rides/drivers?businessId=b4-uuid'],
    ['a b/ç', '/api/vendor/rides/requests?status=active&businessId=a%20b%2F%C3%A7', '/api/vendor/rides/drivers?businessId=a%20b%2F%C3%A7'],
    [null, '/api/vendor/rides/requests?status=active', '/api/vendor/rides/drivers'],
  ])('%j', (id, requests, drivers) => {
    expect(requestsKey('active', id)).toBe(requests);
    expect(driversKey(id)).toBe(drivers);
  });
});

describe('drivers and vehicles', () => {
  const ali = { id: 'dp1', userId: 'u10', displayName: 'Ali Taksici' };
  const veli = { id: 'dp2', userId: 'u11', user: { name: 'Veli Yol' } };
  const vehicles = [
    { id: 'v1', plate: '34 TKS 001', assignedDriverId: 'u10' },
    { id: 'v2', plate: '34 TKS 002', assignedDriverId: 'u10' },
    { id: 'v3', plate: '34 TKS 003', assignedDriverId: null },
  ];

  it('offers a driver only his own vehicles when he has any, else all', () => {
    expect(vehicleChoices(vehicles, ali).map((v) => v.id)).toEqual(['v1', 'v2']);
    expect(vehicleChoices(vehicles, veli).map((v) => v.id)).toEqual(['v1', 'v2', 'v3']);
    expect(vehicleChoices(vehicles, null).map((v) => v.id)).toEqual(['v1', 'v2', 'v3']);
    expect(vehicleChoices(vehicles, { id: 'dp3' }).map((v) => v.id)).toEqual(['v1', 'v2', 'v3']);
    expect(driverVehicle(vehicles, ali)?.plate).toBe('34 TKS 001');
    expect(driverVehicle(vehicles, veli)).toBeNull();
  });

  it('does not offer staff who already drive', () => {
    const staff = [
      { id: 's1', userId: 'u10', displayName: 'Ali Taksici' },
      { id: 's2', userId: 'u12', user: { name: 'Zehra Er', email: 'zehra@example.com' } },
      { id: 's3', userId: 'u13' },
    ];
    const free = staffCandidates(staff, [ali, veli]);
    expect(free.map((s) => s.id)).toEqual(['s2', 's3']);
    expect(free.map((s) => staffLabel(s, 'Çalışan', 'tr'))).toEqual(['Zehra Er · zehra@example.com', 'Çalışan']);
  });

  it.each<[string | undefined, string]>([
    ['online', 'online'],
    ['busy', 'busy'],
    ['away', 'offline'],
    [undefined, 'offline'],
  ])('reads availability %j as %s', (status, state) => {
    const availability = status ? [{ profileId: 'dp1', status, lastPingAt: '2026-12-13T09:00:00Z' }] : [];
    expect(driverState(availability, 'dp1').state).toBe(state);
  });

  it('sends either the chosen vehicle or a new plate', () => {
    expect(newDriverBody('b4-uuid', 's2', 'v3', '34 X 1')).toEqual({ businessId: 'b4-uuid', staffMemberId: 's2', vehicleId: 'v3' });
    expect(newDriverBody('b4-uuid', 's2', '', ' 34 TKS 009 ')).toEqual({ businessId: 'b4-uuid', staffMemberId: 's2', plate: '34 TKS 009' });
  });
});

describe('request cards', () => {
  it("writes the fare in the panel language's numbers", () => {
    expect(fareLine({ distanceKm: 12.4, durationMinutes: 25, estimatedFareMin: 1250, estimatedFareMax: 1400.5, currency: 'TRY' })).toBe('12,4 km · 25 dk · 1.250 - 1.400,5 TRY');
    expect(fareLine({ distanceKm: 3, durationMinutes: 9, estimatedFareMin: 180, estimatedFareMax: 220, currency: 'TRY' }, 'min')).toBe('3 km · 9 min · 180 - 220 TRY');
    expect(fareLine({ distanceKm: 12.4, durationMinutes: 25, estimatedFareMin: 1250, estimatedFareMax: 1400.5, currency: 'TRY' }, 'min', 'en')).toBe('12.4 km · 25 min · 1,250 - 1,400.5 TRY');
    expect(fareLine(null)).toBeNull();
  });

  it.each<[unknown, unknown, unknown, string | null]>([
    ['Kızılay Meydanı', 'Ankara', 'Çankaya', 'Kızılay Meydanı'],
    ['', 'Ankara', 'Çankaya', 'Ankara / Çankaya'],
    [null, null, 'Çankaya', 'Çankaya'],
    [null, ' ', null, null],
  ])('place %j %j %j', (address, city, district, text) => {
    expect(placeText(address, city, district)).toBe(text);
  });
});

describe('the taxi deposit', () => {
  // Amounts are read with the Turkish reader: "1.250,50" is not 1.25.
  it.each<[string, number | null]>([
    ['1.250,50', 1250.5],
    ['150,5', 150.5],
    ['1.500', 1500],
    ['12,345', 12.35],
    ['0', 0],
    ['', 0],
    ['  ', 0],
    ['-5', null],
    ['abc', null],
  ])('%j is saved as %j', (text, amount) => {
    expect(readTaxiDeposit(text)).toBe(amount);
  });

  it('shows a stored amount above 0 and sends the other settings back unchanged', () => {
    const taxi = taxiSettingsOf({ businesses: [{ businessTypeConfig: { taxi: { depositAmount: 150.5, nightRate: true }, other: 1 } }] });
    expect(depositFieldText(taxi)).toBe('150,5');
    expect(depositFieldText({ depositAmount: 0 })).toBe('');
    expect(depositFieldText({})).toBe('');
    expect(depositBody(taxi, taxi, 200)).toEqual({ businessTypeConfig: { taxi: { depositAmount: 200, nightRate: true } } });
    expect(taxiSettingsOf({ businesses: [{}] })).toEqual({});
  });

  it('writes the deposit over the settings stored now, keeping what changed elsewhere', () => {
    const loaded = { depositAmount: 100, nightRate: true };
    const fresh = { depositAmount: 120, nightRate: false, airportFee: 50 };
    // The user changed the deposit: theirs wins, the rest is as stored now.
    expect(depositBody(fresh, loaded, 75)).toEqual({ businessTypeConfig: { taxi: { depositAmount: 75, nightRate: false, airportFee: 50 } } });
    // Saved unchanged, the deposit stored elsewhere stays.
    expect(depositBody(fresh, loaded, 100)).toEqual({ businessTypeConfig: { taxi: fresh } });
  });
});
