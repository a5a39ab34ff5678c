// The products and services a campaign applies to, by category: whole
// groups with items left out, or single items of unselected groups.
import { ChevronDown, ChevronRight } from '@/lib/pageIcons';
import { useState } from 'react';
import { SearchBox } from '@/components/kit/Filters';
import {
  emptySelection,
  fullSelection,
  itemChosen,
  searchGroups,
  selectionCount,
  toggleGroup,
  toggleItem,
  unprefixed,
  type CampaignScope,
  type CategoryGroup,
  type Selection,
} from '@/features/campaigns/campaigns';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';
import { campaignTexts } from './texts';

const KIND_KEYS = { all: 'kindAll', products: 'kindProduct', services: 'kindService' } as const;
const KINDS_KEYS = { all: 'kindAllMany', products: 'kindProductMany', services: 'kindServiceMany' } as const;

export default function SelectionList({
  scope,
  groups,
  selection,
  onChange,
}: {
  scope: CampaignScope;
  groups: CategoryGroup[];
  selection: Selection;
  onChange: (next: Selection) => void;
}) {
  const { p, language } = usePageTexts(campaignTexts);
  const [search, setSearch] = useState('');
  const [folded, setFolded] = useState<string[]>([]);
  const locale = language === 'en' ? 'en' : language === 'az' ? 'az' : 'tr';
  const kind = p[KIND_KEYS[scope]];
  const kinds = p[KINDS_KEYS[scope]];
  const { chosen, total } = selectionCount(selection, groups);

  if (total === 0) {
    return <p className="text-sm text-muted-foreground" data-testid="selection-empty">{fill(p.noneYet, { 0: kinds.toLocaleLowerCase(locale) })}</p>;
  }
  // "1 / 1 Product selected", "2 / 5 Products selected": the word agrees with the whole.
  const counter = countText(language, total, {
    one: fill(p.counter, { 0: chosen, 1: '{n}', 2: kind }),
    other: fill(p.counter, { 0: chosen, 1: '{n}', 2: kinds }),
  });
  const shown = searchGroups(groups, search);
  return (
    <div className="flex flex-col gap-2" data-testid="selection-list">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="text-sm font-medium" data-testid="selection-counter">{counter}</span>
        <div className="flex gap-2">
          <button type="button" className="text-xs font-medium text-primary hover:underline" onClick={() => onChange(fullSelection(groups))}>
            {p.selectAll}
          </button>
          <button type="button" className="text-xs font-medium text-muted-foreground hover:underline" onClick={() => onChange(emptySelection())}>
            {p.removeAll}
          </button>
        </div>
      </div>
      <SearchBox value={search} onChange={setSearch} placeholder={fill(p.searchPlaceholder, { 0: kinds })} />
      <div className="max-h-60 overflow-y-auto rounded-md border border-border">
        {shown.length === 0 ? (
          <p className="p-3 text-center text-sm text-muted-foreground">{p.noMatch}</p>
        ) : (
          shown.map((g, i) => {
            const whole = groups.find((x) => x.key === g.key) ?? g;
            const inGroup = whole.items.filter((it) => itemChosen(selection, it.id)).length;
            const open = !folded.includes(g.key);
            const heading = scope === 'all' && (i === 0 || shown[i - 1].kind !== g.kind);
            return (
              <div key={g.key} data-group={unprefixed(g.key)}>
                {heading && (
                  <div className="bg-muted/60 px-3 py-1 text-[11px] font-semibold uppercase text-muted-foreground dark:bg-white/5">
                    {g.kind === 'product' ? p.headingProducts : p.headingServices}
                  </div>
                )}
                <div className="flex items-center gap-2 border-b border-border px-3 py-1.5">
                  <input
                    type="checkbox"
                    aria-label={g.key}
                    checked={selection.selectedCategories.includes(g.key)}
                    onChange={() => onChange(toggleGroup(selection, whole))}
                  />
                  <button
                    type="button"
                    className="flex min-w-0 flex-1 items-center gap-1 text-left text-sm font-medium"
                    aria-expanded={open}
                    aria-label={`${p.foldGroup}: ${g.key}`}
                    onClick={() => setFolded((f) => (open ? [...f, g.key] : f.filter((k) => k !== g.key)))}
                  >
                    {open ? <ChevronDown className="h-3.5 w-3.5 shrink-0" aria-hidden /> : <ChevronRight className="h-3.5 w-3.5 shrink-0" aria-hidden />}
                    {/* The prefix is for the stored choice; its emoji has no glyph here, and the heading already says the kind. */}
                    <span className="truncate">{unprefixed(g.key)}</span>
                  </button>
                  <span className="text-xs tabular-nums text-muted-foreground" data-testid="group-count">{`${inGroup}/${whole.items.length}`}</span>
                </div>
                {open &&
                  g.items.map((it) => (
                    <label key={it.id} className="flex items-center gap-2 border-b border-border py-1 pl-9 pr-3 text-sm last:border-0" data-item-id={it.id}>
                      <input type="checkbox" checked={itemChosen(selection, it.id)} onChange={() => onChange(toggleItem(selection, whole, it.id))} />
                      <span className="truncate">{localName(it.name, language)}</span>
                    </label>
                  ))}
              </div>
            );
          })
        )}
      </div>
    </div>
  );
}
