// Sign-in, registration and the session requests.
import { issueTokens, publicUser } from '../model.mjs';

export default [
  {
    method: 'POST',
    path: '/api/auth/login',
    handle: ({ state, body }) => {
      if (state.loginFailure) return state.loginFailure;
      const found = state.users.find((u) => u.email === body?.email && u.password === body?.password);
      if (!found) return [401, { error: 'E-posta veya şifre hatalı' }];
      return [200, { user: publicUser(found), ...issueTokens(state, found.id) }];
    },
  },
  {
    method: 'POST',
    path: '/api/auth/refresh',
    handle: ({ state, body }) => {
      const owner = state.refreshTokens.get(body?.refreshToken);
      if (!owner || state.revokedRefresh.has(body.refreshToken)) return [401, { error: 'invalid refresh token' }];
      state.refreshTokens.delete(body.refreshToken);
      const fresh = issueTokens(state, owner);
      return [200, { ...fresh, user: publicUser(state.users.find((u) => u.id === owner)) }];
    },
  },
  {
    method: 'POST',
    path: '/api/auth/logout',
    handle: ({ state, body }) => {
      state.refreshTokens.delete(body?.refreshToken);
      return [200, { ok: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/auth/register',
    handle: ({ state, body }) => {
      if (!body?.email || !body?.password) return [400, { error: 'Eksik bilgi' }];
      if (state.users.some((u) => u.email === body.email)) return [409, { error: 'Bu e-posta zaten kayıtlı' }];
      state.registered.push(body);
      state.codes.set(body.email, '123456');
      return [201, { ok: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/auth/verify-code',
    handle: ({ state, body }) => {
      const want = state.codes.get(body?.identifier);
      if (!want || want !== body?.code) return [400, { error: 'Kod hatalı' }];
      return [200, { ok: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/auth/resend-verification',
    handle: ({ state, body }) =>
      state.codes.has(body?.identifier) ? [200, { ok: true }] : [404, { error: 'Kayıt bulunamadı' }],
  },
  {
    method: 'POST',
    path: '/api/auth/forgot-password',
    handle: ({ state, body }) => {
      state.forgot.push(body?.email);
      return [200, { ok: true }];
    },
  },
];
