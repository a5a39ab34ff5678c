import { definePageTexts } from '@/lib/pageTexts';

export const contentAlertTexts = definePageTexts({
  tr: {
    title: 'İçerik Uyarıları',
    subtitle: 'Platform tarafından iletilen düzeltme uyarıları.',
    filterLabel: 'Durum',
    subject: 'Konu',
    loadFailed: 'Veriler yüklenemedi.',
    empty: 'Henüz içerik uyarısı yok.',
  },
  en: {
    title: 'Content alerts',
    subtitle: 'Correction alerts passed on by the platform.',
    filterLabel: 'Status',
    subject: 'Subject',
    loadFailed: 'Data could not be loaded.',
    empty: 'No content alerts yet.',
  },
  az: {
    title: 'Məzmun xəbərdarlıqları',
    subtitle: 'Platforma tərəfindən göndərilən düzəliş xəbərdarlıqları.',
    filterLabel: 'Status',
    subject: 'Mövzu',
    loadFailed: 'Məlumatlar yüklənmədi.',
    empty: 'Hələ məzmun xəbərdarlığı yoxdur.',
  },
});
