// The guided tours' texts. Loaded with the tour definitions, never in the
// first load. Keys: the card's controls, the general tour, the steps every
// page tour shares, then per page "<key>Short"/"<key>Summary" and per step
// "<key>Title"/"<key>Text" (the key a step names in lib/tours.ts).
import { definePageTexts } from './pageTexts';

const tr = {
  stepOf: 'Adım {0} / {1}',
  back: 'Geri',
  skip: 'Atla',
  next: 'İleri',
  finish: 'Bitir',
  close: 'Turu kapat',
  dialogLabel: 'Panel turu',

  businessContextTitle: 'İşletme ve şube seçimi',
  businessContextText: 'Çalıştığınız işletmeyi ve şubeyi buradan seçin. Paneldeki tüm sayfalar bu seçime göre dolar.',
  generalDashboardTitle: 'Ana sayfa',
  generalDashboardText: 'Günün özeti, bekleyen işler ve hızlı geçişler ana sayfada toplanır.',
  generalAssistantTitle: 'Asistan',
  generalAssistantText: 'Takıldığınız yerde asistana sorun; sayfa turlarını ve adım adım rehberleri oradan başlatabilirsiniz.',

  contentTitle: 'Sayfa içeriği',
  contentText: 'Sayfanın asıl çalışma alanı burası. Listeler, formlar ve özetler bu bölümde yer alır.',
  assistantTitle: 'Yardım her zaman yanınızda',
  assistantText: 'Bu sayfada bir şeyi bulamazsanız asistana yazın ya da "Burası ne?" ile bir alanı sorun.',

  dashboardShort: 'Ana sayfa',
  dashboardSummary: 'İşletmenizin günlük özeti: randevular, siparişler, ciro ve hızlı geçişler.',
  dashboardStatsTitle: 'Günün rakamları',
  dashboardStatsText: 'Bugünkü randevular, bekleyen siparişler, günlük ciro ve müşteri sayısı burada görünür.',
  dashboardTilesTitle: 'Hızlı geçişler',
  dashboardTilesText: 'Sık kullandığınız sayfalara bu kutucuklardan tek tıkla geçin; sayılar bekleyen işleri gösterir.',
  dashboardRecentOrdersTitle: 'Son siparişler',
  dashboardRecentOrdersText: 'En yeni siparişler durumlarıyla listelenir. "Tümünü gör" ile sipariş sayfasına geçersiniz.',
};

export type TourTexts = typeof tr;

export default definePageTexts<TourTexts>({
  tr,
  en: {
    stepOf: 'Step {0} / {1}',
    back: 'Back',
    skip: 'Skip',
    next: 'Next',
    finish: 'Finish',
    close: 'Close tour',
    dialogLabel: 'Panel tour',

    businessContextTitle: 'Business and branch',
    businessContextText: 'Choose the business and branch you work on here. Every page of the panel follows this choice.',
    generalDashboardTitle: 'Home',
    generalDashboardText: 'The summary of the day, pending work and quick links are gathered on the home page.',
    generalAssistantTitle: 'Assistant',
    generalAssistantText: 'Ask the assistant whenever you are stuck; page tours and step-by-step guides start from there.',

    contentTitle: 'Page content',
    contentText: 'This is the page’s working area. Lists, forms and summaries live here.',
    assistantTitle: 'Help is always at hand',
    assistantText: 'If you cannot find something on this page, write to the assistant or ask about an area with "What is this?".',

    dashboardShort: 'Home',
    dashboardSummary: 'Your business’s daily summary: appointments, orders, revenue and quick links.',
    dashboardStatsTitle: 'Today’s figures',
    dashboardStatsText: 'Today’s appointments, pending orders, daily revenue and the number of customers appear here.',
    dashboardTilesTitle: 'Quick links',
    dashboardTilesText: 'Jump to the pages you use most with one click; the numbers show pending work.',
    dashboardRecentOrdersTitle: 'Recent orders',
    dashboardRecentOrdersText: 'The newest orders are listed with their status. "See all" takes you to the orders page.',
  },
  az: {
    stepOf: 'Addım {0} / {1}',
    back: 'Geri',
    skip: 'Keç',
    next: 'İrəli',
    finish: 'Bitir',
    close: 'Turu bağla',
    dialogLabel: 'Panel turu',

    businessContextTitle: 'Biznes və filial seçimi',
    businessContextText: 'İşlədiyiniz biznesi və filialı buradan seçin. Paneldəki bütün səhifələr bu seçimə görə dolur.',
    generalDashboardTitle: 'Ana səhifə',
    generalDashboardText: 'Günün xülasəsi, gözləyən işlər və sürətli keçidlər ana səhifədə toplanır.',
    generalAssistantTitle: 'Assistent',
    generalAssistantText: 'Çətinlik çəkdiyiniz yerdə assistentdən soruşun; səhifə turlarını və addım-addım bələdçiləri oradan başlada bilərsiniz.',

    contentTitle: 'Səhifənin məzmunu',
    contentText: 'Səhifənin əsas iş sahəsi buradır. Siyahılar, formalar və xülasələr bu bölmədədir.',
    assistantTitle: 'Kömək həmişə yanınızdadır',
    assistantText: 'Bu səhifədə nəyisə tapa bilmirsinizsə, assistentə yazın və ya "Bura nədir?" ilə bir sahə barədə soruşun.',

    dashboardShort: 'Ana səhifə',
    dashboardSummary: 'Biznesinizin gündəlik xülasəsi: görüşlər, sifarişlər, dövriyyə və sürətli keçidlər.',
    dashboardStatsTitle: 'Günün rəqəmləri',
    dashboardStatsText: 'Bugünkü görüşlər, gözləyən sifarişlər, gündəlik dövriyyə və müştəri sayı burada görünür.',
    dashboardTilesTitle: 'Sürətli keçidlər',
    dashboardTilesText: 'Tez-tez istifadə etdiyiniz səhifələrə bir kliklə keçin; rəqəmlər gözləyən işləri göstərir.',
    dashboardRecentOrdersTitle: 'Son sifarişlər',
    dashboardRecentOrdersText: 'Ən yeni sifarişlər statusları ilə sıralanır. "Hamısına bax" ilə sifarişlər səhifəsinə keçirsiniz.',
  },
});
