import { definePageTexts } from '@/lib/pageTexts';

// The count word of a single item, where the language has one.
export default definePageTexts({
  tr: { itemOne: 'ürün' },
  en: { itemOne: 'item' },
  az: { itemOne: 'məhsul' },
});
