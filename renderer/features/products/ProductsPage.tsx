// The products and services page: a branch's shared and own services and
// products with their forms, option groups and the shared catalogue, the
// business's categories, and the service packages tab.
import { LayoutGrid, List } from 'lucide-react';
import { RefreshCw } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FilterTabs, SearchBox } from '@/components/kit/Filters';
import { EmptyState, LoadError, PageBody, ReadFailureLine } from '@/components/kit/PageFrame';
import { drawnWithFallback, FormReads, ReadGate } from '@/components/kit/ReadGate';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, loadErrorText, useApi } from '@/lib/api';
import { businessPath, categoryChange, categoryListsOf, writeCategoryRename, type CategoryName } from '@/lib/customCategories';
import { entryFields, groupsChange } from '@/lib/entryChange';
import { changedOnFresh, ListEntryGone } from '@/lib/listWrite';
import { usePageTexts } from '@/lib/pageTexts';
import { useIdlePrefetch } from '@/lib/prefetch';
import { localName } from '@/lib/serviceText';
import { changeSharedCatalogue, editSharedEntry, sharedCatalogueKey } from '@/lib/sharedCatalogue';
import {
  branchView,
  groupsToSend,
  emptyProductForm,
  emptyServiceForm,
  entryIn,
  newSharedProduct,
  newSharedService,
  optionGroupsOf,
  PICK_FALLBACK,
  POOL_FALLBACK,
  productFields,
  productFormOf,
  productOverrides,
  searchEntries,
  serviceFields,
  serviceFormOf,
  serviceOverrides,
  ProductsBusinessAnswer,
  SharedCatalogueAnswer,
  sharedOf,
  switchBody,
  takeFromSharedBody,
  type Entry,
  type Kind,
  type ListEntry,
  type OptionGroup,
  type ProductForm,
  type ServiceForm,
  type SharedCatalogue,
} from '@/lib/products';
import { useStore, type BusinessEntry } from '@/lib/store';
import { switchBranch } from '@/components/panel/Sidebar';
import { packageReadKeys } from './packageKeys';
import PackagesTab from './PackagesTab';
import CategoriesTab from './CategoriesTab';
import {
  ModifiersDialog, modifiersFailText, ScopeDialog, SharedPickDialog, SharedPool, type Scope,
} from './CatalogueDialogs';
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
const KIND_ID: Record<Kind, 'serviceId' | 'productId'> = { service: 'serviceId', product: 'productId' };
const EMPTY_SHARED: SharedCatalogue = { defaultServices: [], defaultProducts: [] };
// Rows of the page's writes besides its entries' own ids.
const NEW_ROW = 'new';
const TAKE_ROW = 'take';
const CATEGORIES_ROW = 'categories';

