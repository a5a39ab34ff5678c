// Chosen amenities as chips, the catalogue as check boxes by group, and a
// field for amenities the catalogue lacks.
import { X } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useState } from 'react';
import { usePageTexts } from '@/lib/pageTexts';
import { AMENITY_GROUPS, nameIn, roomAmenities } from '@/features/rooms/roomCatalogue';
import { amenityEntry, hasAmenity, withAmenity, withoutAmenity } from '@/features/rooms/rooms';
import { amenityIcon } from './amenityIcons';
import texts from './texts';

export default function AmenityPicker({ value, onChange }: { value: string[]; onChange: (next: string[]) => void }) {
  const { p, language } = usePageTexts(texts);
  const [custom, setCustom] = useState('');
  const addCustom = () => {
    onChange(withAmenity(value, custom));
    setCustom('');
  };
  const hasCustom = value.some((v) => amenityEntry(v) === null);
  return (
    <div className="flex flex-col gap-3" data-testid="amenity-picker">
      {value.length === 0 ? (
        <p className="text-xs text-muted-foreground">{p.noAmenities}</p>
      ) : (
        <ul className="flex flex-wrap gap-1.5" data-testid="amenity-chips">
          {value.map((v) => {
            const entry = amenityEntry(v);
            const Icon = amenityIcon(entry?.id);
            return (
              <li key={v} data-amenity={v} className="inline-flex max-w-full items-center gap-1 rounded-full border border-border bg-muted px-2 py-0.5 text-xs">
                <Icon className="h-3.5 w-3.5 shrink-0" aria-hidden />
                <span className="truncate">{entry ? nameIn(entry.names, language) : v}</span>
                <button type="button" className="rounded-full p-0.5 hover:bg-background" aria-label={`${p.removeAmenity}: ${v}`} onClick={() => onChange(withoutAmenity(value, v))}>
                  <X className="h-3 w-3" aria-hidden />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="flex max-h-56 flex-col gap-3 overflow-y-auto rounded-md border border-border p-3">
        {AMENITY_GROUPS.map((g) => (
          <fieldset key={g.id} className="flex flex-col gap-1.5">
            <legend className="mb-1 text-xs font-semibold uppercase text-muted-foreground">{nameIn(g.names, language)}</legend>
            <div className="grid grid-cols-2 gap-x-3 gap-y-1 sm:grid-cols-3">
              {roomAmenities
                .filter((e) => e.group === g.id)
                .map((e) => {
                  const Icon = amenityIcon(e.id);
                  const on = hasAmenity(value, e.label);
                  return (
                    <label key={e.id} className="flex items-center gap-2 text-sm">
                      <input
                        type="checkbox"
                        checked={on}
                        data-amenity-id={e.id}
                        onChange={() => onChange(on ? withoutAmenity(value, e.label) : withAmenity(value, e.label))}
                      />
                      <Icon className="h-3.5 w-3.5 text-muted-foreground" aria-hidden />
                      {nameIn(e.names, language)}
                    </label>
                  );
                })}
            </div>
          </fieldset>
        ))}
      </div>
      <div className="flex gap-2">
        <input
          className="input flex-1"
          value={custom}
          placeholder={p.customPlaceholder}
          aria-label={p.customPlaceholder}
          onChange={(e) => setCustom(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              addCustom();
            }
          }}
        />
        <button type="button" className="btn-secondary" onClick={addCustom}>
          <Plus className="h-4 w-4" aria-hidden />
          {p.add}
        </button>
      </div>
      {hasCustom && <p className="text-xs text-muted-foreground">{p.customHint}</p>}
    </div>
  );
}
