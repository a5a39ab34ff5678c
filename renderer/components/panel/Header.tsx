import type { LucideIcon } from 'lucide-react';
import { Bell, Calendar, Info, LogOut, Megaphone, ShoppingBag, Star, User, Wrench } from '@/lib/frameIcons';
import { useRef, useState } from 'react';
import { LanguageSelector, ThemeSwitch } from '@/components/HeaderControls';
import { dataOf, loadErrorText, useApi } from '@/lib/api';
import { formatRelative } from '@/lib/dates';
import { openRoute } from '@/lib/door';
import { fill } from '@/lib/i18n';
import {
  NOTIFICATION_COUNT_KEY, NOTIFICATION_LIST_KEY, markNotificationsRead, type NotificationAnswer, type PanelNotification,
} from '@/lib/notifications';
import { notificationTarget, pageTitle } from '@/lib/panel';
import { usePopoverDismiss } from '@/lib/popover';
import { hasServiceText, localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import { showToast } from '@/lib/toast';

export const NOTIFICATION_POLL_MS = 60_000;
const TYPE_ICONS: Record<string, LucideIcon> = {
  campaign: Megaphone,
  order: ShoppingBag,
  appointment: Calendar,
  system: Wrench,
  info: Info,
  review: Star,
};

async function markRead(id: string | number | null, failText: string): Promise<void> {
  if (!(await markNotificationsRead(id))) showToast(failText, { tone: 'error' });
}

/** Follows a notification through the door: its business and branch first, then its page and record. */
function follow(n: PanelNotification): void {
  const target = notificationTarget(n);
  if (!target) return;
  void openRoute(target.route, target.query, { business: target.business, branch: target.branch, record: target.conversation });
}

function Notifications() {
  const { t, language } = useTexts();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const counter = useApi<NotificationAnswer>(NOTIFICATION_COUNT_KEY, { refreshInterval: NOTIFICATION_POLL_MS });
  const list = useApi<NotificationAnswer>(open ? NOTIFICATION_LIST_KEY : null);
  const listData = dataOf(list);
  const lastCount = useRef(0);
  const counted = dataOf(counter)?.unreadCount;
  if (typeof counted === 'number') lastCount.current = counted;
  const unread = lastCount.current;

  usePopoverDismiss(open, box, () => setOpen(false));

  const rows = listData?.notifications ?? [];
  const anyUnread = rows.some((n) => !n.isRead) || (listData?.unreadCount ?? 0) > 0;
  const label = unread > 0 ? fill(t.header.notificationsUnread, { n: unread }) : t.header.notifications;

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        className="btn-ghost relative h-8 w-8 px-0"
        aria-label={label}
        aria-expanded={open}
        data-testid="notifications-button"
        onClick={() => setOpen((v) => !v)}
      >
        <Bell size={16} aria-hidden />
        {unread > 0 && (
          <span className="absolute -right-0.5 -top-0.5 min-w-4 rounded-full bg-destructive px-1 text-[10px] font-bold leading-4 text-destructive-foreground">
            {unread > 9 ? '9+' : unread}
          </span>
        )}
      </button>
      {open && (
        <div
          className="absolute right-0 top-10 z-50 w-80 rounded-lg border border-border bg-popover text-popover-foreground shadow-xl"
          data-testid="notifications-list"
        >
          <div className="flex items-center justify-between border-b border-border px-3 py-2">
            <span className="text-sm font-semibold">{t.header.notifications}</span>
            {anyUnread && (
              <button type="button" className="text-xs font-medium text-primary" onClick={() => void markRead(null, t.common.actionFailed)}>
                {t.header.markAllRead}
              </button>
            )}
          </div>
          <div className="max-h-96 overflow-y-auto">
            {list.status === 'error' ? (
              <p className="p-4 text-sm text-destructive">{loadErrorText(list.error, t.common.connectionLost, t.common.loadFailed)}</p>
            ) : !listData ? (
              <p className="p-4 text-sm text-muted-foreground">{t.ui.loading}</p>
            ) : rows.length === 0 ? (
              <p className="p-4 text-sm text-muted-foreground">{t.header.noNotifications}</p>
            ) : (
              <ul>
                {rows.map((n) => {
                  const Icon = (n.type && TYPE_ICONS[n.type]) || Info;
                  return (
                    <li key={String(n.id)}>
                      <button
                        type="button"
                        className={`flex w-full gap-3 px-3 py-2.5 text-left hover:bg-muted ${n.isRead ? '' : 'bg-info-muted'}`}
                        onClick={() => {
                          if (!n.isRead) void markRead(n.id, t.common.actionFailed);
                          setOpen(false);
                          follow(n);
                        }}
                      >
                        <Icon size={16} className="mt-0.5 shrink-0 text-muted-foreground" aria-hidden />
                        <span className="min-w-0 flex-1">
                          <span className="block text-sm font-medium">{localName(n.title, language)}</span>
                          {hasServiceText(n.body) && <span className="line-clamp-2 block text-xs text-muted-foreground">{localName(n.body, language)}</span>}
                          {n.createdAt && (
                            <span className="block text-[11px] text-muted-foreground">{formatRelative(n.createdAt, language)}</span>
                          )}
                        </span>
                        {!n.isRead && <span className="mt-1.5 h-2 w-2 shrink-0 rounded-full bg-primary" aria-hidden />}
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        </div>
      )}
    </div>
  );
}

export default function Header() {
  const { t } = useTexts();
  const activePage = useStore((s) => s.activePage);
  const user = useStore((s) => s.user);
  const logout = useStore((s) => s.logout);
  return (
    <header className="flex h-14 shrink-0 items-center gap-2 border-b border-border bg-card px-5" data-testid="panel-header">
      <h1 className="flex-1 truncate text-lg font-semibold" data-testid="page-title">
        {pageTitle(t, activePage)}
      </h1>
      <LanguageSelector />
      <ThemeSwitch />
      <Notifications />
      <div className="flex max-w-48 items-center gap-2 px-2 text-sm" aria-label={t.a11y.userMenu}>
        <User size={16} aria-hidden className="shrink-0" />
        <span className="truncate">{user?.name}</span>
      </div>
      <button type="button" className="btn-secondary h-8" onClick={logout}>
        <LogOut size={14} aria-hidden />
        {t.header.logout}
      </button>
    </header>
  );
}
