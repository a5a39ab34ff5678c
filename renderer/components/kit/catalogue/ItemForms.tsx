// The service and product forms. The product form looks its barcode up and
// fills what it learns; the scanner dialog reads a barcode.
import { AmountField } from '../AmountField';
import { ScanBarcode } from 'lucide-react';
import { Loader2, X } from '@/lib/frameIcons';
import { useRef, useState } from 'react';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import ScannerDialog from '@/components/kit/ScannerDialog';
import { resolveMediaUrl } from '@/lib/api';
import { lookupBarcode, MIN_BARCODE_LENGTH, type NameSuggestion } from '@/lib/barcode';
import type { Language } from '@/lib/i18n';
import {
  DURATION_RULES,
  isWholeUnit,
  productValid,
  STOCK_RULES,
  SALES_UNITS,
  serviceValid,
  unitShort,
  withStockText,
  type ProductForm,
  type SalesUnit,
  type ServiceForm,
} from '@/lib/products';
import { OptionGroupEditor, VariantsEditor } from './GroupEditor';
import type { ProductTexts } from './texts';

interface FormProps<F> {
  open: boolean;
  editing: boolean;
  initial: F;
  busy: boolean;
  error: string | null;
  cargo: boolean;
  p: ProductTexts;
  onClose: () => void;
  onSave: (form: F) => void;
  /** A title of the caller's own, e.g. for the shared catalogue. */
  title?: string;
}

function Checks({ legend, values, options, onChange }: { legend: string; values: string[]; options: { value: string; label: string }[]; onChange: (v: string[]) => void }) {
  return (
    <fieldset className="flex flex-col gap-1.5">
      <legend className="mb-1 text-sm font-medium">{legend}</legend>
      {options.map((o) => (
        <label key={o.value} className="inline-flex items-start gap-2 text-sm">
          <input
            type="checkbox"
            className="mt-0.5"
            checked={values.includes(o.value)}
            onChange={(e) => onChange(e.target.checked ? [...values, o.value] : values.filter((v) => v !== o.value))}
          />
          {o.label}
        </label>
      ))}
    </fieldset>
  );
}

export function ServiceFormDialog({ open, editing, initial, busy, error, cargo, p, onClose, onSave, title }: FormProps<ServiceForm>) {
  const [f, setF] = useState(initial);
  const [shownFor, setShownFor] = useState(initial);
  if (shownFor !== initial) {
    setShownFor(initial);
    setF(initial);
  }
  const set = (patch: Partial<ServiceForm>) => setF((x) => ({ ...x, ...patch }));
  const types = [
    { value: 'standard', label: p.typeStandard },
    { value: 'pickup_delivery', label: p.typePickup },
    ...(cargo ? [{ value: 'cargo', label: p.typeCargo }] : []),
  ];
  return (
    <FormDialog
      open={open}
      title={title ?? (editing ? p.editServiceTitle : p.addServiceTitle)}
      onClose={onClose}
      onSubmit={() => onSave(f)}
      submitLabel={p.save}
      busyLabel={p.saving}
      cancelLabel={p.cancel}
      busy={busy}
      error={error}
      submitDisabled={!serviceValid(f)}
      testId="service-form"
    >
      <div className="flex max-h-[65vh] flex-col gap-3 overflow-y-auto pr-1" data-onboarding-id="service-form-fields">
        <TextField label={p.name} placeholder={p.serviceNamePh} value={f.name} onChange={(e) => set({ name: e.target.value })} data-autofocus />
        <TextAreaField label={p.description} placeholder={p.descriptionPh} value={f.description} onChange={(e) => set({ description: e.target.value })} />
        <SelectField
          label={p.pricingModel}
          value={f.pricingModel}
          onChange={(e) => set({ pricingModel: e.target.value === 'deposit_then_final' ? 'deposit_then_final' : 'fixed' })}
          options={[
            { value: 'fixed', label: p.pricingFixed },
            { value: 'deposit_then_final', label: p.pricingDeposit },
          ]}
        />
        <div className="grid grid-cols-2 gap-3">
          <AmountField label={p.duration} placeholder="60" rules={DURATION_RULES} value={f.duration} onChange={(duration) => set({ duration })} />
          <AmountField label={f.pricingModel === 'deposit_then_final' ? p.infoPrice : p.price} value={f.price} onChange={(price) => set({ price })} />
        </div>
        <TextField label={p.category} placeholder={p.serviceCategoryPh} value={f.category} onChange={(e) => set({ category: e.target.value })} />
        <Checks legend={p.serviceType} values={f.serviceType} options={types} onChange={(serviceType) => set({ serviceType })} />
        <label className="inline-flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            checked={f.requiresAppointment}
            onChange={(e) => set(e.target.checked ? { requiresAppointment: true } : { requiresAppointment: false, depositAmount: '' })}
          />
          {p.requiresAppointment}
        </label>
        {f.requiresAppointment && (
          <AmountField
            label={p.deposit}
            hint={p.depositHint}
            value={f.depositAmount}
            onChange={(depositAmount) => set({ depositAmount })}
          />
        )}
        <VariantsEditor rows={f.variants} onChange={(variants) => set({ variants })} label={p.serviceVariants} p={p} />
        <OptionGroupEditor groups={f.optionGroups} onChange={(optionGroups) => set({ optionGroups })} p={p} />
      </div>
    </FormDialog>
  );
}

