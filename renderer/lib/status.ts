// Status labels shared by the order, appointment, reservation and service
// pages: the text in the panel language and a colour tone.
import { normalizeLanguage, textsFor } from './i18n';

type Words = { tr: string; en: string; az: string };
const w = (tr: string, en: string, az: string): Words => ({ tr, en, az });

// Searched in this order; the first table that knows a status wins, so a
// cancelled order, reservation or service job all read as the order text.
const GENERAL: Record<string, Words> = {
  active: w('Aktif', 'Active', 'Aktiv'),
  reserved: w('Rezerve', 'Reserved', 'Rezerv'),
  inactive: w('Pasif', 'Inactive', 'Passiv'),
  accepted: w('Kabul Edildi', 'Accepted', 'Qəbul edildi'),
  in_progress: w('Devam Ediyor', 'In progress', 'Davam edir'),
  paid: w('Ödendi', 'Paid', 'Ödənildi'),
  failed: w('Başarısız', 'Failed', 'Uğursuz'),
  refunded: w('İade Edildi', 'Refunded', 'Geri ödənildi'),
};
const ORDER: Record<string, Words> = {
  scheduled: w('Planlandı', 'Scheduled', 'Planlaşdırıldı'),
  pending: w('Bekliyor', 'Pending', 'Gözləyir'),
  confirmed: w('Onaylandı', 'Confirmed', 'Təsdiqləndi'),
  preparing: w('Hazırlanıyor', 'Preparing', 'Hazırlanır'),
  ready: w('Hazır', 'Ready', 'Hazırdır'),
  delivering: w('Yolda', 'On the way', 'Yoldadır'),
  delivered: w('Teslim edildi', 'Delivered', 'Çatdırıldı'),
  cancelled: w('İptal', 'Cancelled', 'Ləğv edildi'),
};
const RESERVATION: Record<string, Words> = {
  checked_in: w('Giriş yapıldı', 'Checked in', 'Giriş edildi'),
  checked_out: w('Çıkış yapıldı', 'Checked out', 'Çıxış edildi'),
  cancelled: w('İptal edildi', 'Cancelled', 'Ləğv edildi'),
  rejected: w('Reddedildi', 'Rejected', 'Rədd edildi'),
  completed: w('Tamamlandı', 'Completed', 'Tamamlandı'),
  no_show: w('Gelmedi', 'No show', 'Gəlmədi'),
};
const SERVICE: Record<string, Words> = {
  'in-progress': w('İşlem Yapılıyor', 'In progress', 'İcra olunur'),
  'waiting-parts': w('Malzeme Bekleniyor', 'Waiting for parts', 'Material gözləyir'),
  completed: w('Tamamlandı', 'Completed', 'Tamamlandı'),
  cancelled: w('İptal Edildi', 'Cancelled', 'Ləğv edildi'),
};
const TABLES = [GENERAL, ORDER, RESERVATION, SERVICE];

const own = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

export function statusText(status: string, language: unknown, cancelReason?: unknown): string {
  const lang = normalizeLanguage(language);
  if (status === 'cancelled' && cancelReason === 'counterparty_unavailable') {
    return textsFor(lang).orderStatus.cancelledCounterparty;
  }
  const table = TABLES.find((t) => own(t, status));
  return table ? table[status][lang] || table[status].tr : status;
}

export type StatusTone = 'violet' | 'sky' | 'amber' | 'blue' | 'emerald' | 'cyan' | 'grey' | 'red' | 'orange' | 'green';

const TONES: Record<string, StatusTone> = {
  in_progress: 'violet',
  'in-progress': 'violet',
  scheduled: 'sky',
  pending: 'amber',
  confirmed: 'blue',
  preparing: 'violet',
  ready: 'emerald',
  delivering: 'cyan',
  delivered: 'grey',
  completed: 'grey',
  checked_out: 'grey',
  cancelled: 'red',
  rejected: 'red',
  checked_in: 'emerald',
  no_show: 'orange',
  'waiting-parts': 'orange',
  active: 'green',
  paid: 'green',
  accepted: 'blue',
  reserved: 'blue',
  failed: 'red',
  inactive: 'grey',
  refunded: 'grey',
};

export function statusTone(status: string): StatusTone {
  return own(TONES, status) ? TONES[status] : 'grey';
}

/** Label classes per tone, light and dark. */
export const TONE_CLASSES: Record<StatusTone, string> = {
  violet: 'border-violet-300 bg-violet-50 text-violet-700 dark:border-violet-800 dark:bg-violet-950 dark:text-violet-300',
  sky: 'border-sky-300 bg-sky-50 text-sky-700 dark:border-sky-800 dark:bg-sky-950 dark:text-sky-300',
  amber: 'border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-300',
  blue: 'border-blue-300 bg-blue-50 text-blue-700 dark:border-blue-800 dark:bg-blue-950 dark:text-blue-300',
  emerald: 'border-emerald-300 bg-emerald-50 text-emerald-700 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-300',
  cyan: 'border-cyan-300 bg-cyan-50 text-cyan-800 dark:border-cyan-800 dark:bg-cyan-950 dark:text-cyan-300',
  grey: 'border-gray-300 bg-gray-50 text-gray-700 dark:border-gray-700 dark:bg-gray-900 dark:text-gray-300',
  red: 'border-red-300 bg-red-50 text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300',
  orange: 'border-orange-300 bg-orange-50 text-orange-700 dark:border-orange-800 dark:bg-orange-950 dark:text-orange-300',
  green: 'border-green-300 bg-green-50 text-green-700 dark:border-green-800 dark:bg-green-950 dark:text-green-300',
};

/** The strip colour of a card in the same tone. */
export const TONE_STRIPS: Record<StatusTone, string> = {
  violet: 'bg-violet-500',
  sky: 'bg-sky-500',
  amber: 'bg-amber-500',
  blue: 'bg-blue-500',
  emerald: 'bg-emerald-500',
  cyan: 'bg-cyan-500',
  grey: 'bg-gray-400',
  red: 'bg-red-500',
  orange: 'bg-orange-500',
  green: 'bg-green-500',
};

/**
 * A status change refused before it was sent: the stored status is no longer
 * the one its button was drawn for. It has the shape of the service's own
 * conflict answer, so each page shows its text where it shows a failed write.
 */
export class StatusChanged extends Error {
  readonly response: { status: 409; data: { error: string } };

  constructor(
    readonly stored: string | null,
    language: unknown,
  ) {
    const text = textsFor(normalizeLanguage(language)).orderStatus.changedElsewhere;
    super(text);
    this.name = 'StatusChanged';
    this.response = { status: 409, data: { error: text } };
  }
}
