// Business categories: the catalogue, old ids mapped onto current ones, the
// check of a user's selection, and whether a category counts as a hotel.

export type CategoryScope = 'product' | 'service' | 'room';

export interface BusinessCategory {
  categoryId: string;
  parentCategoryId: string | null;
  name: { tr: string; en: string; az: string };
  icon: string;
  sortOrder: number;
  legacyIds?: string[];
  scopes?: CategoryScope[];
  isSelectable: boolean;
}

type CategoryRow = [
  string,
  string | null,
  string,
  string,
  string,
  string,
  number,
  string[],
  string[],
  boolean,
];

const CATEGORY_ROWS: readonly CategoryRow[] = [
  ["food_drink", null, "Yeme & İçme", "Food & Drink", "Yemək & İçki", "UtensilsCrossed", 10, ["restoran-kafe", "food-drink"], [], false],
  ["pet_animal", null, "Evcil Hayvan", "Pets", "Ev Heyvanları", "PawPrint", 20, ["evcil-hayvan", "pets", "ev-heyvani", "veteriner-petshop"], [], false],
  ["beauty_care", null, "Güzellik & Bakım", "Beauty & Care", "Gözəllik & Baxım", "Sparkles", 30, [], [], false],
  ["health", null, "Sağlık", "Health", "Səhiyyə", "HeartPulse", 40, [], [], false],
  ["home_auto", null, "Ev & Oto", "Home & Auto", "Ev & Avto", "Wrench", 50, [], [], false],
  ["cleaning_services", null, "Temizlik", "Cleaning", "Təmizlik", "SprayCan", 51, [], [], false],
  ["tech_repair", null, "Tamir & Teknik Servis", "Repair & Tech Service", "Təmir & Texniki Servis", "Smartphone", 52, [], [], false],
  ["mobility", null, "Ulaşım & Konaklama", "Mobility & Stay", "Nəqliyyat & Qalma", "BedDouble", 60, [], [], false],
  ["sports", null, "Spor & Aktivite", "Sports & Fitness", "İdman", "Dumbbell", 70, [], [], false],
  ["parking", null, "Otopark", "Parking", "Otopark", "ParkingCircle", 80, ["otopark"], [], false],
  ["construction_renovation", null, "İnşaat & Tadilat", "Construction & Renovation", "Tikinti & Təmir", "Hammer", 90, [], [], false],
  ["garden_outdoor", null, "Bahçe & Peyzaj", "Garden & Outdoor", "Bağ & Landşaft", "Trees", 100, [], [], false],
  ["education", null, "Eğitim & Kurs", "Education & Courses", "Təhsil & Kurs", "GraduationCap", 110, [], [], false],
  ["professional", null, "Profesyonel Hizmet", "Professional Services", "Peşəkar Xidmət", "Briefcase", 120, [], [], false],
  ["wedding_events", null, "Düğün & Organizasyon", "Wedding & Events", "Toy & Təşkilat", "PartyPopper", 130, [], [], false],
  ["restaurant", "food_drink", "Restoran", "Restaurant", "Restoran", "UtensilsCrossed", 11, ["restaurant", "restoran", "fastfood", "food_service"], ["product"], true],
  ["cafe", "food_drink", "Kafe", "Cafe", "Kafe", "Coffee", 12, ["cafe", "kafe", "pastane"], ["product"], true],
  ["bakery", "food_drink", "Fırın & Pastane", "Bakery", "Çörəkxana", "Croissant", 13, ["bakery", "firin", "pastane-firin"], ["product"], true],
  ["butcher", "food_drink", "Kasap & Şarküteri", "Butcher", "Qəssab", "Beef", 14, ["butcher", "kasap", "sarkuteri"], ["product"], true],
  ["grocery", "food_drink", "Market & Bakkal", "Grocery", "Market", "ShoppingBasket", 15, ["grocery", "market", "bakkal"], ["product"], true],
  ["veterinary", "pet_animal", "Veteriner", "Veterinary", "Veterinar", "Stethoscope", 21, ["veteriner", "vet", "vet_petshop"], ["service", "product"], true],
  ["petshop", "pet_animal", "Petshop", "Pet Shop", "Petshop", "PawPrint", 22, ["petshop", "pet-shop", "pet_shop"], ["service", "product"], true],
  ["barber", "beauty_care", "Berber & Kuaför", "Barber", "Bərbər", "Scissors", 31, ["barber", "berber", "kuafor"], ["service"], true],
  ["beauty_salon", "beauty_care", "Güzellik Salonu", "Beauty Salon", "Gözəllik Salonu", "Sparkles", 32, ["beauty", "guzellik", "guzellik-salonu"], ["service"], true],
  ["nail_salon", "beauty_care", "Manikür & Pedikür", "Nail Salon", "Manikür", "Paintbrush", 33, ["nail_salon", "manikur", "pedikur", "nail"], ["service"], true],
  ["spa_massage", "beauty_care", "SPA & Masaj", "SPA & Massage", "SPA & Masaj", "Flower2", 34, ["spa", "masaj", "massage", "spa_massage"], ["service"], true],
  ["health_clinic", "health", "Sağlık Merkezi", "Health Clinic", "Sağlamlıq Mərkəzi", "HeartPulse", 41, ["saglik-merkezi", "clinic"], ["service"], true],
  ["dental_clinic", "health", "Diş Kliniği", "Dental Clinic", "Diş Klinikası", "Stethoscope", 42, ["dental", "dis", "dis-klinigi"], ["service"], true],
  ["pharmacy", "health", "Eczane", "Pharmacy", "Aptek", "Pill", 43, ["pharmacy", "eczane", "aptek"], ["product"], true],
  ["physiotherapy", "health", "Fizik Tedavi", "Physiotherapy", "Fizioterapiya", "Activity", 44, ["physiotherapy", "fizik-tedavi", "fizyoterapi"], ["service"], true],
  ["optician", "health", "Gözlükçü & Optik", "Optician", "Optika", "Glasses", 45, ["optician", "gozlukcu", "optik"], ["product", "service"], true],
  ["home_cleaning", "cleaning_services", "Ev Temizliği", "Home Cleaning", "Ev Təmizliyi", "SprayCan", 51, ["cleaning", "temizlik", "home_cleaning"], ["service"], true],
  ["carpet_cleaning", "cleaning_services", "Halı & Koltuk Yıkama", "Carpet Cleaning", "Xalça Yuma", "Layers", 52, ["carpet_cleaning", "hali-yikama", "hali yikama", "halı yıkama"], ["service"], true],
  ["office_cleaning", "cleaning_services", "Ofis & İnşaat Sonrası Temizlik", "Office Cleaning", "Ofis Təmizliyi", "Building2", 53, ["office_cleaning", "ofis-temizlik", "insaat-sonrasi"], ["service"], true],
  ["shoe_repair", "tech_repair", "Ayakkabı & Deri Tamir", "Shoe Repair", "Ayaqqabı Təmiri", "Footprints", 54, ["shoe_repair", "ayakkabi-tamir", "ayakkabı tamir"], ["service"], true],
  ["phone_repair", "tech_repair", "Telefon & Tablet Tamir", "Phone Repair", "Telefon Təmiri", "Smartphone", 55, ["phone_repair", "telefon-tamir", "tablet-tamir"], ["service"], true],
  ["computer_repair", "tech_repair", "Bilgisayar Tamir", "Computer Repair", "Kompüter Təmiri", "Monitor", 56, ["computer_repair", "bilgisayar-tamir", "pc-tamir"], ["service"], true],
  ["appliance_repair", "tech_repair", "Beyaz Eşya & Kombi Servisi", "Appliance Repair", "Məişət Texnikası", "Refrigerator", 57, ["appliance_repair", "beyaz-esya", "kombi", "kombi-servis"], ["service"], true],
  ["auto_repair", "home_auto", "Oto Servis & Kaporta", "Auto Repair", "Avto Servis", "Car", 58, ["auto_repair", "oto", "oto-servis", "kaporta"], ["service"], true],
  ["plumbing", "home_auto", "Tesisatçı", "Plumbing", "Santexnik", "Pipette", 59, ["plumbing", "tesisat", "tesisatci"], ["service"], true],
  ["electrical", "home_auto", "Elektrikçi", "Electrical", "Elektrik", "Zap", 60, ["electrical", "elektrik", "elektrikci"], ["service"], true],
  ["painting", "home_auto", "Boya & Badana", "Painting", "Rəngsazlıq", "Paintbrush", 61, ["painting", "boya", "boyaci", "badana"], ["service"], true],
  ["locksmith", "home_auto", "Çilingir & Anahtar", "Locksmith", "Çilingər", "KeyRound", 62, ["locksmith", "cilingir", "anahtar"], ["service"], true],
  ["tailor", "tech_repair", "Terzi", "Tailor", "Tərzi", "Shirt", 63, ["tailor", "terzi"], ["service", "product"], true],
  ["repair", "tech_repair", "Tamir & Teknik Servis (Eski)", "Repair (Legacy)", "Təmir (Köhnə)", "Wrench", 64, ["repair", "tamir", "teknik-servis"], ["service"], false],
  ["taxi", "mobility", "Taksi", "Taxi", "Taksi", "CarTaxiFront", 71, ["taxi"], ["service"], true],
  ["hotel", "mobility", "Otel & Konaklama", "Hotel & Stay", "Otel", "BedDouble", 72, ["otel", "hotel", "konaklama"], ["room"], true],
  ["moving_service", "mobility", "Evden Eve Nakliyat", "Home Moving", "Evdən evə daşıma", "Truck", 73, ["nakliyat", "tasima", "evden-eve-nakliyat", "moving", "nakliye"], ["service"], true],
  ["car_rental", "mobility", "Araç Kiralama", "Car Rental", "Avto Kirayə", "CarFront", 74, ["car_rental", "arac-kiralama", "rent-a-car"], ["service"], true],
  ["gym", "sports", "Spor Salonu", "Gym", "İdman Zalı", "Dumbbell", 81, ["sport", "spor-salonu", "fitness"], ["service"], true],
  ["swimming_pool", "sports", "Yüzme Havuzu", "Swimming Pool", "Üzgüçülük Hovuzu", "Waves", 82, ["swimming_pool", "yuzme-havuzu", "havuz"], ["service"], true],
  ["martial_arts", "sports", "Dövüş Sanatları", "Martial Arts", "Döyüş İncəsənəti", "Swords", 83, ["martial_arts", "dovus-sanatlari", "kickboks", "karate"], ["service"], true],
  ["kids_play", "sports", "Oyun Parkı & Eğlence", "Kids Play", "Oyun Parkı", "Baby", 84, ["kids_play", "oyun-parki", "eglence-merkezi"], ["service"], true],
  ["parking_lot", "parking", "Otopark", "Parking", "Otopark", "ParkingCircle", 91, ["parking_lot"], ["service"], true],
  ["renovation", "construction_renovation", "Tadilat & Dekorasyon", "Renovation", "Təmirat", "PaintRoller", 101, ["renovation", "tadilat", "dekorasyon"], ["service"], true],
  ["carpentry", "construction_renovation", "Marangoz & Ahşap", "Carpentry", "Dülgərlik", "Axe", 102, ["carpentry", "marangoz", "ahsap"], ["service"], true],
  ["glass_aluminum", "construction_renovation", "Cam & Alüminyum", "Glass & Aluminum", "Şüşə & Alüminium", "PanelTop", 103, ["glass_aluminum", "cam", "aluminyum"], ["service"], true],
  ["roofing", "construction_renovation", "Çatı & İzolasyon", "Roofing", "Dam", "Home", 104, ["roofing", "cati", "izolasyon"], ["service"], true],
  ["landscaping", "garden_outdoor", "Peyzaj & Bahçe Bakım", "Landscaping", "Landşaft", "Shovel", 111, ["landscaping", "peyzaj", "bahce"], ["service"], true],
  ["pool_service", "garden_outdoor", "Havuz Bakım", "Pool Service", "Hovuz Xidməti", "Waves", 112, ["pool_service", "havuz-bakim"], ["service"], true],
  ["pest_control", "garden_outdoor", "Haşere & İlaçlama", "Pest Control", "Zərərverən", "Bug", 113, ["pest_control", "ilaclama", "hasere"], ["service"], true],
  ["driving_school", "education", "Sürücü Kursu", "Driving School", "Sürücülük Kursu", "Car", 121, ["driving_school", "surucu-kursu", "ehliyet"], ["service"], true],
  ["language_course", "education", "Dil Kursu", "Language Course", "Dil Kursu", "Languages", 122, ["language_course", "dil-kursu"], ["service"], true],
  ["music_lessons", "education", "Müzik Dersi", "Music Lessons", "Musiqi Dərsi", "Music", 123, ["music_lessons", "muzik-dersi"], ["service"], true],
  ["accounting", "professional", "Muhasebe & Mali Müşavir", "Accounting", "Mühasibat", "Calculator", 131, ["accounting", "muhasebe", "mali-musavir"], ["service"], true],
  ["legal", "professional", "Hukuk & Avukat", "Legal", "Hüquq", "Scale", 132, ["legal", "avukat", "hukuk"], ["service"], true],
  ["real_estate", "professional", "Emlak", "Real Estate", "Daşınmaz Əmlak", "Building", 133, ["real_estate", "emlak"], ["service"], true],
  ["insurance", "professional", "Sigorta", "Insurance", "Sığorta", "Shield", 134, ["insurance", "sigorta"], ["service"], true],
  ["photography", "wedding_events", "Fotoğraf & Video", "Photography", "Fotoqrafiya", "Camera", 141, ["photography", "fotograf", "video-cekimi"], ["service"], true],
  ["catering_event", "wedding_events", "Catering & Yemek", "Event Catering", "Catering", "ChefHat", 142, ["catering_event", "catering", "dugun-yemek"], ["service"], true],
  ["dj_sound", "wedding_events", "DJ & Ses Sistemi", "DJ & Sound", "DJ", "Speaker", 143, ["dj_sound", "dj", "ses-sistemi"], ["service"], true],
];

