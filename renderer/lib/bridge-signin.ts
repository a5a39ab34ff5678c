// Signing in through a "bridge" that another device completes: the page
// polls the service until the browser or a signed-in phone hands over a
// session, optionally after a 6-digit code shown on that device.
import { apiClient, clientHeaders, deviceInfo } from './api';
import { isPanelRole } from './panel';
import { sessionGeneration } from './session';
import type { StoredUser } from './store';

export const BRIDGE_WAIT_MS = 300_000;
/** A new bridge starts no sooner than this after the previous one began. */
export const BRIDGE_RESTART_MS = 1_000;

/** Time until the next poll, by the time elapsed since the wait began. */
export function pollSchedule(elapsedMs: number): number {
  if (elapsedMs < 20_000) return 1_000;
  if (elapsedMs < 60_000) return 2_000;
  return 5_000;
}

export function bridgeRestartDelay(lastStart: number | null, now: number): number {
  return lastStart === null ? 0 : Math.max(0, lastStart + BRIDGE_RESTART_MS - now);
}

function trimmedText(v: unknown): string | null {
  return typeof v === 'string' ? v.trim() : null;
}

function required(v: unknown, max: number): string | null {
  const t = trimmedText(v);
  return t && t.length <= max ? t : null;
}

export interface DeliveredSession {
  user: StoredUser;
  token: string;
  refreshToken: string | null;
}

/** The session a poll delivered, or null when it fails the checks. */
export function acceptDeliveredSession(body: unknown, now: Date = new Date()): DeliveredSession | null {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return null;
  const b = body as Record<string, unknown>;
  if (b.pending === true || b.ok !== true) return null;
  const token = required(b.token, 4096);
  const u = b.user;
  if (!token || !u || typeof u !== 'object' || Array.isArray(u)) return null;
  const raw = u as Record<string, unknown>;
  const id = required(raw.id, 64);
  const email = required(raw.email, 320);
  const name = required(raw.name, 200);
  const role = required(raw.role, 32);
  if (!id || !email || !name || !role) return null;
  const user: StoredUser = { id, email, name, role };
  const phone = trimmedText(raw.phone);
  if (phone) user.phone = phone.slice(0, 32);
  const avatar = trimmedText(raw.avatar);
  if (avatar) user.avatar = avatar.slice(0, 2048);
  const createdAt = trimmedText(raw.createdAt);
  user.createdAt = createdAt ? createdAt.slice(0, 64) : now.toISOString();
  if (Array.isArray(raw.extraRoles)) {
    const extra = raw.extraRoles
      .map(trimmedText)
      .filter((r): r is string => !!r && r.length <= 32)
      .slice(0, 8);
    if (extra.length) user.extraRoles = extra;
  }
  user.isActive = raw.isActive !== false;
  const refresh = trimmedText(b.refreshToken);
  return { user, token, refreshToken: refresh && refresh.length <= 4096 ? refresh : null };
}

// ---- device-link addresses ---------------------------------------------------

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const LINK_PATHS = new Set(['/cihaz-bagla', '/link-device']);

export type DeviceLink = { kind: 'offer'; token: string } | { kind: 'bridge'; bridgeId: string } | { kind: 'invalid' };

export function parseDeviceLink(text: unknown): DeviceLink {
  const invalid: DeviceLink = { kind: 'invalid' };
  if (typeof text !== 'string') return invalid;
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return invalid;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return invalid;
  let path = url.pathname.replace(/\/+$/, '');
  path = path.replace(/^\/(en|az)(?=\/)/, '');
  if (!LINK_PATHS.has(path)) return invalid;
  const t = url.searchParams.get('t');
  if (t !== null) {
    const dot = t.indexOf('.');
    if (dot < 0) return invalid;
    const second = t.slice(dot + 1);
    if (!UUID.test(t.slice(0, dot)) || second.length < 32 || second.length > 128) return invalid;
    return { kind: 'offer', token: t };
  }
  const b = url.searchParams.get('b');
  if (b !== null && UUID.test(b)) return { kind: 'bridge', bridgeId: b.toLowerCase() };
  return invalid;
}

