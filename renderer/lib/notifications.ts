// The signed-in user's notifications: the two reads the header shows (the
// unread count, polled; the list, while open) and marking them read.
import { mutate } from 'swr';
import { apiClient } from './api';
import type { ServiceText } from './serviceText';

export const NOTIFICATION_COUNT_KEY = '/api/user/notifications?limit=1';
export const NOTIFICATION_LIST_KEY = '/api/user/notifications?limit=20';

export interface PanelNotification {
  id: string | number;
  type?: string;
  title?: ServiceText;
  body?: ServiceText;
  isRead?: boolean;
  createdAt?: string;
  businessId?: string | null;
  data?: Record<string, unknown> | null;
}

export interface NotificationAnswer {
  notifications?: PanelNotification[];
  unreadCount?: number;
}

/** Shows one notification (null: all) as read in both reads at once, before the service answers. */
function markInCache(id: string | number | null): void {
  const change = (answer: NotificationAnswer | undefined): NotificationAnswer | undefined => {
    if (!answer) return answer;
    const rows = answer.notifications ?? [];
    if (id === null) {
      return { ...answer, notifications: rows.map((n) => ({ ...n, isRead: true })), unreadCount: 0 };
    }
    const wasUnread = rows.some((n) => n.id === id && !n.isRead);
    return {
      ...answer,
      notifications: rows.map((n) => (n.id === id ? { ...n, isRead: true } : n)),
      unreadCount: Math.max(0, (answer.unreadCount ?? 0) - (wasUnread || rows.length === 0 ? 1 : 0)),
    };
  };
  void mutate(NOTIFICATION_COUNT_KEY, change, { revalidate: false });
  void mutate(NOTIFICATION_LIST_KEY, change, { revalidate: false });
}

/**
 * Marks one notification (null: all) read, then reads both again so that
 * what shows is what the service stored. False when the service refused.
 */
export async function markNotificationsRead(id: string | number | null): Promise<boolean> {
  markInCache(id);
  let stored = true;
  try {
    await apiClient.put('/api/user/notifications', id === null ? { markAll: true } : { notificationId: id });
  } catch {
    stored = false;
  }
  void mutate(NOTIFICATION_COUNT_KEY);
  void mutate(NOTIFICATION_LIST_KEY);
  return stored;
}
