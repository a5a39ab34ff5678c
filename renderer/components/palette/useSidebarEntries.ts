import { useMemo } from 'react';
import { useApiUnchecked } from '@/lib/api';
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
  const businesses = useApiUnchecked<unknown>('/api/vendor/businesses');
  const globalSettings = useApiUnchecked<unknown>('/api/settings/global');
  return useMemo(() => {
    const list = businessListOf(businesses.data);
    const current = list.find((e) => idText(e.id) === businessId || idText(e.uuid) === businessId) ?? null;
    const ctx = entryContext({ businessType, modules, businessFeatures }, current, globalSettings.data);
    return visibleEntries(ctx).map((e) => e.id);
  }, [businesses.data, globalSettings.data, businessId, businessType, modules, businessFeatures]);
}
