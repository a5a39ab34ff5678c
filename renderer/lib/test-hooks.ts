// Test builds only: lets the page tests stand in for a page with unsaved
// edits, or leave requests in the store as other parts of the panel do.
// Production builds leave this out (the setting is inlined at build).
import { registerUnsavedSource } from './navigation';
import { useStore } from './store';

export function exposeTestHooks(): void {
  if (process.env.NEXT_PUBLIC_MOVARK_TEST_HOOKS !== '1' || typeof window === 'undefined') return;
  (window as unknown as { __movarkTest?: unknown }).__movarkTest = { registerUnsavedSource, store: useStore };
}
