import { Command } from 'cmdk';
import { Keyboard, SunMoon, type LucideIcon } from 'lucide-react';
import { Search } from '@/lib/frameIcons';
import { Clock } from '@/lib/pageIcons';
import { useId, useMemo, useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ICONS as PAGE_ICONS } from '@/components/panel/Sidebar';
import { closePalette, openHelp, useCommandCenter } from '@/lib/commandCenter';
import { openRecord } from '@/lib/door';
import { fill } from '@/lib/i18n';
import { tryAction } from '@/lib/navigation';
import {
  PALETTE_ACTIONS, matchScore, pageWords, readRecent, recordRecent, type PaletteActionId, type RecentEntry,
} from '@/lib/palette';
import { pageTitle, type PageId } from '@/lib/panel';
import type { Platform } from '@/lib/shortcuts';
import { useStore } from '@/lib/store';
import { usePageTexts } from '@/lib/pageTexts';
import KeyCaps from './KeyCaps';
import { paletteTexts } from './texts';

type Texts = ReturnType<typeof usePageTexts<typeof paletteTexts.tr>>;

interface Entry {
  /** "page:" or "action:" followed by the id; also what the recent list keeps. */
  key: RecentEntry;
  label: string;
  words: string[];
  icon: LucideIcon;
  run: () => void;
  /** Position in the sidebar, for the first nine pages. */
  position?: number;
}

const ACTION_LABELS: Record<PaletteActionId, 'toggleTheme' | 'showShortcuts'> = {
  'toggle-theme': 'toggleTheme',
  'show-shortcuts': 'showShortcuts',
};

const ACTION_ICONS: Record<PaletteActionId, LucideIcon> = { 'toggle-theme': SunMoon, 'show-shortcuts': Keyboard };

function runAction(id: PaletteActionId): void {
  if (id === 'toggle-theme') useStore.getState().toggleTheme();
  // The list of shortcuts opens once the palette has closed and given the focus back.
  else setTimeout(openHelp, 0);
}

/** The matching entries, best first; equal scores keep their order. */
function matching(entries: Entry[], search: string): Entry[] {
  return entries
    .map((entry, i) => ({ entry, i, score: matchScore(entry.key, search, entry.words) }))
    .filter((m) => m.score > 0)
    .sort((a, b) => b.score - a.score || a.i - b.i)
    .map((m) => m.entry);
}

const ITEM =
  'flex cursor-pointer items-center gap-2.5 rounded-md px-2 py-2 text-sm data-[selected=true]:bg-sidebar-accent data-[selected=true]:text-sidebar-accent-foreground';

function Item({ entry, value, platform, onSelect }: { entry: Entry; value: string; platform: Platform; onSelect: () => void }) {
  const Icon = entry.icon;
  return (
    <Command.Item value={value} onSelect={onSelect} className={ITEM} data-entry={entry.key}>
      <Icon size={16} aria-hidden className="shrink-0 text-muted-foreground" />
      <span className="min-w-0 flex-1 truncate">{entry.label}</span>
      {entry.position !== undefined && entry.position <= 9 && (
        <KeyCaps combo={`navmod+${entry.position}`} platform={platform} />
      )}
    </Command.Item>
  );
}

