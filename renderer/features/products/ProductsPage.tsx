// The products and services page: a branch's shared and own services and
// products with their forms, option groups and the shared catalogue, the
// business's categories, and the service packages tab.
import { LayoutGrid, List, Plus, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { EmptyState, FrameState, PageBody } from '@/components/kit/PageFrame';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { writeCustomCategories } from '@/lib/customCategories';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { writeSharedCatalogue } from '@/lib/sharedCatalogue';
import {
  branchView,
  businessOf,
  emptyProductForm,
  emptyServiceForm,
  newSharedProduct,
  newSharedService,
  PICK_FALLBACK,
  POOL_FALLBACK,
  productFields,
  productFormOf,
  productOverrides,
  replaceShared,
  searchEntries,
  serviceFields,
  serviceFormOf,
  serviceOverrides,
  sharedOf,
  switchBody,
  takeFromSharedBody,
  type Entry,
  type Kind,
  type ListEntry,
  type ProductForm,
  type ServiceForm,
} from '@/lib/products';
import { useStore, type BusinessEntry } from '@/lib/store';
import { switchBranch } from '@/components/panel/Sidebar';
import { packageReadKeys } from './packageKeys';
import PackagesTab from './PackagesTab';
import CategoriesTab from './CategoriesTab';
import { ModifiersDialog, ScopeDialog, SharedPickDialog, SharedPool, type Scope } from './CatalogueDialogs';
import EntryList from './EntryList';
import { ProductFormDialog, ServiceFormDialog } from '@/components/kit/catalogue/ItemForms';
import { productTexts } from '@/components/kit/catalogue/texts';

type Tab = 'categories' | 'services' | 'products' | 'packages';
const TABS: Tab[] = ['categories', 'services', 'products', 'packages'];

/** What the open form edits: nothing (a new entry), an own entry, or a shared one in a scope. */
interface Editing {
  entry: ListEntry | null;
  scope: Scope | null;
}

type FormState =
  | { kind: 'service'; initial: ServiceForm; editing: Editing }
  | { kind: 'product'; initial: ProductForm; editing: Editing };

const KIND_PATH: Record<Kind, string> = { service: '/api/vendor/services', product: '/api/vendor/products' };

export default function ProductsPage() {
  const { p, t, language } = usePageTexts(productTexts);
  const businessId = useStore((s) => s.businessId);
  const selectedBranchId = useStore((s) => s.selectedBranchId);
  const pendingTab = useStore((s) => s.pendingUrunlerTab);

  const [tab, setTab] = useState<Tab>('services');
  const [packagesMounted, setPackagesMounted] = useState(false);
  const [search, setSearch] = useState('');
  const [view, setView] = useState<'card' | 'list'>('card');
  const [error, setError] = useState<string | null>(null);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [form, setForm] = useState<FormState | null>(null);
  const [formBusy, setFormBusy] = useState(false);
  const [formError, setFormError] = useState<string | null>(null);
  const [scopeFor, setScopeFor] = useState<{ kind: Kind; entry: ListEntry } | null>(null);
  const [modifiersFor, setModifiersFor] = useState<{ kind: Kind; item: Entry } | null>(null);
  const [picking, setPicking] = useState<Kind | null>(null);
  const [taking, setTaking] = useState(false);
  const [categoriesBusy, setCategoriesBusy] = useState(false);
  // A dialog opened for one branch closes when the branch changes under it (a
  // notification can switch it): what it holds would be saved into the next.
  const [dialogBranch, setDialogBranch] = useState(selectedBranchId);
  if (dialogBranch !== selectedBranchId) {
    setDialogBranch(selectedBranchId);
    setForm(null);
    setFormError(null);
    setScopeFor(null);
    setModifiersFor(null);
    setPicking(null);
  }

  const q = businessId ? encodeURIComponent(businessId) : '';
  const businessKey = businessId ? `/api/vendor/businesses?businessId=${q}` : null;
  const sharedKey = businessId ? `/api/vendor/businesses/shared-catalog?businessId=${q}` : null;
  const businessRead = useApiUnchecked<unknown>(businessKey);
  const sharedRead = useApiUnchecked<unknown>(sharedKey);
  useIdlePrefetch(businessId ? packageReadKeys(businessId) : null);

  const chooseTab = (next: Tab) => {
    if (next === 'packages') setPackagesMounted(true);
    setTab(next);
  };

  useEffect(() => {
    if (!pendingTab) return;
    if ((TABS as string[]).includes(pendingTab)) chooseTab(pendingTab as Tab);
    useStore.getState().setPendingUrunlerTab(null);
  }, [pendingTab]);

  const business = businessOf(businessRead.data);
  const sharedWaiting = sharedRead.data === undefined && sharedRead.error === undefined;
  const shared = sharedOf(sharedRead.error ? undefined : sharedRead.data, business);
  const v = useMemo(() => branchView(business, shared, selectedBranchId), [businessRead.data, sharedRead.data, sharedRead.error, selectedBranchId]); // eslint-disable-line react-hooks/exhaustive-deps -- both views are rebuilt from these reads every render; the answers decide.
  const branchId = v.branchId;

  useEffect(() => {
    // A stale choice is corrected without asking: nothing of the user's changes with it.
    if (business && branchId !== selectedBranchId && branchId !== null) useStore.getState().setSelectedBranchId(branchId);
  }, [business, branchId, selectedBranchId]);

  const refetch = () => {
    void businessRead.mutate();
    void sharedRead.mutate();
  };

  const failText = (err: unknown) => apiErrorMessage(err, p.failed);
  const base = () => ({ businessId, branchId });

  // ---- writes ---------------------------------------------------------------------

  const writeShared = async (kind: Kind, change: (fresh: Entry[]) => Entry[] | null) => {
    if (businessId) await writeSharedCatalogue(businessId, kind, change);
  };

  const mergeAnswer = (kind: Kind, answer: unknown) => {
    const item = (answer as Record<string, unknown> | null)?.[kind];
    if (item && typeof item === 'object') refetch();
  };

  const saveForm = async (state: FormState, values: ServiceForm | ProductForm) => {
    const kind = state.kind;
    const fields = kind === 'service' ? serviceFields(values as ServiceForm) : productFields(values as ProductForm);
    const { entry, scope } = state.editing;
    setFormBusy(true);
    setFormError(null);
    try {
      if (entry && entry.sharedId && scope === 'shared') {
        const sharedId = entry.sharedId;
        await writeShared(kind, (fresh) => replaceShared(fresh, sharedId, fields));
        refetch();
      } else if (entry && entry.sharedId && scope === 'branch') {
        await apiClient.post('/api/vendor/businesses/shared-catalog/customize-for-branch', {
          businessId,
          branchId,
          type: kind,
          itemId: entry.sharedId,
          overrides: kind === 'service' ? serviceOverrides(values as ServiceForm) : productOverrides(values as ProductForm),
        });
        refetch();
      } else {
        const body: Record<string, unknown> = { ...fields, ...base() };
        if (kind === 'product') body.optionGroups = (values as ProductForm).optionGroups;
        else body.optionGroups = (values as ServiceForm).optionGroups;
        const res = entry
          ? await apiClient.put(KIND_PATH[kind], { ...body, [kind === 'service' ? 'serviceId' : 'productId']: entry.item.id })
          : await apiClient.post(KIND_PATH[kind], body);
        mergeAnswer(kind, res.data);
      }
      setForm(null);
      setError(null);
    } catch (err) {
      const text = failText(err);
      setFormError(text);
      setError(text);
    } finally {
      setFormBusy(false);
    }
  };

  const openNew = (kind: Kind, requiresAppointment = false) => {
    setFormError(null);
    setForm(
      kind === 'service'
        ? { kind, initial: emptyServiceForm(requiresAppointment), editing: { entry: null, scope: null } }
        : { kind, initial: emptyProductForm(), editing: { entry: null, scope: null } },
    );
  };

  const openEdit = (kind: Kind, entry: ListEntry, scope: Scope | null) => {
    setFormError(null);
    // A shared edit starts from the shared entry's values; the item itself when the catalogue lacks it.
    const list = kind === 'service' ? shared.defaultServices : shared.defaultProducts;
    const source = scope && entry.sharedId ? (list.find((e) => e.id === entry.sharedId) ?? entry.item) : entry.item;
    setForm(
      kind === 'service'
        ? { kind, initial: serviceFormOf(source), editing: { entry, scope } }
        : { kind, initial: productFormOf(source), editing: { entry, scope } },
    );
  };

  const onEdit = (kind: Kind) => (entry: ListEntry) => {
    if (entry.shared && entry.sharedId && branchId) setScopeFor({ kind, entry });
    else openEdit(kind, entry, null);
  };

  const onToggle = (kind: Kind) => async (entry: ListEntry) => {
    setBusyId(entry.item.id);
    try {
      const res = await apiClient.put(KIND_PATH[kind], { ...switchBody(kind, entry.item), ...base() });
      mergeAnswer(kind, res.data);
      setError(null);
    } catch (err) {
      setError(failText(err));
    } finally {
      setBusyId(null);
    }
  };

  const onDelete = (kind: Kind) => async (entry: ListEntry) => {
    const yes = await confirmDialog({
      title: kind === 'service' ? p.deleteServiceTitle : p.deleteProductTitle,
      description: kind === 'service' ? p.deleteServiceText : p.deleteProductText,
      confirmText: p.delete,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    setBusyId(entry.item.id);
    try {
      const query = new URLSearchParams({ id: entry.item.id, businessId: businessId ?? '' });
      if (branchId) query.set('branchId', branchId);
      await apiClient.delete(`${KIND_PATH[kind]}?${query.toString()}`);
      refetch();
      setError(null);
    } catch (err) {
      setError(failText(err));
    } finally {
      setBusyId(null);
    }
  };

  const onMoveToShared = (kind: Kind) => async (entry: ListEntry) => {
    setBusyId(entry.item.id);
    try {
      const created = kind === 'service' ? newSharedService(entry.item, Date.now()) : newSharedProduct(entry.item, Date.now());
      await writeShared(kind, (fresh) => [...fresh, created]);
      refetch();
      setError(null);
    } catch (err) {
      setError(failText(err));
    } finally {
      setBusyId(null);
    }
  };

  const takeFromShared = (kind: Kind) => async (list: Entry[]) => {
    const taken = kind === 'service' ? v.takenServiceIds : v.takenProductIds;
    setTaking(true);
    try {
      for (const entry of list) {
        if (taken.has(entry.id)) continue;
        await apiClient.post(KIND_PATH[kind], { ...takeFromSharedBody(kind, entry), ...base() });
      }
      setError(null);
    } catch (err) {
      setError(failText(err));
    } finally {
      setTaking(false);
      refetch();
    }
  };

  const storeCategories = async (change: (fresh: string[]) => string[] | null) => {
    if (!businessId) return false;
    setCategoriesBusy(true);
    try {
      await writeCustomCategories(businessId, change);
      void businessRead.mutate();
      setError(null);
      return true;
    } catch (err) {
      setError(failText(err));
      return false;
    } finally {
      setCategoriesBusy(false);
    }
  };

  // The saved groups come back with the next read of the business.
  const modifiersSaved = () => void businessRead.mutate();

  // ---- view -------------------------------------------------------------------------

  const loading = businessKey !== null && ((businessRead.data === undefined && !businessRead.error) || sharedWaiting);
  const loadError = businessRead.error
    ? loadErrorText(businessRead.error, t.common.connectionLost, t.common.loadFailed)
    : businessRead.data !== undefined && !business
      ? p.noBusiness
      : null;

  const catalogueTab = (kind: Kind) => {
    const all = kind === 'service' ? v.services : v.products;
    const list = searchEntries(all, search, kind);
    const sharedList = list.filter((e) => e.shared);
    const own = list.filter((e) => !e.shared);
    const pool = kind === 'service' ? shared.defaultServices : shared.defaultProducts;
    const taken = kind === 'service' ? v.takenServiceIds : v.takenProductIds;
    const listProps = {
      kind,
      view,
      busyId,
      p,
      language,
      onEdit: onEdit(kind),
      onDelete: (e: ListEntry) => void onDelete(kind)(e),
      onToggle: (e: ListEntry) => void onToggle(kind)(e),
      onOptions: (e: ListEntry) => setModifiersFor({ kind, item: e.item }),
      onMoveToShared: (e: ListEntry) => void onMoveToShared(kind)(e),
    };
    return (
      <div className="flex flex-col gap-4" data-testid={`${kind}-tab`}>
        {branchId && pool.length > 0 && (
          <SharedPool
            kind={kind}
            shared={pool}
            taken={taken}
            fallbackCategory={POOL_FALLBACK[kind]}
            busy={taking}
            p={p}
            language={language}
            onTake={takeFromShared(kind)}
          />
        )}
        {all.length === 0 ? (
          <EmptyState text={kind === 'service' ? p.noServices : p.noProducts}>
            <button type="button" className="btn-primary mt-2" onClick={() => openNew(kind)}>
              <Plus className="h-4 w-4" aria-hidden />
              {kind === 'service' ? p.firstService : p.firstProduct}
            </button>
          </EmptyState>
        ) : (
          <>
            {sharedList.length > 0 && (
              <section className="flex flex-col gap-2" data-testid="shared-section">
                <h2 className="text-sm font-semibold">{`${kind === 'service' ? p.sharedServices : p.sharedProducts} (${sharedList.length})`}</h2>
                <EntryList entries={sharedList} {...listProps} />
              </section>
            )}
            {(own.length > 0 || sharedList.length === 0) && (
              <section className="flex flex-col gap-2" data-testid="own-section">
                <h2 className="text-sm font-semibold">{`${kind === 'service' ? p.ownServices : p.ownProducts} (${own.length})`}</h2>
                {own.length === 0 ? (
                  <p className="text-sm text-muted-foreground">{kind === 'service' ? p.noOwnServices : p.noOwnProducts}</p>
                ) : (
                  <EntryList entries={own} {...listProps} />
                )}
              </section>
            )}
          </>
        )}
      </div>
    );
  };

  const sharedPoolOf = (kind: Kind) => (kind === 'service' ? shared.defaultServices : shared.defaultProducts);
  const catalogueShown = tab === 'services' || tab === 'products';
  const kindOfTab: Kind = tab === 'services' ? 'service' : 'product';

  return (
    <PageBody testId="products-page">
      <h1 className="text-xl font-semibold">{p.title}</h1>
      <FilterTabs
        idPrefix="products"
        value={tab}
        onChange={(x) => chooseTab(x as Tab)}
        items={[
          { value: 'categories', label: p.tabCategories },
          { value: 'services', label: `${p.tabServices} (${v.services.length})`, onboardingId: 'services-tab-trigger' },
          { value: 'products', label: `${p.tabProducts} (${v.products.length})`, onboardingId: 'products-tab-trigger' },
          { value: 'packages', label: p.tabPackages },
        ]}
      />
      {tab !== 'packages' && (
        <div className="flex flex-wrap items-center gap-2" data-testid="products-toolbar" data-onboarding-id="products-toolbar">
          {v.branches.length > 1 && (
            <select
              className="input w-44"
              aria-label={p.branch}
              value={branchId ?? ''}
              onChange={(e) => business && switchBranch(business as BusinessEntry, e.target.value)}
            >
              {v.branches.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.name}
                </option>
              ))}
            </select>
          )}
          {catalogueShown && (
            <>
              <SearchBox className="w-72" value={search} onChange={setSearch} placeholder={p.search} testId="products-search" />
              <div className="inline-flex rounded-md border border-border" role="group">
                <button
                  type="button"
                  className={`rounded-l-md px-2 py-1.5 ${view === 'card' ? 'bg-muted' : ''}`}
                  aria-label={p.cardView}
                  title={p.cardView}
                  aria-pressed={view === 'card'}
                  onClick={() => setView('card')}
                >
                  <LayoutGrid className="h-4 w-4" aria-hidden />
                </button>
                <button
                  type="button"
                  className={`rounded-r-md px-2 py-1.5 ${view === 'list' ? 'bg-muted' : ''}`}
                  aria-label={p.listView}
                  title={p.listView}
                  aria-pressed={view === 'list'}
                  onClick={() => setView('list')}
                >
                  <List className="h-4 w-4" aria-hidden />
                </button>
              </div>
            </>
          )}
          <ActionButton icon={RefreshCw} busy={businessRead.isValidating || sharedRead.isValidating} onClick={refetch}>
            {p.refresh}
          </ActionButton>
          <div className="ml-auto flex flex-wrap gap-2">
            {catalogueShown && branchId && sharedPoolOf(kindOfTab).length > 0 && (
              <button type="button" className="btn-secondary" onClick={() => setPicking(kindOfTab)}>
                {p.fromShared}
              </button>
            )}
            {tab === 'services' && (
              <>
                <button type="button" className="btn-secondary" onClick={() => openNew('service', true)}>
                  {p.withAppointment}
                </button>
                <button type="button" className="btn-primary" data-onboarding-id="services-add-button" onClick={() => openNew('service')}>
                  <Plus className="h-4 w-4" aria-hidden />
                  {p.addNormal}
                </button>
              </>
            )}
            {tab === 'products' && (
              <button type="button" className="btn-primary" data-onboarding-id="products-add-button" onClick={() => openNew('product')}>
                <Plus className="h-4 w-4" aria-hidden />
                {p.addProduct}
              </button>
            )}
          </div>
        </div>
      )}
      {tab !== 'packages' && error && (
        <p role="alert" className="text-sm text-destructive" data-testid="page-error">
          {error}
        </p>
      )}
      {tab !== 'packages' && (
        <FrameState loading={loading} error={loadError} onRetry={refetch}>
          {tab === 'categories' && <CategoriesTab custom={v.customCategories} busy={categoriesBusy} p={p} onStore={storeCategories} />}
          {tab === 'services' && catalogueTab('service')}
          {tab === 'products' && catalogueTab('product')}
        </FrameState>
      )}
      {packagesMounted && (
        <div hidden={tab !== 'packages'} data-testid="packages-tab">
          <PackagesTab />
        </div>
      )}

      {form?.kind === 'service' && (
        <ServiceFormDialog
          open
          editing={form.editing.entry !== null}
          initial={form.initial}
          busy={formBusy}
          error={formError}
          cargo={v.cargo}
          p={p}
          onClose={() => setForm(null)}
          onSave={(values) => void saveForm(form, values)}
        />
      )}
      {form?.kind === 'product' && (
        <ProductFormDialog
          open
          editing={form.editing.entry !== null}
          initial={form.initial}
          busy={formBusy}
          error={formError}
          cargo={v.cargo}
          p={p}
          language={language}
          onClose={() => setForm(null)}
          onSave={(values) => void saveForm(form, values)}
        />
      )}
      <ScopeDialog
        open={scopeFor !== null}
        kind={scopeFor?.kind ?? 'service'}
        name={String(scopeFor?.entry.item.name ?? '')}
        p={p}
        onClose={() => setScopeFor(null)}
        onChoose={(scope) => {
          if (scopeFor) openEdit(scopeFor.kind, scopeFor.entry, scope);
          setScopeFor(null);
        }}
      />
      <ModifiersDialog
        item={modifiersFor?.item ?? null}
        kind={modifiersFor?.kind ?? 'product'}
        businessId={businessId ?? ''}
        branchId={branchId}
        p={p}
        onClose={() => setModifiersFor(null)}
        onSaved={modifiersSaved}
      />
      <SharedPickDialog
        open={picking !== null}
        kind={picking ?? 'product'}
        shared={sharedPoolOf(picking ?? 'product')}
        taken={picking === 'service' ? v.takenServiceIds : v.takenProductIds}
        fallbackCategory={PICK_FALLBACK[picking ?? 'product']}
        busy={taking}
        p={p}
        language={language}
        onTake={takeFromShared(picking ?? 'product')}
        onClose={() => setPicking(null)}
      />
    </PageBody>
  );
}