const fieldsOf = (kind: Kind, f: ServiceForm | ProductForm) => (kind === 'service' ? serviceFields(f as ServiceForm) : productFields(f as ProductForm));
const overridesOf = (kind: Kind, f: ServiceForm | ProductForm) =>
  kind === 'service' ? serviceOverrides(f as ServiceForm) : productOverrides(f as ProductForm);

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
  const [form, setForm] = useState<FormState | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [scopeFor, setScopeFor] = useState<{ kind: Kind; entry: ListEntry } | null>(null);
  const [modifiersFor, setModifiersFor] = useState<{ kind: Kind; item: Entry } | null>(null);
  const [picking, setPicking] = useState<Kind | null>(null);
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

  const businessKey = businessId ? businessPath(businessId) : null;
  const sharedKey = businessId ? sharedCatalogueKey(businessId) : null;
  const businessRead = useApi(businessKey, { schema: ProductsBusinessAnswer });
  const sharedRead = useApi(sharedKey, { schema: SharedCatalogueAnswer });
  // A failed shared catalogue read leaves the business record's lists in its place.
  const sharedDrawn = drawnWithFallback(sharedRead);
  useIdlePrefetch(businessId ? packageReadKeys(businessId) : null);
  // Entries' writes belong to the branch; the categories and the shared catalogue to the business.
  const write = useWrite({ needs: [businessRead, sharedDrawn] });
  const businessWrite = useWrite({ needs: [businessRead], level: 'business' });
  const rowBusy = (id: string) => write.isBusy(id) || businessWrite.isBusy(id);

  const chooseTab = (next: Tab) => {
    if (next === 'packages') setPackagesMounted(true);
    setTab(next);
  };

  useEffect(() => {
    if (!pendingTab) return;
    if ((TABS as string[]).includes(pendingTab)) chooseTab(pendingTab as Tab);
    useStore.getState().setPendingUrunlerTab(null);
  }, [pendingTab]);

  const businessData = businessRead.status === 'ok' ? businessRead.data : undefined;
  const sharedData = sharedRead.status === 'ok' ? sharedRead.data : undefined;
  const business = businessData ?? null;
  const sharedFailed = sharedRead.status === 'error';
  const shared = useMemo(
    () => (sharedData !== undefined ? sharedOf(sharedData, business) : sharedFailed ? sharedOf(null, business) : EMPTY_SHARED),
    [sharedData, sharedFailed, business],
  );
  const v = useMemo(() => branchView(business, shared, selectedBranchId), [business, shared, selectedBranchId]);
  const branchId = v.branchId;
  const catalogueRead = businessRead.ok && sharedDrawn.ok;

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

  const mergeAnswer = (kind: Kind, answer: unknown) => {
    const item = (answer as Record<string, unknown> | null)?.[kind];
    if (item && typeof item === 'object') refetch();
  };

  const saveForm = async (state: FormState, values: ServiceForm | ProductForm) => {
    const kind = state.kind;
    const { entry, scope } = state.editing;
    const fields = fieldsOf(kind, values);
    // What the form showed: an edit sends only what the user changed from it.
    const loaded = fieldsOf(kind, state.initial);
    const sharedId = entry?.sharedId ?? null;
    const inShared = sharedId !== null && scope === 'shared';
    setFormError(null);
    const run = inShared ? businessWrite.run : write.run;
    const ended = await run({
      row: entry ? entry.item.id : NEW_ROW,
      needs: [businessRead, sharedDrawn],
      work: async (kit) => {
        if (inShared) {
          await changeSharedCatalogue(kit, kit.scope.businessId ?? '', kind, (fresh) => editSharedEntry(fresh, sharedId, loaded, fields));
        } else if (sharedId !== null && scope === 'branch') {
          // The branch's copy takes only the user's change, laid on the entry as the branch has it now (its copy, else the shared one).
          const id = kit.scope.businessId ?? '';
          const fresh =
            entryIn(await kit.fresh(businessPath(id)), kind, branchId, entry?.item.id ?? sharedId) ??
            sharedOf(await kit.fresh(sharedCatalogueKey(id)), null)[kind === 'service' ? 'defaultServices' : 'defaultProducts'].find((e) => e.id === sharedId);
          if (!fresh) throw new ListEntryGone();
          const before = overridesOf(kind, state.initial);
          await kit.send('post', '/api/vendor/businesses/shared-catalog/customize-for-branch', {
            businessId,
            branchId,
            type: kind,
            itemId: sharedId,
            overrides: changedOnFresh(fresh, before, entryFields(fresh, before, overridesOf(kind, values))),
          });
        } else if (entry) {
          // Only the user's changes go over the entry as it is stored now: a name keeps the languages not typed.
          const fresh = entryIn(await kit.fresh(businessPath(kit.scope.businessId ?? '')), kind, branchId, entry.item.id);
          if (!fresh) throw new ListEntryGone();
          const stored = { ...fresh, optionGroups: optionGroupsOf(fresh.optionGroups) };
          const before = { ...loaded, optionGroups: state.initial.optionGroups };
          const after = entryFields(fresh, before, { ...fields, optionGroups: values.optionGroups });
          return kit.send('put', KIND_PATH[kind], { ...changedOnFresh(stored, before, after), [KIND_ID[kind]]: entry.item.id, ...base() });
        } else {
          return kit.send('post', KIND_PATH[kind], { ...fields, ...base(), optionGroups: groupsToSend(values.optionGroups) });
        }
        return null;
      },
      done: (answer) => {
        if (answer === null) refetch();
        else mergeAnswer(kind, answer);
        setForm(null);
        setError(null);
      },
      failed: (err) => {
        const text = failText(err);
        setFormError(text);
        setError(text);
      },
    });
    // Not started: a read the form is built from is not there now.
    if (ended.status === 'refused' && !(inShared ? businessWrite : write).isBusy(entry ? entry.item.id : NEW_ROW)) setFormError(t.common.loadFailed);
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
    // A shared edit starts from the shared entry's values (the item itself when the catalogue lacks it); a branch's own from the branch's.
    const list = kind === 'service' ? shared.defaultServices : shared.defaultProducts;
    const source = scope === 'shared' && entry.sharedId ? (list.find((e) => e.id === entry.sharedId) ?? entry.item) : entry.item;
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

  const onToggle = (kind: Kind) => (entry: ListEntry) => {
    if (rowBusy(entry.item.id)) return;
    void write.run({
      row: entry.item.id,
      work: (kit) => kit.send('put', KIND_PATH[kind], { ...switchBody(kind, entry.item), ...base() }),
      done: (answer) => {
        mergeAnswer(kind, answer);
        setError(null);
      },
      failed: (err) => setError(failText(err)),
    });
  };

  const onDelete = (kind: Kind) => async (entry: ListEntry) => {
    const yes = await confirmDialog({
      title: kind === 'service' ? p.deleteServiceTitle : p.deleteProductTitle,
      description: kind === 'service' ? p.deleteServiceText : p.deleteProductText,
      confirmText: p.delete,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes || rowBusy(entry.item.id)) return;
    const query = new URLSearchParams({ id: entry.item.id, businessId: businessId ?? '' });
    if (branchId) query.set('branchId', branchId);
    await write.run({
      row: entry.item.id,
      work: (kit) => kit.send('delete', `${KIND_PATH[kind]}?${query.toString()}`),
      done: () => {
        refetch();
        setError(null);
      },
      failed: (err) => setError(failText(err)),
    });
  };

  const onMoveToShared = (kind: Kind) => (entry: ListEntry) => {
    if (rowBusy(entry.item.id)) return;
    void businessWrite.run({
      row: entry.item.id,
      needs: [sharedDrawn],
      work: (kit) => {
        const created = kind === 'service' ? newSharedService(entry.item, Date.now()) : newSharedProduct(entry.item, Date.now());
        return changeSharedCatalogue(kit, kit.scope.businessId ?? '', kind, (fresh) => [...fresh, created]);
      },
      done: () => {
        refetch();
        setError(null);
      },
      failed: (err) => setError(failText(err)),
    });
  };

  const takeFromShared = (kind: Kind) => async (list: Entry[]) => {
    const taken = kind === 'service' ? v.takenServiceIds : v.takenProductIds;
    const ended = await write.run({
      row: TAKE_ROW,
      work: async (kit) => {
        // One request per entry, every one into the branch the take started in, the user there or not.
        for (const entry of list) {
          if (taken.has(entry.id)) continue;
          await kit.send('post', KIND_PATH[kind], { ...takeFromSharedBody(kind, entry), businessId: kit.scope.businessId, branchId: kit.scope.branchId });
        }
      },
      done: () => {
        setError(null);
        refetch();
      },
      failed: (err) => {
        setError(failText(err));
        refetch();
      },
    });
    if (ended.status === 'refused' && !write.isBusy(TAKE_ROW)) setError(t.common.loadFailed);
    return ended.status;
  };

  // The pool is memoised: it takes the same callback at every render, which takes with the latest.
  const latestTake = useRef(takeFromShared);
  useLayoutEffect(() => {
    latestTake.current = takeFromShared;
  });
  const takeInto = useMemo<Record<Kind, (list: Entry[]) => ReturnType<ReturnType<typeof takeFromShared>>>>(
    () => ({ service: (list) => latestTake.current('service')(list), product: (list) => latestTake.current('product')(list) }),
    [],
  );

  const storeCategories = async (change: (fresh: CategoryName[]) => CategoryName[] | null) => {
    const loaded = v.customCategories;
    const edited = change(loaded);
    if (!edited) return false;
    return businessWrite.run({
      row: CATEGORIES_ROW,
      work: async (kit) => {
        const path = businessPath(kit.scope.businessId ?? '');
        const body = categoryChange(categoryListsOf(await kit.fresh(path), kit.scope.businessId ?? ''), loaded, edited);
        if (Object.keys(body).length > 0) await kit.send('put', path, body);
      },
      done: () => {
        void businessRead.mutate();
        setError(null);
      },
      failed: (err) => setError(failText(err)),
    });
  };

  const renameCategory = (from: CategoryName, typed: string) =>
    businessWrite.run({
      row: CATEGORIES_ROW,
      work: (kit) => writeCategoryRename(kit.scope.businessId ?? '', from, typed, kit),
      done: () => {
        void businessRead.mutate();
        setError(null);
      },
      failed: (err) => setError(failText(err)),
    });

  const saveModifiers = (kind: Kind, item: Entry) => async (loaded: OptionGroup[], edited: OptionGroup[], failed: (text: string) => void) => {
    const ended = await write.run({
      row: item.id,
      work: async (kit) => {
        const fresh = entryIn(await kit.fresh(businessPath(kit.scope.businessId ?? '')), kind, branchId, item.id);
        if (!fresh) throw new ListEntryGone();
        const body: Record<string, unknown> = { businessId, optionGroups: groupsToSend(groupsChange(optionGroupsOf(fresh.optionGroups), loaded, edited)) };
        if (branchId) body.branchId = branchId;
        await kit.send('patch', `${KIND_PATH[kind]}/${encodeURIComponent(item.id)}/modifiers`, body);
      },
      // The saved groups come back with the next read of the business.
      done: () => {
        setModifiersFor(null);
        void businessRead.mutate();
      },
      failed: (err) => failed(modifiersFailText(err, p)),
    });
    if (ended.status === 'refused' && !rowBusy(item.id)) failed(t.common.loadFailed);
  };

  // ---- view -------------------------------------------------------------------------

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
      isBusy: rowBusy,
      p,
      language,
      onEdit: onEdit(kind),
      onDelete: (e: ListEntry) => void onDelete(kind)(e),
      onToggle: onToggle(kind),
      onOptions: (e: ListEntry) => setModifiersFor({ kind, item: e.item }),
      onMoveToShared: onMoveToShared(kind),
    };
    return (
      <div className="flex flex-col gap-4" data-testid={`${kind}-tab`}>
        {branchId && pool.length > 0 && (
          <SharedPool
            kind={kind}
            shared={pool}
            taken={taken}
            fallbackCategory={POOL_FALLBACK[kind]}
            busy={write.isBusy(TAKE_ROW)}
            p={p}
            language={language}
            onTake={takeInto[kind]}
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
  // Counts only from the reads' answers; nothing while they load or failed.
  const counted = (label: string, n: number) => (catalogueRead ? `${label} (${n})` : label);
  const modifiersKey = `/api/vendor/modifier-groups?${new URLSearchParams({ ...(businessId ? { businessId } : {}), ...(branchId ? { branchId } : {}) }).toString()}`;

  return (
    <PageBody testId="products-page">
      <h1 className="text-xl font-semibold">{p.title}</h1>
      <FilterTabs
        idPrefix="products"
        value={tab}
        onChange={(x) => chooseTab(x as Tab)}
        items={[
          { value: 'categories', label: p.tabCategories },
          { value: 'services', label: counted(p.tabServices, v.services.length), onboardingId: 'services-tab-trigger' },
          { value: 'products', label: counted(p.tabProducts, v.products.length), onboardingId: 'products-tab-trigger' },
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
                  {localName(b.name, language)}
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
          {/* Adding is built from the reads: no control to start it before they answered. */}
          {catalogueShown && catalogueRead && (
            <div className="ml-auto flex flex-wrap gap-2">
              {branchId && sharedPoolOf(kindOfTab).length > 0 && (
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
          )}
        </div>
      )}
      {catalogueShown && sharedFailed && (
        <ReadFailureLine text={loadErrorText(sharedRead.error, t.common.offline, t.common.loadFailed)} onRetry={sharedRead.retry} testId="shared-failure" />
      )}
      {tab !== 'packages' && error && (
        <p role="alert" className="text-sm text-destructive" data-testid="page-error">
          {error}
        </p>
      )}
      {tab !== 'packages' && (
        <ReadGate reads={tab === 'categories' ? [businessRead] : [businessRead, sharedDrawn]}>
          {!business ? (
            <LoadError text={p.noBusiness} onRetry={refetch} />
          ) : (
            <>
              {tab === 'categories' && (
                <CategoriesTab custom={v.customCategories} busy={businessWrite.isBusy(CATEGORIES_ROW)} p={p} onStore={storeCategories} onRename={renameCategory} />
              )}
              {tab === 'services' && catalogueTab('service')}
              {tab === 'products' && catalogueTab('product')}
            </>
          )}
        </ReadGate>
      )}
      {packagesMounted && (
        <div hidden={tab !== 'packages'} data-testid="packages-tab">
          <PackagesTab />
        </div>
      )}

      <FormReads reads={[businessRead, sharedDrawn]}>
        {form?.kind === 'service' && (
          <ServiceFormDialog
            open
            editing={form.editing.entry !== null}
            initial={form.initial}
            busy={rowBusy(form.editing.entry?.item.id ?? NEW_ROW)}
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
            busy={rowBusy(form.editing.entry?.item.id ?? NEW_ROW)}
            error={formError}
            cargo={v.cargo}
            p={p}
            language={language}
            onClose={() => setForm(null)}
            onSave={(values) => void saveForm(form, values)}
          />
        )}
      </FormReads>
      <ScopeDialog
        open={scopeFor !== null}
        kind={scopeFor?.kind ?? 'service'}
        name={localName(scopeFor?.entry.item.name, language)}
        p={p}
        onClose={() => setScopeFor(null)}
        onChoose={(scope) => {
          if (scopeFor) openEdit(scopeFor.kind, scopeFor.entry, scope);
          setScopeFor(null);
        }}
      />
      <ModifiersDialog
        item={modifiersFor?.item ?? null}
        modifiersKey={modifiersKey}
        busy={modifiersFor ? rowBusy(modifiersFor.item.id) : false}
        p={p}
        language={language}
        onClose={() => setModifiersFor(null)}
        onSave={modifiersFor ? saveModifiers(modifiersFor.kind, modifiersFor.item) : async () => {}}
      />
      <SharedPickDialog
        open={picking !== null}
        kind={picking ?? 'product'}
        shared={sharedPoolOf(picking ?? 'product')}
        taken={picking === 'service' ? v.takenServiceIds : v.takenProductIds}
        fallbackCategory={PICK_FALLBACK[picking ?? 'product']}
        busy={write.isBusy(TAKE_ROW)}
        p={p}
        language={language}
        onTake={takeFromShared(picking ?? 'product')}
        onClose={() => setPicking(null)}
      />
    </PageBody>
  );
}
