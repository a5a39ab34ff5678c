// A service request for a walk-in customer: guest or registered customer,
// items picked from the catalogue or a manual entry, and the initial status.
import { Minus, Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import { AmountField } from '@/components/kit/AmountField';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import { FilterChips, SearchBox } from '@/components/kit/Filters';
import { ReadState, type GateRead } from '@/components/kit/ReadGate';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, useApi } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import {
  CatalogueAnswer,
  changePicked,
  emptyNewRequest,
  newRequestBody,
  newRequestMissing,
  pickedPrice,
  SERVICE_STATUSES,
  type CatalogueItem,
  type NewRequestField,
  type NewRequestForm,
  type PickedItem,
} from '@/features/service-tracking/service-tracking';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';
import { foldedContains } from '@/lib/text-fold';
import { useTexts } from '@/lib/texts';
import { useStatusText } from './ServiceStatus';
import texts from './texts';

type ItemTab = 'service' | 'product';

const ORDERS = '/api/vendor/service-orders';
const NO_READS: readonly GateRead[] = [];

export default function NewRequestDialog({
  open,
  businessId,
  onClose,
  onCreated,
}: {
  open: boolean;
  businessId: string;
  onClose: () => void;
  onCreated: () => void;
}) {
  const { p, language } = usePageTexts(texts);
  const { t } = useTexts();
  const statusText = useStatusText();
  const [form, setForm] = useState<NewRequestForm>(emptyNewRequest);
  const [picked, setPicked] = useState<PickedItem[]>([]);
  const [itemTab, setItemTab] = useState<ItemTab>('service');
  const [itemSearch, setItemSearch] = useState('');
  const [missing, setMissing] = useState<NewRequestField | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // The catalogue is read only while the form is open.
  const catalogueRead = useApi(open ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null, { schema: CatalogueAnswer });
  const write = useWrite({ level: 'business' });

  const set = <K extends keyof NewRequestForm>(key: K, value: NewRequestForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const reset = () => {
    setForm(emptyNewRequest());
    setMissing(null);
    setFailure(null);
    setPicked([]);
    setItemTab('service');
    setItemSearch('');
  };
  const close = () => {
    reset();
    onClose();
  };

  const submit = () => {
    setMissing(newRequestMissing(form, picked));
    const body = newRequestBody(form, picked, businessId, language);
    if (!body) return;
    setFailure(null);
    void write.run({
      // Picked items come from the catalogue: they are sent only while its read stands.
      needs: picked.length > 0 ? [catalogueRead] : [],
      work: (kit) => kit.send('post', `${ORDERS}?businessId=${encodeURIComponent(businessId)}`, body),
      done: () => {
        onCreated();
        close();
      },
      failed: (error) => setFailure(apiErrorMessage(error, t.common.actionFailed)),
    });
  };

  const count = (item: CatalogueItem) => picked.find((x) => x.id === item.id)?.quantity ?? 0;
  const totalQuantity = picked.reduce((sum, i) => sum + i.quantity, 0);

  return (
    <FormDialog
      open={open}
      title={p.newTitle}
      onClose={close}
      onSubmit={submit}
      busy={write.isBusy()}
      busyLabel={p.creating}
      submitLabel={p.create}
      cancelLabel={p.cancel}
      error={failure}
      // Picked items come from the catalogue: while its re-read fails they stay, and the save waits for it.
      reads={picked.length > 0 ? [catalogueRead] : NO_READS}
      testId="service-new-dialog"
      className="max-h-[90vh] max-w-2xl overflow-y-auto"
    >
      <p className="-mt-3 text-sm text-muted-foreground">{p.newSubtitle}</p>
      <FilterChips
        value={form.customerType}
        onChange={(v) => set('customerType', v as NewRequestForm['customerType'])}
        items={[
          { value: 'guest', label: p.typeGuest },
          { value: 'registered', label: p.typeRegistered },
        ]}
      />
      {form.customerType === 'guest' ? (
        <div className="grid gap-3 sm:grid-cols-2">
          <TextField
            label={p.guestName}
            placeholder={p.guestNamePlaceholder}
            value={form.guestCustomerName}
            error={missing === 'guestName' && form.guestCustomerName.trim() === '' ? p.missingGuestName : null}
            onChange={(e) => set('guestCustomerName', e.target.value)}
          />
          <TextField label={p.guestPhone} placeholder={p.guestPhonePlaceholder} type="tel" value={form.guestCustomerPhone} onChange={(e) => set('guestCustomerPhone', e.target.value)} />
          <TextField label={p.guestEmail} placeholder={p.guestEmailPlaceholder} type="email" value={form.guestCustomerEmail} onChange={(e) => set('guestCustomerEmail', e.target.value)} />
        </div>
      ) : (
        <TextField label={p.customerSearch} placeholder={p.customerSearchPlaceholder} value={form.customerSearch} onChange={(e) => set('customerSearch', e.target.value)} />
      )}

      <section className="flex flex-col gap-2" data-testid="item-picker">
        <h3 className="text-sm font-medium">{p.pickTitle}</h3>
        <div className="flex flex-wrap items-center gap-2">
          <FilterChips
            value={itemTab}
            onChange={(v) => {
              setItemTab(v as ItemTab);
              setItemSearch('');
            }}
            items={[
              { value: 'service', label: p.itemServices },
              { value: 'product', label: p.itemProducts },
            ]}
          />
          <SearchBox className="min-w-40 flex-1" value={itemSearch} onChange={setItemSearch} placeholder={itemTab === 'service' ? p.searchServices : p.searchProducts} />
        </div>
        <ReadState read={catalogueRead}>
          {(data) => {
            const catalogue = data;
            const items = itemTab === 'service' ? catalogue.services : catalogue.products;
            const shown = items.filter((i) => foldedContains(i.name, itemSearch));
            return (
              <ul className="flex max-h-48 flex-col divide-y divide-border overflow-y-auto rounded-md border border-border">
                {items.length === 0 ? (
                  <li className="p-3 text-sm text-muted-foreground">{itemTab === 'service' ? p.noServices : p.noProducts}</li>
                ) : shown.length === 0 ? (
                  <li className="p-3 text-sm text-muted-foreground">{p.noMatch}</li>
                ) : (
                  shown.map((item) => <ItemRow key={item.id} item={item} count={count(item)} onStep={(step) => setPicked((l) => changePicked(l, item, step))} />)
                )}
              </ul>
            );
          }}
        </ReadState>
        {picked.length > 0 ? (
          <div className="flex flex-col gap-1 rounded-md bg-muted/60 p-3 text-sm" data-testid="picked-items">
            <div className="font-medium">{`${p.picked} (${countText(language, totalQuantity, { one: p.piecesOne, other: p.pieces })})`}</div>
            {picked.map((i) => (
              <div key={i.id} className="flex justify-between gap-2">
                <span className="min-w-0 truncate">{`${localName(i.name, language)} × ${i.quantity}`}</span>
                <span className="tabular-nums">{formatMoney(i.price * i.quantity, language)}</span>
              </div>
            ))}
            <div className="flex justify-between gap-2 border-t border-border pt-1 font-semibold">
              <span>{p.total}</span>
              <span className="tabular-nums" data-testid="picked-total">
                {formatMoney(pickedPrice(picked), language)}
              </span>
            </div>
            <button type="button" className="self-start text-xs text-primary hover:underline" onClick={() => setPicked([])}>
              {p.clearPicked}
            </button>
          </div>
        ) : (
          <>
            <p className="text-center text-xs text-muted-foreground">{p.orManual}</p>
            <div className="grid gap-3 sm:grid-cols-[1fr_10rem]">
              <TextField
                label={p.manualName}
                value={form.serviceName}
                error={missing === 'service' && form.serviceName.trim() === '' ? p.missingService : null}
                onChange={(e) => set('serviceName', e.target.value)}
              />
              {/* The kit's reader: "-5" or "abc" is named under the field and nothing is sent. */}
              <AmountField label={p.manualPrice} value={form.servicePrice} onChange={(v) => set('servicePrice', v)} />
            </div>
          </>
        )}
      </section>

      <div className="grid gap-3 sm:grid-cols-2">
        <SelectField
          label={p.initialStatus}
          value={form.initialStatus}
          onChange={(e) => set('initialStatus', e.target.value)}
          options={SERVICE_STATUSES.map((s) => ({ value: s, label: statusText(s) }))}
        />
        <TextField label={p.estimatedOptional} type="date" value={form.estimatedCompletionDate} onChange={(e) => set('estimatedCompletionDate', e.target.value)} />
      </div>
      <TextAreaField label={p.note} placeholder={p.notePlaceholder} rows={2} value={form.note} onChange={(e) => set('note', e.target.value)} />
    </FormDialog>
  );
}

/** One catalogue entry with its add button, or its count between less and more. */
function ItemRow({ item, count, onStep }: { item: CatalogueItem; count: number; onStep: (step: 1 | -1) => void }) {
  const { p, language } = usePageTexts(texts);
  return (
    <li className="flex items-center gap-2 px-3 py-2 text-sm" data-item-id={item.id}>
      <div className="min-w-0 flex-1">
        <div className="truncate">{localName(item.name, language)}</div>
        {item.category && <div className="truncate text-xs text-muted-foreground">{item.category}</div>}
      </div>
      <span className="tabular-nums">{formatMoney(item.price, language)}</span>
      {count === 0 ? (
        <button type="button" className="btn-secondary !h-7 !px-2 !text-xs" onClick={() => onStep(1)}>
          <Plus className="h-3.5 w-3.5" aria-hidden />
          {p.add}
        </button>
      ) : (
        <span className="flex items-center gap-1">
          <button type="button" className="btn-secondary !h-7 !w-7 !p-0" aria-label={p.less} onClick={() => onStep(-1)}>
            <Minus className="h-3.5 w-3.5" aria-hidden />
          </button>
          <span className="w-6 text-center tabular-nums" data-testid="picked-count">
            {count}
          </span>
          <button type="button" className="btn-secondary !h-7 !w-7 !p-0" aria-label={p.more} onClick={() => onStep(1)}>
            <Plus className="h-3.5 w-3.5" aria-hidden />
          </button>
        </span>
      )}
    </li>
  );
}
