// The business's own category names beside the default chips.
import CategoryEditor from '@/components/kit/CategoryEditor';
import type { SaveAnswer } from '@/components/kit/useWrite';
import { addCategory, DEFAULT_CATEGORY_CHIPS } from '@/lib/products';
import type { CategoryName } from '@/lib/customCategories';
import type { ProductTexts } from '@/components/kit/catalogue/texts';
import { useTexts } from '@/lib/texts';

export default function CategoriesTab({
  custom,
  busy,
  p,
  onStore,
  onRename,
}: {
  custom: CategoryName[];
  busy: boolean;
  p: ProductTexts;
  onStore: (change: (fresh: CategoryName[]) => CategoryName[] | null) => Promise<SaveAnswer>;
  onRename: (from: CategoryName, typed: string) => Promise<SaveAnswer>;
}) {
  const { t } = useTexts();
  return (
    <CategoryEditor
      categories={custom}
      busy={busy}
      listTestId="custom-categories"
      add={addCategory}
      onStore={onStore}
      onRename={onRename}
      texts={{
        title: p.categoriesTitle,
        hint: p.categoriesHint,
        placeholder: p.newCategoryPh,
        add: p.add,
        listHeading: p.customCategories,
        empty: p.noCustomCategories,
        remove: p.removeCategory,
        rename: p.renameCategory,
        save: t.common.save,
        cancel: p.cancelRename,
      }}
    >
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
    </CategoryEditor>
  );
}
