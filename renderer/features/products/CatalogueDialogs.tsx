// Dialogs of the catalogue: the edit scope of a shared entry, an entry's
// option groups with the copy dialog, and taking entries from the shared
// catalogue (the inline pool and the dialog).
import { Check, Copy } from '@/lib/frameIcons';
import { memo, useEffect, useMemo, useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog } from '@/components/kit/Fields';
import { SearchBox } from '@/components/kit/Filters';
import { ReadState } from '@/components/kit/ReadGate';
import { apiErrorMessage, responseStatus, useApi } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import type { Language } from '@/lib/i18n';
import { countText } from '@/lib/plural';
import { localName } from '@/lib/serviceText';
import {
  checkOptionGroups,
  copyGroups,
  optionCount,
  optionGroupsOf,
  poolCategory,
  type Entry,
  type Kind,
  type OptionGroup,
} from '@/lib/products';
import { foldedContains } from '@/lib/text-fold';
import { OptionGroupEditor } from '@/components/kit/catalogue/GroupEditor';
import type { ProductTexts } from '@/components/kit/catalogue/texts';
import type { WriteOutcome } from '@/components/kit/useWrite';

export type Scope = 'shared' | 'branch';

export function ScopeDialog({
  open,
  kind,
  name,
  p,
  onClose,
  onChoose,
}: {
  open: boolean;
  kind: Kind;
  name: string;
  p: ProductTexts;
  onClose: () => void;
  onChoose: (scope: Scope) => void;
}) {
  const [scope, setScope] = useState<Scope>('shared');
  useEffect(() => {
    if (open) setScope('shared');
  }, [open]);
  const choice = (value: Scope, title: string, hint: string) => (
    <label className={`flex cursor-pointer gap-3 rounded-lg border p-3 ${scope === value ? 'border-primary bg-primary/5' : 'border-border'}`}>
      <input type="radio" name="edit-scope" className="mt-1" checked={scope === value} onChange={() => setScope(value)} />
      <span>
        <span className="block text-sm font-medium">{title}</span>
        <span className="block text-xs text-muted-foreground">{hint}</span>
      </span>
    </label>
  );
  return (
    <FormDialog
      open={open}
      title={kind === 'service' ? p.scopeServiceTitle : p.scopeProductTitle}
      onClose={onClose}
      onSubmit={() => onChoose(scope)}
      submitLabel={scope === 'shared' ? p.scopeSharedConfirm : p.scopeBranchConfirm}
      cancelLabel={p.cancel}
      testId="scope-dialog"
    >
      <p className="text-sm text-muted-foreground">{p.scopeQuestion({ name })}</p>
      {choice('shared', p.scopeShared, p.scopeSharedHint)}
      {choice('branch', p.scopeBranch, p.scopeBranchHint)}
    </FormDialog>
  );
}

interface SourceGroup extends OptionGroup {
  sourceItemName?: string;
}

