// The main page's one state store. Theme, language, zoom, sidebar and the
// business choice survive a restart in local storage; the session never does
// (the desktop shell keeps it).
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { clearReadCache, startReadSession } from './cache';
import { businessBranches, businessSwitchFields, findBusiness, idText, overlayBranch, resolveBusinessType } from './business';
import { API_BASE_URL } from './config';
import { getDesktopBridge } from './desktop';
import { loadLanguage, textsFor } from './i18n';
import { disconnectRealtime, onSessionRevoked } from './realtime';
import { sessionGeneration } from './session';
import type { ServiceText } from './serviceText';
import { clearSnapshots } from './snapshots';
import { showToast } from './toast';

export const STORE_KEY = 'movark-desktop-store';
export const STORE_VERSION = 3;
export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 3;

export interface StoredUser {
  id: string | number;
  name?: string;
  email?: string;
  phone?: string | null;
  role?: string;
  extraRoles?: string[] | null;
  isActive?: boolean;
  avatar?: string | null;
  createdAt?: string;
}

export type Theme = 'light' | 'dark';
export type EndReason = 'refresh' | 'revoked' | 'handshake' | 'logout';

export interface BusinessBranch {
  id?: string | number;
  name?: ServiceText;
  features?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface BusinessEntry {
  id?: string | number;
  uuid?: string;
  slug?: string | null;
  name?: ServiceText;
  businessType?: string | null;
  categoryId?: string | null;
  features?: Record<string, unknown>;
  modules?: Record<string, unknown>;
  branches?: BusinessBranch[];
  [key: string]: unknown;
}

/**
 * A record the door (lib/door.ts) opened from outside its page, waiting for
 * that page in the business and branch it belongs to.
 */
export interface PendingOpen {
  page: string;
  business: string | null;
  /** Null: the page's record belongs to the business, whichever branch is selected. */
  branch: string | null;
  record: string;
  /** Tells two openings of the same record apart. */
  nonce: number;
}

/** A typed change kept for a form's return, with the business it was typed in. */
export interface KeptEdit {
  businessId: string | null;
  edit: unknown;
}

/** What the user typed or chose for a write, kept by the kit's edit store (components/kit/editStore.ts). */
export interface StoredEdit {
  businessId: string | null;
  value: unknown;
  /** The value the edit started from: a value back at it is no edit. */
  initial: unknown;
  /** Differs from `initial` by the page's own rule: counted as unsaved. */
  dirty: boolean;
}

/** The business (and branch) a stored value belongs to. */
export interface ValueScope {
  businessId: string | null;
  branchId?: string | null;
}

interface BusinessFields {
  businessId: string | null;
  businessSlug: string | null;
  businessObjectId: string | null;
  selectedBranchId: string | null;
  businessFeatures: Record<string, unknown>;
  modules: Record<string, unknown>;
  businessType: string | null;
}

export interface StoreState extends BusinessFields {
  user: StoredUser | null;
  token: string | null;
  canRefresh: boolean;
  isAuthenticated: boolean;
  theme: Theme;
  language: string;
  sidebarCollapsed: boolean;
  zoomLevel: number;
  activePage: string;
  apiBaseUrl: string;
  pendingUrunlerTab: string | null;
  pendingSiparislerTab: string | null;
  orderSearchRequest: { query: string; nonce: number } | null;
  pendingSettingsTab: string | null;
  /** Set only by the door (lib/door.ts), taken by the page it names. */
  pendingOpen: PendingOpen | null;
  /** Typed changes of saves the user left that failed, by form, page, business and branch (components/kit/leftSave.ts); never stored on disk. */
  keptEdits: Readonly<Record<string, KeptEdit>>;
  /** Edits by page, business, branch and record (components/kit/editStore.ts); never stored on disk. */
  edits: Readonly<Record<string, StoredEdit>>;

