// Dates, times and money as the panel shows them. Businesses keep Istanbul
// time (a fixed UTC+3, no daylight saving) whatever the computer's zone is.
import { tz } from '@date-fns/tz';
import { format, type Locale } from 'date-fns';
import { dateWordsFor } from './i18n';
import { useStore } from './store';

export const ISTANBUL_OFFSET_MS = 10_800_000;
export const ISTANBUL_ZONE = 'Europe/Istanbul';
const DAY_MS = 86_400_000;
const istanbul = tz('+03:00');

export const NUMBER_LOCALES: Record<string, string> = { tr: 'tr-TR', en: 'en-US', az: 'az-AZ' };

export const relativeWords = {
  tr: { justNow: 'Az önce', minutes: 'dk önce', hours: 'saat önce', days: 'gün önce', yesterday: 'Dün', today: 'Bugün' },
  en: { justNow: 'Just now', minutes: 'min ago', hours: 'hr ago', days: 'days ago', yesterday: 'Yesterday', today: 'Today' },
  az: { justNow: 'Az əvvəl', minutes: 'dəq. əvvəl', hours: 'saat əvvəl', days: 'gün əvvəl', yesterday: 'Dünən', today: 'Bu gün' },
} as const;

type DateInput = Date | string | number | null | undefined;

function lang(code: unknown): 'tr' | 'en' | 'az' {
  return code === 'en' || code === 'az' ? code : 'tr';
}

function currentLanguage(): string {
  return useStore.getState().language;
}

function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const d = value instanceof Date ? value : new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** The instant moved so that its UTC fields read as Istanbul wall time. */
function shifted(d: Date): Date {
  return new Date(d.getTime() + ISTANBUL_OFFSET_MS);
}

export function istanbulDateKey(value: DateInput): string | undefined {
  const d = toDate(value);
  return d ? shifted(d).toISOString().slice(0, 10) : undefined;
}

export function istanbulDayNumber(value: Date | number): number {
  const ms = value instanceof Date ? value.getTime() : value;
  return Math.floor((ms + ISTANBUL_OFFSET_MS) / DAY_MS);
}

export function istanbulTodayKey(days = 0, now: Date = new Date()): string {
  return istanbulDateKey(new Date(now.getTime() + days * DAY_MS))!;
}

export function formatClock(value: DateInput): string {
  const d = toDate(value);
  return d ? shifted(d).toISOString().slice(11, 16) : '';
}

export function formatListDate(value: DateInput, language: string = currentLanguage(), now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return '';
  const day = istanbulDayNumber(d);
  const today = istanbulDayNumber(now);
  if (day >= today) return formatClock(d);
  if (day === today - 1) return relativeWords[lang(language)].yesterday;
  const key = istanbulDateKey(d)!;
  return `${key.slice(8, 10)}.${key.slice(5, 7)}`;
}

export function formatRelative(value: DateInput, language: string = currentLanguage(), now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return '';
  const words = relativeWords[lang(language)];
  const minutes = Math.floor((now.getTime() - d.getTime()) / 60_000);
  if (minutes < 1) return words.justNow;
  if (minutes < 60) return `${minutes} ${words.minutes}`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} ${words.hours}`;
  const days = Math.floor(hours / 24);
  if (days < 7) return `${days} ${words.days}`;
  return new Intl.DateTimeFormat(NUMBER_LOCALES[lang(language)], {
    day: '2-digit',
    month: '2-digit',
    year: 'numeric',
    timeZone: 'UTC',
  }).format(shifted(d));
}

export function dateFnsLocale(language: unknown): Locale {
  return dateWordsFor(language);
}

/** date-fns formatting of the Istanbul wall time, in the panel language. */
export function formatDateTime(value: DateInput, pattern = 'dd MMM yyyy HH:mm', language: string = currentLanguage()): string {
  const d = toDate(value);
  if (!d) return '';
  return format(d, pattern, { locale: dateFnsLocale(language), in: istanbul });
}

/** The name of a weekday (0 Monday … 6 Sunday) in the panel language; `short` for a narrow label. */
export function weekdayName(weekday: number, language: string = currentLanguage(), short = false): string {
  // 1 January 2024 was a Monday.
  return format(new Date(Date.UTC(2024, 0, 1 + weekday, 12)), short ? 'EEE' : 'EEEE', { locale: dateFnsLocale(language), in: istanbul });
}

export interface MoneyOptions {
  minimumFractionDigits?: number;
  maximumFractionDigits?: number;
  showSymbol?: boolean;
  suffix?: string;
}

// Making a number format is slow in the engine (a long list formats an amount per row); the few in use are kept.
const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(locale: string, min: number, max: number): Intl.NumberFormat {
  const key = `${locale}|${min}|${max}`;
  let format = numberFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { minimumFractionDigits: min, maximumFractionDigits: max });
    numberFormats.set(key, format);
  }
  return format;
}

/** A percentage in the language's notation: "%64" in Turkish, "64%" in English; whole unless `fractionDigits` allows more. */
export function formatPercent(percent: number, language?: string, fractionDigits = 0): string {
  const locale = NUMBER_LOCALES[lang(language ?? currentLanguage())];
  return new Intl.NumberFormat(locale, { style: 'percent', maximumFractionDigits: fractionDigits }).format(Number.isFinite(percent) ? percent / 100 : 0);
}

export function formatMoney(amount: unknown, language?: string, options: MoneyOptions = {}): string {
  const n = typeof amount === 'number' ? amount : typeof amount === 'string' && amount.trim() !== '' ? Number(amount) : Number.NaN;
  const value = Number.isFinite(n) ? n : 0;
  const min = options.minimumFractionDigits ?? 2;
  const max = Math.max(min, options.maximumFractionDigits ?? 2);
  const text = numberFormat(NUMBER_LOCALES[lang(language ?? currentLanguage())], min, max).format(value);
  return `${text}${options.showSymbol === false ? '' : ' ₺'}${options.suffix ?? ''}`;
}
