// Texts of the door through which records are opened from outside their page.
import { definePageTexts } from './pageTexts';

export const doorTexts = definePageTexts({
  tr: {
    notFound: 'Açılmak istenen kayıt bulunamadı.',
  },
  en: {
    notFound: 'The record to open was not found.',
  },
  az: {
    notFound: 'Açılması istənilən qeyd tapılmadı.',
  },
});
