// The palette opener's name: the one text of the palette the sidebar needs
// before the palette itself has loaded.
import { definePageTexts } from '@/lib/pageTexts';

export const openerTexts = definePageTexts({
  tr: { quickSearch: 'Hızlı arama' },
  en: { quickSearch: 'Quick search' },
  az: { quickSearch: 'Sürətli axtarış' },
});