// ---- the code step -----------------------------------------------------------

/** The six digits of a typed code, or null. */
export function normalizeCode(typed: string): string | null {
  const code = typed.replace(/[\s-]/g, '');
  return /^\d{6}$/.test(code) ? code : null;
}

export type ConfirmResult =
  | { kind: 'ok' }
  | { kind: 'invalid' }
  | { kind: 'wrong'; attemptsLeft: number }
  | { kind: 'tooMany' }
  | { kind: 'expired' };

function base(apiBase: string): string {
  return apiBase.replace(/\/+$/, '');
}

export async function confirmBridgeCode(
  apiBase: string,
  bridgeId: string,
  pollSecret: string,
  typed: string,
): Promise<ConfirmResult> {
  const code = normalizeCode(typed);
  if (!code) return { kind: 'invalid' };
  try {
    const res = await fetch(`${base(apiBase)}/api/auth/desktop-bridge/confirm`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${pollSecret}`, ...clientHeaders() },
      body: JSON.stringify({ bridgeId, code }),
    });
    if (res.ok) return { kind: 'ok' };
    if (res.status === 429) return { kind: 'tooMany' };
    if (res.status === 400) {
      const body = (await res.json().catch(() => null)) as { reason?: unknown; attemptsLeft?: unknown } | null;
      if (body?.reason === 'wrong_code') {
        const left = typeof body.attemptsLeft === 'number' && Number.isFinite(body.attemptsLeft) ? body.attemptsLeft : 0;
        return { kind: 'wrong', attemptsLeft: left };
      }
    }
    return { kind: 'expired' };
  } catch {
    return { kind: 'expired' };
  }
}

// ---- the wait -------------------------------------------------------------------

export type WaitOutcome = 'success' | 'timeout' | 'rejected' | 'cancel';
export type WaitError = 'updateRequired' | 'vendorOnly';

export interface BridgeWaitOptions {
  bridgeId: string;
  pollSecret: string;
  apiBase: string;
  onSuccess(session: DeliveredSession): void;
  onEnd(outcome: WaitOutcome): void;
  onError?(error: WaitError): void;
  onAwaitingCode?(): void;
}

interface Wait {
  ended: boolean;
  pollTimer: ReturnType<typeof setTimeout> | null;
  endTimer: ReturnType<typeof setTimeout> | null;
  onEnd(outcome: WaitOutcome): void;
}

let running: Wait | null = null;

function finish(wait: Wait, outcome: WaitOutcome): void {
  if (wait.ended) return;
  wait.ended = true;
  if (wait.pollTimer) clearTimeout(wait.pollTimer);
  if (wait.endTimer) clearTimeout(wait.endTimer);
  if (running === wait) running = null;
  wait.onEnd(outcome);
}

/** Ends the page's running wait; the first end is the one reported. */
export function endBridgeWait(outcome: WaitOutcome): void {
  if (running) finish(running, outcome);
}

export function bridgeWaitRunning(): boolean {
  return running !== null;
}

type PollResult =
  | { kind: 'end'; outcome: WaitOutcome; error?: WaitError }
  | { kind: 'awaitingCode' }
  | { kind: 'delivered'; body: unknown }
  | { kind: 'again' };

async function pollOnce(opts: BridgeWaitOptions): Promise<PollResult> {
  const url = `${base(opts.apiBase)}/api/auth/desktop-bridge/poll?bridgeId=${encodeURIComponent(opts.bridgeId)}&v=2`;
  let res: Response;
  try {
    res = await fetch(url, {
      cache: 'no-store',
      headers: { Authorization: `Bearer ${opts.pollSecret}`, ...clientHeaders() },
    });
  } catch {
    return { kind: 'again' };
  }
  if (res.status === 404 || res.status === 410) return { kind: 'end', outcome: 'timeout' };
  if (res.status === 403) return { kind: 'end', outcome: 'rejected' };
  if (res.status === 426) return { kind: 'end', outcome: 'cancel', error: 'updateRequired' };
  if (!res.ok) return { kind: 'again' };
  const body = await res.json().catch(() => undefined);
  if (body && typeof body === 'object' && (body as { status?: unknown }).status === 'claimed_awaiting_code') {
    return { kind: 'awaitingCode' };
  }
  return { kind: 'delivered', body };
}

export function waitForBridge(opts: BridgeWaitOptions): void {
  endBridgeWait('cancel');
  const start = Date.now();
  const generation = sessionGeneration.current();
  const wait: Wait = { ended: false, pollTimer: null, endTimer: null, onEnd: opts.onEnd };
  running = wait;
  wait.endTimer = setTimeout(() => finish(wait, 'timeout'), BRIDGE_WAIT_MS);

  const poll = async (): Promise<void> => {
    wait.pollTimer = null;
    if (wait.ended) return;
    if (Date.now() - start >= BRIDGE_WAIT_MS) return finish(wait, 'timeout');
    const result = await pollOnce(opts);
    if (wait.ended) return;
    if (result.kind === 'end') {
      if (result.error) opts.onError?.(result.error);
      return finish(wait, result.outcome);
    }
    if (result.kind === 'awaitingCode') opts.onAwaitingCode?.();
    if (result.kind === 'delivered') {
      const session = acceptDeliveredSession(result.body);
      if (session) {
        if (!sessionGeneration.isCurrent(generation)) return finish(wait, 'cancel');
        if (!isPanelRole(session.user)) {
          opts.onError?.('vendorOnly');
          return finish(wait, 'cancel');
        }
        finish(wait, 'success');
        opts.onSuccess(session);
        return;
      }
    }
    const elapsed = Date.now() - start;
    const next = pollSchedule(elapsed);
    if (elapsed + next > BRIDGE_WAIT_MS) {
      // The end timer closes the wait before this poll would start.
      return;
    }
    wait.pollTimer = setTimeout(() => void poll(), next);
  };
  void poll();
}

// ---- starting a bridge -----------------------------------------------------------

export interface Bridge {
  bridgeId: string;
  pollSecret: string;
  qrUrl: string | null;
}

function bridgeOf(data: unknown): Bridge {
  const d = (data ?? {}) as { bridgeId?: unknown; pollSecret?: unknown; qrUrl?: unknown };
  if (typeof d.bridgeId !== 'string' || !d.bridgeId || typeof d.pollSecret !== 'string' || !d.pollSecret) {
    throw new Error('bad bridge answer');
  }
  return { bridgeId: d.bridgeId, pollSecret: d.pollSecret, qrUrl: typeof d.qrUrl === 'string' ? d.qrUrl : null };
}

/** A new bridge for the browser and phone sign-ins. */
export async function initBridge(): Promise<Bridge> {
  const device = await deviceInfo();
  const res = await apiClient.post('/api/auth/desktop-bridge/init', { target: 'desktop', v: 2, ...device });
  return bridgeOf(res.data);
}

/** The bridge of a sign-in offer scanned from another device. */
export async function redeemDeviceLink(token: string): Promise<Bridge> {
  const device = await deviceInfo();
  const res = await apiClient.post('/api/auth/device-link/redeem', { t: token, target: 'desktop', ...device });
  return bridgeOf(res.data);
}

/** The browser page that starts the browser sign-in of a bridge. */
export function browserSignInUrl(apiBase: string, bridgeId: string): string {
  return `${base(apiBase)}/auth/desktop-bridge?desktopBridge=1&bridgeId=${encodeURIComponent(bridgeId)}`;
}
