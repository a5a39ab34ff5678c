// The fake service's one in-memory data model, seeded by code: a small world
// with one business of each type the panel knows, enough for every page to
// show data. Each test and each `./dev.sh run` starts from a fresh copy.
//
// Route modules read and change this state; an area's own collections are
// seeded by its module in seeds/, so areas can grow apart.

import fs from 'node:fs';
import { ago, istanbulDate } from './clock.mjs';
import { createBridgeState } from './bridge.mjs';
import { createRealtimeState } from './realtime.mjs';

export { istanbulDate };

/** The account the local service prints at start; a business owner. */
export const DEMO_ACCOUNT = { email: 'demo@movark.test', password: 'demo-sifre' };

function seedBusinesses() {
  return [
    {
      id: 'b1',
      uuid: 'b1-uuid',
      slug: 'ayse-kafe',
      name: 'Ayşe Kafe',
      businessType: 'cafe',
      categoryId: 'kafe',
      features: { order: true, appointment: true, qrMenu: true, campaigns: true },
      modules: { pos: true },
      branches: [
        { id: 'br1', name: 'Merkez', features: { delivery: true } },
        { id: 'br2', name: 'Sahil', features: { delivery: false } },
      ],
    },
    {
      id: 'b2',
      uuid: 'b2-uuid',
      slug: 'deniz-otel',
      name: 'Deniz Otel',
      businessType: 'hotel',
      categoryId: 'otel',
      features: { order: true },
      modules: { rooms: true, reservation: true, housekeeping: true, roomCharge: true },
      branches: [{ id: 'br3', name: 'Ana Bina', features: {} }],
    },
    {
      id: 'b3',
      uuid: 'b3-uuid',
      slug: 'parla-oto-servis',
      name: 'Parla Oto Servis',
      businessType: 'service',
      categoryId: 'oto-servis',
      features: { appointment: true, order: false },
      modules: { ticket: true },
      branches: [{ id: 'br4', name: 'Sanayi', features: { appointment: true } }],
    },
    {
      id: 'b4',
      uuid: 'b4-uuid',
      slug: 'merkez-taksi',
      name: 'Merkez Taksi',
      businessType: 'taxi_station',
      categoryId: 'taksi',
      features: { order: false },
      modules: { rides: true },
      branches: [],
    },
    // A second business of the kinds above, each with names of its own, so
    // that a switch between two of a kind keeps the same page open.
    {
      id: 'b5',
      uuid: 'b5-uuid',
      slug: 'lezzet-duragi',
      name: 'Lezzet Durağı',
      businessType: 'restaurant',
      categoryId: 'restoran',
      features: { order: true, qrMenu: true, campaigns: true, suspendedProduct: true },
      modules: {},
      branches: [{ id: 'br5', name: 'Çarşı', features: { delivery: true } }],
    },
    {
      id: 'b6',
      uuid: 'b6-uuid',
      slug: 'cam-yamac-otel',
      name: 'Çam Yamaç Otel',
      businessType: 'hotel',
      categoryId: 'otel',
      features: { parking: true },
      modules: { rooms: true, reservation: true, housekeeping: true },
      branches: [{ id: 'br6', name: 'Yamaç', features: {} }],
    },
    {
      id: 'b7',
      uuid: 'b7-uuid',
      slug: 'usta-eller-servis',
      name: 'Usta Eller Teknik Servis',
      businessType: 'service',
      categoryId: 'teknik-servis',
      features: { serviceTracking: true },
      modules: {},
      branches: [{ id: 'br7', name: 'Atölye', features: {} }],
    },
    {
      id: 'b8',
      uuid: 'b8-uuid',
      slug: 'yildiz-taksi',
      name: 'Yıldız Taksi',
      businessType: 'taxi_station',
      categoryId: 'taksi',
      features: { order: false },
      modules: { rides: true },
      branches: [],
    },
  ];
}

