// Texts of the kit's amount field.
import { definePageTexts } from '@/lib/pageTexts';

export const amountTexts = definePageTexts({
  tr: {
    invalid: 'Geçerli bir tutar girin (ör. 1.250,50)',
    negative: 'Tutar eksi olamaz',
    fraction: 'Küsurat girilemez, tam sayı yazın',
    step: 'Yalnızca 0,50 TL adımlarla yazılabilir',
  },
  en: {
    invalid: 'Enter a valid amount (e.g. 1.250,50)',
    negative: 'The amount cannot be negative',
    fraction: 'No fractions here, type a whole number',
    step: 'Only steps of 0,50 TL can be typed',
  },
  az: {
    invalid: 'Düzgün məbləğ daxil edin (məs. 1.250,50)',
    negative: 'Məbləğ mənfi ola bilməz',
    fraction: 'Kəsr yazıla bilməz, tam ədəd yazın',
    step: 'Yalnız 0,50 TL addımlarla yazıla bilər',
  },
});
