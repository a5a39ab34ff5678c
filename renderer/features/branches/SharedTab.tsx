// One shared catalogue (products or services): a branch's entries with the
// shared ones marked and its own ones offered to the catalogue, and the
// shared entries with their form. Every write reads the catalogue afresh
// (in the catalogue's turn); an edit lays only the user's change on the
// stored entry; each entry is busy only while its own request runs.
import { Share2 } from 'lucide-react';
import { Pencil, Plus, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import ModalDialog from '@/components/ModalDialog';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { startEdit, type EditStart } from '@/components/kit/editStart';
import { FormReads, ReadGate, type GateRead } from '@/components/kit/ReadGate';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import { toastApiError } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import type { Language } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';
import {
  branchView,
  emptyProductForm,
  emptyServiceForm,
  groupsToSend,
  newSharedProduct,
  newSharedService,
  productFields,
  productFormOf,
  serviceFields,
  serviceFormOf,
  type Entry,
  type Kind,
  type ListEntry,
  type ProductForm,
  type ServiceForm,
  type SharedCatalogue,
} from '@/lib/products';
import { editSharedEntry, writeSharedCatalogue } from '@/lib/sharedCatalogue';
import { ProductFormDialog, ServiceFormDialog } from '@/components/kit/catalogue/ItemForms';
import { productTexts } from '@/components/kit/catalogue/texts';
import type { BranchTexts } from './texts';

interface Props {
  kind: Kind;
  businessId: string;
  business: Record<string, unknown> | null;
  shared: SharedCatalogue;
  /** The business record (the branches' entries) and the shared catalogue. */
  reads: { business: GateRead; shared: GateRead };
  p: BranchTexts;
  language: Language;
  onChanged: () => void;
}

/** The open form, with the fields as it opened on them: an edit's change is measured against these. */
type Form = ({ kind: 'service'; id: string | null; initial: ServiceForm } | { kind: 'product'; id: string | null; initial: ProductForm }) & {
  start: EditStart<Record<string, unknown>>;
};

const fieldsOf = (kind: Kind, values: ServiceForm | ProductForm): Record<string, unknown> => ({
  ...(kind === 'service' ? serviceFields(values as ServiceForm) : productFields(values as ProductForm)),
  optionGroups: values.optionGroups,
});

function Card({ item, unnamed, language, children, mark }: { item: Entry; unnamed: string; language: Language; children?: React.ReactNode; mark?: string }) {
  return (
    <li className="card flex items-start gap-3 p-3" data-entry-id={item.id}>
      <div className="min-w-0 flex-1">
        <p className="break-words text-sm font-medium">{localName(item.name, language).trim() || unnamed}</p>
        <p className="text-xs text-muted-foreground">
          {formatMoney(item.price, language)}
          {typeof item.category === 'string' && item.category ? ` · ${item.category}` : ''}
        </p>
        {mark && <span className="mt-1 inline-block rounded-full bg-primary/10 px-2 py-0.5 text-xs text-primary">{mark}</span>}
      </div>
      <div className="flex shrink-0 gap-1">{children}</div>
    </li>
  );
}

const FORM = 'shared-form';

export default function SharedTab({ kind, businessId, business, shared, reads, p, language, onChanged }: Props) {
  const { p: pp } = usePageTexts(productTexts);
  const [branchId, setBranchId] = useState<string | null>(null);
  const [pickBranchId, setPickBranchId] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const [form, setForm] = useState<Form | null>(null);
  // The shared list is the catalogue's alone; what a branch offers also takes the business record.
  const write = useWrite({ needs: [reads.shared], level: 'business' });
  const businessReady = reads.business.ok;
  const writeList = (kit: WriteKit, change: (fresh: Entry[]) => Entry[] | null) => writeSharedCatalogue(businessId, kind, change, kit);
  const service = kind === 'service';
  const list = service ? shared.defaultServices : shared.defaultProducts;
  const view = branchView(business, shared, branchId);
  const entries = service ? view.services : view.products;
  const unnamed = service ? p.unnamedService : p.unnamedProduct;
  const q = encodeURIComponent(businessId);

  const makeShared = (id: string, fromBranch: string | null) =>
    void write.run({
      row: id,
      needs: [reads.business],
      work: (kit) =>
        kit.send('post', `/api/vendor/businesses/shared-catalog/${service ? 'add-service-from-branch' : 'add-from-branch'}?businessId=${q}`, {
          businessId,
          branchId: fromBranch,
          [service ? 'serviceId' : 'productId']: id,
        }),
      done: onChanged,
      failed: (err) => toastApiError(err, p.actionFailed),
    });

  const save = (values: ServiceForm | ProductForm) => {
    if (!form) return;
    const edited = fieldsOf(kind, values);
    const { id, start } = form;
    void write.run({
      row: FORM,
      // An edit changes only what the user changed in the form: every other stored field stays.
      work: (kit) =>
        writeList(kit, (fresh) =>
          id ? editSharedEntry(fresh, id, start.from, edited) : [...fresh, { ...(service ? newSharedService : newSharedProduct)({ id: '', ...edited }, Date.now()), optionGroups: groupsToSend(values.optionGroups) }],
        ),
      done: () => {
        setForm(null);
        onChanged();
      },
      failed: (err) => toastApiError(err, p.actionFailed),
    });
  };

  const remove = async (e: Entry) => {
    const yes = await confirmDialog({
      title: service ? p.deleteServiceTitle : p.deleteProductTitle,
      description: service ? p.deleteServiceText : p.deleteProductText,
      confirmText: p.delete,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    await write.run({
      row: e.id,
      work: (kit) => writeList(kit, (fresh) => fresh.filter((x) => x.id !== e.id)),
      done: onChanged,
      failed: (err) => toastApiError(err, p.actionFailed),
    });
  };

  const openForm = (e: Entry | null) => {
    const initial = service ? (e ? serviceFormOf(e) : emptyServiceForm()) : e ? productFormOf(e) : emptyProductForm();
    const start = startEdit(fieldsOf(kind, initial));
    setForm(service ? { kind: 'service', id: e?.id ?? null, initial: initial as ServiceForm, start } : { kind: 'product', id: e?.id ?? null, initial: initial as ProductForm, start });
  };

  const ownOf = (id: string | null) => {
    const v = branchView(business, shared, id);
    return (service ? v.services : v.products).filter((x: ListEntry) => !x.shared);
  };
  const pickView = branchView(business, shared, pickBranchId);

  return (
    <section className="flex flex-col gap-6" data-testid={`shared-${kind}s`}>
      <p className="text-sm text-muted-foreground">{service ? p.servicesHint : p.productsHint}</p>
      <ReadGate reads={[reads.business, reads.shared]} failedText={p.loadFailed}>
        <div className="flex flex-col gap-3">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="mr-auto text-base font-semibold">{service ? p.branchServices : p.branchProducts}</h2>
            <select className="input w-auto" aria-label={p.branch} value={view.branchId ?? ''} onChange={(e) => setBranchId(e.target.value)} data-testid="shared-branch-select">
              {view.branches.map((b) => (
                <option key={b.id} value={b.id}>{localName(b.name, language)}</option>
              ))}
            </select>
          </div>
          {entries.length === 0 ? (
            <p className="text-sm text-muted-foreground">{service ? p.noServices : p.noProducts}</p>
          ) : (
            <ul className="grid gap-2 sm:grid-cols-2 xl:grid-cols-3" data-testid="branch-entries">
              {entries.map((e) => (
                <Card key={e.item.id} item={e.item} unnamed={unnamed} language={language} mark={e.shared ? p.shared : undefined}>
                  {!e.shared && (
                    <ActionButton small icon={Share2} busy={write.isBusy(e.item.id)} onClick={() => makeShared(e.item.id, view.branchId)}>
                      {write.isBusy(e.item.id) ? p.adding : p.makeShared}
                    </ActionButton>
                  )}
                </Card>
              ))}
            </ul>
          )}
        </div>
      </ReadGate>

      <ReadGate reads={[reads.shared]} failedText={p.loadFailed}>
        <div className="flex flex-col gap-3">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="text-base font-semibold">{service ? p.sharedServices : p.sharedProducts}</h2>
            <span className="mr-auto text-sm text-muted-foreground" data-testid="shared-count">
              {countText(language, list.length, service ? { one: p.serviceUnitOne, other: p.serviceUnit } : { one: p.productUnitOne, other: p.productUnit })}
            </span>
            {!service && (
              <ActionButton icon={Share2} disabled={!businessReady} onClick={() => { setPickBranchId(null); setPicking(true); }}>
                {p.fromBranch}
              </ActionButton>
            )}
            <ActionButton variant="primary" icon={Plus} onClick={() => openForm(null)}>
              {service ? p.addService : p.addProduct}
            </ActionButton>
          </div>
          <ul className="grid gap-2 sm:grid-cols-2 xl:grid-cols-3" data-testid="shared-entries">
            {list.map((e) => (
              <Card key={e.id} item={e} unnamed={unnamed} language={language}>
                <ActionButton small icon={Pencil} disabled={write.isBusy(e.id)} aria-label={`${p.edit} ${localName(e.name, language)}`} onClick={() => openForm(e)} />
                <ActionButton small variant="danger" icon={Trash2} busy={write.isBusy(e.id)} aria-label={`${p.delete} ${localName(e.name, language)}`} onClick={() => void remove(e)} />
              </Card>
            ))}
          </ul>
        </div>
      </ReadGate>

      <FormReads reads={[reads.shared]} failedText={p.loadFailed}>
        {form?.kind === 'service' && (
          <ServiceFormDialog
            open
            editing={form.id !== null}
            title={form.id ? p.editSharedService : p.newSharedService}
            initial={form.initial}
            busy={write.isBusy(FORM)}
            error={null}
            cargo={false}
            p={pp}
            onClose={() => setForm(null)}
            onSave={save}
          />
        )}
        {form?.kind === 'product' && (
          <ProductFormDialog
            open
            editing={form.id !== null}
            title={form.id ? p.editSharedProduct : p.newSharedProduct}
            initial={form.initial}
            busy={write.isBusy(FORM)}
            error={null}
            cargo={false}
            p={pp}
            language={language}
            onClose={() => setForm(null)}
            onSave={save}
          />
        )}
      </FormReads>

      <ModalDialog open={picking} onClose={() => setPicking(false)} testId="from-branch-dialog">
        <div className="flex flex-col gap-3">
          <h2 className="text-lg font-semibold">{p.fromBranchTitle}</h2>
          <select className="input" aria-label={p.branch} value={pickView.branchId ?? ''} onChange={(e) => setPickBranchId(e.target.value)}>
            {pickView.branches.map((b) => (
              <option key={b.id} value={b.id}>{localName(b.name, language)}</option>
            ))}
          </select>
          {ownOf(pickView.branchId).length === 0 ? (
            <p className="text-sm text-muted-foreground">{p.fromBranchNone}</p>
          ) : (
            <ul className="flex max-h-80 flex-col gap-2 overflow-y-auto">
              {ownOf(pickView.branchId).map((e) => (
                <Card key={e.item.id} item={e.item} unnamed={unnamed} language={language}>
                  <ActionButton small icon={Share2} busy={write.isBusy(e.item.id)} onClick={() => makeShared(e.item.id, pickView.branchId)}>
                    {write.isBusy(e.item.id) ? p.adding : p.makeShared}
                  </ActionButton>
                </Card>
              ))}
            </ul>
          )}
          <div className="flex justify-end">
            <button type="button" className="btn-secondary" onClick={() => setPicking(false)}>{p.close}</button>
          </div>
        </div>
      </ModalDialog>
    </section>
  );
}
