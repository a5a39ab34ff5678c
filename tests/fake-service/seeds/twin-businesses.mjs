// The data of the second business of a kind (model.mjs): a restaurant with a
// QR menu, campaigns, delivery and a pay-it-forward fund (b5), a hotel with
// a car park (b6), a repair service that tracks its jobs (b7) and a taxi
// rank (b8). Names are their own, so a page showing one business's data
// under the other is plain to see. Runs after the areas it adds to (file
// names sort so); ids are new, since seed ids like `st2` already repeat.
import { ago, istanbulDate } from '../clock.mjs';

const at = (now, dayOffset, hhmm) => new Date(`${istanbulDate(now, dayOffset)}T${hhmm}:00+03:00`).toISOString();

function restaurant(state, now) {
  const b5 = state.businesses.find((b) => b.id === 'b5');
  Object.assign(b5, {
    city: 'Ankara',
    district: 'Keçiören',
    deliveryNeighborhoods: ['kecioren-etlik-mah'],
    deliveryZoneSettings: [{ neighborhoodId: 'kecioren-etlik-mah', minOrderAmount: 300, deliveryFee: 35 }],
  });
  Object.assign(b5.branches[0], {
    city: 'Ankara', district: 'Keçiören', address: 'Etlik Caddesi No: 48', isActive: true, isMain: true, qrAutoReleaseMinutes: 60,
    qrTables: [
      { id: 'table_b5_1', name: 'Pencere Önü', status: 'empty', occupiedAt: null },
      { id: 'table_b5_2', name: 'Ocakbaşı', status: 'occupied', occupiedAt: ago(now, 15) },
    ],
  });
  state.products.push(
    { id: 'p51', businessId: 'b5', name: 'Mercimek Çorbası', price: 110, category: 'Çorbalar', isActive: true, stock: null, suspendable: true },
    { id: 'p52', businessId: 'b5', name: 'Adana Kebap', price: 380, category: 'Izgaralar', isActive: true, stock: null },
  );
  const k = state.campaigns[0];
  state.campaigns.push({
    ...k, campaignId: 'k51', businessId: 'b5', name: 'Öğle Menüsü Fırsatı', description: 'Hafta içi öğle saatlerinde',
    discountValue: 10, minOrderAmount: 0, usageCount: 7, maxUsageCount: null, appliesTo: 'all', couponType: 'selectable',
    couponCode: null, assignedToUserId: null, assignedToUserName: null, selectedCategories: [], selectedProducts: [], excludedProducts: [],
  });
  state.suspendedFunds.b5 = {
    frozenByAdmin: false,
    items: [{ productId: 'p51', productName: 'Mercimek Çorbası', donated: 5, dispensed: 2 }],
    donations: [{ id: 'don-b5-1', donorName: 'Fatma Güler', productName: 'Mercimek Çorbası', quantity: 5, createdAt: ago(now, 45) }],
    dispenses: [{ id: 'disp-b5-1', items: [{ productName: 'Mercimek Çorbası', quantity: 2 }], note: 'Mahalle fırınının önünde.', photoUrl: null, createdAt: ago(now, 30) }],
  };
}

