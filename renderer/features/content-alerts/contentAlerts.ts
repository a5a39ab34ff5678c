// The content alerts page's rules: the filter, and the texts of statuses,
// targets and report reasons in the panel language (an unknown code is
// shown as it came), and the creation time in the language's locale.
import { formatDateTime } from '@/lib/dates';

type Lang = 'tr' | 'en' | 'az';
type Words = Record<Lang, string>;
const w = (tr: string, en: string, az: string): Words => ({ tr, en, az });

export const ALERT_FILTERS = ['all', 'escalated_to_vendor', 'reviewing', 'resolved', 'dismissed'] as const;
export type AlertFilter = (typeof ALERT_FILTERS)[number];

export { AlertsAnswer, type ContentAlert } from '@/features/content-alerts/answer';

export const alertStatuses: Record<string, Words> = {
  all: w('Tümü', 'All', 'Hamısı'),
  open: w('Açık', 'Open', 'Açıq'),
  reviewing: w('İnceleniyor', 'Under review', 'Baxılır'),
  escalated_to_vendor: w('Düzeltme gerekli', 'Needs a fix', 'Düzəliş lazımdır'),
  resolved: w('Sonuçlandı', 'Resolved', 'Nəticələndi'),
  dismissed: w('Kapatıldı', 'Dismissed', 'Bağlandı'),
};

export const alertTargets: Record<string, Words> = {
  business: w('İşletme', 'Business', 'Biznes'),
  product: w('Ürün', 'Product', 'Məhsul'),
  service: w('Hizmet', 'Service', 'Xidmət'),
  room: w('Oda', 'Room', 'Otaq'),
  'business-package': w('Hizmet Paketi', 'Service package', 'Xidmət paketi'),
  review: w('Yorum', 'Review', 'Rəy'),
  'chat-message': w('Mesaj', 'Message', 'Mesaj'),
};

