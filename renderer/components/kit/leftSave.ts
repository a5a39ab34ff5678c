// A save the user left running ("Kaydet ve Devam Et" while it ran): its
// failure is told wherever the user is by then, naming the business and page
// it was for, and the typed change waits for the form when the user returns.
import { knownBusinessName } from '@/lib/door';
import { fill, textsFor } from '@/lib/i18n';
import { pageTitle, shownPage } from '@/lib/panel';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';

/** Where a form stood when the user left its running save. */
export interface LeftAt {
  businessId: string | null;
  branchId: string | null;
  page: string;
}

export function standingAt(): LeftAt {
  const s = useStore.getState();
  return { businessId: s.businessId, branchId: s.selectedBranchId, page: shownPage(s.activePage) };
}

export function reportLeftFailure(at: LeftAt): void {
  const language = useStore.getState().language;
  const t = textsFor(language);
  const business = knownBusinessName(at.businessId, language) ?? at.businessId ?? '';
  showToast(fill(t.unsavedChanges.leftSaveFailed, { business, page: pageTitle(t, at.page) }), { tone: 'error', durationMs: 8000 });
}

/** Whether the business or branch shown now is another than where the user left the save. */
export function scopeMoved(at: LeftAt): boolean {
  const now = standingAt();
  return now.businessId !== at.businessId || now.branchId !== at.branchId;
}

const kept = new Map<string, unknown>();
const keyOf = (name: string, at: Pick<LeftAt, 'businessId' | 'branchId'>) => `${name}|${at.businessId ?? ''}|${at.branchId ?? ''}`;

/** Keeps a form's typed change (with the copy its edit started from) for its return to that business and branch. */
export function keepEdit<E>(name: string, at: LeftAt, edit: E): void {
  kept.set(keyOf(name, at), edit);
}

/** The change kept for a form of this name in the business and branch shown now, taken once. */
export function takeKeptEdit<E>(name: string): E | undefined {
  const key = keyOf(name, standingAt());
  const edit = kept.get(key) as E | undefined;
  kept.delete(key);
  return edit;
}
