// The business's own categories; each change is put on the list read afresh
// and the whole list stored.
import { useState } from 'react';
import CategoryEditor from '@/components/kit/CategoryEditor';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import { toastApiError, type ApiRead } from '@/lib/api';
import { writeCategoryRename, writeCustomCategories, type CategoryName } from '@/lib/customCategories';
import { useTexts } from '@/lib/texts';
import { branchView } from '@/lib/products';
import type { BranchTexts } from './texts';

const ROW = 'categories';
const NO_SHARED = { defaultServices: [], defaultProducts: [] };

export default function CategoriesTab({ businessId, businessRead, business, p }: {
  businessId: string;
  businessRead: ApiRead<unknown>;
  business: Record<string, unknown> | null;
  p: BranchTexts;
}) {
  const { t } = useTexts();
  const write = useWrite({ needs: [businessRead], level: 'business' });
  // The list just stored shows until the business read brings a newer answer.
  const [written, setWritten] = useState<{ after: unknown; list: CategoryName[] } | null>(null);
  const answer = businessRead.status === 'ok' ? businessRead.data : undefined;
  const categories = written && written.after === answer ? written.list : branchView(business, NO_SHARED, null).customCategories;

  const save = (work: (kit: WriteKit) => Promise<CategoryName[]>) =>
    write.run({
      row: ROW,
      work,
      done: (list) => {
        setWritten({ after: answer, list });
        void businessRead.mutate();
      },
      failed: (error) => toastApiError(error, p.actionFailed),
    });
  const store = (change: (fresh: CategoryName[]) => CategoryName[] | null) => save((kit) => writeCustomCategories(businessId, change, kit));
  const rename = (from: CategoryName, typed: string) => save((kit) => writeCategoryRename(businessId, from, typed, kit));

  return (
    <CategoryEditor
      categories={categories}
      busy={write.isBusy(ROW)}
      listTestId="category-list"
      onStore={store}
      onRename={rename}
      texts={{
        title: p.categoriesTitle,
        hint: p.categoriesHint,
        placeholder: p.newCategoryPh,
        add: p.add,
        listHeading: p.yourCategories,
        empty: p.noCategories,
        remove: p.removeCategory,
        rename: p.renameCategory,
        save: t.common.save,
        cancel: p.cancelRename,
      }}
    />
  );
}