function hotel(state, now) {
  state.resources.push(
    { id: 'r611', businessId: 'b6', name: 'Bungalov Çınar', type: 'bungalow', status: 'available', capacity: 3, pricePerNight: 3100, bedType: 'double',
      floorNumber: 0, cancellationPolicy: 'free', smokingAllowed: false, description: 'Orman manzaralı ahşap bungalov.', amenities: ['WiFi', 'Şömine'], images: [], image: '' },
    { id: 'r612', businessId: 'b6', name: 'Bungalov Meşe', type: 'bungalow', status: 'available', capacity: 2, pricePerNight: 2700, bedType: 'queen',
      floorNumber: 0, cancellationPolicy: 'partial', smokingAllowed: false, description: 'Dere kenarında iki kişilik bungalov.', amenities: ['WiFi'], images: [], image: '' },
  );
  const stay = (id, roomId, fullName, inDay, outDay, status) => ({
    id, businessId: 'b6', roomId, primaryGuest: { fullName, phone: '+90 534 765 43 21' },
    checkInDate: istanbulDate(now, inDay), checkOutDate: istanbulDate(now, outDay), status, folioStatus: 'open',
    roomRate: 3100, notes: null, orders: [{ orderNumber: 6001, total: 260 }], createdAt: now.toISOString(),
  });
  state.stays.push(
    stay('st61', 'r611', 'Kerem Aydoğan', -1, 2, 'checked_in'),
    stay('st62', 'r612', 'Nazlı Erbil', 1, 3, 'reserved'),
    stay('st63', 'r612', 'Pelin Soylu', 5, 7, 'pending'),
  );
  state.reservations.push({
    id: 'rv61', businessId: 'b6', status: 'pending', startAt: at(now, 2, '14:00'), endAt: at(now, 4, '11:00'), slotType: 'night',
    resourceNames: ['Bungalov Meşe'], units: 1, customerName: 'Tuncay Ilgaz', adults: 2, children: 0,
    primaryGuest: { phone: '+90 534 111 00 99', email: null }, totalPrice: 5400, notes: null, rejectReason: null,
  });
  state.hotelSettings.b6 = {
    reservationDepositAmount: 500, reservationDepositPercent: 0, checkInTime: '15:00', checkOutTime: '12:00', facilities: ['free_wifi', 'free_parking'],
  };
  state.parking.b6 = {
    parkingHourlyRate: 25,
    parkingSlots: [
      { id: 'slot_b6_0', name: 'Orman-1', type: 'normal', status: 'available' },
      { id: 'slot_b6_1', name: 'Orman-2', type: 'electric', status: 'occupied' },
    ],
    reservations: [{
      id: 'pr61', businessId: 'b6', slotId: 'slot_b6_0', slotName: 'Orman-1', customerName: 'Sevgi Toprak', customerPhone: '0533 222 11 00',
      plateNumber: '16 CMY 61', date: istanbulDate(now), startTime: '10:00', endTime: '14:00', status: 'active',
    }],
    blocks: [],
  };
}

function repairService(state, now) {
  state.services.push({ id: 's71', businessId: 'b7', name: 'Kombi bakımı', price: 1200, duration: 60, isActive: true });
  state.serviceOrders.push({
    id: 'so71', businessId: 'b7', orderNumber: 'SRV-7001', status: 'pending', createdAt: ago(now, 90), isGuest: false, note: 'Sıcak su gelmiyor.',
    vendorNote: null, estimatedCompletionDate: null, depositAmount: null, depositStatus: null, finalTotal: null, finalPriceNote: null,
    statusHistory: [{ status: 'pending', note: null, updatedAt: ago(now, 90) }],
    customerName: 'Nurcan Eren', customerPhone: '0536 700 70 70', serviceName: 'Kombi bakımı', servicePrice: 1200,
  });
}

function taxiRank(state, now) {
  const b8 = state.businesses.find((b) => b.id === 'b8');
  b8.businessTypeConfig = { taxi: { depositAmount: 60, nightSurcharge: false } };
  const rides = state.rides;
  rides.requests.push({
    id: 'rr81', businessId: 'b8-uuid', status: 'searching', customerName: 'Deniz Uçar', createdAt: ago(now, 3),
    fareSnapshot: { distanceKm: 5.1, durationMinutes: 12, estimatedFareMin: 240, estimatedFareMax: 280, currency: 'TRY' },
    pickupAddress: 'Alsancak Garı', dropoffAddress: 'Karşıyaka İskelesi',
  });
  const person = (id, userId, displayName, name, email) => ({ id, businessId: 'b8', userId, displayName, user: { name, email } });
  rides.profiles.push(person('dp81', 'u81', 'Ferhat Usta', 'Ferhat Korkmaz', 'ferhat@example.com'));
  rides.vehicles.push({ id: 'v81', businessId: 'b8', plate: '35 YLD 081', brand: 'Renault Clio', assignedDriverId: 'u81' });
  rides.availability.push({ profileId: 'dp81', status: 'online', lastPingAt: ago(now, 2) });
  rides.staff.push(person('st81', 'u81', 'Ferhat Usta', 'Ferhat Korkmaz', 'ferhat@example.com'), person('st82', 'u82', null, 'Gamze Yücel', 'gamze@example.com'));
}

export default function seed(state, now) {
  restaurant(state, now);
  hotel(state, now);
  repairService(state, now);
  taxiRank(state, now);
}
