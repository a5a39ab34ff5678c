// The room amenity catalogue (the Turkish label is the stored value) and the
// property facility catalogue (stored by id), with their names in the three
// panel languages.

type Names = { tr: string; en: string; az: string };

export interface AmenityEntry {
  id: string;
  group: string;
  /** The stored value. */
  label: string;
  names: Names;
  aliases: readonly string[];
}

export interface CatalogueGroup {
  id: string;
  names: Names;
}

export const AMENITY_GROUPS: readonly CatalogueGroup[] = [
  { id: 'basic', names: { tr: 'Temel', en: 'Essentials', az: 'Əsas' } },
  { id: 'bathroom', names: { tr: 'Banyo & wellness', en: 'Bathroom & wellness', az: 'Hamam & wellness' } },
  { id: 'view', names: { tr: 'Manzara & alan', en: 'View & space', az: 'Mənzərə & sahə' } },
  { id: 'comfort', names: { tr: 'Konfor & hizmet', en: 'Comfort & service', az: 'Rahatlıq & xidmət' } },
  { id: 'policy', names: { tr: 'Politika & erişim', en: 'Policy & access', az: 'Qaydalar & əlçatanlıq' } },
  { id: 'comfort_items', names: { tr: 'Yatak & konfor', en: 'Bed & comfort', az: 'Çarpayı & rahatlıq' } },
  { id: 'safety', names: { tr: 'Güvenlik', en: 'Safety', az: 'Təhlükəsizlik' } },
  { id: 'connectivity', names: { tr: 'Bağlantı & eğlence', en: 'Connectivity & entertainment', az: 'Bağlantı & əyləncə' } },
];

const a = (group: string, id: string, label: string, en: string, az: string, aliases: string[]): AmenityEntry => ({
  id,
  group,
  label,
  names: { tr: label, en, az },
  aliases,
});

