// The taxi rank (b4): ride requests addressed by its object id, drivers with
// vehicles and availability, staff who could drive, and its deposit setting.
function ago(now, minutes) {
  return new Date(now.getTime() - minutes * 60_000).toISOString();
}

export default function seed(state, now) {
  const rank = state.businesses.find((b) => b.id === 'b4');
  rank.businessTypeConfig = { taxi: { depositAmount: 100, nightSurcharge: true } };
  const fare = (distanceKm, durationMinutes, estimatedFareMin, estimatedFareMax) => ({ distanceKm, durationMinutes, estimatedFareMin, estimatedFareMax, currency: 'TRY' });
  const request = (id, status, customerName, minutes, extra) => ({ id, businessId: 'b4-uuid', status, customerName, createdAt: ago(now, minutes), ...extra });
  // The rank's own people: ids like `st2` also name other businesses' records in this world.
  const person = (id, userId, displayName, name, email) => ({ id, businessId: 'b4', userId, displayName, user: { name, email } });
  state.rides = {
    requests: [
      request('rr1', 'searching', 'Selin Arslan', 2, {
        fareSnapshot: fare(12.4, 25, 1250, 1400.5), pickupAddress: 'Kızılay Meydanı, Atatürk Blv. No:1', dropoffCity: 'Ankara', dropoffDistrict: 'Etimesgut',
      }),
      request('rr2', 'searching', 'Abdurrahman Karaosmanoğlu Yıldırımtürk', 6, { fareSnapshot: fare(3.2, 9, 180, 220), pickupCity: 'Ankara', pickupDistrict: 'Çankaya' }),
      request('rr3', 'driver_arriving', null, 15, { fareSnapshot: fare(7, 14, 400, 460), pickupAddress: 'Tunalı Hilmi Cd.', dropoffAddress: 'Esenboğa Havalimanı' }),
      request('rr4', 'completed', 'Burak Çelik', 600, { fareSnapshot: fare(21.9, 32, 1900, 2100), pickupAddress: 'Ulus', dropoffAddress: 'Bilkent' }),
      request('rr5', 'expired', 'Gül Öztürk', 1500, {}),
    ],
    profiles: [
      person('dp1', 'u20', 'Kemal Sürücü', 'Kemal Yılmaz', 'kemal@example.com'),
      person('dp2', 'u21', null, 'Hasan Direksiyon', 'hasan@example.com'),
    ],
    vehicles: [
      { id: 'v1', businessId: 'b4', plate: '06 TKS 001', brand: 'Fiat Egea', assignedDriverId: 'u20' },
      { id: 'v2', businessId: 'b4', plate: '06 TKS 002', brand: 'Toyota Corolla', assignedDriverId: 'u20' },
      { id: 'v3', businessId: 'b4', plate: '06 TKS 003', brand: null, assignedDriverId: null },
    ],
    availability: [
      { profileId: 'dp1', status: 'online', lastPingAt: ago(now, 1) },
      { profileId: 'dp2', status: 'offline', lastPingAt: null },
    ],
    staff: [
      person('st1', 'u20', 'Kemal Sürücü', 'Kemal Yılmaz', 'kemal@example.com'),
      person('st2', 'u22', null, 'Zehra Er', 'zehra@example.com'),
      person('st3', 'u23', 'Murat', 'Murat Kılıç', null),
    ],
  };
}
