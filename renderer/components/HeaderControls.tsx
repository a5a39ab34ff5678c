import { Check, Moon, Sun } from '@/lib/frameIcons';
import { useRef, useState } from 'react';
import { LANGUAGE_NAMES } from '@/lib/i18n';
import { usePopoverDismiss } from '@/lib/popover';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

/** The language button and its list of the three languages. */
export function LanguageSelector() {
  const { t, language } = useTexts();
  const setLanguage = useStore((s) => s.setLanguage);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  usePopoverDismiss(open, box, () => setOpen(false));

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        className="btn-ghost h-8 px-2 text-xs font-semibold"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={`${t.header.selectLanguage} (${language})`}
        onClick={() => setOpen((v) => !v)}
      >
        {language.toUpperCase()}
      </button>
      {open && (
        <ul
          role="listbox"
          className="absolute right-0 top-9 z-50 min-w-40 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-lg"
        >
          {(Object.keys(LANGUAGE_NAMES) as Array<keyof typeof LANGUAGE_NAMES>).map((code) => (
            <li key={code} role="option" aria-selected={code === language}>
              <button
                type="button"
                className="flex w-full items-center justify-between gap-3 rounded px-2 py-1.5 text-left text-sm hover:bg-muted"
                onClick={() => {
                  setLanguage(code);
                  setOpen(false);
                }}
              >
                {LANGUAGE_NAMES[code]}
                {code === language && <Check size={14} aria-hidden />}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function ThemeSwitch() {
  const { t } = useTexts();
  const theme = useStore((s) => s.theme);
  const toggleTheme = useStore((s) => s.toggleTheme);
  const label = theme === 'dark' ? t.header.lightMode : t.header.darkMode;
  return (
    <button type="button" className="btn-ghost h-8 w-8 px-0" aria-label={label} title={label} onClick={toggleTheme}>
      {theme === 'dark' ? <Sun size={16} aria-hidden /> : <Moon size={16} aria-hidden />}
    </button>
  );
}
