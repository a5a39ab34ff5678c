// The one door through which a record or a page is opened from outside its
// page: a chat message's toast, a notification, a palette entry, an
// assistant action, another page's link to a record. It asks the
// unsaved-changes question once, and only after the answer selects the
// record's business and branch and shows its page, in one change of the
// store, so that no page of the old business ever sees the record. The page
// opens the record from its own list (components/kit/useOpenedRecord).
// Nothing else sets the store's pending values; the lint says so.
import { fetchJson } from './api';
import { businessBranches, businessSwitchFields, findBusiness, idText, localName, overlayBranch } from './business';
import { doorTexts } from './doorTexts';
import { normalizeLanguage } from './i18n';
import { tryAction } from './navigation';
import { pageTextsFor } from './pageTexts';
import { businessListOf, panelRoutes, shownPage } from './panel';
import { pageFields, useStore, type BusinessEntry, type StoreState } from './store';
import { testHooks } from './test-hooks';
import { showToast } from './toast';

export interface OpenTarget {
  /** The page id (or one of its aliases). */
  page: string;
  /** The record's business (id, uuid or slug); absent: the one selected. */
  business?: string | null;
  /**
   * The record's branch; absent: the selected branch while the business
   * stays, else the business's first.
   */
  branch?: string | null;
  /** The record the page opens from its own list. */
  record?: string | null;
  /** The page's tab to show. */
  tab?: string | null;
}

const LIST_KEY = '/api/vendor/businesses';

// The business list as the sidebar last read it.
let known: BusinessEntry[] = [];

/** The sidebar hands over every business list it reads. */
export function knowBusinesses(list: BusinessEntry[]): void {
  known = list;
}

/** A business's name as the sidebar last listed it, or null. */
export function knownBusinessName(id: string | null, language: string): string | null {
  const entry = findBusiness(known, id);
  return entry ? localName(entry.name, language) || null : null;
}

/** A business's name and, when it is one of its branches, the branch's, as the sidebar last listed them. */
export function knownPlaceName(businessId: string | null, branchId: string | null, language: string): { business: string | null; branch: string | null } {
  const entry = findBusiness(known, businessId);
  const branch = branchId === null ? undefined : businessBranches(entry).find((b) => idText(b.id) === branchId || idText(b.uuid) === branchId);
  return {
    business: entry ? localName(entry.name, language) || null : null,
    branch: branch?.name !== undefined ? localName(branch.name, language) || null : null,
  };
}

async function businesses(): Promise<BusinessEntry[]> {
  if (known.length > 0) return known;
  try {
    known = businessListOf(await fetchJson(LIST_KEY));
  } catch {
    // Unknown: only the business selected can be opened.
  }
  return known;
}

function notFound(): void {
  const texts = pageTextsFor(doorTexts, normalizeLanguage(useStore.getState().language));
  showToast(texts.notFound, { id: 'door-not-found', tone: 'error' });
}

const URUNLER_TABS = ['services', 'products', 'packages', 'categories'];

function tabFields(page: string, tab: string | null | undefined): Partial<StoreState> {
  if (!tab) return {};
  if (page === 'urunler' && URUNLER_TABS.includes(tab)) return { pendingUrunlerTab: tab };
  if (page === 'siparisler' && tab === 'package-requests') return { pendingSiparislerTab: tab };
  if (page === 'ayarlar') return { pendingSettingsTab: tab };
  return {};
}

let nonce = 0;

/**
 * What the store becomes when the target opens, or null when its business
 * is not one of the user's.
 */
export function openingFields(target: OpenTarget, list: BusinessEntry[], state: StoreState): Partial<StoreState> | null {
  const current = findBusiness(list, state.businessId);
  const named = target.business ?? null;
  const selected = named === null || [state.businessId, state.businessSlug, state.businessObjectId].includes(named);
  const entry = selected ? current : findBusiness(list, named);
  if (!entry && !selected) return null;
  const businessId = entry ? (idText(entry.id) ?? idText(entry.uuid)) : state.businessId;
  const staying = businessId === state.businessId;

  let scope: Partial<StoreState> = {};
  let branchId = staying ? state.selectedBranchId : null;
  // A branch its business does not list opens the business's page, as without a branch.
  const branch = target.branch ? businessBranches(entry).find((b) => idText(b.id) === target.branch || idText(b.uuid) === target.branch) : undefined;
  if (branch && entry) {
    branchId = idText(branch.id);
    if (!staying) scope = businessSwitchFields(entry, branchId);
    else if (branchId !== state.selectedBranchId) scope = { selectedBranchId: branchId, businessFeatures: overlayBranch(entry, branch) };
  } else if (!staying && entry) {
    scope = businessSwitchFields(entry);
    branchId = (scope as { selectedBranchId: string | null }).selectedBranchId;
  }

  const shown = pageFields(target.page);
  const page = String(shown.activePage);
  nonce += 1;
  return {
    ...scope,
    ...shown,
    ...tabFields(page, target.tab),
    // A newer opening replaces one still waiting.
    pendingOpen: target.record
      ? { page, business: businessId, branch: branch ? branchId : null, record: target.record, nonce }
      : null,
  };
}

