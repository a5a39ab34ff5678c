// The hotel business's front desk: room details on its resources, stays with
// their folios, the hotel's booking settings and the reservations customers
// made. Times are Istanbul (UTC+3) wall times relative to `now`.
import { istanbulDate } from '../clock.mjs';

/** An ISO instant at Istanbul wall time `hh:mm` on the day `dayOffset` from today. */
export function istanbulAt(now, dayOffset, hhmm) {
  return new Date(`${istanbulDate(now, dayOffset)}T${hhmm}:00+03:00`).toISOString();
}

const ROOM_DETAILS = {
  r101: {
    type: 'double', capacity: 2, pricePerNight: 2400, bedType: 'queen', areaM2: 24, floorNumber: 1,
    cancellationPolicy: 'free', smokingAllowed: false, description: 'Avluya bakan sessiz çift kişilik oda.',
    amenities: ['WiFi', 'Klima', 'Smart TV', 'Duş'], images: [], image: '',
  },
  r102: {
    type: 'family', capacity: 4, pricePerUnit: 3600, bedType: 'double', areaM2: 36, floorNumber: 1,
    cancellationPolicy: 'partial', smokingAllowed: false, description: 'İki odalı, balkonlu aile odası.',
    amenities: ['WiFi', 'Balkon', 'Bebek Karyolası', 'Mini Bar'], images: ['/placeholder.svg'], image: '/placeholder.svg',
  },
  r204: {
    type: 'suite', capacity: 3, pricePerNight: 5200, bedType: 'king', areaM2: 48, floorNumber: 2,
    cancellationPolicy: 'non_refundable', smokingAllowed: false,
    description: 'Deniz manzaralı, jakuzili ve geniş oturma alanlı kral dairesi; erken giriş için resepsiyona danışın.',
    amenities: ['Deniz Manzarası', 'Jakuzi', 'Kahvaltı dahil', 'Oda servisi', 'WiFi'], images: [], image: '',
  },
};

function seedRooms(state) {
  for (const room of state.resources) {
    const details = ROOM_DETAILS[room.id];
    // Occupancy comes from the stays; the room's own status is the catalogue's.
    if (details) Object.assign(room, details, { status: 'available' });
  }
  state.resources.push({
    id: 'r305', businessId: 'b2', name: 'Oda 305 — Çatı Katı Panoramik Boğaz Manzaralı Deluxe Süit', type: 'suite', capacity: 2,
    pricePerNight: 7800, status: 'maintenance', bedType: 'king', areaM2: 55, floorNumber: 3, cancellationPolicy: 'free',
    smokingAllowed: false, description: 'Teras ve küvetli çatı katı süiti.', amenities: ['Teras', 'Küvet', 'Çay/Kahve Makinesi'], images: [], image: '',
  });
}

function seedStays(state, now) {
  const stay = (id, roomId, fullName, phone, inDay, outDay, status, extra = {}) => ({
    id, businessId: 'b2', roomId, primaryGuest: { fullName, ...(phone ? { phone } : {}) },
    checkInDate: istanbulDate(now, inDay), checkOutDate: istanbulDate(now, outDay), status, folioStatus: 'open',
    roomRate: 2400, notes: null, orders: [], createdAt: now.toISOString(), ...extra,
  });
  state.stays = [
    stay('st1', 'r204', 'Hakan Erdem', '+90 532 111 22 33', -2, 1, 'checked_in', {
      orders: [{ orderNumber: 2010, total: 900 }, { orderNumber: 2014, total: 340 }],
    }),
    stay('st2', 'r101', 'Elif Karaca', '+90 541 222 33 44', 0, 2, 'reserved'),
    stay('st3', 'r102', 'Zeynep Altıntaş Karamanoğlu', '+90 505 333 44 55', 3, 6, 'pending', { notes: 'Geç giriş' }),
    stay('st4', 'r101', 'Murat Şen', null, 7, 9, 'pending'),
    stay('st5', 'r102', 'Selin Aydın', '+90 533 444 55 66', -5, -2, 'checked_out', {
      folioStatus: 'settled', orders: [{ orderNumber: 1990, total: 450 }],
    }),
  ];
}

function seedReservations(state, now) {
  const r = (id, status, startAt, endAt, slotType, resourceNames, customerName, extra = {}) => ({
    id, businessId: 'b2', status, startAt, endAt, slotType, resourceNames, units: 1, customerName,
    adults: 2, children: 0, primaryGuest: { phone: '+90 555 123 45 67', email: null }, totalPrice: 0, notes: null, rejectReason: null,
    ...extra,
  });
  state.reservations = [
    r('rv1', 'pending', istanbulAt(now, 1, '14:00'), istanbulAt(now, 3, '11:00'), 'night', ['Oda 101'], 'Mehmet Yıldırım', {
      children: 1, totalPrice: 4800, primaryGuest: { phone: '+90 532 987 65 43', email: 'mehmet@example.com' },
    }),
    r('rv2', 'confirmed', istanbulAt(now, 4, '14:00'), istanbulAt(now, 7, '11:00'), 'night', ['Oda 102', 'Oda 204'],
      'Ayşegül Karahanlıoğlu Demirtaş', { units: 2, adults: 4, children: 2, totalPrice: 26400,
        notes: 'Yıldönümü kutlaması için odaya çiçek ve pasta hazırlanmasını rica ediyoruz; geç saatte giriş yapacağız.' }),
    r('rv3', 'pending', istanbulAt(now, 2, '10:00'), istanbulAt(now, 2, '12:00'), 'time_slot', ['Toplantı Salonu'], null, {
      adults: 8, totalPrice: 1500,
    }),
    r('rv4', 'rejected', istanbulAt(now, 5, '14:00'), istanbulAt(now, 6, '11:00'), 'night', ['Oda 305'], 'Cem Aksoy', {
      rejectReason: 'Oda bakımda',
    }),
    r('rv5', 'cancelled', istanbulAt(now, 9, '14:00'), istanbulAt(now, 10, '11:00'), 'night', [], 'Derya Koç'),
    r('rv6', 'checked_out', istanbulAt(now, -6, '14:00'), istanbulAt(now, -3, '11:00'), 'night', ['Oda 101'], 'Okan Tekin', { totalPrice: 7200 }),
  ];
}

function seedHotelSettings(state) {
  state.hotelSettings = {
    b2: {
      reservationDepositAmount: 0, reservationDepositPercent: 20, checkInTime: '14:00', checkOutTime: '11:00',
      facilities: ['free_wifi', 'front_desk_24h', 'restaurant', 'free_parking'],
    },
  };
}

export default function seed(state, now) {
  seedRooms(state);
  seedStays(state, now);
  seedReservations(state, now);
  seedHotelSettings(state);
}