export const roomAmenities: readonly AmenityEntry[] = [
  a('basic', 'wifi', 'WiFi', 'Wi-Fi', 'Wi-Fi', ['wifi', 'wi-fi', 'internet', 'ücretsiz wifi']),
  a('basic', 'ac', 'Klima', 'Air conditioning', 'Kondisioner', ['klima', 'air conditioning', 'air-conditioning']),
  a('basic', 'smart_tv', 'Smart TV', 'Smart TV', 'Smart TV', ['smart tv', 'televizyon', 'tv']),
  a('basic', 'minibar', 'Mini Bar', 'Minibar', 'Minibar', ['mini bar', 'minibar']),
  a('basic', 'safe', 'Kasa', 'Safe', 'Seyf', ['kasa', 'safe']),
  a('basic', 'hair_dryer', 'Saç Kurutma Makinesi', 'Hair dryer', 'Saç quruducusu', ['saç kurutma', 'hair dryer']),
  a('bathroom', 'jacuzzi', 'Jakuzi', 'Jacuzzi', 'Jakuzi', ['jakuzi', 'jacuzzi']),
  a('bathroom', 'shower', 'Duş', 'Shower', 'Duş', ['duş', 'shower']),
  a('bathroom', 'bathtub', 'Küvet', 'Bathtub', 'Vanna', ['küvet', 'bathtub']),
  a('bathroom', 'spa', 'SPA erişimi', 'Spa access', 'Spa girişi', ['spa']),
  a('view', 'sea_view', 'Deniz Manzarası', 'Sea view', 'Dəniz mənzərəsi', ['deniz manzarası', 'sea view']),
  a('view', 'city_view', 'Şehir Manzarası', 'City view', 'Şəhər mənzərəsi', ['şehir manzarası', 'city view']),
  a('view', 'balcony', 'Balkon', 'Balcony', 'Balkon', ['balkon', 'balcony']),
  a('view', 'terrace', 'Teras', 'Terrace', 'Teras', ['teras', 'terrace']),
  a('comfort', 'breakfast', 'Kahvaltı dahil', 'Breakfast included', 'Səhər yeməyi daxil', ['kahvaltı', 'breakfast included']),
  a('comfort', 'room_service', 'Oda servisi', 'Room service', 'Otaq xidməti', ['oda servisi', 'room service']),
  a('comfort', 'iron', 'Ütü', 'Iron', 'Ütü', ['ütü', 'iron']),
  a('comfort', 'desk', 'Çalışma masası', 'Work desk', 'İş masası', ['çalışma masası', 'desk']),
  a('comfort', 'sofa', 'Oturma alanı', 'Seating area', 'Oturma sahəsi', ['kanepe', 'sofa']),
  a('comfort', 'parking', 'Otopark', 'Parking', 'Parklanma', ['otopark', 'parking']),
  a('comfort', 'gym', 'Fitness', 'Gym', 'İdman zalı', ['fitness', 'spor salonu', 'gym']),
  a('policy', 'accessible', 'Engelli erişimi', 'Wheelchair accessible', 'Əlil arabası ilə əlçatan', ['engelli', 'wheelchair', 'accessible']),
  a('policy', 'pet_friendly', 'Evcil hayvan izni', 'Pets allowed', 'Ev heyvanına icazə', ['evcil hayvan', 'pet friendly']),
  a('policy', 'non_smoking', 'Sigara içilmez', 'Non-smoking', 'Siqaret çəkmək qadağan', ['sigara içilmez', 'non smoking']),
  a('policy', 'soundproof', 'Ses yalıtımı', 'Soundproofing', 'Səs izolyasiyası', ['ses yalıtımı', 'soundproof']),
  a('comfort_items', 'robe', 'Bornoz', 'Bathrobe', 'Xalat', ['bornoz', 'robe']),
  a('comfort_items', 'slippers', 'Terlikler', 'Slippers', 'Terliklər', ['terlik', 'terlikler', 'slippers']),
  a('comfort_items', 'kettle', 'Çay/Kahve Makinesi', 'Tea/coffee maker', 'Çay/qəhvə aparatı', ['kettle', 'çay makinesi', 'kahve makinesi', 'nespresso']),
  a('comfort_items', 'toiletries', 'Tuvalet Malzemeleri Seti', 'Toiletries set', 'Hamam ləvazimatı dəsti', ['toiletries', 'tuvalet malzemeleri', 'şampuan', 'sabun seti']),
  a('comfort_items', 'bottle_water', 'Şişe Su', 'Bottled water', 'Şüşə su', ['şişe su', 'su', 'bottle water']),
  a('comfort_items', 'baby_crib', 'Bebek Karyolası', 'Baby crib', 'Uşaq çarpayısı', ['bebek yatağı', 'baby crib', 'crib', 'karyola']),
  a('comfort_items', 'sofa_bed', 'Çekyat', 'Sofa bed', 'Divan-çarpayı', ['çekyat', 'sofa bed', 'katlanır yatak']),
  a('comfort_items', 'hypoallergenic', 'Hipoalerjenik Yastık', 'Hypoallergenic pillow', 'Hipoallergen yastıq', ['hipoalerjenik', 'hypoallergenic', 'alerji yastık']),
  a('safety', 'smoke_detector', 'Duman Dedektörü', 'Smoke detector', 'Tüstü detektoru', ['duman dedektörü', 'smoke detector', 'duman alarm']),
  a('safety', 'fire_extinguisher', 'Yangın Söndürücü', 'Fire extinguisher', 'Yanğınsöndürən', ['yangın söndürücü', 'fire extinguisher']),
  a('safety', 'keycard', 'Kart Anahtarlı Giriş', 'Keycard entry', 'Kart açarlı giriş', ['kart anahtar', 'keycard', 'elektronik kart', 'card key']),
  a('safety', 'laptop_safe', 'Dizüstü Bilgisayar Kasası', 'Laptop safe', 'Noutbuk seyfi', ['laptop kasa', 'laptop safe', 'dizüstü kasa']),
  a('safety', 'first_aid', 'İlk Yardım Kiti', 'First aid kit', 'İlk yardım dəsti', ['ilk yardım', 'first aid']),
  a('connectivity', 'phone', 'Telefon', 'Telephone', 'Telefon', ['telefon', 'oda telefonu', 'phone']),
  a('connectivity', 'streaming', 'Netflix / Streaming', 'Netflix / streaming', 'Netflix / strim', ['netflix', 'streaming', 'dijital tv', 'internet tv']),
  a('connectivity', 'wake_up_service', 'Uyandırma Servisi', 'Wake-up service', 'Oyatma xidməti', ['uyandırma', 'wake up', 'alarm servisi']),
  a('connectivity', 'universal_adapter', 'Üniversal Adaptör', 'Universal adapter', 'Universal adapter', ['adaptör', 'universal adapter', 'çoklu priz']),
];

