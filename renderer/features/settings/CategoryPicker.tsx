// The business's categories: at most three, one per group, one primary.
import { Star } from '@/lib/frameIcons';
import { useMemo, useState } from 'react';
import { categoryTree, maxBusinessCategories, validateCategorySelection } from '@/lib/categories';
import { usePageTexts } from '@/lib/pageTexts';
import { categoryGroupsOf, localText, toggleCategory, type PickerCategory } from '@/features/settings/settings';
import texts from './texts';

interface Props {
  answer: PickerCategory[];
  categoryIds: string[];
  primary: string;
  onChange: (next: { categoryIds: string[]; primaryCategoryId: string }) => void;
}

export default function CategoryPicker({ answer, categoryIds, primary, onChange }: Props) {
  const { p, language } = usePageTexts(texts);
  const groups = useMemo(() => categoryGroupsOf(answer, categoryTree), [answer]);
  const groupOf = useMemo(() => {
    const map = new Map<string, string>();
    for (const g of groups) for (const c of g.children) map.set(c.categoryId, g.categoryId);
    return (id: string) => map.get(id) ?? null;
  }, [groups]);
  const nameOf = (id: string) => {
    for (const g of groups) {
      const c = g.children.find((x) => x.categoryId === id);
      if (c) return localText(c.name, language);
    }
    return id;
  };
  const selectedGroups = new Set(categoryIds.map(groupOf).filter((g): g is string => g !== null));
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set(selectedGroups));
  const check = categoryIds.length ? validateCategorySelection(categoryIds, primary) : null;

  const choose = (id: string) => {
    const next = toggleCategory(categoryIds, primary, id, groupOf);
    onChange(next);
    const group = groupOf(id);
    if (group && next.categoryIds.includes(id)) setOpen((o) => new Set(o).add(group));
  };

  return (
    <div className="flex flex-col gap-3" data-testid="category-picker">
      <span className="text-sm font-medium">{p.category}</span>
      {categoryIds.length > 0 && (
        <div className="flex flex-wrap gap-2">
          {categoryIds.map((id) => (
            <button
              key={id}
              type="button"
              data-testid={`category-chip-${id}`}
              onClick={() => onChange({ categoryIds, primaryCategoryId: id })}
              className={`inline-flex items-center gap-1.5 rounded-full border px-3 py-1 text-sm ${id === primary ? 'border-primary bg-primary/10 text-primary' : 'border-border'}`}
            >
              {id === primary && <Star size={13} className="fill-current" aria-hidden />}
              {nameOf(id)}
              {id !== primary && <span className="text-[11px] text-muted-foreground">{p.makePrimary}</span>}
            </button>
          ))}
        </div>
      )}
      <div className="grid grid-cols-2 gap-2">
        {groups.map((g) => (
          <button
            key={g.categoryId}
            type="button"
            aria-expanded={open.has(g.categoryId)}
            data-testid={`category-group-${g.categoryId}`}
            onClick={() => setOpen((o) => {
              const n = new Set(o);
              if (n.has(g.categoryId)) n.delete(g.categoryId);
              else n.add(g.categoryId);
              return n;
            })}
            className={`truncate rounded-md border px-3 py-2 text-left text-sm ${selectedGroups.has(g.categoryId) ? 'border-primary ring-1 ring-primary' : 'border-border'} ${open.has(g.categoryId) ? 'bg-muted' : ''}`}
          >
            {localText(g.name, language)}
          </button>
        ))}
      </div>
      {groups.some((g) => open.has(g.categoryId)) && (
        <div className="flex flex-col gap-2">
          <span className="text-xs font-medium text-muted-foreground">{p.subcategories}</span>
          {groups.filter((g) => open.has(g.categoryId)).map((g) => (
            <div key={g.categoryId} className="flex flex-wrap gap-2">
              {g.children.map((c) => {
                const on = categoryIds.includes(c.categoryId);
                return (
                  <button
                    key={c.categoryId}
                    type="button"
                    aria-pressed={on}
                    data-testid={`category-${c.categoryId}`}
                    onClick={() => choose(c.categoryId)}
                    className={`rounded-full border px-3 py-1 text-sm ${on ? 'border-primary bg-primary text-primary-foreground' : 'border-border hover:bg-muted'}`}
                  >
                    {localText(c.name, language)}
                  </button>
                );
              })}
            </div>
          ))}
        </div>
      )}
      <p className="text-xs text-muted-foreground">{p.categoryRule.replace('{0}', String(maxBusinessCategories))}</p>
      {check && !check.ok && (
        <p role="alert" className="text-sm text-destructive">
          {check.error}
        </p>
      )}
    </div>
  );
}