export const reportReasons: Record<string, Words> = {
  appears_unavailable: w('Stokta yok görünüyor', 'Appears out of stock', 'Stokda yoxdur kimi görünür'),
  business_closed: w('Bu işletme kapandı', 'This business has closed', 'Bu biznes bağlanıb'),
  cannot_book: w('Randevu alınamıyor', 'Cannot book an appointment', 'Görüş təyin etmək olmur'),
  cannot_reserve: w('Rezervasyon yapılamıyor', 'Cannot make a reservation', 'Rezervasiya etmək olmur'),
  false_information: w('Yanlış veya yanıltıcı bilgi', 'False or misleading information', 'Yanlış və ya çaşdırıcı məlumat'),
  harassment: w('Taciz veya tehdit', 'Harassment or threat', 'Təqib və ya təhdid'),
  high_delivery_time: w('Teslimat süresi yüksek', 'Delivery time is too long', 'Çatdırılma müddəti uzundur'),
  high_min_order: w('Minimum sepet tutarı yüksek', 'Minimum basket amount is too high', 'Minimum səbət məbləği yüksəkdir'),
  hours_mismatch: w('Çalışma saatlerine uyumsuzluk / kapalı', 'Does not keep its hours / closed', 'İş saatlərinə uyğunsuzluq / bağlıdır'),
  incomplete_package: w('Paket içeriği eksik', 'Package contents incomplete', 'Paketin tərkibi natamamdır'),
  insufficient_description: w('Ürün açıklamaları yetersiz', 'Product descriptions insufficient', 'Məhsul təsvirləri kifayət deyil'),
  insufficient_options: w('Malzeme/porsiyon opsiyonları yetersiz', 'Ingredient/portion options insufficient', 'İnqrediyent/porsiya seçimləri kifayət deyil'),
  misleading_profile: w('Profil bilgileri yanıltıcı', 'Profile information is misleading', 'Profil məlumatı çaşdırıcıdır'),
  misleading_scope: w('Hizmet kapsamı yanıltıcı', 'Service scope is misleading', 'Xidmətin əhatəsi çaşdırıcıdır'),
  not_a_real_person: w('Gerçek bir kişi/işletme değil', 'Not a real person/business', 'Real şəxs/biznes deyil'),
  not_the_owner: w('Bu işletme benim — kaydı devralmak istiyorum', 'This business is mine — I want to take over the listing', 'Bu biznes mənimdir — qeydi öz üzərimə götürmək istəyirəm'),
  offensive_content: w('Uygunsuz veya rahatsız edici içerik', 'Inappropriate or offensive content', 'Uyğunsuz və ya narahatedici məzmun'),
  offensive_language: w('Hakaret veya saldırgan dil', 'Insults or abusive language', 'Təhqir və ya aqressiv dil'),
  other: w('Diğer', 'Other', 'Digər'),
  personal_data: w('Kişisel bilgi paylaşımı', 'Sharing of personal data', 'Şəxsi məlumat paylaşımı'),
  scam_attempt: w('Dolandırıcılık girişimi', 'Scam attempt', 'Dələduzluq cəhdi'),
  sexual_content: w('Cinsel içerik', 'Sexual content', 'Cinsi məzmun'),
  spam_or_ad: w('Spam veya reklam', 'Spam or advertising', 'Spam və ya reklam'),
  unfair_price: w('Haksız fiyatlandırma / yüksek fiyat', 'Unfair pricing / high price', 'Ədalətsiz qiymət / yüksək qiymət'),
  wrong_availability: w('Müsaitlik bilgisi yanlış', 'Availability information is wrong', 'Əlçatanlıq məlumatı yanlışdır'),
  wrong_category: w('Yanlış kategoride', 'In the wrong category', 'Yanlış kateqoriyadadır'),
  wrong_duration: w('Süre veya slot bilgisi yanlış', 'Duration or slot information is wrong', 'Müddət və ya slot məlumatı yanlışdır'),
  wrong_images: w('Ürün görselleri hatalı/eksik', 'Product images wrong/missing', 'Məhsul şəkilləri səhv/natamamdır'),
  wrong_information: w('Bilgiler yanlış — düzeltilmesini istiyorum', 'Information is wrong — I want it corrected', 'Məlumat yanlışdır — düzəldilməsini istəyirəm'),
  wrong_location: w('Yanlış adres veya konum', 'Wrong address or location', 'Yanlış ünvan və ya məkan'),
  wrong_options: w('Ürün seçenekleri eksik / hatalı', 'Product options missing / wrong', 'Məhsul seçimləri natamam / səhvdir'),
  wrong_photos: w('Fotoğraf veya oda bilgisi eksik/hatalı', 'Photos or room information missing/wrong', 'Foto və ya otaq məlumatı natamam/səhvdir'),
  wrong_price: w('Fiyat bilgisi hatalı', 'Price information is wrong', 'Qiymət məlumatı səhvdir'),
  wrong_price_capacity: w('Fiyat veya kapasite bilgisi hatalı', 'Price or capacity information is wrong', 'Qiymət və ya tutum məlumatı səhvdir'),
};

function lang(language: unknown): Lang {
  return language === 'en' || language === 'az' ? language : 'tr';
}

const own = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** The text of a code in a table, or the code itself when the table does not know it. */
export function tableText(table: Record<string, Words>, code: unknown, language: unknown): string {
  const key = typeof code === 'string' ? code : code == null ? '' : String(code);
  return own(table, key) ? table[key][lang(language)] : key;
}

/** The read's path: every alert, or those of one status. */
export function alertsPath(businessId: string, filter: AlertFilter): string {
  const base = `/api/vendor/content-reports?businessId=${encodeURIComponent(businessId)}`;
  return filter === 'all' ? base : `${base}&status=${encodeURIComponent(filter)}`;
}

/**
 * Day, short month, year, hour and minute of the Istanbul time, in the
 * language's style; the raw text when unreadable. The month names come from
 * date-fns, since a browser's own locale data may lack Azerbaijani ("M12").
 */
export function formatAlertTime(value: unknown, language: unknown): string {
  const raw = typeof value === 'string' ? value : value == null ? '' : String(value);
  const d = new Date(raw);
  if (raw === '' || Number.isNaN(d.getTime())) return raw;
  const code = lang(language);
  return formatDateTime(d, code === 'en' ? 'MMM d, yyyy, h:mm a' : 'd MMM yyyy HH:mm', code);
}
