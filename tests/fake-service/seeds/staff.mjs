// Staff of the businesses with their days off and appointments, and the
// branch managers.

const DAY = 86_400_000;

export default function seed(state, now) {
  // Istanbul date keys (fixed UTC+3); model.mjs imports the seeds, so not from there.
  const day = (n) => new Date(now.getTime() + 3 * 3_600_000 + n * DAY).toISOString().slice(0, 10);
  const joined = (n) => new Date(now.getTime() - n * DAY).toISOString();
  // The shared catalogue's services are what staff choose from; another area may have seeded them.
  const b1 = state.businesses.find((b) => b.id === 'b1');
  b1.defaultServices ??= state.services
    .filter((x) => x.businessId === 'b1' && !x.branchId)
    .map((x) => ({ ...x, category: x.category ?? 'Atölye' }));
  const firstService = b1.defaultServices[0]?.id;
  // `name` beside `displayName`: other pages list staff by it.
  const member = (id, businessId, displayName, extra = {}) => ({
    id, businessId, userId: null, displayName, name: displayName, profession: '', experience: null, bio: '', phone: '', phonePublic: false,
    role: 'staff', status: 'active', isActive: true, joinedAt: joined(120), serviceIds: [], blockedDates: [], avatar: null, ...extra,
  });
  state.staff = [
    member('st1', 'b1', 'Ayşe Yılmaz', { userId: 'u1', role: 'owner', profession: 'İşletme Sahibi', experience: 12, joinedAt: joined(400) }),
    member('st2', 'b1', 'Mert Kaya', {
      userId: 'u20', profession: 'Barista', experience: 4, phone: '+90 532 400 10 20', phonePublic: true, serviceIds: firstService ? [firstService] : [],
      blockedDates: [{ id: 'bd1', date: day(6), note: 'Yıllık izin' }],
    }),
    member('st3', 'b1', 'Zeynep Ak', { userId: 'u21', status: 'pending', isActive: false, joinedAt: null }),
    member('st4', 'b1', 'Abdurrahman Gülbahar Karaosmanoğlu-Demirtaş', { userId: 'u22', role: 'manager', profession: 'Pasta Şefi ve Mutfak Sorumlusu', isActive: false }),
    member('st5', 'b1', 'Emre Sönmez', { userId: 'u23', status: 'rejected', isActive: false }),
    member('st6', 'b3', 'Okan Şahin', { userId: 'u24', profession: 'Usta', serviceIds: ['s3', 's4'] }),
  ];
  const appt = (id, staffId, dayOffset, time, duration, serviceName, customerName, status) => ({
    id, staffId, date: day(dayOffset), time, duration, serviceName, customerName, status,
  });
  state.staffAppointments = [
    appt('sa1', 'st2', 0, '08:00', 45, 'Kahve tadımı', 'Elif Demir', 'confirmed'),
    appt('sa2', 'st2', 0, '11:30', 10, 'Latte sanatı atölyesi', 'Selin Arslan', 'pending'),
    appt('sa3', 'st2', 0, '15:00', 90, 'Latte sanatı atölyesi', 'Burak Çelik', 'cancelled'),
    appt('sa4', 'st2', 1, '10:00', 45, 'Kahve tadımı', 'Can Müşteri', 'confirmed'),
    appt('sa5', 'st2', -2, '14:00', 45, 'Kahve tadımı', 'Gül Öztürk', 'completed'),
  ];
  state.managers ??= [
    { businessId: 'b1', branchId: 'br1', userId: 'u30', name: 'Kemal Aydın', email: 'kemal@example.com', phone: null, role: 'full' },
    { businessId: 'b1', branchId: 'br2', userId: 'u31', name: 'Derya Koç', email: null, phone: '+90 533 111 22 33', role: 'working_hours_only' },
    { businessId: 'b1', branchId: 'br2', userId: 'u32', name: 'Tolga Er', email: 'tolga@example.com', phone: null, role: 'custom_mix' },
  ];
}
