import { useEffect, useMemo, useRef } from 'react';
import { dataOf, useApi } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import {
  badgeCount,
  getDesktopBridge,
  pickWidgetPage,
  type WidgetData,
  type WidgetSummary,
} from '@/lib/desktop';
import { normalizeLanguage } from '@/lib/i18n';
import { navigateTo } from '@/lib/navigation';
import { onRealtimeEvent } from '@/lib/realtime';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';

export const WIDGET_REFRESH_MS = 60_000;
export const CHAT_READ_DELAY_MS = 1_500;
const REREAD_EVENTS = [
  'new-order',
  'order-status',
  'order-update',
  'new-appointment',
  'appointment-update',
  'chat-message',
];

/** The summary with its service texts in the page's language: the widget gets plain texts. */
function summaryIn(summary: WidgetSummary, language: string): WidgetSummary {
  const { businessName, nextAppointment } = summary;
  return {
    ...summary,
    ...(businessName === undefined ? {} : { businessName: localName(businessName, language) }),
    ...(nextAppointment ? { nextAppointment: { ...nextAppointment, service: localName(nextAppointment.service, language) } } : {}),
  };
}

export function buildWidgetData(summary: WidgetSummary | null, language: string, theme: string): WidgetData {
  const lang = normalizeLanguage(language);
  const th = theme === 'dark' ? 'dark' : 'light';
  if (!summary) return { state: 'signedOut', language: lang, theme: th };
  const revenueText =
    summary.revenue === null || summary.revenue === undefined
      ? null
      : formatMoney(summary.revenue, lang, { minimumFractionDigits: 0, maximumFractionDigits: 0 });
  return { state: 'ok', language: lang, theme: th, summary: summaryIn(summary, lang), revenueText };
}

/** Feeds the widget window and the taskbar badge from the business summary. */
export default function WidgetFeed() {
  const signedIn = useStore((s) => s.isAuthenticated);
  const businessId = useStore((s) => s.businessId);
  const language = useStore((s) => s.language);
  const theme = useStore((s) => s.theme);

  const key =
    signedIn && businessId
      ? `/api/vendor/widget-summary?businessId=${encodeURIComponent(businessId)}`
      : null;
  const read = useApi<WidgetSummary>(key, {
    refreshInterval: WIDGET_REFRESH_MS,
    revalidateOnFocus: false,
    revalidateOnReconnect: true,
  });
  const { mutate } = read;
  const data = dataOf(read);
  // A failed re-read keeps what the widget said (the card marks an old summary
  // itself); another business starts with nothing until its own answer.
  const said = useRef<{ key: string; summary: WidgetSummary } | null>(null);
  useEffect(() => {
    if (key && data) said.current = { key, summary: data };
  });
  const kept = read.status === 'error' && key !== null && said.current?.key === key ? said.current.summary : null;
  const summary = key ? (data ?? kept) : null;

  const widgetData = useMemo(() => buildWidgetData(summary, language, theme), [summary, language, theme]);
  const latest = useRef(widgetData);
  latest.current = widgetData;

  useEffect(() => {
    getDesktopBridge()?.emit('widget:data', widgetData).catch(() => {});
  }, [widgetData]);

  useEffect(() => {
    getDesktopBridge()?.invoke('app:set-badge', badgeCount(summary)).catch(() => {});
  }, [summary]);

  useEffect(() => {
    if (!key) return;
    const reread = () => void mutate();
    const offs = REREAD_EVENTS.map((name) => onRealtimeEvent(name, reread));
    let timer: ReturnType<typeof setTimeout> | null = null;
    offs.push(
      onRealtimeEvent('chat-read', () => {
        if (timer) clearTimeout(timer);
        timer = setTimeout(reread, CHAT_READ_DELAY_MS);
      }),
    );
    return () => {
      offs.forEach((off) => off());
      if (timer) clearTimeout(timer);
    };
  }, [key, mutate]);

  useEffect(() => {
    const bridge = getDesktopBridge();
    if (!bridge) return;
    const offRequest = bridge.on('widget:request', () => {
      bridge.emit('widget:data', latest.current).catch(() => {});
    });
    const offNavigate = bridge.on('widget:navigate', (payload) => {
      const page = pickWidgetPage(payload);
      const store = useStore.getState();
      if (page && store.isAuthenticated) navigateTo(page);
    });
    return () => {
      offRequest();
      offNavigate();
    };
  }, []);

  return null;
}