  setUser(user: StoredUser | null): void;
  setToken(token: string | null): void;
  setCanRefresh(flag: boolean): void;
  applyRefreshed(user: StoredUser | null, token: string): void;
  login(user: StoredUser, token: string, refreshToken?: string | null): void;
  logout(): void;
  endSessionRemotely(reason: EndReason): void;
  setBusinessId(v: string | null): void;
  setBusinessSlug(v: string | null): void;
  setBusinessObjectId(v: string | null): void;
  setSelectedBranchId(v: string | null): void;
  /** A value for another business (or branch) than the selected one is ignored. */
  setBusinessFeatures(scope: ValueScope, v: Record<string, unknown>): void;
  /**
   * The stored business record's switches, with those of the branch selected
   * now laid over them: taken in any branch of the business, so the answer of
   * a business-wide write lands after a branch change too.
   */
  setStoredFeatures(scope: ValueScope, entry: BusinessEntry): void;
  setModules(scope: ValueScope, v: Record<string, unknown>): void;
  setBusinessType(scope: ValueScope, v: string | null): void;
  applyBusinessList(list: unknown): void;
  /** Works with `entry`: its first branch selected, with that branch's switches. */
  selectBusiness(entry: BusinessEntry): void;
  /** Selects one of the selected business's branches (null: none), with its switches over the business's. */
  selectBranch(entry: BusinessEntry, branch: BusinessBranch | null): void;
  setTheme(theme: Theme): void;
  toggleTheme(): void;
  setLanguage(code: string): void;
  setZoomLevel(factor: unknown): void;
  toggleSidebar(): void;
  setActivePage(page: string): void;
  setPendingUrunlerTab(v: string | null): void;
  setPendingSiparislerTab(v: string | null): void;
  setPendingSettingsTab(v: string | null): void;
  requestOrderSearch(query: string): void;
  clearOrderSearchRequest(): void;
  /** Keeps a form's typed change under its key (form, page, business, branch), for the business it was typed in. */
  keepEdit(key: string, businessId: string | null, edit: unknown): void;
  /** The change kept under the key, taken once. */
  takeKeptEdit(key: string): unknown;
  /** Gives up for good the kept edits whose key `gone` picks. */
  dropKeptEdits(gone: (key: string, kept: KeptEdit) => boolean): void;
  /** A business list read anew: changes kept for a business it no longer holds go (its access was taken away). */
  keepListedEdits(list: readonly BusinessEntry[]): void;
  /** Puts an edit under its key; null drops it. */
  putEdit(key: string, edit: StoredEdit | null): void;
}

export const PERSISTED_FIELDS = [
  'theme',
  'language',
  'sidebarCollapsed',
  'zoomLevel',
  'businessId',
  'businessSlug',
  'selectedBranchId',
  'businessFeatures',
  'modules',
  'businessType',
] as const;

type PersistedField = (typeof PERSISTED_FIELDS)[number];
export type PersistedState = Pick<StoreState, PersistedField>;

const SESSION_KEYS = ['apiBaseUrl', 'token', 'user', 'isAuthenticated'];

export function clampZoom(factor: unknown): number {
  if (typeof factor !== 'number' || !Number.isFinite(factor)) return 1;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, factor));
}

const EMPTY_BUSINESS: BusinessFields = {
  businessId: null,
  businessSlug: null,
  businessObjectId: null,
  selectedBranchId: null,
  businessFeatures: {},
  modules: {},
  businessType: null,
};

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export { resolveBusinessType };

/** The business to work with from the service's list: the current one while it is listed, else the first. */
export function chooseBusiness(list: unknown, current: { businessId: string | null; selectedBranchId: string | null }): BusinessFields {
  const entries = (Array.isArray(list) ? list : []).filter(
    (e): e is BusinessEntry => isObject(e) && (idText(e.id) !== null || idText(e.uuid) !== null),
  );
  if (entries.length === 0) return { ...EMPTY_BUSINESS };
  const entry =
    entries.find((e) => idText(e.id) === current.businessId || idText(e.uuid) === current.businessId) ??
    entries[0];
  return businessSwitchFields(entry, current.selectedBranchId);
}

/** An older record loses its session keys and keeps the rest. */
export function migratePersisted(state: unknown): Record<string, unknown> {
  if (!isObject(state)) return {};
  const out = { ...state };
  for (const key of SESSION_KEYS) delete out[key];
  return out;
}

/** Only the persisted fields are taken from storage; a saved zoom is clamped. */
export function mergePersisted(loaded: unknown, current: StoreState): StoreState {
  if (!isObject(loaded)) return current;
  const next: StoreState = { ...current };
  for (const field of PERSISTED_FIELDS) {
    if (Object.prototype.hasOwnProperty.call(loaded, field)) {
      (next as unknown as Record<string, unknown>)[field] = loaded[field];
    }
  }
  next.zoomLevel = clampZoom(next.zoomLevel);
  return next;
}

