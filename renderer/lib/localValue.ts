// Small settings kept in local storage. Where the storage cannot be read or
// written, a value changed in this run lives in memory until the page closes.
const memory = new Map<string, string>();

/** Local storage, or null where the page may not use it. */
export function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readLocal(key: string): string | null {
  if (memory.has(key)) return memory.get(key)!;
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string): void {
  try {
    const store = storage();
    if (!store) throw new Error('no local storage');
    store.setItem(key, value);
    memory.delete(key);
  } catch {
    memory.set(key, value);
  }
}

/** Tests start from an empty memory. */
export function forgetLocalValues(): void {
  memory.clear();
}
