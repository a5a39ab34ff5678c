// Saved pictures of panel pages (their sanitised HTML), shown over a page
// while it still loads. Kept in a small memory LRU and, for most pages, in
// local storage so that the first visit after a restart shows content too.
// Signing out deletes them all.
export const SNAPSHOT_PREFIX = 'movark-panel-snap:v1:';
export const SNAPSHOT_MAX_CHARS = 300_000;
export const SNAPSHOT_STORE_BUDGET = 2_500_000;
export const SNAPSHOT_FULL_BUDGET = 1_250_000;
export const SNAPSHOT_MEMORY_ENTRIES = 16;
export const DEFAULT_TAB_SIGNATURE = '@default';

const NEVER = new Set(['odeme', 'ayarlar']);
const MEMORY_ONLY = new Set(['mesajlar', 'musteriler']);

export type SnapshotClass = 'never' | 'memory' | 'stored';

export function snapshotClass(page: string): SnapshotClass {
  if (NEVER.has(page)) return 'never';
  return MEMORY_ONLY.has(page) ? 'memory' : 'stored';
}

export function snapshotKey(userId: string, scope: string, page: string, tabSignature: string): string {
  return [userId, scope, page, tabSignature].join('|');
}

// Map keeps insertion order: the first entry is the oldest.
const memory = new Map<string, string>();

/** What the memory LRU holds now: for the memory benchmark's figures. */
export function heldSnapshots(): { entries: number; chars: number } {
  let chars = 0;
  for (const html of memory.values()) chars += html.length;
  return { entries: memory.size, chars };
}

function remember(key: string, html: string): void {
  memory.delete(key);
  memory.set(key, html);
  while (memory.size > SNAPSHOT_MEMORY_ENTRIES) memory.delete(memory.keys().next().value as string);
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The save time and HTML of a stored value; null when it is unreadable. */
export function parseStoredSnapshot(value: string | null): { savedAt: number; html: string } | null {
  if (value === null) return null;
  const cut = value.indexOf('\n');
  if (cut <= 0) return null;
  const stamp = value.slice(0, cut);
  if (!/^\d+$/.test(stamp)) return null;
  const savedAt = Number(stamp);
  return Number.isFinite(savedAt) ? { savedAt, html: value.slice(cut + 1) } : null;
}

export function readSnapshot(key: string, page: string): string | null {
  const kind = snapshotClass(page);
  if (kind === 'never') return null;
  const held = memory.get(key);
  if (held !== undefined) {
    remember(key, held);
    return held;
  }
  if (kind !== 'stored') return null;
  try {
    const parsed = parseStoredSnapshot(storage()?.getItem(SNAPSHOT_PREFIX + key) ?? null);
    if (!parsed) return null;
    remember(key, parsed.html);
    return parsed.html;
  } catch {
    return null;
  }
}

export function writeSnapshot(key: string, page: string, html: string, now: number): boolean {
  const kind = snapshotClass(page);
  if (kind === 'never' || html === '' || html.length > SNAPSHOT_MAX_CHARS) return false;
  remember(key, html);
  if (kind !== 'stored') return true;
  try {
    const store = storage();
    if (!store) return true;
    try {
      store.setItem(SNAPSHOT_PREFIX + key, `${now}\n${html}`);
    } catch {
      // Storage full: make room for later snapshots; this one stays in memory.
      pruneSnapshots(SNAPSHOT_FULL_BUDGET);
      return true;
    }
    pruneSnapshots(SNAPSHOT_STORE_BUDGET);
  } catch {
    // Storage unavailable: memory only.
  }
  return true;
}

/** Deletes the oldest stored snapshots until their values fit the budget. */
export function pruneSnapshots(budget: number): void {
  try {
    const store = storage();
    if (!store) return;
    const entries: { key: string; size: number; savedAt: number }[] = [];
    let total = 0;
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (!key || !key.startsWith(SNAPSHOT_PREFIX)) continue;
      const value = store.getItem(key) ?? '';
      entries.push({ key, size: value.length, savedAt: parseStoredSnapshot(value)?.savedAt ?? 0 });
      total += value.length;
    }
    entries.sort((a, b) => a.savedAt - b.savedAt);
    for (const entry of entries) {
      if (total <= budget) break;
      store.removeItem(entry.key);
      total -= entry.size;
    }
  } catch {
    // Nothing more can be done without storage.
  }
}

export function clearSnapshots(): void {
  memory.clear();
  try {
    const store = storage();
    if (!store) return;
    const doomed: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (key && key.startsWith(SNAPSHOT_PREFIX)) doomed.push(key);
    }
    doomed.forEach((key) => store.removeItem(key));
  } catch {
    // No local storage: nothing was kept there.
  }
}
