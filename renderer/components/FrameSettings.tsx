import { useEffect } from 'react';
import { normalizeLanguage } from '@/lib/i18n';
import { useStore } from '@/lib/store';

/** Keeps the document's language and the dark class in step with the store. */
export default function FrameSettings() {
  const language = useStore((s) => s.language);
  const theme = useStore((s) => s.theme);
  useEffect(() => {
    document.documentElement.lang = normalizeLanguage(language);
  }, [language]);
  useEffect(() => {
    document.documentElement.classList.toggle('dark', theme === 'dark');
  }, [theme]);
  return null;
}
