import { Suspense, lazy, useEffect, useMemo, useRef } from 'react';
import { useCommandCenter } from '@/lib/commandCenter';
import { navigateTo } from '@/lib/navigation';
import { listenForShortcuts } from '@/lib/shortcutKeys';
import { currentPlatform } from '@/lib/shortcuts';
import { useSidebarEntries } from './useSidebarEntries';

// The dialogs and the command list load the first time one of them opens.
const PaletteDialogs = lazy(() => import('./PaletteDialogs'));

/** The panel's shortcut keys, and the palette and shortcut list they open. */
export default function CommandCenter() {
  const platform = useMemo(currentPlatform, []);
  const entries = useSidebarEntries();
  const latest = useRef(entries);
  latest.current = entries;
  const wanted = useCommandCenter((s) => s.paletteOpen || s.helpOpen);
  const loaded = useRef(false);
  if (wanted) loaded.current = true;

  useEffect(() => listenForShortcuts({ platform, entries: () => latest.current, navigate: navigateTo }), [platform]);

  if (!loaded.current) return null;
  return (
    <Suspense fallback={null}>
      <PaletteDialogs platform={platform} entries={entries} />
    </Suspense>
  );
}
