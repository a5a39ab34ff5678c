// The services or products of the shown branch: shared entries, then own
// ones, as cards or as list rows.
import { ArrowUpToLine, Layers, SlidersHorizontal } from 'lucide-react';
import { memo, useCallback, useLayoutEffect, useMemo, useRef } from 'react';
import { Pencil, Trash2 } from '@/lib/pageIcons';
import { formatMoney } from '@/lib/dates';
import type { Language } from '@/lib/i18n';
import { countText } from '@/lib/plural';
import { formatStock, lowestVariantPrice, productIsOn, serviceIsOn, type Kind, type ListEntry } from '@/lib/products';
import { localName } from '@/lib/serviceText';
import type { ProductTexts } from '@/components/kit/catalogue/texts';
import { SpriteIcon, useIconSprite } from '@/components/kit/IconSprite';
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

// Every entry draws these; drawn once per list, referred to from each entry.
const ICONS = { edit: Pencil, options: SlidersHorizontal, delete: Trash2, move: ArrowUpToLine, shared: Layers };
type IconName = keyof typeof ICONS;
type IconRef = (name: IconName) => string;

function priceText(e: ListEntry, language: Language, p: ProductTexts): string {
  const lowest = lowestVariantPrice(e.item);
  return lowest !== null ? p.andUp({ amount: formatMoney(lowest, language) }) : formatMoney(e.item.price, language);
}

function variantCount(e: ListEntry): number {
  return Array.isArray(e.item.variants) ? e.item.variants.length : 0;
}

function hasStock(e: ListEntry): boolean {
  return e.item.stock !== null && e.item.stock !== undefined;
}

/** A reference to the shared catalogue has no record of the branch's own to attach options to. */
function ownRecord(e: ListEntry): boolean {
  return !(e.shared && e.sharedId === e.item.id);
}

interface EntryProps {
  e: ListEntry;
  kind: Kind;
  busy: boolean;
  p: ProductTexts;
  language: Language;
  actions: EntryActions;
  icon: IconRef;
}

function EntryButtons({ e, p, busy, actions, icon }: { e: ListEntry; p: ProductTexts; busy: boolean; actions: EntryActions; icon: IconRef }) {
  return (
    <div className="flex flex-wrap items-center gap-1">
      <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.edit} title={p.edit} disabled={busy} onClick={() => actions.onEdit(e)}>
        <SpriteIcon href={icon('edit')} className="h-4 w-4" />
      </button>
      {ownRecord(e) && (
        <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.options} title={p.options} disabled={busy} onClick={() => actions.onOptions(e)}>
          <SpriteIcon href={icon('options')} className="h-4 w-4" />
        </button>
      )}
      <button type="button" className="btn-ghost !h-8 !px-2 text-destructive" aria-label={p.delete} title={p.delete} disabled={busy} onClick={() => actions.onDelete(e)}>
        <SpriteIcon href={icon('delete')} className="h-4 w-4" />
      </button>
      {!e.shared && (
        <button type="button" className="btn-secondary !h-8 !px-2 !text-xs" disabled={busy} onClick={() => actions.onMoveToShared(e)}>
          <SpriteIcon href={icon('move')} className="h-3.5 w-3.5" />
          {p.moveToShared}
        </button>
      )}
    </div>
  );
}

function EntrySwitch({ e, kind, busy, p, actions }: Omit<EntryProps, 'language' | 'icon'>) {
  const on = kind === 'service' ? serviceIsOn(e.item) : productIsOn(e.item);
  return <Toggle on={on} label={on ? p.active : p.passive} busy={busy} onChange={() => actions.onToggle(e)} testId="entry-switch" />;
}

function Stock({ e, kind, p, language }: Pick<EntryProps, 'e' | 'kind' | 'p' | 'language'>) {
  return kind === 'product' && hasStock(e) ? (
    <span className="text-xs text-muted-foreground" data-testid="entry-stock">
      {p.stock}
      {formatStock(e.item.stock, e.item.unitType, language)}
    </span>
  ) : null;
}

function SharedMark({ e, p, icon }: Pick<EntryProps, 'e' | 'p' | 'icon'>) {
  return e.shared ? (
    <span className="inline-flex items-center gap-1 rounded-full bg-indigo-100 px-2 py-0.5 text-[11px] font-medium text-indigo-700 dark:bg-indigo-950 dark:text-indigo-300">
      <SpriteIcon href={icon('shared')} className="h-3 w-3" />
      {p.shared}
    </span>
  ) : null;
}

