// Texts of the kit's time field.
import { definePageTexts } from '@/lib/pageTexts';

export const timeTexts = definePageTexts({
  tr: { unread: 'Saat okunamadı (ör. 17:30)' },
  en: { unread: 'The time could not be read (e.g. 17:30)' },
  az: { unread: 'Saat oxunmadı (məs. 17:30)' },
});
