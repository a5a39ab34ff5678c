// The services or products of the shown branch: shared entries, then own
// ones, as cards or as list rows.
import { ArrowUpToLine, Layers, SlidersHorizontal } from 'lucide-react';
import { Pencil, Trash2 } from '@/lib/pageIcons';
import { formatMoney } from '@/lib/dates';
import type { Language } from '@/lib/i18n';
import { countText } from '@/lib/plural';
import { formatStock, lowestVariantPrice, productIsOn, serviceIsOn, type Kind, type ListEntry } from '@/lib/products';
import { localName } from '@/lib/serviceText';
import type { ProductTexts } from '@/components/kit/catalogue/texts';
import Toggle from '@/components/kit/Toggle';
import WindowedGrid, { type ColumnRule } from '@/components/kit/WindowedGrid';

export interface EntryActions {
  onEdit: (e: ListEntry) => void;
  onDelete: (e: ListEntry) => void;
  onToggle: (e: ListEntry) => void;
  onOptions: (e: ListEntry) => void;
  onMoveToShared: (e: ListEntry) => void;
}

interface Props extends EntryActions {
  kind: Kind;
  entries: ListEntry[];
  view: 'card' | 'list';
  /** A row with a write running: its actions wait for its own answer. */
  isBusy: (id: string) => boolean;
  p: ProductTexts;
  language: Language;
}

// The card grid's columns follow the same breakpoints as its sm:/xl: classes.
const CARD_COLUMNS: ColumnRule[] = [
  { query: '(min-width: 80rem)', columns: 3 },
  { query: '(min-width: 40rem)', columns: 2 },
];
const entryKey = (e: ListEntry) => e.item.id;

function priceText(e: ListEntry, language: Language, p: ProductTexts): string {
  const lowest = lowestVariantPrice(e.item);
  return lowest !== null ? p.andUp({ amount: formatMoney(lowest, language) }) : formatMoney(e.item.price, language);
}

function variantCount(e: ListEntry): number {
  return Array.isArray(e.item.variants) ? e.item.variants.length : 0;
}

function hasStock(e: ListEntry): boolean {
  return e.item.stock !== null && e.item.stock !== undefined && e.item.stock !== '';
}

/** A reference to the shared catalogue has no record of the branch's own to attach options to. */
function ownRecord(e: ListEntry): boolean {
  return !(e.shared && e.sharedId === e.item.id);
}

function EntryButtons({ e, p, busy, actions }: { e: ListEntry; p: ProductTexts; busy: boolean; actions: EntryActions }) {
  return (
    <div className="flex flex-wrap items-center gap-1">
      <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.edit} title={p.edit} disabled={busy} onClick={() => actions.onEdit(e)}>
        <Pencil className="h-4 w-4" aria-hidden />
      </button>
      {ownRecord(e) && (
        <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.options} title={p.options} disabled={busy} onClick={() => actions.onOptions(e)}>
          <SlidersHorizontal className="h-4 w-4" aria-hidden />
        </button>
      )}
      <button type="button" className="btn-ghost !h-8 !px-2 text-destructive" aria-label={p.delete} title={p.delete} disabled={busy} onClick={() => actions.onDelete(e)}>
        <Trash2 className="h-4 w-4" aria-hidden />
      </button>
      {!e.shared && (
        <button type="button" className="btn-secondary !h-8 !px-2 !text-xs" disabled={busy} onClick={() => actions.onMoveToShared(e)}>
          <ArrowUpToLine className="h-3.5 w-3.5" aria-hidden />
          {p.moveToShared}
        </button>
      )}
    </div>
  );
}

export default function EntryList({ kind, entries, view, isBusy, p, language, ...actions }: Props) {
  const isOn = (e: ListEntry) => (kind === 'service' ? serviceIsOn(e.item) : productIsOn(e.item));
  const toggle = (e: ListEntry) => (
    <Toggle
      on={isOn(e)}
      label={isOn(e) ? p.active : p.passive}
      busy={isBusy(e.item.id)}
      onChange={() => actions.onToggle(e)}
      testId="entry-switch"
    />
  );
  const stock = (e: ListEntry) =>
    kind === 'product' && hasStock(e) ? (
      <span className="text-xs text-muted-foreground" data-testid="entry-stock">
        {p.stock}
        {formatStock(e.item.stock, e.item.unitType, language)}
      </span>
    ) : null;
  const sharedMark = (e: ListEntry) =>
    e.shared ? (
      <span className="inline-flex items-center gap-1 rounded-full bg-indigo-100 px-2 py-0.5 text-[11px] font-medium text-indigo-700 dark:bg-indigo-950 dark:text-indigo-300">
        <Layers className="h-3 w-3" aria-hidden />
        {p.shared}
      </span>
    ) : null;

  if (view === 'list') {
    return (
      <div className="card px-3">
        <WindowedGrid
          items={entries}
          itemKey={entryKey}
          estimateRowHeight={58}
          rowGap={0}
          rowClassName=""
          renderItem={(e) => (
            <div
              data-testid="entry"
              data-entry-id={e.item.id}
              className={`flex flex-wrap items-center gap-3 py-2.5 ${e === entries[entries.length - 1] ? '' : 'border-b border-border'}`}
            >
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-2">
                  <span className="truncate text-sm font-medium" data-testid="entry-name">
                    {localName(e.item.name, language)}
                  </span>
                  {sharedMark(e)}
                </div>
                <div className="flex flex-wrap gap-x-3 text-xs text-muted-foreground">
                  <span>{variantCount(e) >= 2 ? '+' : formatMoney(e.item.price, language)}</span>
                  {variantCount(e) >= 2 && <span>{countText(language, variantCount(e), { one: p.variantOne, other: p.variants })}</span>}
                  {stock(e)}
                </div>
              </div>
              {toggle(e)}
              <EntryButtons e={e} p={p} busy={isBusy(e.item.id)} actions={actions} />
            </div>
          )}
        />
      </div>
    );
  }
  return (
    <WindowedGrid
      items={entries}
      itemKey={entryKey}
      estimateRowHeight={170}
      rowGap={12}
      columnRules={CARD_COLUMNS}
      rowClassName="grid gap-3 sm:grid-cols-2 xl:grid-cols-3"
      renderItem={(e) => (
        <div data-testid="entry" data-entry-id={e.item.id} className="card flex flex-col gap-2 p-4">
          <div className="flex items-start justify-between gap-2">
            <div className="min-w-0">
              <h3 className="line-clamp-2 break-words text-sm font-semibold" data-testid="entry-name">
                {localName(e.item.name, language)}
              </h3>
              {typeof e.item.category === 'string' && e.item.category && (
                <p className="truncate text-xs text-muted-foreground">{e.item.category}</p>
              )}
            </div>
            {sharedMark(e)}
          </div>
          <div className="flex items-center justify-between gap-2">
            <span className="text-base font-semibold tabular-nums" data-testid="entry-price">
              {priceText(e, language, p)}
            </span>
            {stock(e)}
          </div>
          <div className="mt-auto flex flex-wrap items-center justify-between gap-2 border-t border-border pt-2">
            {toggle(e)}
            <EntryButtons e={e} p={p} busy={isBusy(e.item.id)} actions={actions} />
          </div>
        </div>
      )}
    />
  );
}