export interface FacilityEntry {
  id: string;
  group: string;
  names: Names;
}

export const FACILITY_GROUPS: readonly CatalogueGroup[] = [
  { id: 'parking', names: { tr: 'Park & Ulaşım', en: 'Parking & transport', az: 'Parklanma & nəqliyyat' } },
  { id: 'food', names: { tr: 'Yiyecek & İçecek', en: 'Food & drink', az: 'Yemək & içki' } },
  { id: 'wellness', names: { tr: 'Sağlık & Spor', en: 'Health & fitness', az: 'Sağlamlıq & idman' } },
  { id: 'services', names: { tr: 'Hizmetler', en: 'Services', az: 'Xidmətlər' } },
  { id: 'access', names: { tr: 'Erişim', en: 'Accessibility', az: 'Əlçatanlıq' } },
];

const f = (group: string, id: string, tr: string, en: string, az: string): FacilityEntry => ({ id, group, names: { tr, en, az } });

export const hotelFacilities: readonly FacilityEntry[] = [
  f('parking', 'free_parking', 'Ücretsiz otopark', 'Free parking', 'Pulsuz parklanma'),
  f('parking', 'paid_parking', 'Ücretli otopark', 'Paid parking', 'Ödənişli parklanma'),
  f('parking', 'airport_shuttle', 'Havalimanı transferi', 'Airport shuttle', 'Hava limanı transferi'),
  f('parking', 'ev_charging', 'Elektrikli araç şarjı', 'EV charging', 'Elektromobil şarjı'),
  f('food', 'breakfast_included', 'Kahvaltı dahil', 'Breakfast included', 'Səhər yeməyi daxil'),
  f('food', 'breakfast_optional', 'Kahvaltı ücretli', 'Breakfast at extra cost', 'Səhər yeməyi ödənişli'),
  f('food', 'restaurant', 'Restoran', 'Restaurant', 'Restoran'),
  f('food', 'bar', 'Bar / Lounge', 'Bar / lounge', 'Bar / lounge'),
  f('wellness', 'swimming_pool', 'Yüzme havuzu', 'Swimming pool', 'Üzgüçülük hovuzu'),
  f('wellness', 'fitness', 'Fitness merkezi', 'Fitness centre', 'Fitnes mərkəzi'),
  f('wellness', 'spa', 'Spa', 'Spa', 'Spa'),
  f('wellness', 'sauna', 'Sauna', 'Sauna', 'Sauna'),
  f('services', 'free_wifi', 'Ücretsiz Wi-Fi', 'Free Wi-Fi', 'Pulsuz Wi-Fi'),
  f('services', 'front_desk_24h', '24 saat resepsiyon', '24-hour front desk', '24 saat resepsiya'),
  f('services', 'concierge', 'Concierge', 'Concierge', 'Konsyerj'),
  f('services', 'laundry', 'Çamaşırhane', 'Laundry', 'Camaşırxana'),
  f('services', 'business_center', 'İş merkezi', 'Business centre', 'Biznes mərkəzi'),
  f('services', 'bicycle_rental', 'Bisiklet kiralama', 'Bicycle rental', 'Velosiped icarəsi'),
  f('services', 'atm', 'ATM', 'ATM', 'Bankomat'),
  f('access', 'elevator', 'Asansör', 'Lift', 'Lift'),
  f('access', 'pet_friendly', 'Evcil hayvan dostu', 'Pet friendly', 'Ev heyvanları üçün uyğun'),
  f('access', 'accessible', 'Engelli erişimi', 'Wheelchair accessible', 'Əlil arabası ilə əlçatan'),
];

/** A catalogue name in the language, Turkish when the language has none. */
export function nameIn(names: Names, language: string): string {
  return (language === 'en' || language === 'az' ? names[language] : '') || names.tr;
}