function moves(fields: Partial<StoreState>, state: StoreState): boolean {
  return (['businessId', 'selectedBranchId', 'activePage'] as const).some((k) => k in fields && fields[k] !== state[k]);
}

/**
 * Opens a record (or a page) from outside its page. Asks the unsaved-changes
 * question once when the business, the branch or the page changes; after
 * "İptal" nothing opens. A business that is not the user's opens nothing and
 * says the record was not found; a branch its business does not list opens
 * the business's page.
 */
export async function openRecord(target: OpenTarget): Promise<void> {
  const list = target.business || target.branch ? await businesses() : known;
  const planned = openingFields(target, list, useStore.getState());
  if (!planned) {
    notFound();
    return;
  }
  const run = () => {
    // Taken afresh after the answer: the question may have been open a while.
    const fields = openingFields(target, list, useStore.getState());
    if (fields) useStore.setState(fields);
    else notFound();
  };
  if (!moves(planned, useStore.getState()) || tryAction({ type: 'navigate', target: String(planned.activePage), run })) run();
}

/** A route of the service's web site (a notification's, an assistant action's), with its tab. */
export function openRoute(
  route: string,
  query: Record<string, string | null | undefined> = {},
  where: Pick<OpenTarget, 'business' | 'branch' | 'record'> = {},
): Promise<void> {
  const path = route.split('?')[0];
  const page = routePage(path);
  if (!page) return Promise.resolve();
  return openRecord({ ...where, page, tab: query.tab ?? null });
}

/** The page a route of the service's web site names, or null. */
export function routePage(route: string): string | null {
  const path = route.split('?')[0];
  return Object.prototype.hasOwnProperty.call(panelRoutes, path) ? panelRoutes[path] : null;
}

const conversationList = (businessId: string) =>
  `/api/chat/conversations?inbox=business&businessId=${encodeURIComponent(businessId)}`;

/**
 * A conversation named without its business (a chat message's toast): the
 * business whose inbox holds it opens on it, the selected business asked first.
 */
export async function openConversation(id: string): Promise<void> {
  const list = await businesses();
  // The inbox's reader (and its schema library) loads with the first conversation opened, not with the frame.
  const { conversationsOf } = await import('./messages');
  const selected = useStore.getState().businessId;
  const ids = [selected, ...list.map((b) => idText(b.id) ?? idText(b.uuid))].filter((b, i, all): b is string => b !== null && all.indexOf(b) === i);
  for (const businessId of ids) {
    let held: boolean;
    try {
      // An inbox that does not answer, or answers in a shape that does not read, holds nothing to open.
      held = conversationsOf(await fetchJson(conversationList(businessId))).some((c) => c.id === id);
    } catch {
      continue;
    }
    if (held) {
      await openRecord({ business: businessId, page: 'mesajlar', record: id });
      return;
    }
  }
  notFound();
}

/** The page takes the record it was asked to open; a newer opening is left alone. */
export function takeOpened(nonceTaken: number, found: boolean): void {
  if (useStore.getState().pendingOpen?.nonce === nonceTaken) useStore.setState({ pendingOpen: null });
  if (!found) notFound();
}

// A record waits only while its page, business and branch are shown: one
// left behind never opens later.
useStore.subscribe((s) => {
  const p = s.pendingOpen;
  if (!p) return;
  if (shownPage(s.activePage) !== p.page || s.businessId !== p.business || (p.branch !== null && s.selectedBranchId !== p.branch)) {
    useStore.setState({ pendingOpen: null });
  }
});

// Page tests open records as a notification would.
const hooks = testHooks();
if (hooks) hooks.openRecord = openRecord;
