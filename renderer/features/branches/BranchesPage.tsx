// The branches page: the branch list, the shared product, service and
// package catalogues, the business's categories, and the authorities with
// the staff's services and hours. Every tab has its panel, and a tab's
// content is drawn only from reads that answered.
import { useState, type ReactNode } from 'react';
import PageTabs, { tabPanelProps } from '@/components/PageTabs';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadGate } from '@/components/kit/ReadGate';
import { useApi } from '@/lib/api';
import { AuthoritiesAnswer, BranchesAnswer, BranchStaffAnswer, BusinessEntriesAnswer, businessEntry, type Authority, type Branch } from '@/features/branches/branches';
import { PackagesAnswer } from '@/lib/packages';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { SharedCatalogueAnswer, sharedOf } from '@/lib/products';
import { sharedCatalogueKey } from '@/lib/sharedCatalogue';
import { staffListPath, type StaffMember } from '@/lib/staff';
import { useStore } from '@/lib/store';
import AuthoritiesTab from './AuthoritiesTab';
import BranchesTab from './BranchesTab';
import CategoriesTab from './CategoriesTab';
import PackagesTab from './PackagesTab';
import SharedTab from './SharedTab';
import { branchLists, branchTexts } from './texts';

type Tab = 'branches' | 'products' | 'services' | 'packages' | 'categories' | 'authorities';
const TABS: Tab[] = ['branches', 'products', 'services', 'packages', 'categories', 'authorities'];
const ID_PREFIX = 'branches';

export default function BranchesPage() {
  const { t } = usePageTexts(branchTexts);
  const businessId = useStore((s) => s.businessId);
  if (!businessId) return <NoBusiness text={t.dashboard.selectBusiness} />;
  return <Branches businessId={businessId} />;
}

const NO_BRANCHES: Branch[] = [];
const NO_AUTHORITIES: Authority[] = [];
const NO_STAFF: StaffMember[] = [];

function Branches({ businessId }: { businessId: string }) {
  const { p, language } = usePageTexts(branchTexts);
  const lists = branchLists[language] ?? branchLists.tr;
  const [tab, setTab] = useState<Tab>('branches');

  const q = encodeURIComponent(businessId);
  const managersKey = `/api/vendor/businesses/managers?businessId=${q}`;
  const packagesKey = `/api/vendor/business-service-packages?businessId=${q}`;
  const needsShared = tab === 'products' || tab === 'services' || tab === 'authorities';
  const branchesRead = useApi(`/api/vendor/businesses/branches?businessId=${q}`, { schema: BranchesAnswer });
  const businessRead = useApi(`/api/vendor/businesses?businessId=${q}`, { schema: BusinessEntriesAnswer });
  const sharedRead = useApi(needsShared ? sharedCatalogueKey(businessId) : null, { schema: SharedCatalogueAnswer });
  const managersRead = useApi(tab === 'authorities' ? managersKey : null, { schema: AuthoritiesAnswer });
  const staffRead = useApi(tab === 'authorities' ? staffListPath(businessId) : null, { schema: BranchStaffAnswer });
  const packagesRead = useApi(tab === 'packages' ? packagesKey : null, { schema: PackagesAnswer });
  useIdlePrefetch([sharedCatalogueKey(businessId), managersKey, packagesKey]);

  // Drawn only inside a gate of the reads they come from.
  const branches = branchesRead.status === 'ok' ? branchesRead.data : NO_BRANCHES;
  const business = businessRead.status === 'ok' ? businessEntry(businessRead.data, businessId) : null;
  const shared = sharedOf(sharedRead.status === 'ok' ? sharedRead.data : null, null);

  const refresh = () => {
    void branchesRead.mutate();
    void businessRead.mutate();
  };
  const catalogueChanged = () => {
    void sharedRead.mutate();
    void businessRead.mutate();
  };

  const items = [
    { value: 'branches', label: p.tabBranches, onboardingId: 'branches-tab-trigger' },
    { value: 'products', label: p.tabProducts, onboardingId: 'branches-shared-tab-trigger' },
    { value: 'services', label: p.tabServices },
    { value: 'packages', label: p.tabPackages },
    { value: 'categories', label: p.tabCategories },
    { value: 'authorities', label: p.tabAuthorities },
  ];

  const content = (shown: Tab): ReactNode => {
    switch (shown) {
      case 'branches':
        return (
          <BranchesTab
            businessId={businessId}
            branchesRead={branchesRead}
            businessRead={businessRead}
            branches={branches}
            business={business}
            p={p}
            language={language}
            shortDays={lists.shortDays}
            onRefresh={refresh}
            onPublished={() => {
              refresh();
              void sharedRead.mutate();
            }}
          />
        );
      case 'products':
      case 'services':
        return (
          // Each part of the tab waits for the reads it is drawn from (SharedTab).
          <SharedTab
            key={shown}
            kind={shown === 'products' ? 'product' : 'service'}
            businessId={businessId}
            business={business}
            shared={shared}
            reads={{ business: businessRead, shared: sharedRead }}
            p={p}
            language={language}
            onChanged={catalogueChanged}
          />
        );
      case 'packages':
        return (
          // The shared packages need the packages alone; a branch's own wait for the branches too (PackagesTab).
          <ReadGate reads={[packagesRead]} failedText={p.loadFailed}>
            <PackagesTab packages={packagesRead.status === 'ok' ? packagesRead.data : []} branchesRead={branchesRead} branches={branches} p={p} language={language} />
          </ReadGate>
        );
      case 'categories':
        // The whole list is written back: only once the stored one has been read.
        return (
          <ReadGate reads={[businessRead]} failedText={p.loadFailed}>
            <CategoriesTab businessId={businessId} businessRead={businessRead} business={business} p={p} />
          </ReadGate>
        );
      case 'authorities':
        // Each part of the tab waits for the reads it is drawn from (AuthoritiesTab).
        return (
          <AuthoritiesTab
            businessId={businessId}
            reads={{ managers: managersRead, staff: staffRead, shared: sharedRead, branches: branchesRead }}
            branches={branches}
            authorities={managersRead.status === 'ok' ? managersRead.data : NO_AUTHORITIES}
            staff={staffRead.status === 'ok' ? staffRead.data : NO_STAFF}
            services={shared.defaultServices}
            p={p}
            language={language}
            levels={lists.levels}
            weekShort={lists.weekShort}
            week={lists.week}
            onAuthoritiesChanged={() => void managersRead.mutate()}
            onStaffChanged={() => void staffRead.mutate()}
          />
        );
    }
  };

  return (
    <PageBody testId="branches-page">
      <PageTabs items={items} value={tab} onValueChange={(v) => setTab(v as Tab)} idPrefix={ID_PREFIX} />
      {/* One panel per tab, so that every tab's aria-controls names a panel that is there. */}
      {TABS.map((value) => (
        <div
          key={value}
          {...tabPanelProps(ID_PREFIX, value)}
          hidden={value !== tab}
          className="pt-4"
          data-onboarding-id={value === tab ? 'branches-panel' : undefined}
        >
          {value === tab && content(value)}
        </div>
      ))}
    </PageBody>
  );
}
