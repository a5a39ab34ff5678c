// The branches page: the branch list, the shared product, service and
// package catalogues, the business's categories, and the authorities with
// the staff's services and hours.
import { useState } from 'react';
import PageTabs, { tabPanelProps } from '@/components/PageTabs';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadGate } from '@/components/kit/ReadGate';
import { writeCustomCategories } from '@/lib/customCategories';
import { loadErrorText, toastApiError, useApiUnchecked } from '@/lib/api';
import { authoritiesOf, branchesOf } from '@/features/branches/branches';
import { packagesOf } from '@/lib/packages';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { branchView, sharedOf } from '@/lib/products';
import { sharedCatalogueKey } from '@/lib/sharedCatalogue';
import { staffOf } from '@/lib/staff';
import { useStore } from '@/lib/store';
import AuthoritiesTab from './AuthoritiesTab';
import BranchesTab from './BranchesTab';
import CategoriesTab from './CategoriesTab';
import PackagesTab from './PackagesTab';
import SharedTab from './SharedTab';
import { branchLists, branchTexts } from './texts';

type Tab = 'branches' | 'products' | 'services' | 'packages' | 'categories' | 'authorities';

/** The entry with the business's id, else the first. */
function businessEntry(answer: unknown, businessId: string | null): Record<string, unknown> | null {
  const list = answer && typeof answer === 'object' && Array.isArray((answer as { businesses?: unknown }).businesses) ? (answer as { businesses: unknown[] }).businesses : [];
  const entries = list.filter((b): b is Record<string, unknown> => typeof b === 'object' && b !== null);
  return entries.find((b) => String(b.id) === businessId) ?? entries[0] ?? null;
}

export default function BranchesPage() {
  const { p, t, language } = usePageTexts(branchTexts);
  const lists = branchLists[language] ?? branchLists.tr;
  const businessId = useStore((s) => s.businessId);
  const [tab, setTab] = useState<Tab>('branches');
  // Taken from the business once, and again after a refresh or a change.
  const [categories, setCategories] = useState<{ businessId: string; list: string[] } | null>(null);
  const [categoriesBusy, setCategoriesBusy] = useState(false);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const managersKey = `/api/vendor/businesses/managers?businessId=${q}`;
  const packagesKey = `/api/vendor/business-service-packages?businessId=${q}`;
  const staffKey = `/api/vendor/staff?businessId=${q}`;
  const needsShared = tab === 'products' || tab === 'services' || tab === 'authorities';
  const branchesRead = useApiUnchecked<unknown>(businessId ? `/api/vendor/businesses/branches?businessId=${q}` : null);
  const businessRead = useApiUnchecked<unknown>(businessId ? `/api/vendor/businesses?businessId=${q}` : null);
  const sharedRead = useApiUnchecked<unknown>(businessId && needsShared ? sharedCatalogueKey(businessId) : null);
  const managersRead = useApiUnchecked<unknown>(businessId && tab === 'authorities' ? managersKey : null);
  const staffRead = useApiUnchecked<unknown>(businessId && tab === 'authorities' ? staffKey : null);
  const packagesRead = useApiUnchecked<unknown>(businessId && tab === 'packages' ? packagesKey : null);
  useIdlePrefetch(businessId ? [sharedCatalogueKey(businessId), managersKey, packagesKey] : null);

  if (!businessId) return <NoBusiness text={t.dashboard.selectBusiness} />;

  const branches = branchesOf(branchesRead.data);
  const business = businessEntry(businessRead.data, businessId);
  const shared = sharedOf(sharedRead.data, null);
  const categoryList = categories?.businessId === businessId ? categories.list : branchView(business, shared, null).customCategories;

  const refresh = () => {
    void branchesRead.mutate();
    void businessRead.mutate();
    setCategories(null);
  };
  const catalogueChanged = () => {
    void sharedRead.mutate();
    void businessRead.mutate();
  };

  const storeCategories = async (change: (fresh: string[]) => string[] | null) => {
    if (!businessId) return false;
    setCategoriesBusy(true);
    try {
      const list = await writeCustomCategories(businessId, change);
      setCategories({ businessId, list });
      void businessRead.mutate();
      return true;
    } catch (err) {
      toastApiError(err, p.actionFailed);
      return false;
    } finally {
      setCategoriesBusy(false);
    }
  };

  const items = [
    { value: 'branches', label: p.tabBranches, onboardingId: 'branches-tab-trigger' },
    { value: 'products', label: p.tabProducts, onboardingId: 'branches-shared-tab-trigger' },
    { value: 'services', label: p.tabServices },
    { value: 'packages', label: p.tabPackages },
    { value: 'categories', label: p.tabCategories },
    { value: 'authorities', label: p.tabAuthorities },
  ];

  return (
    <PageBody testId="branches-page">
      <PageTabs items={items} value={tab} onValueChange={(v) => setTab(v as Tab)} idPrefix="branches" />
      <div {...tabPanelProps('branches', tab)} className="pt-4" data-onboarding-id="branches-panel">
        {tab === 'branches' && (
          <BranchesTab
            businessId={businessId}
            branches={branches}
            business={business}
            loading={branchesRead.data === undefined && branchesRead.error === undefined}
            loadError={branchesRead.error === undefined ? null : loadErrorText(branchesRead.error, t.common.connectionLost, p.loadFailed)}
            p={p}
            shortDays={lists.shortDays}
            onRefresh={refresh}
            onPublished={() => {
              refresh();
              void sharedRead.mutate();
            }}
          />
        )}
        {(tab === 'products' || tab === 'services') && (
          <ReadGate reads={[businessRead, sharedRead]}>
            <SharedTab key={tab} kind={tab === 'products' ? 'product' : 'service'} businessId={businessId} business={business} shared={shared} p={p} language={language} onChanged={catalogueChanged} />
          </ReadGate>
        )}
        {tab === 'packages' && (
          <ReadGate reads={[packagesRead, branchesRead]}>
            <PackagesTab packages={packagesOf(packagesRead.data)} branches={branches} p={p} language={language} />
          </ReadGate>
        )}
        {/* The whole list is written back: only once the stored one has been read. */}
        {tab === 'categories' && (
          <ReadGate reads={[businessRead]}>
            <CategoriesTab categories={categoryList} busy={categoriesBusy} p={p} onStore={storeCategories} />
          </ReadGate>
        )}
        {tab === 'authorities' && (
          <ReadGate reads={[managersRead, staffRead, sharedRead, branchesRead]}>
            <AuthoritiesTab
              businessId={businessId}
              branches={branches}
              authorities={authoritiesOf(managersRead.data)}
              staff={staffOf(staffRead.data)}
              services={shared.defaultServices}
              p={p}
              levels={lists.levels}
              weekShort={lists.weekShort}
              onAuthoritiesChanged={() => void managersRead.mutate()}
              onStaffChanged={() => void staffRead.mutate()}
            />
          </ReadGate>
        )}
      </div>
    </PageBody>
  );
}
