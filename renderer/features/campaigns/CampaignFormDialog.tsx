// The campaign form: discount, dates, scope with its item choice, usage
// limit, coupon kind and an optional personal assignment. Its values live in
// the edit store under the page's key: "İptal" gives them up, leaving the
// business keeps them for the next opening of the campaign.
import { AmountInput } from '@/components/kit/AmountField';
import { useState, type FormEvent, type ReactNode } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ActionButton } from '@/components/kit/Button';
import { ReadFailureLine } from '@/components/kit/PageFrame';
import { useFormReads, type GateRead } from '@/components/kit/ReadGate';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import type { EditKey } from '@/components/kit/editStore';
import type { SaveAnswer } from '@/components/kit/useWrite';
import {
  assignUser,
  campaignCategoryGroups,
  campaignError,
  fullSelection,
  type CampaignForm,
  type CampaignScope,
} from '@/features/campaigns/campaigns';
import type { CatalogItem } from '@/features/campaigns/answer';
import { usePageTexts } from '@/lib/pageTexts';
import SelectionList from './SelectionList';
import { campaignTexts } from './texts';
import UserAssign from './UserAssign';

function Field({ label, required = false, hint, children }: { label: string; required?: boolean; hint?: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">
        {label}
        {required && <span className="text-destructive"> *</span>}
      </span>
      {children}
      {hint && <span className="text-xs text-muted-foreground">{hint}</span>}
    </label>
  );
}

const random32 = () => crypto.getRandomValues(new Uint32Array(1))[0];