function seedCatalog() {
  return {
    products: [
      { id: 'p1', businessId: 'b1', name: 'Türk Kahvesi', price: 90, category: 'Sıcak İçecekler', isActive: true, stock: null },
      {
        id: 'p2', businessId: 'b1', name: 'Latte', price: 120, category: 'Sıcak İçecekler', isActive: true, stock: null,
        variants: [{ id: 'p2-s', name: 'Küçük', price: 110 }, { id: 'p2-l', name: 'Büyük', price: 140 }],
      },
      { id: 'p3', businessId: 'b1', name: 'Cheesecake', price: 160, category: 'Tatlılar', isActive: true, stock: 6 },
      { id: 'p4', businessId: 'b2', name: 'Oda Kahvaltısı', price: 450, category: 'Oda Servisi', isActive: true, stock: null },
    ],
    services: [
      { id: 's1', businessId: 'b1', name: 'Kahve tadımı', price: 300, duration: 45, isActive: true },
      { id: 's2', businessId: 'b1', name: 'Latte sanatı atölyesi', price: 500, duration: 90, isActive: true },
      { id: 's3', businessId: 'b3', name: 'Periyodik bakım', price: 2500, duration: 120, isActive: true },
      { id: 's4', businessId: 'b3', name: 'Lastik değişimi', price: 600, duration: 30, isActive: true },
    ],
  };
}

function seedResources() {
  return [
    { id: 'r101', businessId: 'b2', name: 'Oda 101', type: 'room', status: 'available' },
    { id: 'r102', businessId: 'b2', name: 'Oda 102', type: 'room', status: 'available' },
    { id: 'r204', businessId: 'b2', name: 'Oda 204', type: 'room', status: 'occupied' },
  ];
}

const CUSTOMERS = ['Can Müşteri', 'Selin Arslan', 'Burak Çelik', 'Gül Öztürk'];
const BUSINESS_NAMES = { b1: 'Ayşe Kafe', b2: 'Deniz Otel' };

function seedOrders(now) {
  const item = (productId, productName, quantity, price) => ({ productId, productName, quantity, price });
  const order = (id, businessId, branchId, orderNumber, status, items, minutes, extra = {}) => {
    const subtotal = items.reduce((sum, i) => sum + i.quantity * i.price, 0);
    return {
      id, businessId, branchId, orderNumber, status, items, subtotal, deliveryFee: 0, total: subtotal,
      deliveryType: 'takeaway', paymentStatus: 'unpaid', createdAt: ago(now, minutes), businessName: BUSINESS_NAMES[businessId] ?? null,
      customerName: CUSTOMERS[orderNumber % CUSTOMERS.length], ...extra,
    };
  };
  return [
    order('o1', 'b1', 'br1', 1041, 'pending', [item('p1', 'Türk Kahvesi', 2, 90)], 5, { orderSource: 'qr', tableName: 'Masa 4' }),
    order('o2', 'b1', 'br1', 1042, 'pending', [item('p2', 'Latte', 1, 120), item('p3', 'Cheesecake', 1, 160)], 12, { deliveryType: 'delivery', deliveryFee: 30 }),
    order('o3', 'b1', 'br2', 1043, 'pending', [item('p3', 'Cheesecake', 2, 160)], 20),
    order('o4', 'b1', 'br1', 1039, 'preparing', [item('p2', 'Latte', 2, 120)], 35),
    order('o5', 'b1', 'br1', 1031, 'delivered', [item('p1', 'Türk Kahvesi', 5, 90), item('p3', 'Cheesecake', 1, 160), item('p2', 'Latte', 2, 120)], 180, { paymentStatus: 'paid' }),
    order('o6', 'b1', 'br1', 1032, 'delivered', [item('p3', 'Cheesecake', 1, 160), item('p2', 'Latte', 2, 120)], 150, { paymentStatus: 'paid' }),
    order('o7', 'b1', 'br2', 1033, 'cancelled', [item('p1', 'Türk Kahvesi', 1, 90)], 240, { cancelReason: 'counterparty_unavailable' }),
    order('o8', 'b2', 'br3', 2010, 'pending', [item('p4', 'Oda Kahvaltısı', 2, 450)], 8, { paymentMethod: 'room_charge', contextType: 'room' }),
    order('o9', 'b1', 'br1', 1044, 'confirmed', [item('p1', 'Türk Kahvesi', 2, 90), { ...item('p3', 'Cheesecake', 1, 160), addedAt: ago(now, 4) }], 25,
      { orderSource: 'qr', tableName: 'Masa 2', lastConfirmedAt: ago(now, 20) }),
    order('o10', 'b1', 'br1', 1045, 'scheduled', [item('p2', 'Latte', 3, 120)], 2,
      { deliveryType: 'delivery', isScheduled: true, scheduledFor: ago(now, -24 * 60) }),
    order('o11', 'b1', 'br1', 1040, 'ready', [item('p3', 'Cheesecake', 4, 160)], 45, { deliveryType: 'cargo', paymentStatus: 'paid' }),
  ].map((o) => ({ ...o, total: o.subtotal + o.deliveryFee }));
}

