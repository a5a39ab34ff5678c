// Page snapshots kept for a quick first paint. Signing out deletes them all.
const SNAPSHOT_PREFIX = 'movark-panel-snap:';

const memoryClearers = new Set<() => void>();

export function onSnapshotsCleared(fn: () => void): () => void {
  memoryClearers.add(fn);
  return () => memoryClearers.delete(fn);
}

export function deleteAllSnapshots(): void {
  memoryClearers.forEach((fn) => fn());
  try {
    const doomed: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key && key.startsWith(SNAPSHOT_PREFIX)) doomed.push(key);
    }
    doomed.forEach((key) => localStorage.removeItem(key));
  } catch {
    // No local storage: nothing was kept there.
  }
}
