// The business inbox: conversations, their messages, sending and reading.
// A send repeated with the same client message id is stored once.
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const guard = (ctx, key) => needUser(ctx) ?? injectedFailure(ctx, key);

function listEntry(c) {
  const { messages, businessId: _b, ...rest } = c;
  const last = messages[messages.length - 1];
  return { ...rest, lastMessagePreview: last?.text ?? null, updatedAt: last?.createdAt ?? rest.lastMessageAt ?? null };
}

function findConversation(ctx) {
  return ctx.state.conversations.find((c) => c.id === ctx.params.id) ?? null;
}

export default [
  {
    method: 'GET',
    path: '/api/chat/conversations',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/chat/conversations');
      if (denied) return denied;
      const businessId = ctx.query.get('businessId');
      const branchId = ctx.query.get('branchId');
      const list = ctx.state.conversations
        .filter((c) => !businessId || c.businessId === businessId)
        .filter((c) => !branchId || c.branchId === branchId)
        .sort((a, b) => String(b.lastMessageAt).localeCompare(String(a.lastMessageAt)));
      return [200, { conversations: list.map(listEntry) }];
    },
  },
  {
    method: 'GET',
    path: '/api/chat/conversations/:id/messages',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/chat/conversations/:id/messages');
      if (denied) return denied;
      const c = findConversation(ctx);
      if (!c) return [404, { error: 'Konuşma bulunamadı' }];
      const limit = Math.max(1, Number(ctx.query.get('limit')) || 50);
      return [200, { messages: c.messages.slice(-limit), conversation: { id: c.id, counterpartAvailable: c.counterpartAvailable !== false } }];
    },
  },
  {
    method: 'POST',
    path: '/api/chat/conversations/:id/messages',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/chat/conversations/:id/messages');
      if (denied) return denied;
      const c = findConversation(ctx);
      if (!c) return [404, { error: 'Konuşma bulunamadı' }];
      if (c.counterpartAvailable === false) return [403, { error: 'Kullanıcı yok', code: 'counterpart_unavailable' }];
      const b = ctx.body ?? {};
      if (typeof b.text !== 'string' || b.text.trim() === '') return [400, { error: 'Mesaj boş olamaz' }];
      const again = b.clientMsgId ? c.messages.find((m) => m.clientMsgId === b.clientMsgId) : null;
      if (again) return [200, { message: again }];
      ctx.state.counter += 1;
      const message = { id: `m-new-${ctx.state.counter}`, senderId: ctx.user.id, text: b.text, createdAt: new Date().toISOString(), clientMsgId: b.clientMsgId ?? null };
      c.messages.push(message);
      c.lastMessageAt = message.createdAt;
      return [201, { message }];
    },
  },
  {
    method: 'POST',
    path: '/api/chat/conversations/:id/read',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/chat/conversations/:id/read');
      if (denied) return denied;
      const c = findConversation(ctx);
      if (!c) return [404, { error: 'Konuşma bulunamadı' }];
      c.unreadCount = 0;
      return [200, { ok: true }];
    },
  },
  {
    // A user's picture: the user's initials on a coloured circle for a known user, else not found.
    method: 'GET',
    path: '/api/avatar/:id',
    handle: (ctx) => {
      const user = ctx.state.users.find((u) => u.id === ctx.params.id);
      if (!user) return [404, { error: 'Bulunamadı' }];
      const svg = initialsPicture(user.name);
      return (res) => res.writeHead(200, { 'Content-Type': 'image/svg+xml' }).end(svg);
    },
  },
];

const XML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };

/** A round picture with the first letters of the first two words of a name. */
export function initialsPicture(name) {
  const letters = String(name ?? '').trim().split(/\s+/).filter(Boolean).slice(0, 2).map((w) => Array.from(w)[0]).join('');
  const text = (letters || '?').toLocaleUpperCase('tr-TR').replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);
  return '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
    + '<circle cx="32" cy="32" r="32" fill="#0e7490"/>'
    + `<text x="32" y="33" text-anchor="middle" dominant-baseline="middle" font-family="Inter, Arial, sans-serif" font-size="26" font-weight="600" fill="#ffffff">${text}</text>`
    + '</svg>';
}