export const businessCategories: readonly BusinessCategory[] = CATEGORY_ROWS.map(
  ([categoryId, parentCategoryId, tr, en, az, icon, sortOrder, legacyIds, scopes, isSelectable]) => ({
    categoryId,
    parentCategoryId,
    name: { tr, en, az },
    icon,
    sortOrder,
    ...(legacyIds.length ? { legacyIds } : {}),
    ...(scopes.length ? { scopes: scopes as CategoryScope[] } : {}),
    isSelectable,
  }),
);

export const categoryAliases: Readonly<Record<string, string>> = {
  health: 'health_clinic',
  saglik: 'health_clinic',
  sports: 'gym',
  spor: 'gym',
  parking: 'parking_lot',
  cleaning: 'home_cleaning',
  temizlik: 'home_cleaning',
  repair: 'phone_repair',
  tamir: 'phone_repair',
};

export const maxBusinessCategories = 3;

const byId = new Map(businessCategories.map((c) => [c.categoryId, c]));

// Ids first, then legacy ids; the first record in catalogue order keeps a key.
const lookup = new Map<string, string>();
for (const c of businessCategories) lookup.set(c.categoryId.toLowerCase(), c.categoryId);
for (const c of businessCategories) {
  for (const legacy of c.legacyIds ?? []) {
    const key = legacy.toLowerCase();
    if (!lookup.has(key)) lookup.set(key, c.categoryId);
  }
}