// Memoised: a keystroke or a write elsewhere redraws the list, and an entry drawn before is
// kept as it is unless its own record, busy state or texts changed.
const EntryCard = memo(function EntryCard({ e, kind, busy, p, language, actions, icon }: EntryProps) {
  return (
    <div data-testid="entry" data-entry-id={e.item.id} className="card flex flex-col gap-2 p-4">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="line-clamp-2 break-words text-sm font-semibold" data-testid="entry-name">
            {localName(e.item.name, language)}
          </h3>
          {typeof e.item.category === 'string' && e.item.category && <p className="truncate text-xs text-muted-foreground">{e.item.category}</p>}
        </div>
        <SharedMark e={e} p={p} icon={icon} />
      </div>
      <div className="flex items-center justify-between gap-2">
        <span className="text-base font-semibold tabular-nums" data-testid="entry-price">
          {priceText(e, language, p)}
        </span>
        <Stock e={e} kind={kind} p={p} language={language} />
      </div>
      <div className="mt-auto flex flex-wrap items-center justify-between gap-2 border-t border-border pt-2">
        <EntrySwitch e={e} kind={kind} busy={busy} p={p} actions={actions} />
        <EntryButtons e={e} p={p} busy={busy} actions={actions} icon={icon} />
      </div>
    </div>
  );
});

const EntryRow = memo(function EntryRow({ e, kind, busy, p, language, actions, icon, last }: EntryProps & { last: boolean }) {
  return (
    <div data-testid="entry" data-entry-id={e.item.id} className={`flex flex-wrap items-center gap-3 py-2.5 ${last ? '' : 'border-b border-border'}`}>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate text-sm font-medium" data-testid="entry-name">
            {localName(e.item.name, language)}
          </span>
          <SharedMark e={e} p={p} icon={icon} />
        </div>
        <div className="flex flex-wrap gap-x-3 text-xs text-muted-foreground">
          <span>{variantCount(e) >= 2 ? '+' : formatMoney(e.item.price, language)}</span>
          {variantCount(e) >= 2 && <span>{countText(language, variantCount(e), { one: p.variantOne, other: p.variants })}</span>}
          <Stock e={e} kind={kind} p={p} language={language} />
        </div>
      </div>
      <EntrySwitch e={e} kind={kind} busy={busy} p={p} actions={actions} />
      <EntryButtons e={e} p={p} busy={busy} actions={actions} icon={icon} />
    </div>
  );
});

export default function EntryList({ kind, entries, view, isBusy, p, language, ...actions }: Props) {
  const { sprite, href } = useIconSprite(ICONS);
  // The page hands new callbacks at every render; the entries get the same ones, which call the latest.
  const latest = useRef<EntryActions>(actions);
  useLayoutEffect(() => {
    latest.current = actions;
  });
  const stable = useMemo<EntryActions>(
    () => ({
      onEdit: (e) => latest.current.onEdit(e),
      onDelete: (e) => latest.current.onDelete(e),
      onToggle: (e) => latest.current.onToggle(e),
      onOptions: (e) => latest.current.onOptions(e),
      onMoveToShared: (e) => latest.current.onMoveToShared(e),
    }),
    [],
  );
  const last = entries[entries.length - 1];
  const renderRow = useCallback(
    (e: ListEntry) => (
      <EntryRow e={e} kind={kind} busy={isBusy(e.item.id)} p={p} language={language} actions={stable} icon={href} last={e === last} />
    ),
    [kind, isBusy, p, language, stable, href, last],
  );
  const renderCard = useCallback(
    (e: ListEntry) => <EntryCard e={e} kind={kind} busy={isBusy(e.item.id)} p={p} language={language} actions={stable} icon={href} />,
    [kind, isBusy, p, language, stable, href],
  );

  if (view === 'list') {
    return (
      <div className="card px-3">
        {sprite}
        <WindowedGrid items={entries} itemKey={entryKey} estimateRowHeight={58} rowGap={0} rowClassName="" renderItem={renderRow} />
      </div>
    );
  }
  return (
    <>
      {sprite}
      <WindowedGrid
        items={entries}
        itemKey={entryKey}
        estimateRowHeight={170}
        rowGap={12}
        columnRules={CARD_COLUMNS}
        rowClassName="grid gap-3 sm:grid-cols-2 xl:grid-cols-3"
        renderItem={renderCard}
      />
    </>
  );
}
