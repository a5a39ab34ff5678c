// Tab labels, shared by the page frame and the tabs that show their title.
import { definePageTexts } from '@/lib/pageTexts';

export default definePageTexts({
  tr: {
    general: 'Genel',
    hours: 'Saatler',
    features: 'Özellikler',
    payment: 'Ödeme',
    gallery: 'Galeri',
    reviews: 'Yorumlar',
    'active-devices': 'Aktif cihazlar',
    about: 'Hakkında',
  },
  en: {
    general: 'General',
    hours: 'Hours',
    features: 'Features',
    payment: 'Payment',
    gallery: 'Gallery',
    reviews: 'Reviews',
    'active-devices': 'Active devices',
    about: 'About',
  },
  az: {
    general: 'Ümumi',
    hours: 'Saatlar',
    features: 'Xüsusiyyətlər',
    payment: 'Ödəniş',
    gallery: 'Qalereya',
    reviews: 'Rəylər',
    'active-devices': 'Aktiv cihazlar',
    about: 'Haqqında',
  },
});
