import { useEffect } from 'react';
import {
  alertEvent,
  isWindowActive,
  MESSAGE_TONE,
  planChatAlert,
  playToneOf,
  sessionNewMessage,
  showOsNotification,
} from '@/lib/alerts';
import { revalidateReads } from '@/lib/cache';
import { openConversation, openRecord } from '@/lib/door';
import { textsFor } from '@/lib/i18n';
import { pageTitle, shownPage } from '@/lib/panel';
import {
  dispatchRealtimeEvent,
  onRealtimeEvent,
  onSessionNew,
  realtimeEvents,
  setRealtimeConnected,
  setRealtimeDisconnector,
} from '@/lib/realtime';
import { getSocketClient } from '@/lib/socket';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';

function language(): string {
  return useStore.getState().language;
}

/** The page's realtime wiring while signed in: connection, rooms, events, alerts. */
export default function RealtimeBridge() {
  const signedIn = useStore((s) => s.isAuthenticated);
  const userId = useStore((s) => (s.isAuthenticated && s.user ? String(s.user.id) : null));
  const role = useStore((s) => s.user?.role);
  const businessObjectId = useStore((s) => s.businessObjectId);

  useEffect(() => {
    const client = getSocketClient();
    setRealtimeDisconnector(() => client.disconnect());
    const off = client.onConnectionChange(setRealtimeConnected);
    return () => {
      off();
      setRealtimeDisconnector(null);
    };
  }, []);

  useEffect(() => {
    if (!userId) return;
    const client = getSocketClient();
    let ended = false;
    const unsubscribe: (() => void)[] = [];
    void client.connect(userId, role).then(() => {
      if (ended) return;
      for (const event of realtimeEvents) {
        unsubscribe.push(
          client.on(event, (payload: unknown) => {
            dispatchRealtimeEvent(event, payload);
            alertEvent(event, payload, language());
          }),
        );
      }
    });
    return () => {
      ended = true;
      unsubscribe.forEach((fn) => fn());
      // Still the same user: only the role changed, and the rooms stay the user's.
      const sameUser = useStore.getState().isAuthenticated && String(useStore.getState().user?.id ?? '') === userId;
      client.disconnect({ keepRooms: sameUser });
    };
  }, [userId, role]);

  useEffect(() => {
    if (!userId || !businessObjectId) return;
    const client = getSocketClient();
    client.joinBusiness(businessObjectId);
    return () => client.leaveBusiness(businessObjectId);
  }, [userId, businessObjectId]);

  useEffect(() => {
    if (!signedIn) return;
    return onSessionNew((payload) => {
      void revalidateReads('/api/auth/sessions');
      const { text, toastId } = sessionNewMessage(payload, language());
      if (isWindowActive()) {
        showToast(text, { id: toastId, durationMs: 6000 });
      } else {
        void showOsNotification(textsFor(language()).activeDevices.title, text);
      }
    });
  }, [signedIn]);

  return null;
}

/** Tones, system notifications and toasts for chat messages of others. */
export function ChatMessageNotifier() {
  const userId = useStore((s) => (s.isAuthenticated && s.user ? String(s.user.id) : null));

  useEffect(() => {
    if (!userId) return;
    return onRealtimeEvent('chat-message', (detail) => {
      const state = useStore.getState();
      const messagesShown = shownPage(state.activePage) === 'mesajlar';
      const plan = planChatAlert(detail, {
        userId,
        messagesShown,
        focused: typeof document.hasFocus === 'function' ? document.hasFocus() : true,
        hidden: document.hidden,
        language: state.language,
      });
      if (!plan) return;
      if (plan.tone) playToneOf(MESSAGE_TONE);
      if (plan.notification) void showOsNotification(plan.notification.title, plan.notification.body);
      if (plan.toast) {
        const { conversationId } = plan.toast;
        showToast(plan.toast.text, {
          id: plan.toast.id,
          durationMs: 6000,
          action: {
            label: pageTitle(textsFor(state.language), 'mesajlar'),
            // Through the door: the conversation opens in the business whose inbox holds it.
            onClick: () => void (conversationId === '' ? openRecord({ page: 'mesajlar' }) : openConversation(conversationId)),
          },
        });
      }
    });
  }, [userId]);

  return null;
}
