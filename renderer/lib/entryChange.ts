// A catalogue entry's edit laid on the entry as stored now. Besides the fields
// the record merge takes (lib/listWrite), an entry holds lists whose items
// the user edits one by one: option groups and their options go by id,
// variants (which have no id) by position, so a name typed in Turkish keeps
// the languages stored now.
import { applyListChange, applyRecordChange, sameValue } from './listWrite';
import { groupsToSend, optionGroupsOf, type Entry, type OptionGroup } from './products';

/**
 * The variants as stored now with the user's change: while the list keeps its
 * length each one takes the user's change by position; a list the user
 * lengthened or shortened is the user's as a whole.
 */
export function variantsChange(fresh: unknown, loaded: unknown, edited: unknown): unknown {
  if (!Array.isArray(fresh) || !Array.isArray(loaded) || !Array.isArray(edited)) return edited;
  if (fresh.length !== loaded.length || edited.length !== loaded.length) return edited;
  return edited.map((v, i) => applyRecordChange(fresh[i], loaded[i], v));
}

/**
 * The option groups as stored now with the user's change; by id when every
 * group has one, else the user's as a whole. A group's options go by id the
 * same way.
 */
export function groupsChange(fresh: OptionGroup[], loaded: OptionGroup[], edited: OptionGroup[]): OptionGroup[] {
  const withIds = [fresh, loaded, edited].every((list) => list.every((g) => g.id !== ''));
  if (!withIds) return edited;
  const mine = edited.map((g) => {
    const was = loaded.find((x) => x.id === g.id);
    const now = fresh.find((x) => x.id === g.id);
    const optionIds = [was, now, g].every((x) => x?.options.every((o) => o.id !== ''));
    return was && now && optionIds ? { ...g, options: applyListChange(now.options, was.options, g.options, (o) => o.id) } : g;
  });
  return applyListChange(fresh, loaded, mine, (g) => g.id);
}

/** The user's fields (from `loaded` to `edited`) with the variants and option groups they changed laid on `fresh`. */
export function entryFields(fresh: Entry | undefined, loaded: Record<string, unknown>, edited: Record<string, unknown>): Record<string, unknown> {
  if (!fresh) return edited;
  const out = { ...edited };
  if ('variants' in edited && !sameValue(loaded.variants, edited.variants)) out.variants = variantsChange(fresh.variants, loaded.variants, edited.variants);
  if (Array.isArray(edited.optionGroups) && Array.isArray(loaded.optionGroups) && !sameValue(loaded.optionGroups, edited.optionGroups)) {
    // The form's groups name in one language; what is stored keeps every language.
    out.optionGroups = groupsToSend(groupsChange(optionGroupsOf(fresh.optionGroups), loaded.optionGroups as OptionGroup[], edited.optionGroups as OptionGroup[]));
  }
  return out;
}
