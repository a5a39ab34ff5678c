// The account's signed-in devices and the sign-in offer another device scans.

export interface DeviceEntry {
  id: string;
  clientKind?: string;
  current?: boolean;
  online?: boolean | null;
  serverLabel?: string | null;
  appVersion?: string | null;
  deviceLabel?: string | null;
  lastActiveAt?: string | null;
  createdAt?: string | null;
  location?: { city?: string | null; country?: string | null } | null;
  ipPrefix?: string | null;
}

export interface KindNames {
  kindWeb: string;
  kindPwa: string;
  kindDesktop: string;
  kindAndroid: string;
  kindIos: string;
  kindOther: string;
}

export type KindIcon = 'globe' | 'laptop' | 'phone' | 'monitor';

const filled = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

export function kindName(kind: unknown, names: KindNames): string {
  switch (kind) {
    case 'web':
      return names.kindWeb;
    case 'pwa':
      return names.kindPwa;
    case 'desktop':
      return names.kindDesktop;
    case 'android':
      return names.kindAndroid;
    case 'ios':
      return names.kindIos;
    default:
      return names.kindOther;
  }
}

export function kindIcon(kind: unknown): KindIcon {
  if (kind === 'web' || kind === 'pwa') return 'globe';
  if (kind === 'desktop') return 'laptop';
  if (kind === 'android' || kind === 'ios') return 'phone';
  return 'monitor';
}

/** The icon of a device asking to sign in, by its target. */
export function targetIcon(target: unknown): KindIcon {
  if (target === 'android' || target === 'ios') return 'phone';
  if (target === 'web') return 'globe';
  return 'monitor';
}

export function isActiveNow(entry: DeviceEntry): boolean {
  return entry.online === true || (entry.current === true && entry.online !== false);
}

export function deviceName(entry: DeviceEntry, names: KindNames): string {
  if ((entry.clientKind === 'web' || entry.clientKind === 'pwa') && filled(entry.serverLabel)) return entry.serverLabel;
  return kindName(entry.clientKind, names);
}

export function deviceLocation(entry: DeviceEntry): string | null {
  const parts = [entry.location?.city, entry.location?.country].filter(filled);
  return parts.length ? parts.join(', ') : null;
}

export function hasOtherDevices(entries: DeviceEntry[]): boolean {
  return entries.some((e) => !e.current);
}

/** The `code` field of a failed answer's body. */
export function errorCode(error: unknown): string | null {
  const data = (error as { response?: { data?: unknown } } | null)?.response?.data;
  const code = data && typeof data === 'object' ? (data as { code?: unknown }).code : undefined;
  return typeof code === 'string' ? code : null;
}

// ---- the sign-in offer ----------------------------------------------------

export interface DeviceLinkOffer {
  offerId: string;
  qrUrl: string;
  expiresAt: string;
}

export interface LinkRequest {
  displayName?: string;
  target?: string;
  appVersion?: string | null;
  reportedLabel?: string | null;
  requesterLocation?: string | null;
  requestedAt?: string | null;
  countryMismatch?: boolean;
  passwordRequired?: boolean;
}

/** An offer as this device holds it. */
export interface HeldOffer {
  offer: DeviceLinkOffer;
  expiresAtMs: number;
  // An offer already past its end when it arrived means this computer's clock
  // runs ahead of the service's: only the service can then say it expired.
  localExpiry: boolean;
}

export function holdOffer(offer: DeviceLinkOffer, receivedAt: number): HeldOffer {
  const expiresAtMs = Date.parse(offer.expiresAt);
  return { offer, expiresAtMs, localExpiry: Number.isFinite(expiresAtMs) && receivedAt < expiresAtMs };
}

/** What the periodic check does: make a new offer, or ask the service about this one. */
export function offerCheck(held: HeldOffer, now: number): 'renew' | 'status' {
  return held.localExpiry && now >= held.expiresAtMs ? 'renew' : 'status';
}

export type StatusOutcome = { kind: 'pending'; request: LinkRequest } | { kind: 'renew' } | { kind: 'wait' };

export function statusOutcome(answer: unknown): StatusOutcome {
  const a = (answer ?? {}) as { status?: unknown; device?: LinkRequest; countryMismatch?: unknown; passwordRequired?: unknown };
  if (a.status === 'pending-approval') {
    return {
      kind: 'pending',
      request: { ...(a.device ?? {}), countryMismatch: a.countryMismatch === true, passwordRequired: a.passwordRequired === true },
    };
  }
  if (a.status === 'expired') return { kind: 'renew' };
  return { kind: 'wait' };
}

/** Seconds until the offer ends, or null when this computer's clock can't tell (it arrived already past its end). */
export function secondsLeft(held: HeldOffer, now: number): number | null {
  if (!held.localExpiry) return null;
  return Math.max(0, Math.ceil((held.expiresAtMs - now) / 1000));
}

/** Whole minutes since the request, or null when its time is unknown. */
export function minutesAgo(requestedAt: unknown, now: number): number | null {
  const t = typeof requestedAt === 'string' ? Date.parse(requestedAt) : NaN;
  if (!Number.isFinite(t)) return null;
  return Math.max(0, Math.floor((now - t) / 60_000));
}

/** After a failed decision: keep the request on screen, or start over with a new offer. */
export type DecisionFailure = 'wrong-password' | 'role-blocked' | 'other';

export function decisionFailure(code: string | null): DecisionFailure {
  if (code === 'wrong_password' || code === 'password_required') return 'wrong-password';
  if (code === 'device_link_role_blocked') return 'role-blocked';
  return 'other';
}

export function canApprove(request: LinkRequest, password: string, deciding: boolean): boolean {
  if (deciding || request.countryMismatch) return false;
  return !request.passwordRequired || password !== '';
}