function aliasOf(key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(categoryAliases, key) ? categoryAliases[key] : undefined;
}

function selectableLeaf(id: string): boolean {
  const c = byId.get(id);
  return !!c && c.isSelectable && !!c.parentCategoryId;
}

export function canonicalCategory(text: unknown): string | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const trimmed = text.trim();
  const key = trimmed.toLowerCase();
  const alias = aliasOf(key);
  if (alias) return alias;
  const id = lookup.get(key);
  if (id) {
    const c = byId.get(id)!;
    if (!c.parentCategoryId && !c.isSelectable) return aliasOf(id) ?? id;
    if (!c.isSelectable && aliasOf(id)) return aliasOf(id)!;
    return id;
  }
  return byId.has(trimmed) ? trimmed : null;
}

export function isSelectableCategory(id: unknown): boolean {
  return typeof id === 'string' && selectableLeaf(id);
}

export { isHotelCategory } from './hotelCategory';

export interface CategoryGroup extends BusinessCategory {
  children: BusinessCategory[];
}

const bySortOrder = (a: BusinessCategory, b: BusinessCategory) => a.sortOrder - b.sortOrder;

export const categoryTree: readonly CategoryGroup[] = businessCategories
  .filter((c) => !c.parentCategoryId)
  .sort(bySortOrder)
  .map((group) => ({
    ...group,
    children: businessCategories
      .filter((c) => c.parentCategoryId === group.categoryId)
      .sort(bySortOrder),
  }));

