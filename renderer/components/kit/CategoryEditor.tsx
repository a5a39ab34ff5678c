// A business's own category names: a field that adds one and removable
// chips. Each change hands `onStore` the change itself, to be applied to the
// list as the service has it; `onStore` answers whether it was stored (the
// field is emptied only then). One change at a time: a name typed while the
// previous one is saving waits for it. A name may be kept per language: a
// chip draws it in the page's language, and its rename form (`onRename`)
// edits the Turkish name, the page laying it on the stored one.
import { X } from '@/lib/frameIcons';
import { Pencil, Plus } from '@/lib/pageIcons';
import { categoryKey, type CategoryName } from '@/lib/customCategories';
import { localName, SERVICE_LANGUAGE } from '@/lib/serviceText';
import { useTexts } from '@/lib/texts';
import { useRef, useState, type ReactNode } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { useSentField } from '@/components/kit/useDirtyForm';
import { saveStored, type SaveAnswer } from '@/components/kit/useWrite';

export interface CategoryEditorTexts {
  title: string;
  hint: string;
  placeholder: string;
  add: string;
  listHeading: string;
  empty: string;
  remove: (values: { name: string }) => string;
  /** For the rename form, where the page offers one. */
  rename?: (values: { name: string }) => string;
  save?: string;
  cancel?: string;
}

/** The list with `name` added, or null when it is blank or already there (trimmed). */
export function withCategory(categories: CategoryName[], name: string): CategoryName[] | null {
  const n = name.trim();
  if (!n || categories.some((c) => categoryKey(c) === n)) return null;
  return [...categories, n];
}

export default function CategoryEditor({
  categories,
  busy,
  texts,
  listTestId,
  add: addTo = withCategory,
  onStore,
  onRename,
  children,
}: {
  categories: CategoryName[];
  busy: boolean;
  texts: CategoryEditorTexts;
  listTestId: string;
  /** The list with a typed name added, or null to refuse it. */
  add?: (categories: CategoryName[], name: string) => CategoryName[] | null;
  /** The write's outcome: the kit reads whether it was stored. */
  onStore: (change: (fresh: CategoryName[]) => CategoryName[] | null) => Promise<SaveAnswer>;
  /** Renames the category shown as `from` to the Turkish name typed; the write's outcome. */
  onRename?: (from: CategoryName, typed: string) => Promise<SaveAnswer>;
  /** Shown between the field and the list (e.g. the built-in names). */
  children?: ReactNode;
}) {
  const { language } = useTexts();
  const [name, setName] = useState('');
  // The category whose rename form is open, by its key.
  const [renaming, setRenaming] = useState<string | null>(null);
  const storing = useRef(false);
  const store = async (change: (fresh: CategoryName[]) => CategoryName[] | null) => {
    if (storing.current || busy) return false;
    storing.current = true;
    try {
      return saveStored(await onStore(change));
    } finally {
      storing.current = false;
    }
  };
  // A name typed and not stored counts as unsaved, as does one on its way.
  const [sendName] = useSentField(
    async (typed: string) => {
      const stored = await store((fresh) => addTo(fresh, typed));
      // Empties the field only if it still holds the name stored.
      if (stored) setName((now) => (now === typed ? '' : now));
      return stored;
    },
    'kategori-adi',
    { typed: name.trim() !== '', send: () => add(), revert: () => setName(''), value: name, restore: setName },
  );
  const add = (): boolean | Promise<boolean> => {
    const typed = name;
    if (!addTo(categories, typed)) return false;
    return sendName(typed);
  };
  return (
    <section className="card flex flex-col gap-4 p-4" data-testid="categories-tab">
      <div>
        <h2 className="text-base font-semibold">{texts.title}</h2>
        <p className="text-sm text-muted-foreground">{texts.hint}</p>
      </div>
      <div className="flex gap-2">
        <input
          className="input max-w-sm flex-1"
          placeholder={texts.placeholder}
          aria-label={texts.placeholder}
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
          {texts.add}
        </ActionButton>
      </div>
      {children}
      <div>
        <h3 className="mb-2 text-sm font-medium">{texts.listHeading}</h3>
        {categories.length === 0 ? (
          <p className="text-sm text-muted-foreground">{texts.empty}</p>
        ) : (
          <ul className="flex flex-wrap gap-2" data-testid={listTestId}>
            {categories.map((c) => {
              const key = categoryKey(c);
              const shown = localName(c, language);
              if (onRename && renaming === key) {
                return (
                  <li key={key}>
                    <RenameForm
                      from={c}
                      busy={busy}
                      texts={texts}
                      onSave={async (typed) => {
                        if (storing.current || busy) return;
                        storing.current = true;
                        try {
                          if (saveStored(await onRename(c, typed))) setRenaming((now) => (now === key ? null : now));
                        } finally {
                          storing.current = false;
                        }
                      }}
                      onCancel={() => setRenaming(null)}
                    />
                  </li>
                );
              }
              return (
                <li key={key} className="inline-flex items-center gap-1 rounded-full border border-primary/40 bg-primary/10 py-1 pl-3 pr-1 text-xs" data-category={key}>
                  {shown}
                  {onRename && texts.rename && (
                    <button
                      type="button"
                      className="rounded-full p-0.5 hover:bg-primary/20"
                      aria-label={texts.rename({ name: shown })}
                      title={texts.rename({ name: shown })}
                      disabled={busy}
                      onClick={() => setRenaming(key)}
                    >
                      <Pencil className="h-3 w-3" aria-hidden />
                    </button>
                  )}
                  <button
                    type="button"
                    className="rounded-full p-0.5 hover:bg-primary/20"
                    aria-label={texts.remove({ name: shown })}
                    disabled={busy}
                    onClick={() => void store((fresh) => fresh.filter((x) => categoryKey(x) !== key))}
                  >
                    <X className="h-3 w-3" aria-hidden />
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </section>
  );
}

/** The rename of one category: its Turkish name in a field, saved laid on the stored name. */
function RenameForm({ from, busy, texts, onSave, onCancel }: {
  from: CategoryName;
  busy: boolean;
  texts: CategoryEditorTexts;
  onSave: (typed: string) => Promise<void>;
  onCancel: () => void;
}) {
  const [typed, setTyped] = useState(() => localName(from, SERVICE_LANGUAGE));
  const label = texts.rename?.({ name: localName(from, SERVICE_LANGUAGE) });
  return (
    <form
      className="inline-flex items-center gap-1"
      data-testid="category-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (typed.trim()) void onSave(typed);
      }}
    >
      <input className="input h-8 w-48 text-xs" aria-label={label} value={typed} autoFocus onChange={(e) => setTyped(e.target.value)} />
      <ActionButton small type="submit" variant="primary" busy={busy} disabled={!typed.trim()}>
        {texts.save}
      </ActionButton>
      <ActionButton small type="button" onClick={onCancel}>
        {texts.cancel}
      </ActionButton>
    </form>
  );
}
