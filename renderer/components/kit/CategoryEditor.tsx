// A business's own category names: a field that adds one and removable
// chips. Each change hands `onStore` the change itself, to be applied to the
// list as the service has it; `onStore` answers whether it was stored (the
// field is emptied only then). One change at a time: a name typed while the
// previous one is saving waits for it.
import { X } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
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
}

/** The list with `name` added, or null when it is blank or already there (trimmed). */
export function withCategory(categories: string[], name: string): string[] | null {
  const n = name.trim();
  if (!n || categories.includes(n)) return null;
  return [...categories, n];
}

export default function CategoryEditor({
  categories,
  busy,
  texts,
  listTestId,
  add: addTo = withCategory,
  onStore,
  children,
}: {
  categories: string[];
  busy: boolean;
  texts: CategoryEditorTexts;
  listTestId: string;
  /** The list with a typed name added, or null to refuse it. */
  add?: (categories: string[], name: string) => string[] | null;
  /** The write's outcome: the kit reads whether it was stored. */
  onStore: (change: (fresh: string[]) => string[] | null) => Promise<SaveAnswer>;
  /** Shown between the field and the list (e.g. the built-in names). */
  children?: ReactNode;
}) {
  const [name, setName] = useState('');
  const storing = useRef(false);
  const store = async (change: (fresh: string[]) => string[] | null) => {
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
            {categories.map((c) => (
              <li key={c} className="inline-flex items-center gap-1 rounded-full border border-primary/40 bg-primary/10 py-1 pl-3 pr-1 text-xs">
                {c}
                <button
                  type="button"
                  className="rounded-full p-0.5 hover:bg-primary/20"
                  aria-label={texts.remove({ name: c })}
                  disabled={busy}
                  onClick={() => void store((fresh) => fresh.filter((x) => x !== c))}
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
