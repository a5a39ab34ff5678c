// Which business each record belongs to, so that a request naming one
// business but touching another's record is refused, as the real service
// does, and kept for the page test to fail on. Every route that names a
// business record is covered: the vendor routes, the assistant, the inbox
// (its list names the business and branch) and a conversation's own routes,
// which name no business: they are held against the business the page works
// in, the one whose realtime room its connection is in.

const ID_KEY = /^(id|[A-Za-z]+Id)$/;
const MAX_DEPTH = 4;

function add(index, id, businessId) {
  const key = String(id);
  if (!index.has(key)) index.set(key, new Set());
  index.get(key).add(String(businessId));
}

/** Record id -> the businesses that have a record with that id. */
export function ownershipIndex(state) {
  const index = new Map();
  for (const b of state.businesses ?? []) for (const br of b.branches ?? []) add(index, br.id, b.id);
  const seen = new Set();
  const walk = (value, depth) => {
    if (value === null || typeof value !== 'object' || depth > MAX_DEPTH || seen.has(value)) return;
    seen.add(value);
    if (Array.isArray(value)) {
      for (const v of value) walk(v, depth + 1);
      return;
    }
    if (value instanceof Map || value instanceof Set) return;
    if ((typeof value.id === 'string' || typeof value.id === 'number') && typeof value.businessId === 'string' && value !== state) {
      add(index, value.id, value.businessId);
    }
    for (const [k, v] of Object.entries(value)) if (k !== 'log' && k !== 'realtime' && k !== 'bridge') walk(v, depth + 1);
  };
  walk(state, 0);
  return index;
}

/** The ids a request names: its path parameters and the id fields of its query and body. */
function namedIds(entry, params) {
  const ids = Object.values(params ?? {});
  const fields = (source) => {
    if (!source || typeof source !== 'object' || Array.isArray(source)) return;
    for (const [k, v] of Object.entries(source)) {
      if (k === 'businessId' || !ID_KEY.test(k)) continue;
      if (typeof v === 'string' || typeof v === 'number') ids.push(v);
    }
  };
  fields(entry.query);
  fields(entry.body);
  return ids.map(String);
}

const CONVERSATION = /^\/api\/chat\/conversations\/[^/]+\//;

function namedBusiness(state, entry, workingBusinesses) {
  const named = entry.query?.businessId ?? (entry.body && typeof entry.body === 'object' ? entry.body.businessId : undefined);
  if (typeof named === 'string' && named !== '') return named;
  if (!CONVERSATION.test(entry.path)) return null;
  // Unknown while the page has no connection, or more than one (two windows): nothing is held against it.
  const working = workingBusinesses();
  return working.length === 1 ? working[0] : null;
}

/**
 * The first record of another business than the one a request names (or the
 * page works in), or null. `workingBusinesses()`: the businesses (id or uuid)
 * whose realtime rooms the user's connections are in.
 */
export function foreignRecord(state, entry, params, { workingBusinesses = () => [] } = {}) {
  if (!entry.path.startsWith('/api/')) return null;
  const named = namedBusiness(state, entry, workingBusinesses);
  if (named === null) return null;
  const business = state.businesses?.find((b) => b.id === named || b.slug === named || b.uuid === named);
  const own = new Set([named, business?.id, business?.slug, business?.uuid].filter(Boolean));
  const index = ownershipIndex(state);
  for (const id of namedIds(entry, params)) {
    const owners = index.get(id);
    if (owners && ![...owners].some((o) => own.has(o))) return { id, owners: [...owners] };
  }
  return null;
}