export default function CampaignFormDialog({
  initial,
  editKey,
  editing,
  busy,
  products,
  services,
  reads: built,
  onClose,
  onSubmit,
}: {
  initial: CampaignForm | null;
  /** Where the form's values are kept: the campaign's (or a new one's) key. */
  editKey: EditKey | null;
  editing: boolean;
  /** The save is on its way. */
  busy: boolean;
  products: CatalogItem[];
  services: CatalogItem[];
  /** Reads the save is built from: while one is not ok it waits, its failure shown beside the fields. */
  reads: readonly GateRead[];
  onClose: () => void;
  /** Saves the form; `fail` names why it was not saved. */
  onSubmit: (form: CampaignForm, fail: (text: string) => void) => Promise<SaveAnswer>;
}) {
  const { p } = usePageTexts(campaignTexts);
  const reads = useFormReads(built);
  const edit = useDialogEdit<CampaignForm | null>(initial ? editKey : null, initial);
  const form = initial ? edit.form : null;
  const [error, setError] = useState<string | null>(null);
  const [openedWith, setOpenedWith] = useState(initial);
  if (openedWith !== initial) {
    setOpenedWith(initial);
    setError(null);
  }
  const set = (patch: Partial<CampaignForm>) => edit.update((f) => (f ? { ...f, ...patch } : f));
  const dismiss = () => {
    edit.drop();
    onClose();
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!form || busy || !reads.ok) return;
    const problem = campaignError(form);
    if (problem) {
      setError(p[problem]);
      return;
    }
    setError(null);
    void edit.send(form, () => onSubmit(form, setError));
  };

  const groups = form ? campaignCategoryGroups(form.appliesTo, products, services) : [];
  return (
    <ModalDialog open={form !== null} onClose={dismiss} onLeft={onClose} dismissible={!busy} className="max-h-[calc(100vh-4rem)] !max-w-2xl overflow-y-auto" testId="campaign-form">
      {form && (
        <form onSubmit={submit} className="flex flex-col gap-4" noValidate>
          <h2 className="text-lg font-semibold">{editing ? p.editCampaign : p.newCampaign}</h2>
          {/* Locked while the save runs: the dialog closes on its answer. */}
          <fieldset disabled={busy} className="flex min-w-0 flex-col gap-4">
            <Field label={p.name} required>
              <input className="input" value={form.name} placeholder={p.namePlaceholder} onChange={(e) => set({ name: e.target.value })} />
            </Field>
            <Field label={p.description}>
              <textarea className="input !h-auto min-h-16 py-2" value={form.description} onChange={(e) => set({ description: e.target.value })} />
            </Field>
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label={p.discountType} required>
                <select className="input" value={form.discountType} onChange={(e) => set({ discountType: e.target.value as CampaignForm['discountType'] })}>
                  <option value="percentage">{p.percentage}</option>
                  <option value="fixed">{p.fixed}</option>
                </select>
              </Field>
              <Field label={form.discountType === 'percentage' ? p.percentValue : p.fixedValue} required>
                <AmountInput
                  placeholder={form.discountType === 'percentage' ? '20' : '50'}
                  value={form.discountValue}
                  onChange={(discountValue) => set({ discountValue })}
                />
              </Field>
              <Field label={p.minOrder}>
                <AmountInput value={form.minOrderAmount} onChange={(minOrderAmount) => set({ minOrderAmount })} />
              </Field>
              <Field label={p.maxUsage} hint={p.maxUsageHint}>
                <AmountInput inputMode="numeric" rules={{ whole: true }} value={form.maxUsageCount} onChange={(maxUsageCount) => set({ maxUsageCount })} />
              </Field>
              <Field label={p.startDate} required>
                <input className="input" type="date" value={form.startDate} onChange={(e) => set({ startDate: e.target.value })} />
              </Field>
              <Field label={p.endDate} required>
                <input className="input" type="date" value={form.endDate} onChange={(e) => set({ endDate: e.target.value })} />
              </Field>
            </div>
            <Field label={p.scope}>
              <select
                className="input"
                value={form.appliesTo}
                onChange={(e) => {
                  const scope = e.target.value as CampaignScope;
                  set({ appliesTo: scope, selection: fullSelection(campaignCategoryGroups(scope, products, services)) });
                }}
              >
                <option value="all">{p.scopeAll}</option>
                <option value="products">{p.scopeProducts}</option>
                <option value="services">{p.scopeServices}</option>
              </select>
            </Field>
            <div className="flex flex-col gap-1">
              <span className="text-sm font-medium">{p.area}</span>
              <p className="text-xs text-muted-foreground">{p.areaHint}</p>
              <SelectionList scope={form.appliesTo} groups={groups} selection={form.selection} onChange={(selection) => set({ selection })} />
            </div>
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label={p.couponType}>
                <select className="input" value={form.couponType} onChange={(e) => set({ couponType: e.target.value as CampaignForm['couponType'] })}>
                  <option value="code">{p.couponCode}</option>
                  <option value="selectable">{p.couponSelectable}</option>
                </select>
              </Field>
              {form.couponType === 'code' && (
                <Field label={p.couponCode}>
                  <input
                    className="input uppercase"
                    value={form.couponCode}
                    placeholder={p.codePlaceholder}
                    onChange={(e) => set({ couponCode: e.target.value.toUpperCase() })}
                    data-testid="coupon-code"
                  />
                </Field>
              )}
            </div>
            <div className="flex flex-col gap-1">
              <span className="text-sm font-medium">
                {p.personal} <span className="font-normal text-muted-foreground">{p.optional}</span>
              </span>
              <UserAssign
                assigned={form.assignedToUserId !== null}
                assignedName={form.assignedToUserName}
                onPick={(u) => edit.update((f) => (f ? assignUser(f, u, random32()) : f))}
                onClear={() => set({ assignedToUserId: null, assignedToUserName: null })}
              />
            </div>
          </fieldset>
          {!reads.ok && reads.failure && <ReadFailureLine text={reads.failure.text} onRetry={reads.failure.retry} />}
          {error && (
            <p role="alert" className="text-sm text-destructive" data-testid="form-error">
              {error}
            </p>
          )}
          <div className="flex justify-end gap-2">
            <button type="button" className="btn-secondary" disabled={busy} onClick={dismiss}>
              {p.cancel}
            </button>
            <ActionButton type="submit" variant="primary" busy={busy} disabled={!reads.ok}>
              {busy ? p.saving : p.save}
            </ActionButton>
          </div>
        </form>
      )}
    </ModalDialog>
  );
}
