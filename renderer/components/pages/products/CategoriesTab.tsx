// The business's own category names beside the default chips.
import { Plus, X } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { addCategory, DEFAULT_CATEGORY_CHIPS } from '@/lib/products';
import type { ProductTexts } from './texts';

export default function CategoriesTab({
  custom,
  busy,
  p,
  onStore,
}: {
  custom: string[];
  busy: boolean;
  p: ProductTexts;
  onStore: (next: string[]) => Promise<boolean>;
}) {
  const [name, setName] = useState('');
  const add = async () => {
    const next = addCategory(custom, name);
    if (!next) return;
    if (await onStore(next)) setName('');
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
        <h3 className="mb-2 text-sm font-medium">{p.defaultCategories}</h3>
        <div className="flex flex-wrap gap-2">
          {DEFAULT_CATEGORY_CHIPS.map((c) => (
            <span key={c} className="rounded-full bg-muted px-3 py-1 text-xs">
              {c}
            </span>
          ))}
        </div>
      </div>
      <div>
        <h3 className="mb-2 text-sm font-medium">{p.customCategories}</h3>
        {custom.length === 0 ? (
          <p className="text-sm text-muted-foreground">{p.noCustomCategories}</p>
        ) : (
          <ul className="flex flex-wrap gap-2" data-testid="custom-categories">
            {custom.map((c) => (
              <li key={c} className="inline-flex items-center gap-1 rounded-full border border-primary/40 bg-primary/10 py-1 pl-3 pr-1 text-xs">
                {c}
                <button
                  type="button"
                  className="rounded-full p-0.5 hover:bg-primary/20"
                  aria-label={p.removeCategory({ name: c })}
                  disabled={busy}
                  onClick={() => void onStore(custom.filter((x) => x !== c))}
                >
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