function applyThemeClass(theme: string): void {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', theme === 'dark');
}

/** Whether the selected business (and, where it counts, branch) is the value's. */
function holdsScope(state: BusinessFields, scope: ValueScope, branchCounts = true): boolean {
  if (scope.businessId === null || scope.businessId !== state.businessId) return false;
  return !branchCounts || scope.branchId === undefined || (scope.branchId ?? null) === state.selectedBranchId;
}

let orderSearchNonce = 0;
let languageChoice = '';
let endingSession = false;

const ALIASES: Record<string, [string, Partial<StoreState>]> = {
  'hizmet-paketleri': ['urunler', { pendingUrunlerTab: 'packages' }],
  'paket-talepleri': ['siparisler', { pendingSiparislerTab: 'package-requests' }],
};

/** The store fields that show a page: an alias shows its page on its tab. */
export function pageFields(page: string): Partial<StoreState> {
  const alias = ALIASES[page];
  return alias ? { activePage: alias[0], ...alias[1] } : { activePage: page };
}

// Without local storage (prerendering, a locked-down webview) the store
// simply lives in memory.
const noStorage = { getItem: () => null, setItem: () => {}, removeItem: () => {} };

function safeStorage() {
  return createJSONStorage<PersistedState>(() => {
    try {
      const storage = window.localStorage;
      void storage.length;
      return storage;
    } catch {
      return noStorage;
    }
  });
}

