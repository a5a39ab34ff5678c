// The business's own categories; each change stores the whole list.
import { Plus, X } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import type { BranchTexts } from './texts';

export default function CategoriesTab({ categories, busy, p, onStore }: { categories: string[]; busy: boolean; p: BranchTexts; onStore: (next: string[]) => Promise<boolean> }) {
  const [name, setName] = useState('');
  const add = async () => {
    const n = name.trim();
    if (!n || categories.includes(n)) return;
    if (await onStore([...categories, n])) setName('');
  };
  return (
    <section className="card flex flex-col gap-4 p-4" data-testid="categories-tab">
      <div>
        <h2 className="text-base font-semibold">{p.categoriesTitle}</h2>
        <p className="text-sm text-muted-foreground">{p.categoriesHint}</p>
      </div>
      <div className="flex gap-2">
        <input
          className="input max-w-sm flex-1"
          placeholder={p.newCategoryPh}
          aria-label={p.newCategoryPh}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void add();
            }
          }}
        />
        <ActionButton variant="primary" icon={Plus} busy={busy} onClick={() => void add()}>
          {p.add}
        </ActionButton>
      </div>
      <div>
        <h3 className="mb-2 text-sm font-medium">{p.yourCategories}</h3>
        {categories.length === 0 ? (
          <p className="text-sm text-muted-foreground">{p.noCategories}</p>
        ) : (
          <ul className="flex flex-wrap gap-2" data-testid="category-list">
            {categories.map((c) => (
              <li key={c} className="inline-flex items-center gap-1 rounded-full border border-primary/40 bg-primary/10 py-1 pl-3 pr-1 text-xs">
                {c}
                <button type="button" className="rounded-full p-0.5 hover:bg-primary/20" aria-label={p.removeCategory({ name: c })} disabled={busy} onClick={() => void onStore(categories.filter((x) => x !== c))}>
                  <X className="h-3 w-3" aria-hidden />
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
