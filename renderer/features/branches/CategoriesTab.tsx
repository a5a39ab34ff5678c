// The business's own categories; each change stores the whole list.
import CategoryEditor from '@/components/kit/CategoryEditor';
import type { BranchTexts } from './texts';

export default function CategoriesTab({ categories, busy, p, onStore }: { categories: string[]; busy: boolean; p: BranchTexts; onStore: (change: (fresh: string[]) => string[] | null) => Promise<boolean> }) {
  return (
    <CategoryEditor
      categories={categories}
      busy={busy}
      listTestId="category-list"
      onStore={onStore}
      texts={{
        title: p.categoriesTitle,
        hint: p.categoriesHint,
        placeholder: p.newCategoryPh,
        add: p.add,
        listHeading: p.yourCategories,
        empty: p.noCategories,
        remove: p.removeCategory,
      }}
    />
  );
}
