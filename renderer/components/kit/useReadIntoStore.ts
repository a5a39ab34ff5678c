// A page that reads the business record keeps the store's business values
// (the sidebar's switches, the modules, the type) in line with what it read.
// Only the asked key's own answer counts, never a stale or failed read, and
// the values go through the store's scoped setters bound to the scope the
// read was asked in, so an answer never lands in another business or branch.
import { useEffect, useRef } from 'react';
import type { ApiRead } from '@/lib/api';
import { useStore } from '@/lib/store';
import { boundStore, type ScopedStore } from './useWrite';

export function useReadIntoStore<T, Raw = T>(read: ApiRead<T, Raw>, apply: (data: T, store: ScopedStore) => void): void {
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const latest = useRef(apply);
  latest.current = apply;
  const data = read.status === 'ok' && read.ok ? read.data : undefined;
  useEffect(() => {
    if (data === undefined) return;
    latest.current(data, boundStore({ businessId, branchId }));
  }, [data, businessId, branchId]);
}