function seedAppointments(now) {
  const today = istanbulDate(now);
  const tomorrow = istanbulDate(now, 1);
  const appt = (id, businessId, branchId, date, time, serviceId, serviceName, duration, servicePrice, customerName, status) => ({
    id, businessId, branchId, date, time, serviceId, serviceName, duration, servicePrice,
    customerName, customerPhone: '+90 555 000 00 00', customerEmail: null, status, note: null,
  });
  return [
    appt('a1', 'b1', 'br1', today, '14:30', 's1', 'Kahve tadımı', 45, 300, 'Elif Demir', 'confirmed'),
    appt('a2', 'b1', 'br1', today, '16:00', 's2', 'Latte sanatı atölyesi', 90, 500, 'Mert Kaya', 'pending'),
    appt('a3', 'b1', 'br1', tomorrow, '11:00', 's1', 'Kahve tadımı', 45, 300, 'Zeynep Ak', 'confirmed'),
    appt('a4', 'b3', 'br4', today, '09:30', 's3', 'Periyodik bakım', 120, 2500, 'Okan Şahin', 'confirmed'),
  ];
}

function seedConversations(now) {
  const message = (id, senderId, text, minutes) => ({ id, senderId, text, createdAt: ago(now, minutes) });
  return [
    {
      id: 'c1',
      businessId: 'b1',
      branchId: 'br1',
      title: null,
      other: { name: 'Can Müşteri', userId: 'u2', avatar: null },
      counterpartAvailable: true,
      unreadCount: 1,
      lastMessageAt: ago(now, 3),
      messages: [
        message('m1', 'u2', 'Merhaba, bugün açık mısınız?', 30),
        message('m2', 'u1', 'Evet, 22:00’ye kadar açığız.', 25),
        message('m3', 'u2', 'Teşekkürler, akşam uğrarım.', 3),
      ],
    },
    {
      id: 'c3',
      businessId: 'b1',
      branchId: 'br2',
      title: 'Şule Doğan',
      other: { name: 'Şule Doğan', userId: 'u4', avatar: null },
      counterpartAvailable: true,
      unreadCount: 0,
      lastMessageAt: ago(now, 120),
      messages: [message('m5', 'u4', 'Yarın için masa ayırabilir miyim?', 120)],
    },
    {
      id: 'c2',
      businessId: 'b3',
      branchId: 'br4',
      title: null,
      other: { name: 'Can Müşteri', userId: 'u2', avatar: null },
      counterpartAvailable: true,
      unreadCount: 0,
      lastMessageAt: ago(now, 600),
      messages: [message('m4', 'u2', 'Bakım ne kadar sürer?', 600)],
    },
  ];
}

// Each module in seeds/ adds one area's data to a fresh world: its default
// export is `(state, now) => void`, run in file-name order after the base
// world below is made. An area is added by adding its file.
const SEEDS_DIR = new URL('./seeds/', import.meta.url);
const AREA_SEEDS = fs.existsSync(SEEDS_DIR)
  ? await Promise.all(
    fs.readdirSync(SEEDS_DIR).filter((f) => f.endsWith('.mjs')).sort()
      .map(async (f) => (await import(new URL(f, SEEDS_DIR))).default),
  )
  : [];

export function createState({ now = new Date() } = {}) {
  const state = baseState(now);
  for (const seed of AREA_SEEDS) seed(state, now);
  return state;
}