const UNIT_LABEL_KEYS: Record<SalesUnit, keyof ProductTexts> = {
  piece: 'unitPiece', kg: 'unitKg', g: 'unitG', m: 'unitM', cm: 'unitCm', m2: 'unitM2', L: 'unitL', hour: 'unitHour', portion: 'unitPortion', box: 'unitBox',
};

const SOURCE_KEYS = { tr: 'sourceTr', en: 'sourceEn', general: 'sourceGeneral', brand: 'sourceBrand' } as const;

export function ProductFormDialog({ open, editing, initial, busy, error, cargo, p, language, onClose, onSave, title }: FormProps<ProductForm> & { language: Language }) {
  const [f, setF] = useState(initial);
  const [shownFor, setShownFor] = useState(initial);
  const [looking, setLooking] = useState(false);
  const [suggestions, setSuggestions] = useState<NameSuggestion[]>([]);
  const [scanning, setScanning] = useState(false);
  const [preview, setPreview] = useState<string | null>(null);
  const lookedUp = useRef<string | null>(null);
  const lookupRun = useRef(0);
  if (shownFor !== initial) {
    setShownFor(initial);
    setF(initial);
    setSuggestions([]);
    lookedUp.current = null;
  }
  const set = (patch: Partial<ProductForm>) => setF((x) => ({ ...x, ...patch }));

  const lookup = async (raw: string) => {
    const code = raw.trim();
    if (code.length < MIN_BARCODE_LENGTH || lookedUp.current === code) return;
    lookedUp.current = code;
    const run = ++lookupRun.current;
    setLooking(true);
    setSuggestions([]);
    const match = await lookupBarcode(code);
    if (run !== lookupRun.current) return;
    setLooking(false);
    if (!match) return;
    setSuggestions(match.suggestions);
    setF((x) => ({
      ...x,
      category: x.category.trim() ? x.category : match.category,
      images: x.images.length === 0 && match.image ? [match.image] : x.images,
    }));
  };

  const whole = isWholeUnit(f.unitType);
  const deliveries = [
    { value: 'standard', label: p.deliveryStandard },
    { value: 'pickup_delivery', label: p.deliveryPickup },
    ...(cargo ? [{ value: 'cargo', label: p.deliveryCargo }] : []),
  ];
  return (
    <>
      <FormDialog
        open={open && !scanning}
        title={title ?? (editing ? p.editProductTitle : p.addProductTitle)}
        onClose={onClose}
        onSubmit={() => onSave(f)}
        submitLabel={p.save}
        busyLabel={p.saving}
        cancelLabel={p.cancel}
        busy={busy}
        error={error}
        submitDisabled={!productValid(f)}
        testId="product-form"
      >
        <div className="flex max-h-[65vh] flex-col gap-3 overflow-y-auto pr-1" data-onboarding-id="product-form-fields">
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <TextField
                label={p.barcode}
                value={f.barcode}
                inputMode="numeric"
                onChange={(e) => set({ barcode: e.target.value })}
                onBlur={(e) => void lookup(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    void lookup(e.currentTarget.value);
                  }
                }}
              />
            </div>
            <button type="button" className="btn-secondary" onClick={() => setScanning(true)}>
              <ScanBarcode className="h-4 w-4" aria-hidden />
              {p.scan}
            </button>
          </div>
          {looking && (
            <p className="flex items-center gap-2 text-xs text-muted-foreground" role="status">
              <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />
              {p.lookingUp}
            </p>
          )}
          {suggestions.length > 0 && (
            <div className="rounded-lg border border-border bg-muted/40 p-2" data-testid="barcode-suggestions">
              <p className="mb-1 text-xs font-medium">{p.foundPick}</p>
              <div className="flex flex-wrap gap-1.5">
                {suggestions.map((s) => (
                  <button key={`${s.source}-${s.name}`} type="button" className="btn-secondary !h-7 !text-xs" onClick={() => set({ name: s.name })}>
                    {`${s.name} (${p[SOURCE_KEYS[s.source]]})`}
                  </button>
                ))}
              </div>
            </div>
          )}
          <TextField label={p.name} placeholder={p.productNamePh} value={f.name} onChange={(e) => set({ name: e.target.value })} />
          <TextAreaField label={p.description} placeholder={p.descriptionPh} value={f.description} onChange={(e) => set({ description: e.target.value })} />
          <SelectField
            label={p.salesUnit}
            hint={p.salesUnitHint}
            value={f.unitType}
            onChange={(e) => set({ unitType: e.target.value as SalesUnit })}
            options={SALES_UNITS.map((u) => ({ value: u, label: p[UNIT_LABEL_KEYS[u]] as string }))}
          />
          <AmountField label={p.price} value={f.price} onChange={(price) => set({ price })} />
          <TextField label={p.category} placeholder={p.productCategoryPh} value={f.category} onChange={(e) => set({ category: e.target.value })} />
          {f.images.length > 0 && (
            <div className="flex flex-col gap-1">
              <span className="text-sm font-medium">{p.images}</span>
              <div className="flex flex-wrap gap-2">
                {f.images.map((src) => (
                  <div key={src} className="relative">
                    <button type="button" className="block h-16 w-16 overflow-hidden rounded-md border border-border" onClick={() => setPreview(src)}>
                      <img src={resolveMediaUrl(src)} alt="" className="h-full w-full object-cover" />
                    </button>
                    <button
                      type="button"
                      className="absolute -right-1.5 -top-1.5 rounded-full bg-card p-0.5 shadow"
                      aria-label={p.removeImage}
                      onClick={() => set({ images: f.images.filter((x) => x !== src) })}
                    >
                      <X className="h-3.5 w-3.5" aria-hidden />
                    </button>
                  </div>
                ))}
              </div>
              {preview && (
                <button type="button" className="overflow-hidden rounded-lg border border-border" onClick={() => setPreview(null)}>
                  <img src={resolveMediaUrl(preview)} alt="" className="max-h-64 w-full object-contain" />
                </button>
              )}
            </div>
          )}
          <Checks legend={p.delivery} values={f.deliveryOptions} options={deliveries} onChange={(deliveryOptions) => set({ deliveryOptions })} />
          <label className="inline-flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={f.isAvailable}
              onChange={(e) => set(e.target.checked ? { isAvailable: true } : { isAvailable: false, stock: '0' })}
            />
            {p.inStock}
          </label>
          <AmountField
            label={p.stockLabel({ unit: unitShort(f.unitType, language) })}
            inputMode={whole ? 'numeric' : 'decimal'}
            hint={whole ? p.stockWholeHint : p.stockFractionHint}
            rules={STOCK_RULES}
            value={f.stock}
            onChange={(stock) => setF((x) => withStockText(x, stock))}
          />
          <VariantsEditor rows={f.variants} onChange={(variants) => set({ variants })} label={p.productVariants} p={p} keepLast />
          <OptionGroupEditor groups={f.optionGroups} onChange={(optionGroups) => set({ optionGroups })} p={p} />
        </div>
      </FormDialog>
      <ScannerDialog
        open={open && scanning}
        onClose={() => setScanning(false)}
        onCode={(code) => {
          set({ barcode: code });
          lookedUp.current = null;
          void lookup(code);
        }}
      />
    </>
  );
}
