// The user's own account at the service, outside any business: what the
// signed-out screens send, the consent the panel asks for, the panel's language.
import { apiClient, clientHeaders, deviceInfo, fetchJson } from './api';
import { useStore, type StoredUser } from './store';

export interface SignInAnswer {
  user: StoredUser;
  token: string;
  refreshToken?: string | null;
}

export async function signIn(email: string, password: string): Promise<SignInAnswer> {
  const device = await deviceInfo();
  const res = await apiClient.post<SignInAnswer>('/api/auth/login', { email, password, ...device });
  return res.data ?? ({} as never);
}

/**
 * Closes a refused account's session at the service right away, outside the
 * panel's client: it never became the panel's session.
 */
export function closeRefusedSession(refreshToken: string): void {
  const base = useStore.getState().apiBaseUrl.replace(/\/+$/, '');
  fetch(`${base}/api/auth/logout`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...clientHeaders() },
    body: JSON.stringify({ refreshToken }),
  }).catch(() => {});
}

export interface Registration {
  name: string;
  email: string;
  phone?: string;
  password: string;
  role: string;
  acceptTerms: boolean;
  acceptPrivacy: boolean;
  locale: string;
}

export async function register(registration: Registration): Promise<void> {
  await apiClient.post('/api/auth/register', registration);
}

export async function verifyCode(identifier: string, code: string): Promise<void> {
  await apiClient.post('/api/auth/verify-code', { identifier, code });
}

export async function resendVerification(identifier: string): Promise<void> {
  await apiClient.post('/api/auth/resend-verification', { identifier });
}

export async function requestPasswordReset(email: string): Promise<void> {
  await apiClient.post('/api/auth/forgot-password', { email });
}

/** Whether the signed-in user still has to accept the terms and the privacy notice. */
export async function needsConsent(): Promise<boolean> {
  const answer = await fetchJson<{ needsConsent?: unknown }>('/api/user/consent');
  return answer?.needsConsent === true;
}

export async function acceptConsent(): Promise<void> {
  await apiClient.post('/api/user/consent', { acceptTerms: true, acceptPrivacy: true });
}

/** Stores the panel's language on the account, for what the service sends the user. */
export async function saveLocale(locale: string): Promise<void> {
  await apiClient.put('/api/user/locale', { locale });
}