export const useStore = create<StoreState>()(
  persist(
    (set, get) => ({
      user: null,
      token: null,
      canRefresh: false,
      isAuthenticated: false,
      theme: 'light',
      language: 'tr',
      sidebarCollapsed: false,
      zoomLevel: 1,
      activePage: 'dashboard',
      apiBaseUrl: API_BASE_URL,
      ...EMPTY_BUSINESS,
      pendingUrunlerTab: null,
      pendingSiparislerTab: null,
      orderSearchRequest: null,
      pendingSettingsTab: null,
      pendingOpen: null,
      keptEdits: {},
      edits: {},

      setUser: (user) => set({ user, isAuthenticated: !!user }),
      setToken: (token) => set({ token }),
      setCanRefresh: (canRefresh) => set({ canRefresh }),
      applyRefreshed: (user, token) => set(user ? { user, token } : { token }),

      login: (user, token, refreshToken) => {
        const prev = get();
        const newSession = !prev.isAuthenticated || !prev.user || prev.user.id !== user.id;
        if (newSession) sessionGeneration.bump();
        set({ user, token, canRefresh: !!refreshToken, isAuthenticated: true, ...(newSession ? { keptEdits: {}, edits: {} } : {}) });
        if (newSession) startReadSession();
        getDesktopBridge()
          ?.invoke('auth:set', { user, token, refreshToken: refreshToken ?? null })
          .catch(() => {});
      },

      logout: () => {
        sessionGeneration.bump();
        const { apiBaseUrl } = get();
        set({ user: null, token: null, canRefresh: false, isAuthenticated: false, keptEdits: {}, edits: {}, ...EMPTY_BUSINESS });
        clearReadCache();
        clearSnapshots();
        getDesktopBridge()
          ?.invoke('auth:logout', { apiBaseUrl })
          .catch(() => {});
        sessionGeneration.bump();
      },

      endSessionRemotely: (reason) => {
        if (reason === 'logout' || endingSession || !get().isAuthenticated) return;
        endingSession = true;
        try {
          disconnectRealtime();
          get().logout();
          showToast(textsFor(get().language).activeDevices.sessionEndedToast, {
            id: 'session-ended',
            tone: 'error',
            durationMs: 6000,
          });
        } finally {
          endingSession = false;
        }
      },

      setBusinessId: (businessId) => set({ businessId }),
      setBusinessSlug: (businessSlug) => set({ businessSlug }),
      setBusinessObjectId: (businessObjectId) => set({ businessObjectId }),
      setSelectedBranchId: (selectedBranchId) => set({ selectedBranchId }),
      setBusinessFeatures: (scope, businessFeatures) => {
        if (holdsScope(get(), scope)) set({ businessFeatures });
      },
      setStoredFeatures: (scope, entry) => {
        const state = get();
        if (!holdsScope(state, scope, false)) return;
        const branch = businessBranches(entry).find((b) => idText(b.id) === state.selectedBranchId) ?? null;
        set({ businessFeatures: overlayBranch(entry, branch) });
      },
      setModules: (scope, modules) => {
        if (holdsScope(get(), scope, false)) set({ modules });
      },
      setBusinessType: (scope, businessType) => {
        if (holdsScope(get(), scope, false)) set({ businessType });
      },
      applyBusinessList: (list) => set(chooseBusiness(list, get())),
      selectBusiness: (entry) => set(businessSwitchFields(entry)),
      // A branch without switches of its own has the business's, not the last branch's.
      selectBranch: (entry, branch) =>
        set({ selectedBranchId: branch ? idText(branch.id) : null, businessFeatures: overlayBranch(entry, branch) }),

      setTheme: (theme) => {
        set({ theme });
        applyThemeClass(theme);
      },
      toggleTheme: () => get().setTheme(get().theme === 'light' ? 'dark' : 'light'),
      setLanguage: (language) => {
        // The language shows once its texts are at hand; the last choice wins
        // over an earlier one still loading.
        languageChoice = language;
        const apply = () => {
          if (languageChoice === language) set({ language });
        };
        loadLanguage(language).then(apply, apply);
      },
      setZoomLevel: (factor) => set({ zoomLevel: clampZoom(factor) }),
      toggleSidebar: () => set({ sidebarCollapsed: !get().sidebarCollapsed }),
      setActivePage: (page) => set(pageFields(page)),
      setPendingUrunlerTab: (pendingUrunlerTab) => set({ pendingUrunlerTab }),
      setPendingSiparislerTab: (pendingSiparislerTab) => set({ pendingSiparislerTab }),
      setPendingSettingsTab: (pendingSettingsTab) => set({ pendingSettingsTab }),
      requestOrderSearch: (query) => {
        orderSearchNonce += 1;
        set({ activePage: 'siparisler', orderSearchRequest: { query, nonce: orderSearchNonce } });
      },
      clearOrderSearchRequest: () => set({ orderSearchRequest: null }),
      keepEdit: (key, businessId, edit) => set({ keptEdits: { ...get().keptEdits, [key]: { businessId, edit } } }),
      takeKeptEdit: (key) => {
        const kept = get().keptEdits;
        if (!Object.prototype.hasOwnProperty.call(kept, key)) return undefined;
        const { [key]: taken, ...rest } = kept;
        set({ keptEdits: rest });
        return taken.edit;
      },
      dropKeptEdits: (gone) => {
        const kept = get().keptEdits;
        const left = Object.entries(kept).filter(([key, k]) => !gone(key, k));
        if (left.length !== Object.keys(kept).length) set({ keptEdits: Object.fromEntries(left) });
      },
      keepListedEdits: (list) => {
        const kept = get().keptEdits;
        const listed = Object.entries(kept).filter(([, k]) => k.businessId === null || findBusiness(list, k.businessId) !== null);
        if (listed.length !== Object.keys(kept).length) set({ keptEdits: Object.fromEntries(listed) });
        const edits = get().edits;
        const held = Object.entries(edits).filter(([, e]) => e.businessId === null || findBusiness(list, e.businessId) !== null);
        if (held.length !== Object.keys(edits).length) set({ edits: Object.fromEntries(held) });
      },
      putEdit: (key, edit) => {
        const edits = get().edits;
        if (edit) {
          set({ edits: { ...edits, [key]: edit } });
          return;
        }
        if (!Object.prototype.hasOwnProperty.call(edits, key)) return;
        const { [key]: _dropped, ...rest } = edits;
        set({ edits: rest });
      },
    }),
    {
      name: STORE_KEY,
      version: STORE_VERSION,
      storage: safeStorage(),
      partialize: (s) => Object.fromEntries(PERSISTED_FIELDS.map((f) => [f, s[f]])) as PersistedState,
      migrate: (state) => migratePersisted(state) as unknown as PersistedState,
      merge: (loaded, current) => mergePersisted(loaded, current),
    },
  ),
);

// A revocation by the service ends the session on this device.
onSessionRevoked((reason) => useStore.getState().endSessionRemotely(reason));
