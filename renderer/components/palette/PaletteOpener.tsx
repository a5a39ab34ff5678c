import { Search } from '@/lib/frameIcons';
import { useMemo } from 'react';
import { openPalette } from '@/lib/commandCenter';
import { usePageTexts } from '@/lib/pageTexts';
import { currentPlatform, keyCaps } from '@/lib/shortcuts';
import KeyCaps from './KeyCaps';
import { openerTexts } from './openerTexts';

/** The sidebar's button that opens the command palette. */
export default function PaletteOpener({ collapsed }: { collapsed: boolean }) {
  const { p } = usePageTexts(openerTexts);
  const platform = useMemo(currentPlatform, []);
  const caps = keyCaps('mod+k', platform) ?? [];
  const keys = platform === 'mac' ? 'Meta+K' : 'Control+K';
  if (collapsed) {
    return (
      <div className="px-2 pb-1">
        <button
          type="button"
          data-testid="palette-opener"
          aria-keyshortcuts={keys}
          aria-label={p.quickSearch}
          title={`${p.quickSearch} (${caps.join('+')})`}
          className="flex w-full items-center justify-center rounded-md py-2 text-muted-foreground hover:bg-muted hover:text-sidebar-foreground"
          onClick={openPalette}
        >
          <Search size={16} aria-hidden />
        </button>
      </div>
    );
  }
  return (
    <div className="px-3 pb-2">
      <button
        type="button"
        data-testid="palette-opener"
        aria-label={p.quickSearch}
        aria-keyshortcuts={keys}
        className="flex h-8 w-full items-center gap-2 rounded-md border border-sidebar-border bg-card px-2 text-sm text-muted-foreground hover:bg-muted"
        onClick={openPalette}
      >
        <Search size={15} aria-hidden className="shrink-0" />
        <span className="flex-1 truncate text-left">{p.quickSearch}</span>
        <KeyCaps combo="mod+k" platform={platform} />
      </button>
    </div>
  );
}
