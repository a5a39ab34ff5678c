// A cafe (b11) and a hotel (b12) whose names the service keeps per language
// ({tr, en, az}), as it sends them: every name field the panel draws
// (business, branch, product, variant, option group and option, service,
// package and its category,
// staff and branch manager, room, campaign, review target, alert target, an order's business
// and items, an appointment's service, a reservation's rooms). The second
// branch of the cafe has no Azerbaijani name: an Azerbaijani page shows its
// Turkish one. Their data is the first cafe's and hotel's (b1, b2) under ids
// of their own, so each page has the same to draw.
//
// They are the account u40's alone, with notifications of its own, so that
// every other account's lists stay as they are; u40 also has the businesses
// everyone has, whose names are plain.
const ACCOUNT = { id: 'u40', name: 'Leyla Dilmaç', email: 'leyla@example.com', password: 'dogru-sifre', role: 'vendor' };
const COPIES = [
  { from: 'b1', id: 'b11', slug: 'dil-kafe', name: 'Dil Kafe' },
  { from: 'b2', id: 'b12', slug: 'dil-otel', name: 'Dil Otel' },
];
const SUFFIX = '-dil';
// The inbox without a business lists every business's conversations: copies
// would show in every account's.
const NOT_COPIED = new Set(['businesses', 'log', 'conversations']);
const ID_KEY = /^(id|_id|[A-Za-z]+Id)$/;
const ID_LISTS = /^(selected|excluded)[A-Z]\w*$|Ids$/;

/** The name of `base` in the given languages, each marked with its language: "Merkez (en)". */
function perLanguage(base, languages = ['tr', 'en', 'az']) {
  return Object.fromEntries(languages.map((l) => [l, `${base} (${l})`]));
}

/** Every id of the copied businesses' records, mapped to its copy's. */
function idMap(state) {
  const map = new Map();
  for (const c of COPIES) {
    const b = state.businesses.find((x) => x.id === c.from);
    map.set(b.id, c.id).set(b.uuid, `${c.id}-uuid`).set(b.slug, c.slug);
    // Its branches, their tables, its shared catalogue's entries: every id held inside the business.
    const inside = (value) => {
      if (Array.isArray(value)) value.forEach(inside);
      else if (value && typeof value === 'object') {
        if (typeof value.id === 'string') map.set(value.id, value.id + SUFFIX);
        Object.values(value).forEach(inside);
      }
    };
    for (const [k, v] of Object.entries(b)) if (k !== 'id') inside(v);
  }
  const from = new Set(COPIES.map((c) => c.from));
  const walk = (value, depth) => {
    if (!value || typeof value !== 'object' || depth > 4 || value instanceof Map || value instanceof Set) return;
    if (Array.isArray(value)) return value.forEach((v) => walk(v, depth + 1));
    if (from.has(value.businessId)) {
      for (const key of ['id', 'campaignId']) if (typeof value[key] === 'string') map.set(value[key], value[key] + SUFFIX);
    }
    for (const [k, v] of Object.entries(value)) if (k !== 'log' && k !== 'users' && k !== 'businesses') walk(v, depth + 1);
  };
  walk(state, 0);
  return map;
}

/** A copy of `record` with every id it holds (keys like `roomId`, lists like `selectedProducts`) its copy's. */
function renamed(record, map) {
  const walk = (value, ids) => {
    if (Array.isArray(value)) return value.map((v) => walk(v, ids));
    if (value && typeof value === 'object') {
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [map.get(k) ?? k, walk(v, ID_KEY.test(k) || ID_LISTS.test(k))]));
    }
    return ids && typeof value === 'string' && map.has(value) ? map.get(value) : value;
  };
  return walk(structuredClone(record), false);
}