function CopyGroupsDialog({
  open,
  modifiersKey,
  p,
  language,
  onClose,
  onAdd,
}: {
  open: boolean;
  modifiersKey: string;
  p: ProductTexts;
  language: Language;
  onClose: () => void;
  onAdd: (groups: OptionGroup[]) => void;
}) {
  const read = useApi<{ groups?: unknown }>(open ? modifiersKey : null);
  const groups: SourceGroup[] = read.status === 'ok' ? optionGroupsOf(read.data?.groups) : [];
  const [chosen, setChosen] = useState<Set<number>>(new Set());
  useEffect(() => {
    if (open) setChosen(new Set());
  }, [open]);
  const toggle = (i: number) =>
    setChosen((s) => {
      const next = new Set(s);
      if (next.has(i)) next.delete(i);
      else next.add(i);
      return next;
    });
  return (
    <ModalDialog open={open} onClose={onClose} testId="copy-groups-dialog">
      <h2 className="text-lg font-semibold">{p.copyTitle}</h2>
      <p className="mb-3 text-sm text-muted-foreground">{p.copyHint}</p>
      <ReadState read={read} failedText={p.groupsLoadFailed}>
        {() =>
          groups.length === 0 ? (
            <div className="py-6 text-center text-sm text-muted-foreground">
              <p className="font-medium">{p.noGroupsYet}</p>
              <p>{p.noGroupsHint}</p>
            </div>
          ) : (
            <ul className="flex max-h-80 flex-col gap-2 overflow-y-auto">
              {groups.map((g, i) => (
                <li key={`${g.id}-${i}`}>
                  <button
                    type="button"
                    aria-pressed={chosen.has(i)}
                    onClick={() => toggle(i)}
                    className={`w-full rounded-lg border p-3 text-left ${chosen.has(i) ? 'border-primary bg-primary/5' : 'border-border hover:bg-muted/50'}`}
                  >
                    <span className="flex items-center justify-between gap-2 text-sm font-medium">
                      {localName(g.name, language)}
                      {chosen.has(i) && <Check className="h-4 w-4 text-primary" aria-hidden />}
                    </span>
                    <span className="block text-xs text-muted-foreground">
                      {[
                        g.type === 'checkbox' ? p.multiple : p.single,
                        countText(language, g.options.length, { one: p.optionsCountOne, other: p.optionsCount }),
                        g.sourceItemName ? p.fromItem({ item: g.sourceItemName }) : null,
                      ]
                        .filter(Boolean)
                        .join(' · ')}
                    </span>
                    <span className="block truncate text-xs">
                      {[...g.options.slice(0, 4).map((o) => localName(o.name, language)), ...(g.options.length > 4 ? [p.more({ n: g.options.length - 4 })] : [])].join(', ')}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )
        }
      </ReadState>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className="btn-secondary" onClick={onClose}>
          {p.cancel}
        </button>
        <button
          type="button"
          className="btn-primary"
          disabled={chosen.size === 0 || read.status !== 'ok'}
          onClick={() => {
            onAdd(copyGroups(groups.filter((_, i) => chosen.has(i))));
            onClose();
          }}
        >
          {chosen.size > 0 ? countText(language, chosen.size, { one: p.addGroupsOne, other: p.addGroups }) : p.add}
        </button>
      </div>
    </ModalDialog>
  );
}

/** The text naming what is wrong with the groups, or null. */
function groupProblemText(groups: OptionGroup[], p: ProductTexts): string | null {
  const problem = checkOptionGroups(groups);
  if (!problem) return null;
  switch (problem.kind) {
    case 'unnamedGroup':
      return p.groupNameMissing;
    case 'noOptions':
      return p.groupNoOptions({ group: problem.group });
    case 'unnamedOption':
      return p.groupUnnamedOption({ group: problem.group });
    case 'optionPrice':
      return p.groupOptionPrice({ group: problem.group });
    case 'maxSelections':
      return p.groupMaxInvalid({ group: problem.group });
  }
}

/** A failed save's text: the service's own for a refusal, else the general one. */
export function modifiersFailText(error: unknown, p: ProductTexts): string {
  const status = responseStatus(error);
  return status !== undefined && status >= 400 ? apiErrorMessage(error, p.saveRefused) : p.saveFailed;
}

/**
 * An entry's option groups. The page saves them (`onSave` with the groups as
 * loaded and as edited, and where a failure is shown); `busy` while it runs.
 */
export function ModifiersDialog({
  item,
  modifiersKey,
  busy,
  p,
  language,
  onClose,
  onSave,
}: {
  item: Entry | null;
  modifiersKey: string;
  busy: boolean;
  p: ProductTexts;
  language: Language;
  onClose: () => void;
  onSave: (loaded: OptionGroup[], edited: OptionGroup[], failed: (text: string) => void) => Promise<void>;
}) {
  const [loaded, setLoaded] = useState<OptionGroup[]>([]);
  const [groups, setGroups] = useState<OptionGroup[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [copying, setCopying] = useState(false);
  useEffect(() => {
    if (!item) return;
    const stored = optionGroupsOf(item.optionGroups);
    setLoaded(stored);
    setGroups(stored);
    setError(null);
  }, [item]);

  const save = () => {
    if (!item) return;
    const problem = groupProblemText(groups, p);
    setError(problem);
    if (!problem) void onSave(loaded, groups, setError);
  };

  return (
    <>
      <FormDialog
        open={item !== null && !copying}
        title={p.modifiersTitle({ item: localName(item?.name, language) })}
        onClose={onClose}
        onSubmit={save}
        submitLabel={p.save}
        busyLabel={p.saving}
        cancelLabel={p.cancel}
        busy={busy}
        error={error}
        testId="modifiers-dialog"
      >
        <p className="text-sm text-muted-foreground">{p.modifiersHint}</p>
        <div className="flex items-center justify-between gap-2">
          <button type="button" className="btn-secondary !h-8 !text-xs" onClick={() => setCopying(true)}>
            <Copy className="h-3.5 w-3.5" aria-hidden />
            {p.copyFromExisting}
          </button>
          <span className="text-xs text-muted-foreground" data-testid="group-counter">
            {`${countText(language, groups.length, { one: p.groupCountOne, other: p.groupCount })} · ${countText(language, optionCount(groups), { one: p.optionsCountOne, other: p.optionsCount })}`}
          </span>
        </div>
        {/* The gutter stays, so a message that makes the list scroll does not narrow its rows. */}
        <div className="max-h-[50vh] overflow-y-auto pr-1 [scrollbar-gutter:stable]">
          <OptionGroupEditor groups={groups} onChange={setGroups} p={p} />
        </div>
      </FormDialog>
      <CopyGroupsDialog
        open={item !== null && copying}
        modifiersKey={modifiersKey}
        p={p}
        language={language}
        onClose={() => setCopying(false)}
        onAdd={(copied) => setGroups((g) => [...g, ...copied])}
      />
    </>
  );
}

// ---- taking entries from the shared catalogue -----------------------------------

interface PoolProps {
  kind: Kind;
  shared: Entry[];
  taken: Set<string>;
  /** The category an entry without one is filed under. */
  fallbackCategory: string;
  busy: boolean;
  p: ProductTexts;
  language: Language;
  /** Takes the entries into the branch; answers how the write ended. */
  onTake: (entries: Entry[]) => Promise<WriteOutcome<unknown>['status']>;
}

function usePoolFilter(shared: Entry[], fallback: string) {
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const categories = useMemo(
    () => [...new Set(shared.map((e) => poolCategory(e, fallback)))].sort((a, b) => a.localeCompare(b, 'tr')),
    [shared, fallback],
  );
  const filtered = shared.filter((e) => (!category || poolCategory(e, fallback) === category) && foldedContains(e.name, search.trim()));
  return { search, setSearch, category, setCategory, categories, filtered };
}

function CategorySelect({ value, onChange, categories, p }: { value: string; onChange: (v: string) => void; categories: string[]; p: ProductTexts }) {
  return (
    <select className="input w-44" aria-label={p.category} value={value} onChange={(e) => onChange(e.target.value)}>
      <option value="">{p.allCategories}</option>
      {categories.map((c) => (
        <option key={c} value={c}>
          {c}
        </option>
      ))}
    </select>
  );
}

// Memoised: a keystroke in the page's search renders the page, and the pool has its own search.
export const SharedPool = memo(function SharedPool({ kind, shared, taken, fallbackCategory, busy, p, language, onTake }: PoolProps) {
  const f = usePoolFilter(shared, fallbackCategory);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const open = f.filtered.filter((e) => !taken.has(e.id));
  const chosenOpen = open.filter((e) => chosen.has(e.id));
  const take = async (list: Entry[]) => {
    if ((await onTake(list)) === 'done') setChosen(new Set());
  };
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="shared-pool">
      <div>
        <h2 className="text-sm font-semibold">{p.poolTitle}</h2>
        <p className="text-xs text-muted-foreground">{kind === 'service' ? p.poolServices : p.poolProducts}</p>
      </div>
      <div className="flex flex-wrap gap-2">
        <SearchBox className="w-56" value={f.search} onChange={f.setSearch} placeholder={p.poolSearch} />
        <CategorySelect value={f.category} onChange={f.setCategory} categories={f.categories} p={p} />
        <ActionButton small busy={busy} disabled={chosenOpen.length === 0} onClick={() => void take(chosenOpen)}>
          {p.addSelected({ n: chosenOpen.length })}
        </ActionButton>
        <ActionButton small variant="primary" busy={busy} disabled={open.length === 0} onClick={() => void take(open)}>
          {p.addAll({ n: open.length })}
        </ActionButton>
      </div>
      <ul className="flex max-h-56 flex-col divide-y divide-border overflow-y-auto">
        {f.filtered.map((e) => {
          const done = taken.has(e.id);
          return (
            <li key={e.id} className="flex items-center gap-3 py-1.5 text-sm" data-testid="pool-entry" data-entry-id={e.id}>
              <label className="inline-flex items-center gap-1.5 text-xs">
                <input
                  type="checkbox"
                  disabled={done}
                  checked={chosen.has(e.id)}
                  onChange={(ev) =>
                    setChosen((s) => {
                      const next = new Set(s);
                      if (ev.target.checked) next.add(e.id);
                      else next.delete(e.id);
                      return next;
                    })
                  }
                />
                {p.select}
              </label>
              <span className="min-w-0 flex-1 truncate">{localName(e.name, language)}</span>
              <span className="text-xs text-muted-foreground">{formatMoney(e.price, language)}</span>
              {done ? (
                <span className="inline-flex items-center gap-1 text-xs text-emerald-600 dark:text-emerald-400">
                  <Check className="h-3.5 w-3.5" aria-hidden />
                  {p.added}
                </span>
              ) : (
                <button type="button" className="btn-secondary !h-7 !text-xs" disabled={busy} onClick={() => void take([e])}>
                  {p.addToBranch}
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
});

export function SharedPickDialog({ open, kind, shared, taken, fallbackCategory, busy, p, language, onTake, onClose }: PoolProps & { open: boolean; onClose: () => void }) {
  const f = usePoolFilter(shared, fallbackCategory);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  useEffect(() => {
    if (open) setChosen(new Set());
  }, [open]);
  const open_ = f.filtered.filter((e) => !taken.has(e.id));
  const chosenOpen = open_.filter((e) => chosen.has(e.id));
  // A failure is shown on the page behind the dialog.
  const take = async (list: Entry[]) => {
    const ended = await onTake(list);
    if (ended === 'done' || ended === 'failed') onClose();
  };
  return (
    <ModalDialog open={open} onClose={onClose} dismissible={!busy} testId="shared-pick-dialog">
      <h2 className="mb-3 text-lg font-semibold">{kind === 'service' ? p.fromSharedServices : p.fromSharedProducts}</h2>
      <div className="mb-3 flex flex-wrap gap-2">
        <SearchBox className="min-w-0 flex-1" value={f.search} onChange={f.setSearch} placeholder={kind === 'service' ? p.searchServices : p.searchProducts} />
        <CategorySelect value={f.category} onChange={f.setCategory} categories={f.categories} p={p} />
      </div>
      {f.filtered.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">{kind === 'service' ? p.noMatchServices : p.noMatchProducts}</p>
      ) : (
        <ul className="flex max-h-80 flex-col gap-1.5 overflow-y-auto">
          {f.filtered.map((e) => {
            const done = taken.has(e.id);
            const on = chosen.has(e.id);
            return (
              <li key={e.id}>
                <button
                  type="button"
                  disabled={done || busy}
                  aria-pressed={on}
                  data-entry-id={e.id}
                  onClick={() =>
                    setChosen((s) => {
                      const next = new Set(s);
                      if (next.has(e.id)) next.delete(e.id);
                      else next.add(e.id);
                      return next;
                    })
                  }
                  className={`flex w-full items-center gap-3 rounded-lg border px-3 py-2 text-left text-sm disabled:opacity-60 ${
                    on ? 'border-primary bg-primary/5' : 'border-border hover:bg-muted/50'
                  }`}
                >
                  <span className="min-w-0 flex-1 truncate">{localName(e.name, language)}</span>
                  <span className="text-xs text-muted-foreground">{formatMoney(e.price, language)}</span>
                  {done ? <span className="text-xs text-emerald-600 dark:text-emerald-400">{p.added}</span> : on ? <Check className="h-4 w-4 text-primary" aria-hidden /> : null}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="mt-4 flex flex-wrap justify-end gap-2">
        <button type="button" className="btn-secondary" disabled={busy} onClick={onClose}>
          {p.close}
        </button>
        <ActionButton busy={busy} disabled={chosenOpen.length === 0} onClick={() => void take(chosenOpen)}>
          {busy ? p.adding : p.addSelected({ n: chosenOpen.length })}
        </ActionButton>
        <ActionButton variant="primary" busy={busy} disabled={open_.length === 0} onClick={() => void take(open_)}>
          {busy ? p.adding : p.addAll({ n: open_.length })}
        </ActionButton>
      </div>
    </ModalDialog>
  );
}
