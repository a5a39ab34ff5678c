// The shell's marks that tours point at, small enough for the first load.
import type { PageId } from './panel';

/** The sidebar entry of each page a tour can point at. */
export const sidebarTourIds: Partial<Record<PageId, string>> = {
  dashboard: 'nav-dashboard',
  urunler: 'nav-products-services',
  siparisler: 'nav-orders',
  pos: 'nav-pos',
  'qr-menu': 'nav-qr-menu',
  randevular: 'nav-appointments',
  musteriler: 'nav-customers',
  'teslimat-bolgeleri': 'nav-delivery-zones',
  'servis-takip': 'nav-service-tracking',
  otopark: 'nav-parking',
  kampanyalar: 'nav-campaigns',
  subeler: 'nav-branches',
  'hesap-analitik': 'nav-analytics',
  mesajlar: 'nav-messages',
  'askida-urun': 'nav-suspended-product',
  taksi: 'nav-taxi',
  calisanlar: 'nav-staff',
  ayarlar: 'nav-settings',
  otel: 'nav-hotel-dashboard',
};
