// Customers of the businesses, with their totals and recent orders. The
// service business answers a plain list (older servers do), the others
// the list with its stats.

const DAY = 86_400_000;

export default function seed(state, now) {
  const at = (days) => (days === null ? null : new Date(now.getTime() - days * DAY).toISOString());
  const customer = (id, businessId, userId, name, extra = {}) => ({
    id, businessId, userId, name, email: null, phone: null, avatar: null, isVip: false, isBlocked: false,
    totalOrders: 0, totalSpent: 0, rating: null, lastVisit: null, joinedAt: at(200), recentOrders: [], ...extra,
  });
  state.customers = [
    customer('cu1', 'b1', 'u2', 'Can Müşteri', {
      email: 'can@example.com', phone: '+90 532 111 22 33', isVip: true, totalOrders: 14, totalSpent: 4820.5, rating: 4.8,
      lastVisit: at(1), joinedAt: at(320),
      recentOrders: [
        { id: 'o5', orderNumber: 1031, date: at(1), total: 770 },
        { id: 'o6', orderNumber: 1032, date: at(9), total: 400 },
      ],
    }),
    customer('cu2', 'b1', 'u10', 'Selin Arslan', { email: 'selin.arslan@example.com', phone: '+90 544 222 33 44', totalOrders: 6, totalSpent: 1350, rating: 4.5, lastVisit: at(3) }),
    customer('cu3', 'b1', 'u11', 'Burak Çelik', { phone: '+90 505 987 65 43', totalOrders: 2, totalSpent: 260, lastVisit: at(20) }),
    customer('cu4', 'b1', 'u12', 'Gülizar Öztürk-Karadeniz Abdurrahmangiller', {
      email: 'gulizar.ozturk.karadeniz@uzun-alan-adi-ornegi.com.tr', phone: '+90 533 444 55 66', totalOrders: 31, totalSpent: 12840, rating: 5,
      lastVisit: at(0.2), isVip: true,
    }),
    customer('cu5', 'b1', 'u13', 'Okan Şahin', { phone: '+90 555 010 20 30', totalOrders: 1, totalSpent: 90, isBlocked: true, lastVisit: at(40) }),
    customer('cu6', 'b1', null, 'Misafir Müşteri', { totalOrders: 1, totalSpent: 120 }),
    customer('cu7', 'b3', 'u14', 'Elif Demir', { phone: '+90 532 765 43 21', totalOrders: 3, totalSpent: 7500, lastVisit: at(5) }),
  ];
  state.customersPlainList = ['b3'];
}
