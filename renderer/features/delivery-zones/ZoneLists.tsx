// The districts card and the neighbourhoods card of the delivery zones page.
import { AmountInput } from '@/components/kit/AmountField';
import { X } from '@/lib/frameIcons';
import { ChevronDown, ChevronRight } from '@/lib/pageIcons';
import { useEffect, useState } from 'react';
import { SearchBox } from '@/components/kit/Filters';
import { ReadState } from '@/components/kit/ReadGate';
import { amountText } from '@/lib/amount';
import type { ApiRead } from '@/lib/api';
import { readZoneAmount, type AmountMap, type DistrictGroup } from '@/lib/delivery-zones';
import { fill } from '@/lib/i18n';
import { countText } from '@/lib/plural';
import { usePageTexts } from '@/lib/pageTexts';
import { foldedContains } from '@/lib/text-fold';
import texts from './texts';

export function DistrictsCard({
  read,
  names,
  chosen,
  onToggle,
}: {
  /** The city's boundaries: the districts are listed only from their answer. */
  read: ApiRead<unknown>;
  names: string[];
  chosen: string[];
  onToggle: (name: string) => void;
}) {
  const { p } = usePageTexts(texts);
  const [search, setSearch] = useState('');
  const shown = names.filter((n) => foldedContains(n, search));
  return (
    <section className="card flex flex-col gap-3 self-start p-4" data-testid="district-card">
      <h2 className="font-semibold">{`${p.districts} (${chosen.length} ${p.chosen})`}</h2>
      {chosen.length > 0 && (
        <div className="flex flex-wrap gap-1.5" data-testid="district-chips">
          {chosen.map((name) => (
            <span key={name} className="inline-flex items-center gap-1 rounded-full bg-primary/10 py-0.5 pl-2.5 pr-1 text-xs font-medium text-primary">
              {name}
              <button type="button" className="rounded-full p-0.5 hover:bg-primary/20" aria-label={fill(p.removeDistrict, { name })} onClick={() => onToggle(name)}>
                <X className="h-3 w-3" aria-hidden />
              </button>
            </span>
          ))}
        </div>
      )}
      <SearchBox value={search} onChange={setSearch} placeholder={p.districtSearch} />
      <ReadState read={read} loadingText={p.mapLoading}>
        {() => (
          <ul className="flex max-h-80 flex-col overflow-y-auto" data-testid="district-list">
            {shown.map((name) => (
              <li key={name}>
                <label className="flex cursor-pointer items-center gap-2 rounded px-1.5 py-1 text-sm hover:bg-muted">
                  <input type="checkbox" checked={chosen.includes(name)} onChange={() => onToggle(name)} />
                  {name}
                </label>
              </li>
            ))}
          </ul>
        )}
      </ReadState>
    </section>
  );
}

/** A zone's amount field: whole or decimal from 0, empty is 0; a refused text is named and reported, not counted 0. */
function ZoneAmount({ label, value, onChange, onRefused }: { label: string; value: number; onChange: (n: number) => void; onRefused: (refused: boolean) => void }) {
  const [text, setText] = useState(value ? amountText(value) : '');
  useEffect(() => {
    if (readZoneAmount(text) !== value) setText(value ? amountText(value) : '');
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a value changed from outside (bulk, revert) rewrites the text being typed.
  }, [value]);
  useEffect(() => () => onRefused(false), []); // eslint-disable-line react-hooks/exhaustive-deps -- a field that goes away holds nothing back.
  return (
    <label className="flex flex-1 flex-col gap-0.5 text-[11px] text-muted-foreground">
      {label}
      <AmountInput
        className="!h-8 !text-sm"
        value={text}
        onChange={(typed) => {
          setText(typed);
          const n = readZoneAmount(typed);
          onRefused(n === null);
          if (n !== null) onChange(n);
        }}
      />
    </label>
  );
}

