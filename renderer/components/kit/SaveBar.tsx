// The bar that appears while a page has unsaved edits.
import { useTexts } from '@/lib/texts';
import { ActionButton } from './Button';

export default function SaveBar({ form }: { form: { dirty: boolean; saving: boolean; save: () => Promise<boolean>; revert: () => void } }) {
  const { t } = useTexts();
  if (!form.dirty && !form.saving) return null;
  return (
    <div
      role="region"
      aria-label={t.ui.unsavedBar}
      data-testid="save-bar"
      className="sticky bottom-0 z-10 flex items-center justify-between gap-3 border-t border-border bg-card px-4 py-3 shadow-[0_-2px_8px_rgb(0_0_0/0.06)]"
    >
      <span className="text-sm text-muted-foreground">{t.ui.unsavedBar}</span>
      <div className="flex gap-2">
        <button type="button" className="btn-secondary" disabled={form.saving} onClick={form.revert}>
          {t.unsavedChanges.revert}
        </button>
        <ActionButton variant="primary" busy={form.saving} onClick={() => void form.save()}>
          {form.saving ? t.common.saving : t.common.save}
        </ActionButton>
      </div>
    </div>
  );
}
