// The hotel's car park (b2): spaces in every state, reservations today and
// tomorrow, and a block.
// Today in Istanbul (fixed UTC+3); model.mjs is not imported, it loads the seeds.
function istanbulDate(now, dayOffset = 0) {
  return new Date(now.getTime() + 3 * 3600_000 + dayOffset * 86_400_000).toISOString().slice(0, 10);
}

export default function seed(state, now) {
  const hotel = state.businesses.find((b) => b.id === 'b2');
  hotel.features = { ...hotel.features, parking: true };
  const today = istanbulDate(now);
  const tomorrow = istanbulDate(now, 1);
  const slot = (id, name, type, status) => ({ id, name, type, status });
  const reservation = (id, slotId, slotName, customerName, customerPhone, plateNumber, date, startTime, endTime, status = 'active') => ({
    id, slotId, slotName, customerName, customerPhone, plateNumber, date, startTime, endTime, status,
  });
  state.parking = {
    b2: {
      parkingHourlyRate: 40,
      parkingSlots: [
        slot('slot_1_0', 'A-1', 'normal', 'available'),
        slot('slot_1_1', 'A-2', 'normal', 'occupied'),
        slot('slot_1_2', 'A-3', 'disabled', 'available'),
        slot('slot_1_3', 'B-1', 'electric', 'reserved'),
        slot('slot_1_4', 'B-2', 'ev', 'available'),
        slot('slot_1_5', 'B-3', 'normal', 'blocked'),
        slot('slot_1_6', 'VIP Kapalı Otopark Girişi 1', 'accessible', 'available'),
      ],
      reservations: [
        reservation('pr1', 'slot_1_3', 'B-1', 'Selin Arslan', '0532 111 22 33', '34 ABC 123', today, '09:00', '18:00'),
        reservation('pr2', 'slot_1_0', 'A-1', 'Abdurrahman Karaosmanoğlu Yıldırımtürk', '+90 555 444 33 22', '06 KLM 4567', today, '19:00', '23:30', 'completed'),
        reservation('pr3', 'slot_1_4', 'B-2', 'Burak Çelik', '0544 987 65 43', '', tomorrow, '08:00', '12:00'),
      ],
      blocks: [
        { id: 'pb1', date: tomorrow, startTime: null, endTime: null, allSlots: true, slotId: null, reason: 'Yıllık bakım' },
      ],
    },
  };
}
