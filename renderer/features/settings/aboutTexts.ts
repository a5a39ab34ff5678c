import { definePageTexts } from '@/lib/pageTexts';

export default definePageTexts({
  tr: { product: 'Movark Masaüstü', version: 'Sürüm {version}' },
  en: { product: 'Movark Desktop', version: 'Version {version}' },
  az: { product: 'Movark Masaüstü', version: 'Versiya {version}' },
});
