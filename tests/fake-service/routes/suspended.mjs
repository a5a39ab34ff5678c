// The pay-it-forward fund of a business (by slug): what was donated and
// handed out per product, the history of both, recording a hand-over, and
// the business update that switches the feature and writes product lists.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const HISTORY_PAGE = 10;

function fundState(state, slug) {
  const business = state.businesses.find((b) => b.slug === slug);
  return { business, fund: business ? state.suspendedFunds?.[business.id] ?? null : null };
}

function fundAnswer(fund) {
  const items = fund.items.map((i) => ({ ...i, available: Math.max(0, i.donated - i.dispensed) }));
  return {
    frozenByAdmin: fund.frozenByAdmin === true,
    totalDonations: items.reduce((s, i) => s + i.donated, 0),
    totalDispensed: items.reduce((s, i) => s + i.dispensed, 0),
    items,
  };
}

const webAddress = (text) => {
  try {
    return ['http:', 'https:'].includes(new URL(text).protocol);
  } catch {
    return false;
  }
};

/** Writes a product list back: own products into the catalogue by id, shared ones onto the business. */
function writeProducts(state, business, field, list) {
  if (!Array.isArray(list) || !list.every((p) => p && typeof p.id === 'string')) return 'Ürün listesi geçersiz';
  if (field === 'defaultProducts') {
    business.defaultProducts = list;
    return null;
  }
  const others = state.products.filter((p) => p.businessId !== business.id || p.branchId);
  state.products = [...others, ...list.map((p) => ({ ...p, businessId: business.id }))];
  return null;
}

export default [
  {
    method: 'GET',
    path: '/api/businesses/:slug/suspended-fund',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/businesses/:slug/suspended-fund');
      if (denied) return denied;
      const { business, fund } = fundState(ctx.state, ctx.params.slug);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      return [200, { fund: fund ? fundAnswer(fund) : null }];
    },
  },
  {
    method: 'GET',
    path: '/api/businesses/:slug/suspended-fund/history',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'GET /api/businesses/:slug/suspended-fund/history');
      if (denied) return denied;
      const { business, fund } = fundState(ctx.state, ctx.params.slug);
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const page = Math.max(1, Number(ctx.query.get('page')) || 1);
      const slice = (list) => list.slice((page - 1) * HISTORY_PAGE, page * HISTORY_PAGE);
      const newest = (list) => [...list].sort((a, b) => String(b.createdAt).localeCompare(String(a.createdAt)));
      const donations = newest(fund?.donations ?? []);
      const dispenses = newest(fund?.dispenses ?? []);
      return [200, {
        donations: slice(donations),
        dispenses: slice(dispenses),
        hasMore: Math.max(donations.length, dispenses.length) > page * HISTORY_PAGE,
      }];
    },
  },
  {
    method: 'POST',
    path: '/api/businesses/:slug/suspended-fund/dispense',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/businesses/:slug/suspended-fund/dispense');
      if (denied) return denied;
      const { business, fund } = fundState(ctx.state, ctx.params.slug);
      if (!business || !fund) return [404, { error: 'Kumbara bulunamadı' }];
      if (fund.frozenByAdmin) return [403, { error: 'Kumbara yönetici tarafından donduruldu' }];
      const b = ctx.body ?? {};
      if (typeof b.note !== 'string' || b.note.trim() === '' || b.note.length > 500) return [400, { error: 'Not zorunludur.' }];
      if (b.photoUrl !== undefined && (typeof b.photoUrl !== 'string' || !webAddress(b.photoUrl))) return [400, { error: 'Fotoğraf adresi geçersiz' }];
      if (!Array.isArray(b.items) || b.items.length === 0) return [400, { error: 'En az bir ürün için miktar girin.' }];
      for (const line of b.items) {
        const item = fund.items.find((i) => i.productId === line.productId);
        if (!item || !Number.isInteger(line.quantity) || line.quantity < 1 || line.quantity > item.donated - item.dispensed) {
          return [400, { error: 'Kumbarada yeterli ürün yok' }];
        }
      }
      const items = b.items.map((line) => {
        const item = fund.items.find((i) => i.productId === line.productId);
        item.dispensed += line.quantity;
        return { productId: item.productId, productName: item.productName, quantity: line.quantity };
      });
      ctx.state.counter += 1;
      const dispense = { id: `disp-${ctx.state.counter}`, items, note: b.note, photoUrl: b.photoUrl ?? null, createdAt: new Date().toISOString() };
      fund.dispenses.push(dispense);
      return [200, { dispense }];
    },
  },
  {
    method: 'PUT',
    path: '/api/vendor/businesses/update',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'PUT /api/vendor/businesses/update');
      if (denied) return denied;
      const business = ctx.state.businesses.find((b) => b.id === ctx.query.get('businessId'));
      if (!business) return [404, { error: 'İşletme bulunamadı' }];
      const b = ctx.body ?? {};
      if (b.features !== undefined) {
        if (!b.features || typeof b.features !== 'object' || Array.isArray(b.features)) return [400, { error: 'Özellikler geçersiz' }];
        business.features = b.features;
      }
      for (const field of ['defaultProducts', 'products']) {
        if (b[field] === undefined) continue;
        const problem = writeProducts(ctx.state, business, field, b[field]);
        if (problem) return [400, { error: problem }];
      }
      return [200, { business }];
    },
  },
];