function PaletteBody({ platform, entries, texts }: { platform: Platform; entries: readonly PageId[]; texts: Texts }) {
  const { p, t } = texts;
  const [recent] = useState(readRecent);
  const [search, setSearch] = useState('');
  const query = search.trim();

  const choose = (entry: Entry) => {
    recordRecent(entry.key);
    closePalette();
    entry.run();
  };

  const pages = useMemo<Entry[]>(
    () =>
      entries.map((id, i) => {
        const title = pageTitle(t, id);
        return {
          key: `page:${id}` as const, label: title, words: pageWords(id, title), icon: PAGE_ICONS[id] ?? Search,
          position: i + 1, run: () => void openRecord({ page: id }),
        };
      }),
    [entries, t],
  );
  const actions = useMemo<Entry[]>(
    () =>
      PALETTE_ACTIONS.map((action) => {
        const label = p[ACTION_LABELS[action.id]];
        return { key: `action:${action.id}` as const, label, words: [label, ...action.words], icon: ACTION_ICONS[action.id], run: () => runAction(action.id) };
      }),
    [p],
  );

  const recentEntries = recent
    .map((key) => pages.find((e) => e.key === key) ?? actions.find((e) => e.key === key))
    .filter((e): e is Entry => e !== undefined)
    .map((e) => ({ ...e, icon: Clock }));
  const shownPages = matching(pages, search);
  const shownActions = matching(actions, search);
  const count = shownPages.length + shownActions.length;
  const orderSearch = query !== '' && entries.includes('siparisler');

  const searchOrders = () => {
    closePalette();
    const run = () => useStore.getState().requestOrderSearch(query);
    if (tryAction({ type: 'navigate', target: 'siparisler', run })) run();
  };

  return (
    <Command
      label={p.title}
      shouldFilter={false}
      loop
      vimBindings={false}
      className="flex flex-col [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:pb-1 [&_[cmdk-group-heading]]:pt-2 [&_[cmdk-group-heading]]:text-[11px] [&_[cmdk-group-heading]]:font-semibold [&_[cmdk-group-heading]]:uppercase [&_[cmdk-group-heading]]:tracking-wide [&_[cmdk-group-heading]]:text-muted-foreground"
    >
      <div className="flex items-center gap-2 border-b border-border px-4">
        <Search size={16} aria-hidden className="shrink-0 text-muted-foreground" />
        <Command.Input
          data-autofocus
          value={search}
          onValueChange={setSearch}
          placeholder={p.placeholder}
          className="h-12 min-w-0 flex-1 bg-transparent text-sm text-foreground outline-none placeholder:text-muted-foreground"
        />
        <KeyCaps combo="escape" platform={platform} />
      </div>
      <Command.List className="max-h-[min(60vh,28rem)] overflow-y-auto p-2" data-testid="palette-list">
        {query !== '' && count === 0 && (
          <p className="px-2 py-6 text-center text-sm text-muted-foreground" data-testid="palette-empty">
            {p.noResults}
          </p>
        )}
        {query === '' && recentEntries.length > 0 && (
          <Command.Group heading={p.recent} data-group="recent">
            {recentEntries.map((e) => (
              <Item key={e.key} entry={e} value={`recent:${e.key}`} platform={platform} onSelect={() => choose(e)} />
            ))}
          </Command.Group>
        )}
        {shownPages.length > 0 && (
          <Command.Group heading={p.pages} data-group="pages">
            {shownPages.map((e) => (
              <Item key={e.key} entry={e} value={e.key} platform={platform} onSelect={() => choose(e)} />
            ))}
          </Command.Group>
        )}
        {(shownActions.length > 0 || orderSearch) && (
          <Command.Group heading={p.actions} data-group="actions">
            {shownActions.map((e) => (
              <Item key={e.key} entry={e} value={e.key} platform={platform} onSelect={() => choose(e)} />
            ))}
            {orderSearch && (
              <Command.Item value="order-search" onSelect={searchOrders} className={ITEM} data-entry="order-search">
                <Search size={16} aria-hidden className="shrink-0 text-muted-foreground" />
                <span className="min-w-0 flex-1 truncate">{fill(p.searchOrders, { q: query })}</span>
              </Command.Item>
            )}
          </Command.Group>
        )}
      </Command.List>
      <p aria-live="polite" className="sr-only" data-testid="palette-count">
        {query !== '' ? p.results(count) : ''}
      </p>
    </Command>
  );
}

/** The command palette: pages and actions found by typed words. */
export default function CommandPalette({ platform, entries }: { platform: Platform; entries: readonly PageId[] }) {
  const open = useCommandCenter((s) => s.paletteOpen);
  const texts = usePageTexts(paletteTexts);
  const described = useId();
  return (
    <ModalDialog
      open={open}
      onClose={closePalette}
      title={texts.p.title}
      describedBy={described}
      commandCenter
      testId="command-palette"
      className="mt-[8vh] self-start overflow-hidden !max-w-xl !p-0"
    >
      <p id={described} className="sr-only">
        {texts.p.description}
      </p>
      <PaletteBody platform={platform} entries={entries} texts={texts} />
    </ModalDialog>
  );
}
