// The signed-in user's own requests: consent, notifications, language.
import { needUser } from '../router.mjs';

// A notification naming its account is that account's alone; the others are everyone's.
const own = (ctx) => ctx.state.notifications.filter((n) => n.userId === undefined || n.userId === ctx.user.id);

export default [
  {
    method: 'GET',
    path: '/api/user/consent',
    handle: (ctx) =>
      needUser(ctx) ?? [200, { needsConsent: ctx.state.needsConsent && !ctx.state.consentGiven.has(ctx.user.id) }],
  },
  {
    method: 'POST',
    path: '/api/user/consent',
    handle: (ctx) => {
      const denied = needUser(ctx);
      if (denied) return denied;
      if (ctx.body?.acceptTerms !== true || ctx.body?.acceptPrivacy !== true) return [400, { error: 'Onay eksik' }];
      ctx.state.consentGiven.add(ctx.user.id);
      return [200, { ok: true }];
    },
  },
  {
    method: 'GET',
    path: '/api/user/notifications',
    handle: (ctx) => {
      const denied = needUser(ctx);
      if (denied) return denied;
      const notifications = own(ctx);
      const limit = Number(ctx.query.get('limit') ?? 20);
      return [200, { notifications: notifications.slice(0, limit), unreadCount: notifications.filter((n) => !n.isRead).length }];
    },
  },
  {
    method: 'PUT',
    path: '/api/user/notifications',
    handle: (ctx) => {
      const denied = needUser(ctx);
      if (denied) return denied;
      for (const n of own(ctx)) {
        if (ctx.body?.markAll === true || n.id === ctx.body?.notificationId) n.isRead = true;
      }
      return [200, { ok: true }];
    },
  },
  {
    method: 'PUT',
    path: '/api/user/locale',
    handle: (ctx) => {
      const denied = needUser(ctx);
      if (denied) return denied;
      ctx.state.locales.push({ userId: ctx.user.id, locale: ctx.body?.locale });
      return [200, { ok: true }];
    },
  },
];
