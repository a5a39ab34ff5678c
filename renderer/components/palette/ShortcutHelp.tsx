import { useId, useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import Toggle from '@/components/kit/Toggle';
import { closeHelp, useCommandCenter } from '@/lib/commandCenter';
import { usePageTexts } from '@/lib/pageTexts';
import { keyCaps, setSingleKeys, shortcutTable, singleKeysOn, type Platform, type ShortcutGroup } from '@/lib/shortcuts';
import KeyCaps from './KeyCaps';
import { paletteTexts } from './texts';

const SECTIONS: readonly { group: ShortcutGroup; title: 'sectionGeneral' | 'sectionNavigation' | 'sectionPos' }[] = [
  { group: 'general', title: 'sectionGeneral' },
  { group: 'navigation', title: 'sectionNavigation' },
  { group: 'page', title: 'sectionPos' },
];

/** Shortcuts of the panel and of the quick-sale page that this platform can show. */
function shownShortcuts(group: ShortcutGroup, platform: Platform) {
  return shortcutTable
    .filter((s) => s.group === group && (s.scope === 'panel' || s.scope === 'page:pos'))
    .map((s) => ({ ...s, keys: s.keys.filter((combo) => keyCaps(combo, platform) !== null) }))
    .filter((s) => s.keys.length > 0);
}

function HelpBody({ platform, described }: { platform: Platform; described: string }) {
  const { p, t } = usePageTexts(paletteTexts);
  const [singleKeys, setSingle] = useState(singleKeysOn);
  const switchLabel = useId();
  const switchHint = useId();
  return (
    <>
      <h2 className="text-lg font-semibold">{p.helpTitle}</h2>
      <p id={described} className="mt-1 text-sm text-muted-foreground">
        {p.helpDescription}
      </p>
      {SECTIONS.map(({ group, title }) => {
        const items = shownShortcuts(group, platform);
        if (items.length === 0) return null;
        return (
          <section key={group} className="mt-4" data-section={group}>
            <h3 className="mb-1 text-[11px] font-semibold uppercase tracking-wide text-muted-foreground">{p[title]}</h3>
            <ul className="divide-y divide-border">
              {items.map((s) => (
                <li key={s.id} className="flex items-center justify-between gap-3 py-1.5 text-sm" data-shortcut={s.id}>
                  <span>{p[s.label]}</span>
                  <span className="flex shrink-0 items-center gap-1.5 text-xs text-muted-foreground">
                    {s.keys.map((combo, i) => (
                      <span key={combo} className="inline-flex items-center gap-1.5">
                        {i > 0 && <span>{p.or}</span>}
                        <KeyCaps combo={combo} platform={platform} />
                      </span>
                    ))}
                  </span>
                </li>
              ))}
            </ul>
          </section>
        );
      })}
      <div className="mt-4 flex items-start justify-between gap-4 border-t border-border pt-4">
        <div className="text-sm">
          <p id={switchLabel} className="font-medium">
            {p.singleKeys}
          </p>
          <p id={switchHint} className="mt-0.5 text-xs text-muted-foreground">
            {p.singleKeysHint}
          </p>
        </div>
        <Toggle
          on={singleKeys}
          labelledBy={switchLabel}
          describedBy={switchHint}
          className="mt-0.5"
          onChange={(next) => {
            setSingleKeys(next);
            setSingle(next);
          }}
        />
      </div>
      <div className="mt-5 flex justify-end">
        <button type="button" className="btn-secondary" data-autofocus onClick={closeHelp}>
          {t.ui.close}
        </button>
      </div>
    </>
  );
}

/** The list of keyboard shortcuts, with the switch for single-key ones. */
export default function ShortcutHelp({ platform }: { platform: Platform }) {
  const open = useCommandCenter((s) => s.helpOpen);
  const described = useId();
  return (
    <ModalDialog
      open={open}
      onClose={closeHelp}
      describedBy={described}
      commandCenter
      testId="shortcut-help"
      className="!max-w-lg"
    >
      <HelpBody platform={platform} described={described} />
    </ModalDialog>
  );
}
