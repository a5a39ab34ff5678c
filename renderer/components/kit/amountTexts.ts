// Texts of the kit's amount field.
import { definePageTexts } from '@/lib/pageTexts';

export const amountTexts = definePageTexts({
  tr: {
    invalid: 'Geçerli bir tutar girin (ör. 1.250,50)',
    negative: 'Tutar eksi olamaz',
    fraction: 'Küsurat girilemez, tam sayı yazın',
    step: 'Yalnızca 0,50 TL adımlarla yazılabilir',
    zeroGroup: 'Ondalık için virgül yazın (ör. 0,250)',
  },
  en: {
    invalid: 'Enter a valid amount (e.g. 1.250,50)',
    negative: 'The amount cannot be negative',
    fraction: 'No fractions here, type a whole number',
    step: 'Only steps of 0,50 TL can be typed',
    zeroGroup: 'Use a comma for decimals (e.g. 0,250)',
  },
  az: {
    invalid: 'Düzgün məbləğ daxil edin (məs. 1.250,50)',
    negative: 'Məbləğ mənfi ola bilməz',
    fraction: 'Kəsr yazıla bilməz, tam ədəd yazın',
    step: 'Yalnız 0,50 TL addımlarla yazıla bilər',
    zeroGroup: 'Onluq hissə üçün vergül yazın (məs. 0,250)',
  },
});
