import { useMemo } from 'react';
import { dataOf, useApi } from '@/lib/api';
import { idText } from '@/lib/business';
import { businessListOf, entryContext, visibleEntries, type PageId } from '@/lib/panel';
import { useStore } from '@/lib/store';

/**
 * The pages the sidebar offers now, in its order. It reads the same cached
 * answers as the sidebar, so it sends no request of its own.
 */
export function useSidebarEntries(): PageId[] {
  const businessId = useStore((s) => s.businessId);
  const businessType = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);
  const businessFeatures = useStore((s) => s.businessFeatures);
  const businesses = dataOf(useApi<unknown>('/api/vendor/businesses'));
  const globalSettings = dataOf(useApi<unknown>('/api/settings/global'));
  return useMemo(() => {
    const list = businessListOf(businesses);
    const current = list.find((e) => idText(e.id) === businessId || idText(e.uuid) === businessId) ?? null;
    const ctx = entryContext({ businessType, modules, businessFeatures }, current, globalSettings);
    return visibleEntries(ctx).map((e) => e.id);
  }, [businesses, globalSettings, businessId, businessType, modules, businessFeatures]);
}