function baseState(now) {
  const { products, services } = seedCatalog();
  return {
    users: [
      { id: 'u1', name: 'Ayşe Yılmaz', email: 'ayse@example.com', password: 'dogru-sifre', role: 'vendor' },
      { id: 'u2', name: 'Can Müşteri', email: 'can@example.com', password: 'dogru-sifre', role: 'customer' },
      { id: 'u3', name: 'Demo İşletmeci', ...DEMO_ACCOUNT, role: 'vendor' },
    ],
    needsConsent: false,
    consentGiven: new Set(), // user ids
    globalSettings: { suspendedProduct: true },
    businesses: seedBusinesses(),
    products,
    services,
    resources: seedResources(),
    orders: seedOrders(now),
    serviceBookings: [], // package requests of service businesses
    // Per business, fields that replace the computed dashboard figures (tests only).
    dashboardOverrides: {},
    // "METHOD /path" -> [status, json]: the answer a test wants instead (see routes/failures.mjs).
    failures: {},
    appointments: seedAppointments(now),
    blockedTimes: [], // {id, businessId, date, allDay, startTime, endTime}
    conversations: seedConversations(now),
    notifications: [
      { id: 'n1', type: 'order', title: 'Yeni sipariş', body: 'Masa 4', isRead: false, createdAt: ago(now, 5), businessId: 'ayse-kafe', data: { orderId: 'o1' } },
      { id: 'n2', type: 'info', title: 'Hoş geldiniz', body: 'Panel hazır', isRead: true, createdAt: ago(now, 1440), data: {} },
      { id: 'n3', type: 'order', title: 'Oda servisi siparişi', body: 'Oda 204', isRead: false, createdAt: ago(now, 8), businessId: 'deniz-otel', data: { orderId: 'o8' } },
    ],
    realtime: createRealtimeState(),
    bridge: createBridgeState(),
    // Per business, fields that replace the computed widget summary's (tests only).
    summaryOverrides: {},
    locales: [], // {userId, locale}
    registered: [], // registration bodies
    codes: new Map(), // e-mail -> code
    forgot: [], // e-mails
    tokens: new Map(), // access token -> user id
    refreshTokens: new Map(), // refresh token -> user id
    revokedRefresh: new Set(),
    counter: 0,
    delayMs: 0, // answer delay, for tests that need a request in flight
    holdAnswer: null, // (method, path, query) => a promise the answer waits for, or null
    holdRequest: null, // (method, path) => a promise the request waits for before the service acts on it, or null
    refuseRequest: null, // (method, path) => [status, json] answered instead of acting on the request, or null
    loseAnswer: null, // (method, path) => true: the request is acted on and its connection dropped unanswered
    log: [], // {method, path, query, body, authorization, client}
    openRequests: 0, // requests not yet answered (heldRequests of them held by a test's gate)
    heldRequests: 0,
    unknownRequests: [], // requests no route knows: a page asked for something not built here
    crossBusinessRequests: [], // requests naming one business (or made while the page works in one) and touching another's record
    failReads: null, // [status, json]: every read of a business's data fails so (tests only)
    now,
  };
}

/** The widget summary of one business, counted from the orders, appointments and conversations. */
export function widgetSummary(state, businessId) {
  const business = state.businesses.find((b) => b.id === businessId);
  const today = istanbulDate(state.now);
  const orders = state.orders.filter((o) => o.businessId === businessId);
  const todays = state.appointments
    .filter((a) => a.businessId === businessId && a.date === today && a.status !== 'cancelled')
    .sort((a, b) => a.time.localeCompare(b.time));
  const next = todays.find((a) => a.status !== 'completed');
  const summary = {
    businessName: business?.name,
    counts: {
      pendingOrders: orders.filter((o) => o.status === 'pending').length,
      todayAppointments: todays.length,
      unreadMessages: state.conversations
        .filter((c) => c.businessId === businessId)
        .reduce((sum, c) => sum + c.unreadCount, 0),
    },
    ...(next ? { nextAppointment: { time: next.time, service: next.serviceName } } : {}),
    revenue: orders.filter((o) => o.status === 'delivered').reduce((sum, o) => sum + o.total, 0),
  };
  const over = state.summaryOverrides[businessId] ?? {};
  return { ...summary, ...over, counts: { ...summary.counts, ...over.counts } };
}

export function issueTokens(state, userId) {
  state.counter += 1;
  const token = `acc-${userId}-${state.counter}`;
  const refreshToken = `ref-${userId}-${state.counter}`;
  state.tokens.set(token, userId);
  state.refreshTokens.set(refreshToken, userId);
  return { token, refreshToken };
}

export function publicUser(u) {
  const { password: _password, ...rest } = u;
  return rest;
}
