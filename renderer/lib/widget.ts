// The widget window's view of the business summary, built from the shared
// widget definition. Pure functions; the page in pages/widget.tsx draws them.
import { localName, type ServiceText } from './serviceText';
import spec from './widget-spec.json';

type Lang = 'tr' | 'en' | 'az';
type Texts = Record<string, Partial<Record<Lang, string>>>;
interface CountEntry extends Partial<Record<Lang, string>> {
  key: string;
  desktopPage?: string;
}
interface BusinessEntry {
  key: string;
  targets: { open?: { desktopPage?: string } };
  counts: CountEntry[];
  text: Texts;
}

const business = spec.widgets.find((w) => w.key === 'business') as unknown as BusinessEntry;
export const STALE_AFTER_MS = spec.staleAfterMinutes * 60_000;
const OPEN_PAGE = business.targets.open?.desktopPage ?? 'dashboard';

export interface WidgetSummary {
  businessName?: ServiceText;
  counts: { pendingOrders: number; todayAppointments: number; unreadMessages: number };
  nextAppointment?: { time: string; service: ServiceText };
  revenue: number | null;
  generatedAt: string;
}

export type WidgetData =
  | {
      state: 'ok';
      language: string;
      theme: string;
      summary: WidgetSummary;
      revenueText: string | null;
    }
  | { state: 'signedOut'; language: string; theme: string };

export function widgetText(key: string, language: string): string {
  const entry = business.text[key];
  return entry?.[language as Lang] ?? entry?.tr ?? '';
}

export function widgetLabel(language: string): string {
  return widgetText('label', language);
}

export interface StoredLook {
  language: Lang;
  theme: 'light' | 'dark';
}

/** Language and theme from the main page's persisted store record. */
export function readStoredLook(stored: string | null | undefined): StoredLook {
  let state: { language?: unknown; theme?: unknown } = {};
  try {
    const parsed = stored ? JSON.parse(stored) : null;
    if (parsed && typeof parsed === 'object' && parsed.state && typeof parsed.state === 'object') {
      state = parsed.state;
    }
  } catch {
    state = {};
  }
  return {
    language: state.language === 'en' || state.language === 'az' ? state.language : 'tr',
    theme: state.theme === 'dark' ? 'dark' : 'light',
  };
}

export interface WidgetView {
  header: string;
  message: string | null;
  counts: { key: string; label: string; value: string; page: string }[];
  next: { label: string; text: string } | null;
  revenue: string | null;
  stale: string | null;
  cta: { label: string; page: string };
}

function isStale(summary: WidgetSummary, now: number): boolean {
  const at = Date.parse(summary.generatedAt);
  return Number.isNaN(at) || now - at > STALE_AFTER_MS;
}

export function buildWidgetView(data: WidgetData | null | undefined, now: number, fallbackLanguage = 'tr'): WidgetView {
  const lang = data?.language ?? fallbackLanguage;
  const t = (key: string) => widgetText(key, lang);
  if (!data || data.state === 'signedOut') {
    return {
      header: t('label'),
      message: t('signedOut'),
      counts: [],
      next: null,
      revenue: null,
      stale: null,
      cta: { label: t('ctaSignIn'), page: OPEN_PAGE },
    };
  }
  const summary = data.summary;
  const stale = isStale(summary, now);
  const counts = business.counts.map((c) => {
    const raw = (summary.counts as unknown as Record<string, unknown> | undefined)?.[c.key];
    return {
      key: c.key,
      label: c[lang as Lang] ?? c.tr ?? '',
      value: stale ? '–' : String(typeof raw === 'number' ? raw : 0),
      page: c.desktopPage ?? OPEN_PAGE,
    };
  });
  const next = summary.nextAppointment;
  const nextText = next
    ? [typeof next.time === 'string' ? next.time : '', localName(next.service, lang)].filter((s) => s).join(' · ')
    : t('noMoreAppointments');
  return {
    header: localName(summary.businessName, lang) || t('label'),
    message: null,
    counts,
    next: stale ? null : { label: t('nextAppointment'), text: nextText },
    revenue:
      !stale && summary.revenue !== null && summary.revenue !== undefined && data.revenueText
        ? `${t('revenue')}: ${data.revenueText}`
        : null,
    stale: stale ? t('stale') : null,
    cta: { label: t('openPanel'), page: OPEN_PAGE },
  };
}