/** The copied businesses' records beside the originals, in every list and every map keyed by business. */
function copyRecords(state, map) {
  const from = new Set(COPIES.map((c) => c.from));
  const owned = (r) => r && typeof r === 'object' && from.has(r.businessId);
  for (const [key, value] of Object.entries(state)) {
    if (NOT_COPIED.has(key)) continue;
    if (Array.isArray(value)) {
      value.push(...value.filter(owned).map((r) => renamed(r, map)));
    } else if (value && typeof value === 'object' && !(value instanceof Map) && !(value instanceof Set)) {
      for (const [k, v] of Object.entries(value)) {
        // Keyed by business ("b1"), by business and branch ("b1|br1"), or lists of records.
        const [business, branch] = k.split('|');
        if (from.has(business)) {
          const copy = branch === undefined ? map.get(business) : `${map.get(business)}|${branch === '' ? '' : map.get(branch)}`;
          value[copy] = renamed(v, map);
        } else if (Array.isArray(v)) v.push(...v.filter(owned).map((r) => renamed(r, map)));
      }
    }
  }
}

function namePerLanguage(state) {
  const rename = (record, field = 'name', languages = undefined) => {
    if (record && typeof record[field] === 'string') record[field] = perLanguage(record[field], languages);
  };
  const of = (list, id) => list.filter((x) => x.businessId === id);
  const cafe = state.businesses.find((b) => b.id === 'b11');
  const hotel = state.businesses.find((b) => b.id === 'b12');
  rename(cafe);
  rename(hotel);
  rename(cafe.branches[0]);
  rename(cafe.branches[1], 'name', ['tr', 'en']);
  rename(hotel.branches[0]);
  cafe.customCategories = (cafe.customCategories ?? []).map((c) => perLanguage(c));
  for (const p of of(state.products, 'b11')) {
    rename(p);
    for (const v of p.variants ?? []) rename(v);
    for (const g of p.optionGroups ?? []) {
      rename(g);
      for (const o of g.options ?? []) rename(o);
    }
  }
  for (const p of cafe.defaultProducts ?? []) {
    rename(p);
    for (const v of p.variants ?? []) rename(v);
  }
  for (const s of [...of(state.services, 'b11'), ...(cafe.defaultServices ?? [])]) rename(s);
  for (const a of of(state.appointments, 'b11')) rename(a, 'serviceName');
  for (const o of [...of(state.orders, 'b11'), ...of(state.orders, 'b12')]) {
    rename(o, 'businessName');
    if (o.businessId === 'b11') for (const i of o.items) rename(i, 'productName');
  }
  for (const c of of(state.campaigns, 'b11')) rename(c);
  for (const r of of(state.catalogReviews, 'b11')) rename(r, 'targetName');
  for (const a of of(state.contentReports, 'b11')) rename(a, 'targetNameSnapshot');
  for (const r of of(state.reservations, 'b12')) r.resourceNames = r.resourceNames.map((n) => perLanguage(n));
  for (const m of of(state.staff, 'b11')) {
    rename(m, 'displayName');
    rename(m);
  }
  for (const m of of(state.managers, 'b11')) rename(m);
  for (const r of of(state.resources, 'b12')) rename(r);
  for (const k of of(state.servicePackages, 'b11')) {
    rename(k, 'title');
    rename(k, 'categoryName');
  }
}

export default function seed(state) {
  const map = idMap(state);
  copyRecords(state, map);
  for (const c of COPIES) {
    const original = state.businesses.find((b) => b.id === c.from);
    state.businesses.push({ ...renamed(original, map), id: c.id, uuid: `${c.id}-uuid`, slug: c.slug, name: c.name, accounts: [ACCOUNT.id] });
  }
  for (const o of state.orders.filter((x) => x.businessName)) {
    const copy = COPIES.find((c) => c.id === o.businessId);
    if (copy) o.businessName = copy.name;
  }
  state.users.push(ACCOUNT);
  // The account's own notifications, the first of them about the cafe's first order.
  state.notifications.push(
    { id: 'n41', type: 'order', title: perLanguage('Yeni sipariş'), body: perLanguage('Masa 4'), isRead: false, createdAt: state.notifications[0].createdAt,
      businessId: 'dil-kafe', data: { orderId: map.get('o1') }, userId: ACCOUNT.id },
    { id: 'n42', type: 'info', title: perLanguage('Hoş geldiniz', ['tr', 'en']), body: perLanguage('Panel hazır'), isRead: true,
      createdAt: state.notifications[1].createdAt, data: {}, userId: ACCOUNT.id },
  );
  namePerLanguage(state);
}
