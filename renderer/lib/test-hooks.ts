// Test builds only: lets the page tests stand in for a page with unsaved
// edits, or leave requests in the store as other parts of the panel do.
// Production builds leave this out (the setting is inlined at build).
import { useEffect } from 'react';
import { useSWRConfig, type Cache } from 'swr';
import { forgetReads, revalidateAll } from './cache';
import { registerUnsavedSource } from './navigation';
import { heldSnapshots, SNAPSHOT_PREFIX } from './snapshots';
import { useStore } from './store';

/**
 * The page's test hooks, made on first use, or null outside test builds.
 * Parts add to the one object, so the order in which they mount is free.
 */
export function testHooks(): Record<string, unknown> | null {
  if (process.env.NEXT_PUBLIC_MOVARK_TEST_HOOKS !== '1' || typeof window === 'undefined') return null;
  const w = window as unknown as { __movarkTest?: Record<string, unknown> };
  w.__movarkTest ??= {};
  return w.__movarkTest;
}

/** Every read asked again; resolves once their answers are drawn (two frames after the last one settles). */
async function revalidateShown(): Promise<void> {
  await revalidateAll();
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}

function textSize(value: unknown): number {
  try {
    return JSON.stringify(value)?.length ?? 0;
  } catch {
    return 0;
  }
}

/** What the page holds, by kind: the memory benchmark prints it beside the processes' figures. */
function memoryFigures(cache: Cache) {
  const pages = Array.from(document.querySelectorAll<HTMLElement>('[data-panel-slot]')).map((slot) => ({
    id: slot.getAttribute('data-panel-slot'),
    elements: slot.getElementsByTagName('*').length,
  }));
  let reads = 0;
  let readChars = 0;
  for (const key of cache.keys()) {
    reads += 1;
    readChars += textSize(cache.get(key)?.data);
  }
  let stored = 0;
  let storedChars = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (!key?.startsWith(SNAPSHOT_PREFIX)) continue;
    stored += 1;
    storedChars += localStorage.getItem(key)?.length ?? 0;
  }
  const held = heldSnapshots();
  return {
    elements: document.getElementsByTagName('*').length,
    pages,
    reads: { entries: reads, chars: readChars },
    snapshots: { memoryEntries: held.entries, memoryChars: held.chars, storedEntries: stored, storedChars },
    maps: document.querySelectorAll('.leaflet-container').length,
    images: document.images.length,
    // The engine keeps no resource timing for the program's own scheme: the chunks loaded are counted by their tags.
    scripts: document.querySelectorAll('script[src]').length,
  };
}

function exposeTestHooks(cache: Cache): void {
  // Inlined at build: production builds drop the hooks' code with it.
  if (process.env.NEXT_PUBLIC_MOVARK_TEST_HOOKS !== '1') return;
  const hooks = testHooks();
  if (hooks)
    Object.assign(hooks, {
      registerUnsavedSource,
      store: useStore,
      revalidate: revalidateShown,
      forget: forgetReads,
      memory: () => memoryFigures(cache),
    });
}

/** Puts the test hooks on the page (test builds only). */
export function useTestHooks(): void {
  const { cache } = useSWRConfig();
  useEffect(() => exposeTestHooks(cache), [cache]);
}
