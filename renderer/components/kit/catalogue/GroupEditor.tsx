// Editors of variants and option groups, used by both forms and the options dialog.
import { useState } from 'react';
import type { AmountRules } from '@/lib/amountField';
import { AmountInput } from '../AmountField';
import { X } from '@/lib/frameIcons';
import { Plus, Trash2 } from '@/lib/pageIcons';
import { amountText } from '@/lib/amount';
import {
  MAX_SELECTIONS_RULES, newGroup, newOption, OPTION_PRICE_RULES, readMaxSelections, readOptionPrice, type OptionGroup,
  type VariantRow,
} from '@/lib/products';
import { editedText, localName, SERVICE_LANGUAGE } from '@/lib/serviceText';
import type { ProductTexts } from './texts';

export function VariantsEditor({
  rows,
  onChange,
  label,
  p,
  keepLast = false,
}: {
  rows: VariantRow[];
  onChange: (rows: VariantRow[]) => void;
  label: string;
  p: ProductTexts;
  /** Products keep at least one row once variants are on. */
  keepLast?: boolean;
}) {
  const set = (i: number, patch: Partial<VariantRow>) => onChange(rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));
  return (
    <fieldset className="flex flex-col gap-2" data-testid="variants">
      <legend className="mb-1 text-sm font-medium">{label}</legend>
      {rows.map((r, i) => (
        <div key={i} className="flex items-start gap-2">
          <input className="input flex-1" placeholder={p.variantName} aria-label={p.variantName} value={r.name} onChange={(e) => set(i, { name: e.target.value })} />
          <AmountInput className="w-28" placeholder={p.variantPrice} aria-label={p.variantPrice} value={r.price} onChange={(price) => set(i, { price })} />
          <button
            type="button"
            className="btn-ghost !h-9 !px-2"
            aria-label={p.removeVariant}
            disabled={keepLast && rows.length <= 1}
            onClick={() => onChange(rows.filter((_, j) => j !== i))}
          >
            <X className="h-4 w-4" aria-hidden />
          </button>
        </div>
      ))}
      <div className="flex flex-wrap gap-2">
        <button type="button" className="btn-secondary !h-8 !text-xs" onClick={() => onChange([...rows, { name: '', price: '' }])}>
          <Plus className="h-3.5 w-3.5" aria-hidden />
          {p.addVariant}
        </button>
        {keepLast && rows.length > 0 && (
          <button type="button" className="btn-ghost !h-8 !text-xs" onClick={() => onChange([])}>
            {p.removeVariants}
          </button>
        )}
      </div>
      {keepLast && rows.length === 1 && <p className="text-xs text-amber-600 dark:text-amber-400">{p.oneVariantWarning}</p>}
    </fieldset>
  );
}

