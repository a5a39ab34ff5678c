import type { PageId } from '@/lib/panel';
import type { Platform } from '@/lib/shortcuts';
import CommandPalette from './CommandPalette';
import ShortcutHelp from './ShortcutHelp';

export default function PaletteDialogs({ platform, entries }: { platform: Platform; entries: readonly PageId[] }) {
  return (
    <>
      <CommandPalette platform={platform} entries={entries} />
      <ShortcutHelp platform={platform} />
    </>
  );
}
