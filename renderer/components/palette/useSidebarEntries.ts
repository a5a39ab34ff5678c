import { useMemo } from 'react';
import { dataOf, useApi } from '@/lib/api';
import { idText } from '@/lib/business';
import { useBusinessList } from '@/lib/businessList';
import { entryContext, visibleEntries, type PageId } from '@/lib/panel';
import { useStore } from '@/lib/store';

/**
 * The pages the sidebar offers now, in its order. It reads the same cached
 * answers as the sidebar (the business list as last read), so it sends no
 * request of its own.
 */
export function useSidebarEntries(): PageId[] {
  const businessId = useStore((s) => s.businessId);
  const businessType = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);
  const businessFeatures = useStore((s) => s.businessFeatures);
  const { list } = useBusinessList();
  const globalSettings = dataOf(useApi<unknown>('/api/settings/global'));
  return useMemo(() => {
    const current = list.find((e) => idText(e.id) === businessId || idText(e.uuid) === businessId) ?? null;
    const ctx = entryContext({ businessType, modules, businessFeatures }, current, globalSettings);
    return visibleEntries(ctx).map((e) => e.id);
  }, [list, globalSettings, businessId, businessType, modules, businessFeatures]);
}