export function OptionGroupEditor({ groups, onChange, p }: { groups: OptionGroup[]; onChange: (groups: OptionGroup[]) => void; p: ProductTexts }) {
  const setGroup = (i: number, patch: Partial<OptionGroup>) => onChange(groups.map((g, j) => (j === i ? { ...g, ...patch } : g)));
  return (
    <fieldset className="flex flex-col gap-3" data-testid="option-groups">
      <div className="flex items-center justify-between gap-2">
        <legend className="text-sm font-medium">{p.groupsTitle}</legend>
        <button type="button" className="btn-secondary !h-8 !text-xs" onClick={() => onChange([...groups, newGroup()])}>
          <Plus className="h-3.5 w-3.5" aria-hidden />
          {p.addGroup}
        </button>
      </div>
      {groups.length === 0 && <p className="text-xs text-muted-foreground">{p.groupsHint}</p>}
      {groups.map((g, i) => (
        <div key={g.id || i} className="flex flex-col gap-2 rounded-lg border border-border p-3" data-testid="option-group">
          {/* The delete button keeps its place beside the name whatever the settings row below holds. */}
          <div className="flex items-start gap-2">
            <input
              className="input min-w-0 flex-1"
              placeholder={p.groupNamePh}
              aria-label={p.groupNamePh}
              value={localName(g.name, SERVICE_LANGUAGE)}
              onChange={(e) => setGroup(i, { name: editedText(g.name, e.target.value) })}
            />
            <button type="button" className="btn-ghost !h-9 shrink-0 !px-2 text-destructive" aria-label={p.deleteGroup} onClick={() => onChange(groups.filter((_, j) => j !== i))}>
              <Trash2 className="h-4 w-4" aria-hidden />
            </button>
          </div>
          <div className="flex flex-wrap items-start gap-2">
            <select
              className="input w-28"
              aria-label={`${p.single}/${p.multiple}`}
              value={g.type}
              onChange={(e) => {
                const type = e.target.value === 'checkbox' ? 'checkbox' : 'radio';
                const { maxSelections: _max, ...rest } = g;
                setGroup(i, type === 'checkbox' ? { ...rest, type } : { ...rest, type, maxSelections: undefined });
              }}
            >
              <option value="radio">{p.single}</option>
              <option value="checkbox">{p.multiple}</option>
            </select>
            <label className="inline-flex h-9 items-center gap-1.5 text-sm">
              <input type="checkbox" checked={g.required} onChange={(e) => setGroup(i, { required: e.target.checked })} />
              {p.required}
            </label>
            {g.type === 'checkbox' && (
              <NumberText
                value={g.maxSelections}
                label={p.max}
                className="w-20"
                rules={MAX_SELECTIONS_RULES}
                read={readMaxSelections}
                onChange={(maxSelections) => setGroup(i, { maxSelections })}
              />
            )}
          </div>
          {/* A refused price's message hangs under the price: the row's name and button keep their line. */}
          {g.options.map((o, k) => (
            <div key={o.id || k} className="flex items-start gap-2 pl-3">
              <input
                className="input flex-1"
                placeholder={p.optionNamePh}
                aria-label={p.optionNamePh}
                value={localName(o.name, SERVICE_LANGUAGE)}
                onChange={(e) => setGroup(i, { options: g.options.map((x, m) => (m === k ? { ...x, name: editedText(x.name, e.target.value) } : x)) })}
              />
              <NumberText
                value={o.priceAdd}
                label={p.optionPricePh}
                className="w-24"
                rules={OPTION_PRICE_RULES}
                read={readOptionPrice}
                shown={optionPriceText}
                onChange={(priceAdd) => setGroup(i, { options: g.options.map((x, m) => (m === k ? { ...x, priceAdd } : x)) })}
              />
              <button
                type="button"
                className="btn-ghost !h-9 !px-2"
                aria-label={p.removeOption}
                onClick={() => setGroup(i, { options: g.options.filter((_, m) => m !== k) })}
              >
                <X className="h-4 w-4" aria-hidden />
              </button>
            </div>
          ))}
          <button type="button" className="btn-ghost !h-8 self-start !text-xs" onClick={() => setGroup(i, { options: [...g.options, newOption()] })}>
            <Plus className="h-3.5 w-3.5" aria-hidden />
            {p.addOption}
          </button>
        </div>
      ))}
    </fieldset>
  );
}

/** An option price of 0 shows as an empty field (its placeholder says +₺0). */
const optionPriceText = (n: number | undefined) => (n === 0 ? '' : amountText(n));

/**
 * A number of a group kept as typed and read with the kit reader; the group
 * holds the number (NaN while the text is refused, so no save passes it on).
 */
function NumberText<N extends number | undefined>({
  value,
  label,
  className,
  rules,
  read,
  shown = amountText,
  onChange,
}: {
  value: N;
  label: string;
  className: string;
  rules: AmountRules;
  read: (text: string) => N;
  shown?: (n: N) => string;
  onChange: (n: N) => void;
}) {
  const [text, setText] = useState(() => shown(value));
  const [held, setHeld] = useState(value);
  // A value set from outside (a copied group, a fresh read) replaces the text.
  if (!Object.is(value, held)) {
    setHeld(value);
    if (!Object.is(read(text), value)) setText(shown(value));
  }
  return (
    <AmountInput
      className={className}
      placeholder={label}
      aria-label={label}
      rules={rules}
      value={text}
      onChange={(typed) => {
        setText(typed);
        onChange(read(typed));
      }}
    />
  );
}