export function NeighbourhoodsCard({
  groups,
  ticked,
  amounts,
  search,
  onSearch,
  onTick,
  onAmount,
  onRefused,
  bulkCount,
  onBulk,
}: {
  groups: DistrictGroup[];
  ticked: ReadonlySet<string>;
  amounts: AmountMap;
  search: string;
  onSearch: (s: string) => void;
  /** Ticks (true) or unticks the neighbourhoods. */
  onTick: (ids: string[], on: boolean) => void;
  onAmount: (id: string, field: 'minOrderAmount' | 'deliveryFee', n: number) => void;
  /** A field whose text is not an amount (true), or no longer (false). */
  onRefused: (key: string, refused: boolean) => void;
  bulkCount: number;
  onBulk: (min: string, fee: string) => void;
}) {
  const { p, language } = usePageTexts(texts);
  const [open, setOpen] = useState<Set<string>>(new Set());
  const [bulkMin, setBulkMin] = useState('');
  const [bulkFee, setBulkFee] = useState('');
  const listed = groups.flatMap((g) => g.items);
  const listedTicked = listed.filter((n) => ticked.has(n.id)).length;
  const toggleOpen = (d: string) =>
    setOpen((s) => {
      const next = new Set(s);
      if (next.has(d)) next.delete(d);
      else next.add(d);
      return next;
    });
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="neighbourhood-card">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="font-semibold" data-testid="neighbourhood-count">{`${p.neighbourhoods} ${listedTicked} / ${listed.length} ${p.chosen}`}</h2>
        <div className="flex gap-2">
          <button type="button" className="btn-secondary !h-8 !text-xs" disabled={listedTicked === listed.length} onClick={() => onTick(listed.map((n) => n.id), true)}>
            {p.selectAll}
          </button>
          <button type="button" className="btn-secondary !h-8 !text-xs" disabled={listedTicked === 0} onClick={() => onTick(listed.map((n) => n.id), false)}>
            {p.clear}
          </button>
        </div>
      </div>
      {bulkCount > 0 && (
        <div className="flex flex-wrap items-end gap-2 rounded-md bg-muted/60 p-3" data-testid="bulk">
          <span className="self-center text-sm font-medium">{`${p.bulk} (${countText(language, bulkCount, { one: p.neighbourhoodOne, other: p.neighbourhood })}):`}</span>
          <label className="flex flex-col gap-0.5 text-[11px] text-muted-foreground">
            {p.minOrder}
            <AmountInput className="!h-8 !w-32 !text-sm" value={bulkMin} onChange={setBulkMin} />
          </label>
          <label className="flex flex-col gap-0.5 text-[11px] text-muted-foreground">
            {p.fee}
            <AmountInput className="!h-8 !w-32 !text-sm" value={bulkFee} onChange={setBulkFee} />
          </label>
          <button type="button" className="btn-primary !h-8 !text-xs" disabled={(bulkMin.trim() === '' && bulkFee.trim() === '') || readZoneAmount(bulkMin) === null || readZoneAmount(bulkFee) === null}
            onClick={() => onBulk(bulkMin, bulkFee)}>
            {p.apply}
          </button>
        </div>
      )}
      <SearchBox value={search} onChange={onSearch} placeholder={p.neighbourhoodSearch} testId="neighbourhood-search" />
      {search && groups.length === 0 && <p className="text-sm text-muted-foreground">{`"${search}" ${p.noResult}`}</p>}
      <ul className="flex flex-col gap-2">
        {groups.map((g) => {
          const ids = g.items.map((n) => n.id);
          const on = ids.filter((id) => ticked.has(id)).length;
          const unfolded = open.has(g.district) || search !== '';
          return (
            <li key={g.district} className="rounded-md border border-border" data-district={g.district}>
              <div className="flex items-center gap-2 px-2 py-1.5">
                <button type="button" className="flex min-w-0 flex-1 items-center gap-1.5 text-left text-sm font-medium" aria-expanded={unfolded} onClick={() => toggleOpen(g.district)}>
                  {unfolded ? <ChevronDown className="h-4 w-4 shrink-0" aria-hidden /> : <ChevronRight className="h-4 w-4 shrink-0" aria-hidden />}
                  <span className="truncate">{g.district}</span>
                  <span className="shrink-0 text-xs text-muted-foreground" data-testid="group-count">{`(${on}/${ids.length})`}</span>
                </button>
                <button type="button" className="btn-ghost !h-7 !px-2 !text-xs" disabled={on === ids.length} onClick={() => onTick(ids, true)}>
                  {p.all}
                </button>
                <button type="button" className="btn-ghost !h-7 !px-2 !text-xs" disabled={on === 0} onClick={() => onTick(ids, false)}>
                  {p.clear}
                </button>
              </div>
              {unfolded && (
                <ul className="flex flex-col divide-y divide-border border-t border-border">
                  {g.items.map((n) => {
                    const checked = ticked.has(n.id);
                    const a = amounts[n.id];
                    return (
                      <li key={n.id} className="flex flex-col gap-1.5 px-3 py-2" data-zone-id={n.id}>
                        <label className="flex cursor-pointer items-center gap-2 text-sm">
                          <input type="checkbox" checked={checked} onChange={() => onTick([n.id], !checked)} />
                          <span className="min-w-0 break-words">{n.name}</span>
                        </label>
                        {checked && (
                          <div className="flex gap-2 pl-6">
                            <ZoneAmount
                              label={p.minOrder}
                              value={a?.minOrderAmount ?? 0}
                              onChange={(v) => onAmount(n.id, 'minOrderAmount', v)}
                              onRefused={(r) => onRefused(`${n.id}:min`, r)}
                            />
                            <ZoneAmount label={p.fee} value={a?.deliveryFee ?? 0} onChange={(v) => onAmount(n.id, 'deliveryFee', v)} onRefused={(r) => onRefused(`${n.id}:fee`, r)} />
                          </div>
                        )}
                      </li>
                    );
                  })}
                </ul>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