export interface CategorizedBusiness {
  categoryIds?: unknown;
  categoryId?: unknown;
  primaryCategoryId?: unknown;
}

export function normalizeBusinessCategories(business: CategorizedBusiness): {
  categoryIds: string[];
  primaryCategoryId: string;
  categoryId: string;
} {
  const raw: unknown[] = [];
  if (Array.isArray(business.categoryIds)) raw.push(...business.categoryIds);
  raw.push(business.categoryId);
  const kept: string[] = [];
  for (const value of raw) {
    const id = canonicalCategory(value);
    if (id && selectableLeaf(id) && !kept.includes(id)) kept.push(id);
  }
  const fallback = canonicalCategory(business.categoryId) ?? kept[0] ?? 'restaurant';
  const categoryIds = kept.length ? kept : [fallback];
  const wanted = business.primaryCategoryId;
  const primary =
    typeof wanted === 'string' && categoryIds.includes(wanted) ? wanted : categoryIds[0];
  return { categoryIds, primaryCategoryId: primary, categoryId: primary };
}

export type CategorySelection =
  | { ok: true; categoryIds: string[]; primaryCategoryId: string }
  | { ok: false; error: string };

// Shown to the user as the service words them; the settings page has no
// translations of its own for these.
export const CATEGORY_ERRORS = {
  none: 'En az bir kategori seçmelisiniz.',
  tooMany: 'En fazla 3 kategori seçebilirsiniz.',
  invalid: 'Geçersiz kategori: ',
  sameGroup: 'Aynı üst kategoriden yalnızca bir alt kategori seçilebilir.',
} as const;

export function validateCategorySelection(selected: unknown, wantedPrimary?: unknown): CategorySelection {
  const list = Array.isArray(selected) ? selected : [];
  if (list.length === 0) return { ok: false, error: CATEGORY_ERRORS.none };
  if (list.length > maxBusinessCategories) return { ok: false, error: CATEGORY_ERRORS.tooMany };
  const ids: string[] = [];
  const groups = new Set<string>();
  for (const value of list) {
    const id = canonicalCategory(value);
    if (!id || !selectableLeaf(id)) {
      return { ok: false, error: CATEGORY_ERRORS.invalid + String(value) };
    }
    if (ids.includes(id)) continue;
    const group = byId.get(id)!.parentCategoryId!;
    if (groups.has(group)) return { ok: false, error: CATEGORY_ERRORS.sameGroup };
    groups.add(group);
    ids.push(id);
  }
  const primary =
    typeof wantedPrimary === 'string' && ids.includes(wantedPrimary) ? wantedPrimary : ids[0];
  return { ok: true, categoryIds: ids, primaryCategoryId: primary };
}
