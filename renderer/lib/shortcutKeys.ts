// The window's one key listener for the panel's shortcuts: it reads the
// page's state, asks shortcutFor, and opens the dialogs or the page.
import { togglePalette, toggleHelp, useCommandCenter } from './commandCenter';
import { blockingDialogOpen, isEditable, shortcutFor, singleKeysOn, type Platform } from './shortcuts';

export interface ShortcutListenerOptions {
  platform: Platform;
  /** The sidebar's entries as shown now, in order. */
  entries: () => readonly string[];
  navigate: (page: string) => void;
}

/** Listens on the window until the answer is called. */
export function listenForShortcuts({ platform, entries, navigate }: ShortcutListenerOptions): () => void {
  const onKey = (e: KeyboardEvent) => {
    const { paletteOpen, helpOpen } = useCommandCenter.getState();
    const focus = e.target instanceof Element ? e.target : document.activeElement;
    const command = shortcutFor(e, {
      platform,
      editable: isEditable(focus),
      singleKeys: singleKeysOn(),
      paletteOpen,
      helpOpen,
      blockingDialog: blockingDialogOpen(document),
    });
    if (!command) return;
    if (command.kind === 'nav') {
      const page = entries()[command.position - 1];
      if (!page) return;
      e.preventDefault();
      navigate(page);
      return;
    }
    e.preventDefault();
    if (command.kind === 'palette') togglePalette();
    else toggleHelp();
  };
  window.addEventListener('keydown', onKey);
  return () => window.removeEventListener('keydown', onKey);
}
