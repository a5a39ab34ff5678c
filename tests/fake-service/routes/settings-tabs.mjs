// Reviews (site, map services, catalog items) and the account's devices with
// the sign-in offers this device shows to another one.
import crypto from 'node:crypto';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const guarded = (key, fn) => (ctx) => needUser(ctx) ?? injectedFailure(ctx, key) ?? fn(ctx);
const businessOf = (state, id) => state.businesses.find((b) => b.id === id || b.slug === id);

const ownOffer = (ctx) => {
  const offer = ctx.state.deviceLink.offers.get(ctx.params.id);
  return offer && offer.userId === ctx.user.id ? offer : null;
};

export default [
  {
    method: 'GET',
    path: '/api/reviews',
    handle: guarded('GET /api/reviews', ({ state, query }) => {
      const id = businessOf(state, query.get('businessId'))?.id;
      return [200, { reviews: state.siteReviews.filter((r) => r.businessId === id) }];
    }),
  },
  {
    method: 'PUT',
    path: '/api/reviews',
    handle: guarded('PUT /api/reviews', ({ state, body }) => {
      const review = state.siteReviews.find((r) => r.id === body?.reviewId);
      if (!review) return [404, { error: 'Yorum bulunamadı' }];
      if (typeof body.reply !== 'string' || !body.reply.trim()) return [400, { error: 'Yanıt boş olamaz' }];
      review.reply = body.reply;
      review.replyDate = new Date().toISOString();
      return [200, { review }];
    }),
  },
  {
    method: 'GET',
    path: '/api/vendor/external-reviews/saved',
    handle: guarded('GET /api/vendor/external-reviews/saved', ({ state, query }) => {
      const source = query.get('source');
      if (source !== 'google' && source !== 'yandex') return [400, { error: 'Geçersiz kaynak' }];
      const id = businessOf(state, query.get('businessId'))?.id;
      const saved = state.savedExternal[id]?.[source];
      const limit = Math.max(1, Number(query.get('limit')) || 50);
      return [200, { [source]: saved?.summary ?? null, reviews: (saved?.reviews ?? []).slice(0, limit) }];
    }),
  },
  {
    method: 'GET',
    path: '/api/vendor/external-reviews/stats',
    handle: guarded('GET /api/vendor/external-reviews/stats', ({ state, query }) => {
      const id = businessOf(state, query.get('businessId'))?.id;
      const empty = { counts: [0, 0, 0, 0, 0], total: 0 };
      const stats = state.externalStats[id] ?? {};
      return [200, { google: stats.google ?? empty, yandex: stats.yandex ?? empty }];
    }),
  },
  {
    method: 'GET',
    path: '/api/vendor/external-reviews/photos',
    handle: guarded('GET /api/vendor/external-reviews/photos', ({ state, query }) => {
      const id = businessOf(state, query.get('businessId'))?.id;
      const limit = Math.max(1, Number(query.get('limit')) || 240);
      return [200, { photos: (state.reviewPhotos[id] ?? []).slice(0, limit) }];
    }),
  },
  {
    method: 'POST',
    path: '/api/vendor/external-reviews/scrape',
    handle: guarded('POST /api/vendor/external-reviews/scrape', ({ state, body, user }) => {
      const results = [];
      if (typeof body?.googleUrl === 'string') {
        if (!/google\.|goo\.gl/.test(body.googleUrl)) {
          results.push({ source: 'google', count: 0, error: 'Google Maps sayfası açılamadı.' });
        } else {
          const reviews = [
            { author: 'Hakan Yıldırım', rating: 5, text: 'Harika bir yer, kesinlikle tavsiye ederim.' },
            { author: 'Ece', rating: 4, text: 'Tatlılar çok iyi.' },
            { author: null, rating: 5, text: 'Servis hızlı.' },
            { author: 'Murat Çelik', rating: 2, text: 'Bu sefer kahve soğuktu.' },
          ];
          state.scrapes[user.id] = reviews;
          results.push({ source: 'google', count: reviews.length, rating: 4.7, totalReviews: 219, reviews });
        }
      }
      if (typeof body?.yandexUrl === 'string') {
        results.push({ source: 'yandex', count: 1, rating: 4.2, totalReviews: 38, reviews: [{ author: 'Ivan', rating: 4, text: 'Хорошо' }] });
      }
      return [200, { results }];
    }),
  },
  {
    method: 'POST',
    path: '/api/vendor/external-reviews/save',
    handle: guarded('POST /api/vendor/external-reviews/save', ({ state, body, user }) => {
      const id = businessOf(state, body?.businessId)?.id;
      if (!id || typeof body?.googleUrl !== 'string') return [400, { error: 'Eksik bilgi' }];
      const scraped = state.scrapes[user.id] ?? [];
      const saved = (state.savedExternal[id] ??= {});
      saved.google = {
        summary: { rating: 4.7, totalReviews: 219, fetchedAt: new Date().toISOString() },
        reviews: scraped.map((r) => ({ ...r, date: new Date().toISOString() })),
      };
      return [200, { ok: true }];
    }),
  },
  {
    method: 'GET',
    path: '/api/vendor/catalog-reviews',
    handle: guarded('GET /api/vendor/catalog-reviews', ({ state, query }) => {
      const id = businessOf(state, query.get('businessId'))?.id;
      const mine = state.catalogReviews.filter((r) => r.businessId === id);
      const targets = [];
      for (const r of mine) {
        const t = targets.find((x) => x.targetType === r.targetType && x.targetId === r.targetId);
        if (t) t.reviewCount += 1;
        else targets.push({ targetType: r.targetType, targetId: r.targetId, targetName: r.targetName, reviewCount: 1 });
      }
      let reviews = mine;
      if (query.get('reviewType') === 'package') reviews = mine.filter((r) => r.targetType === 'package' && r.targetId === query.get('packageId'));
      else if (query.get('reviewType') === 'catalog') reviews = mine.filter((r) => r.targetType === query.get('targetType') && r.targetId === query.get('targetId'));
      return [200, { reviews: reviews.slice(0, Number(query.get('limit')) || 30), targets }];
    }),
  },
  {
    method: 'PATCH',
    path: '/api/vendor/catalog-reviews/:id/reply',
    handle: guarded('PATCH /api/vendor/catalog-reviews/reply', ({ state, params, body }) => {
      const review = state.catalogReviews.find((r) => r.id === params.id);
      if (!review) return [404, { error: 'Yorum bulunamadı' }];
      const reply = typeof body?.reply === 'string' ? body.reply.trim() : '';
      if (reply.length < 2) return [400, { error: 'Yanıt çok kısa' }];
      if (body.reviewType !== (review.targetType === 'package' ? 'package' : 'catalog')) return [400, { error: 'Yanlış yorum türü' }];
      review.reply = reply;
      return [200, { review }];
    }),
  },

  // ---- devices ------------------------------------------------------------
  {
    method: 'GET',
    path: '/api/auth/sessions',
    handle: guarded('GET /api/auth/sessions', ({ state, user }) => [
      200,
      { sessions: state.deviceSessions.filter((s) => s.userId === user.id).map(({ userId: _u, ...s }) => s) },
    ]),
  },
  {
    method: 'POST',
    path: '/api/auth/sessions/revoke-others',
    handle: guarded('POST /api/auth/sessions/revoke-others', ({ state, user }) => {
      const before = state.deviceSessions.length;
      state.deviceSessions = state.deviceSessions.filter((s) => s.userId !== user.id || s.current);
      return [200, { ended: before - state.deviceSessions.length }];
    }),
  },
  {
    method: 'DELETE',
    path: '/api/auth/sessions/:id',
    handle: guarded('DELETE /api/auth/sessions', ({ state, params, user }) => {
      const found = state.deviceSessions.find((s) => s.id === params.id && s.userId === user.id);
      if (!found) return [404, { error: 'Oturum bulunamadı' }];
      state.deviceSessions = state.deviceSessions.filter((s) => s !== found);
      return [200, { ok: true }];
    }),
  },
  {
    method: 'POST',
    path: '/api/auth/device-link/offer',
    handle: guarded('POST /api/auth/device-link/offer', ({ state, user }) => {
      const link = state.deviceLink;
      const offerId = crypto.randomUUID();
      const token = `${offerId}.${crypto.randomBytes(16).toString('hex')}`;
      const expiresAt = new Date(Date.now() + link.lifeMs + link.clockShiftMs).toISOString();
      link.offers.set(offerId, { userId: user.id, token, expiresAt, status: 'waiting', request: null, used: false });
      // The other device redeems the token like any device-link code.
      state.bridge.offers.set(token, user.id);
      return [200, { offerId, qrUrl: `https://localhost/link-device?t=${encodeURIComponent(token)}`, expiresAt }];
    }),
  },
  {
    method: 'GET',
    path: '/api/auth/device-link/offer/:id',
    handle: guarded('GET /api/auth/device-link/offer', (ctx) => {
      const offer = ownOffer(ctx);
      if (!offer) return [404, { error: 'Bulunamadı' }];
      if (offer.status !== 'pending-approval') return [200, { status: offer.status }];
      return [200, { status: offer.status, device: offer.request.device, countryMismatch: offer.request.countryMismatch, passwordRequired: offer.request.passwordRequired }];
    }),
  },
  {
    method: 'POST',
    path: '/api/auth/device-link/offer/:id',
    handle: guarded('POST /api/auth/device-link/offer', (ctx) => {
      const offer = ownOffer(ctx);
      if (!offer || offer.status !== 'pending-approval') return [410, { error: 'Süresi doldu' }];
      if (ctx.body?.approve !== true) {
        offer.status = 'rejected';
        ctx.state.bridge.offers.delete(offer.token);
        return [200, { ok: true }];
      }
      if (offer.request.countryMismatch) return [403, { error: 'Farklı ülke', code: 'country_mismatch' }];
      if (offer.request.passwordRequired) {
        if (typeof ctx.body.password !== 'string' || !ctx.body.password) return [400, { error: 'Parola gerekli', code: 'password_required' }];
        if (ctx.body.password !== ctx.user.password) return [400, { error: 'Parola yanlış', code: 'wrong_password' }];
      }
      offer.status = 'approved';
      offer.used = true;
      ctx.state.deviceSessions.push({
        id: `sess-${ctx.params.id.slice(0, 8)}`,
        userId: ctx.user.id,
        clientKind: offer.request.device.target ?? 'web',
        online: true,
        appVersion: offer.request.device.appVersion ?? null,
        deviceLabel: offer.request.device.reportedLabel ?? null,
        lastActiveAt: new Date().toISOString(),
        createdAt: new Date().toISOString(),
      });
      return [200, { ok: true }];
    }),
  },
  {
    method: 'DELETE',
    path: '/api/auth/device-link/offer/:id',
    handle: guarded('DELETE /api/auth/device-link/offer', (ctx) => {
      const offer = ownOffer(ctx);
      if (!offer) return [404, { error: 'Bulunamadı' }];
      ctx.state.deviceLink.offers.delete(ctx.params.id);
      ctx.state.bridge.offers.delete(offer.token);
      return [200, { ok: true }];
    }),
  },
  {
    // Tests: another device scanned the newest offer and asks to sign in.
    method: 'POST',
    path: '/__test/device-link/request',
    handle: ({ state, body }) => {
      const entry = [...state.deviceLink.offers.values()].filter((o) => o.status === 'waiting').at(-1);
      if (!entry) return [404, { error: 'Bulunamadı' }];
      entry.status = 'pending-approval';
      entry.request = {
        device: body?.device ?? { displayName: 'Samsung Galaxy A54', target: 'android', appVersion: '3.4.0', reportedLabel: 'Mutfak tableti', requesterLocation: 'İstanbul, Türkiye', requestedAt: new Date().toISOString() },
        countryMismatch: body?.countryMismatch === true,
        passwordRequired: body?.passwordRequired === true,
      };
      return [200, { ok: true }];
    },
  },
];
