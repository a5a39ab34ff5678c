// Test builds only: lets the page tests stand in for a page with unsaved
// edits, or leave requests in the store as other parts of the panel do.
// Production builds leave this out (the setting is inlined at build).
import { forgetReads, revalidateAll } from './cache';
import { registerUnsavedSource } from './navigation';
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

export function exposeTestHooks(): void {
  const hooks = testHooks();
  if (hooks) Object.assign(hooks, { registerUnsavedSource, store: useStore, revalidate: revalidateShown, forget: forgetReads });
}
