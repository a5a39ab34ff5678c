// Whether the general tour was already shown to this user in this business.
import { idText } from './business';
import { storage } from './localValue';
import type { StoredUser } from './store';

const SEEN_PREFIX = 'kolvu_onboarding_seen:';


/** The user's part of the key: the id, else the e-mail, else "anonymous". */
export function tourUserKey(user: StoredUser | null | undefined): string {
  return idText(user?.id)?.trim() || idText(user?.email)?.trim() || 'anonymous';
}

export function tourSeenKey(user: StoredUser | null | undefined, businessId: string): string {
  return `${SEEN_PREFIX}${tourUserKey(user)}:${businessId}`;
}

export function tourSeen(key: string): boolean {
  try {
    return storage()?.getItem(key) === '1';
  } catch {
    return false;
  }
}

export function markTourSeen(key: string): void {
  try {
    storage()?.setItem(key, '1');
  } catch {
    // Without storage the tour may show again next time; nothing else breaks.
  }
}
