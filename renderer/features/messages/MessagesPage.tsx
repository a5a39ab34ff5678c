// The business's chat inbox: conversations on the left, the open one on the
// right, live updates through the realtime connection, and answers sent
// with a client message id that a retry after a lost answer reuses.
import axios from 'axios';
import { Loader2, RefreshCw, Send } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { mutate as mutateCache } from 'swr';
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import { PageBody, RetryButton } from '@/components/kit/PageFrame';
import { switchBusiness } from '@/components/panel/Sidebar';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import { businessBranches, findBusiness, idText } from '@/lib/business';
import { formatClock, formatListDate } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import {
  appendMessages,
  applyChatMessage,
  clientMsgIdFor,
  conversationTitle,
  conversationsOf,
  isCounterpartUnavailable,
  markReadInList,
  messagesOf,
  retrySlotAfter,
  type ChatMessage,
  type ChatMessageEvent,
  type Conversation,
  type RetrySlot,
} from '@/lib/messages';
import { businessListOf } from '@/lib/panel';
import { onRealtimeEvent } from '@/lib/realtime';
import { getSocketClient } from '@/lib/socket';
import { useStore } from '@/lib/store';
import { foldedContains } from '@/lib/text-fold';
import { useTexts } from '@/lib/texts';
import ConversationAvatar from './ConversationAvatar';
import WindowedGrid from '@/components/kit/WindowedGrid';

const conversationKey = (c: Conversation) => c.id;
const threadKey = (id: string) => `/api/chat/conversations/${encodeURIComponent(id)}/messages?limit=50`;

export default function MessagesPage() {
  const { t, language } = useTexts();
  const tx = t.messages;
  const businessId = useStore((s) => s.businessId);
  const userId = useStore((s) => (s.user ? String(s.user.id) : null));
  const pendingConversationId = useStore((s) => s.pendingConversationId);

  const [branch, setBranch] = useState('all');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<Conversation[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [messagesFor, setMessagesFor] = useState<string | null>(null);
  const [draft, setDraft] = useState('');
  const [sending, setSending] = useState(false);
  const [sendError, setSendError] = useState<string | null>(null);
  const [unavailable, setUnavailable] = useState<string[]>([]);
  const [refreshing, setRefreshing] = useState(false);
  const retrySlot = useRef<RetrySlot | null>(null);
  const threadEnd = useRef<HTMLDivElement>(null);
  const selectedRef = useRef<string | null>(null);
  const staleThreads = useRef(new Set<string>());
  const listRef = useRef<Conversation[]>([]);
  selectedRef.current = selectedId;
  listRef.current = list;

  const businessesRead = useApiUnchecked<unknown>('/api/vendor/businesses');
  const businesses = businessListOf(businessesRead.data);
  const current = findBusiness(businesses, businessId);
  const branches = businessBranches(current);

  const listKey = businessId
    ? `/api/chat/conversations?inbox=business&businessId=${encodeURIComponent(businessId)}${branch !== 'all' ? `&branchId=${encodeURIComponent(branch)}` : ''}`
    : '/api/chat/conversations';
  // Every answer counts as new, also one equal to the last: it replaces what
  // realtime events patched meanwhile. The cache keeps equal answers as one
  // value, so each answer also bumps a counter the effects below follow.
  const [listAnswers, setListAnswers] = useState(0);
  const [messageAnswers, setMessageAnswers] = useState(0);
  const listRead = useApiUnchecked<unknown>(listKey, { onSuccess: () => setListAnswers((n) => n + 1) });
  const messagesKey = selectedId ? threadKey(selectedId) : null;
  const messagesRead = useApiUnchecked<unknown>(messagesKey, { onSuccess: () => setMessageAnswers((n) => n + 1) });

  // The branch filter starts over with every business.
  const [filterBusiness, setFilterBusiness] = useState(businessId);
  if (filterBusiness !== businessId) {
    setFilterBusiness(businessId);
    setBranch('all');
  }

  useEffect(() => {
    if (listRead.data === undefined) return;
    const fresh = conversationsOf(listRead.data);
    setList(fresh);
    if (selectedRef.current === null && fresh.length > 0) setSelectedId(fresh[0].id);
  }, [listRead.data, listAnswers]);

  useEffect(() => {
    if (!pendingConversationId) return;
    setSelectedId(pendingConversationId);
    useStore.getState().setPendingConversationId(null);
  }, [pendingConversationId]);

  const scrollToEnd = () => requestAnimationFrame(() => threadEnd.current?.scrollIntoView({ block: 'end' }));

  const markRead = (id: string) => {
    apiClient.post(`/api/chat/conversations/${encodeURIComponent(id)}/read`).catch(() => {});
    setList((l) => markReadInList(l, id));
  };

  useEffect(() => {
    if (!selectedId || messagesRead.data === undefined) return;
    const answer = messagesRead.data as { conversation?: { counterpartAvailable?: unknown } } | null;
    setMessages(messagesOf(answer));
    setMessagesFor(selectedId);
    if (answer?.conversation?.counterpartAvailable === false) {
      setUnavailable((u) => (u.includes(selectedId) ? u : [...u, selectedId]));
    }
    markRead(selectedId);
    scrollToEnd();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new answer for the open conversation moves the thread.
  }, [messagesRead.data, messageAnswers]);

  useEffect(() => {
    if (!selectedId) return;
    const client = getSocketClient();
    client.joinConversation(selectedId);
    return () => client.leaveConversation(selectedId);
  }, [selectedId]);

  useEffect(() => {
    const offMessage = onRealtimeEvent('chat-message', (detail) => {
      const event = (detail ?? {}) as ChatMessageEvent;
      const open = selectedRef.current;
      const { list: next, missing } = applyChatMessage(listRef.current, event, open);
      if (missing) void listRead.mutate();
      else setList(next);
      if (open !== null && String(event.conversationId) === open && event.message) {
        setMessages((shown) => appendMessages(shown, [event.message as ChatMessage]));
        markRead(open);
        scrollToEnd();
      }
    });
    const offRead = onRealtimeEvent('chat-read', (detail) => {
      setList((l) => markReadInList(l, (detail as { conversationId?: unknown } | null)?.conversationId));
    });
    return () => {
      offMessage();
      offRead();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the list read is bound to its key; refs carry the rest.
  }, [listKey]);

  const choose = (id: string) => {
    if (id === selectedId) return;
    // Its cached copy was read before a reply sent in it: read it anew.
    if (staleThreads.current.delete(id)) void mutateCache(threadKey(id), undefined);
    setSelectedId(id);
    setSendError(null);
  };

  const refresh = async () => {
    setRefreshing(true);
    try {
      await listRead.mutate();
    } finally {
      setRefreshing(false);
    }
  };

  const selected = list.find((c) => c.id === selectedId) ?? null;
  const isUnavailable = selectedId !== null && (unavailable.includes(selectedId) || selected?.counterpartAvailable === false);

  const send = async () => {
    const text = draft.trim();
    if (!selectedId || isUnavailable || text === '' || sending) return;
    const id = selectedId;
    const clientMsgId = clientMsgIdFor(text, retrySlot.current);
    setSending(true);
    setSendError(null);
    try {
      const res = await apiClient.post<{ message?: ChatMessage }>(`/api/chat/conversations/${encodeURIComponent(id)}/messages`, {
        text,
        clientMsgId,
      });
      retrySlot.current = null;
      staleThreads.current.add(id);
      const message = res.data?.message;
      // The answer belongs to the conversation it was sent in, whichever is open now.
      if (selectedRef.current === id) {
        if (message && message.id !== undefined) setMessages((shown) => appendMessages(shown, [message]));
        else void messagesRead.mutate();
      }
      setDraft('');
      scrollToEnd();
      void listRead.mutate();
    } catch (error) {
      if (isCounterpartUnavailable(error)) {
        retrySlot.current = null;
        setUnavailable((u) => (u.includes(id) ? u : [...u, id]));
      } else {
        retrySlot.current = retrySlotAfter(error, { text, clientMsgId });
        // A thrown error's own text may show; the HTTP library's English one never does.
        setSendError(apiErrorMessage(error, tx.sendFailed, { allowRawMessage: !axios.isAxiosError(error) }));
      }
    } finally {
      setSending(false);
    }
  };

  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send();
    }
  };

  const titleOf = (c: Conversation) => conversationTitle(c, (id) => fill(tx.conversationFallback, { id }));
  const shownList = search.trim() === '' ? list : list.filter((c) => foldedContains(c.title || c.other?.name || '', search));
  const loadError = listRead.error ?? businessesRead.error;
  const errorText = loadError ? loadErrorText(loadError, t.common.connectionLost, t.common.loadFailed) : null;
  const threadLoaded = selectedId !== null && messagesFor === selectedId && !messagesRead.error;
  const threadError = messagesRead.error ? loadErrorText(messagesRead.error, t.common.connectionLost, t.common.loadFailed) : null;

  return (
    <PageBody testId="messages-page" className="h-full min-h-0">
      <div className="flex flex-wrap items-center justify-end gap-2">
        {businesses.length > 1 && (
          <select
            className="input !w-auto"
            aria-label={tx.business}
            value={businessId ?? ''}
            onChange={(e) => {
              const entry = findBusiness(businesses, e.target.value);
              if (entry) switchBusiness(entry);
            }}
            data-testid="business-choice"
          >
            {businesses.map((b) => (
              <option key={String(b.id)} value={idText(b.id) ?? ''}>
                {`${String(b.name ?? '')}${b.isOpen === false ? ` ${tx.businessClosed}` : ''}`}
              </option>
            ))}
          </select>
        )}
        {branches.length > 0 && (
          <select className="input !w-auto" aria-label={tx.branch} value={branch} onChange={(e) => setBranch(e.target.value)} data-testid="branch-choice">
            <option value="all">{tx.allBranches}</option>
            {branches.map((b) => (
              <option key={String(b.id)} value={idText(b.id) ?? ''}>
                {`${String(b.name ?? '')}${b.isActive === false ? ` ${tx.branchInactive}` : ''}`}
              </option>
            ))}
          </select>
        )}
        <ActionButton icon={refreshing ? Loader2 : RefreshCw} disabled={refreshing} onClick={() => void refresh()}>
          {refreshing ? tx.loading : tx.refresh}
        </ActionButton>
      </div>

      {errorText && (
        <p role="alert" className="rounded-md bg-red-600 px-3 py-2 text-sm text-white" data-testid="messages-error">
          {errorText}
        </p>
      )}

      <div className="grid min-h-[28rem] flex-1 gap-4 md:grid-cols-[18rem_1fr]">
        <aside className="card flex min-h-0 flex-col gap-2 p-3" data-onboarding-id="messages-conversations">
          <SearchBox value={search} onChange={setSearch} placeholder={tx.search} testId="conversation-search" />
          {listRead.isLoading && list.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{tx.loading}</p>
          ) : listRead.error && list.length === 0 ? (
            // The red bar tells why; an empty-inbox text here would be wrong.
            <RetryButton className="mx-auto my-6" onRetry={() => void refresh()} testId="conversations-retry" />
          ) : shownList.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground" data-testid="conversations-empty">
              {tx.empty}
            </p>
          ) : (
            <div className="min-h-0 flex-1 overflow-auto" data-testid="conversation-list">
              {/* An inbox can hold thousands: only the rows near the column's visible part are drawn. */}
              <WindowedGrid
                items={shownList}
                itemKey={conversationKey}
                estimateRowHeight={56}
                rowGap={0}
                rowClassName=""
                scrollArea="own-box"
                renderItem={(c) => {
                  const mark = c.businessInfo?.branchInactive ? tx.branchInactive : c.businessInfo?.businessClosed ? tx.businessClosed : null;
                  const unread = typeof c.unreadCount === 'number' && c.unreadCount > 0 ? c.unreadCount : 0;
                  return (
                    <button
                      type="button"
                      data-conversation-id={c.id}
                      aria-current={c.id === selectedId ? 'true' : undefined}
                      className={`flex w-full items-center gap-2.5 rounded-md px-2 py-2 text-left ${c.id === selectedId ? 'bg-muted' : 'hover:bg-muted/60'}`}
                      onClick={() => choose(c.id)}
                    >
                      <ConversationAvatar conversation={c} />
                      <span className="min-w-0 flex-1">
                        <span className="flex items-center gap-1.5">
                          <span className="truncate text-sm font-medium">{titleOf(c)}</span>
                          {mark && <span className="text-xs text-muted-foreground">{mark}</span>}
                          {unread > 0 && (
                            <span className="ml-auto rounded-full bg-primary px-1.5 text-[11px] font-semibold text-primary-foreground" data-unread={unread}>
                              {unread}
                            </span>
                          )}
                        </span>
                        <span className="flex items-center gap-2 text-xs text-muted-foreground">
                          <span className="truncate" data-preview>
                            {c.lastMessagePreview || '—'}
                          </span>
                          <span className="ml-auto shrink-0">{formatListDate(c.lastMessageAt ?? c.updatedAt ?? null, language)}</span>
                        </span>
                      </span>
                    </button>
                  );
                }}
              />
            </div>
          )}
        </aside>

        <section className="card flex min-h-0 flex-col" data-testid="thread" data-onboarding-id="messages-thread">
          <header className="border-b border-border px-4 py-3">
            <h2 className="font-semibold" data-testid="thread-title">
              {selected ? titleOf(selected) : tx.title}
            </h2>
            <p className="text-xs text-muted-foreground">{fill(tx.inbox, { id: businessId ?? '' })}</p>
          </header>
          <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-auto px-4 py-3" data-testid="thread-messages">
            {(sendError || threadError) && (
              <p role="alert" className="text-sm text-destructive" data-testid="thread-error">
                {sendError ?? threadError}
              </p>
            )}
            {!selectedId ? (
              <p className="m-auto text-sm text-muted-foreground">{tx.chooseConversation}</p>
            ) : !threadLoaded ? (
              !threadError && <p className="m-auto text-sm text-muted-foreground">{tx.loading}</p>
            ) : messages.length === 0 ? (
              <p className="m-auto text-sm text-muted-foreground">{tx.noMessages}</p>
            ) : (
              messages.map((m) => {
                const own = userId !== null && String(m.senderId) === userId;
                return (
                  <div
                    key={String(m.id)}
                    data-message-id={String(m.id)}
                    data-own={own ? 'true' : 'false'}
                    className={`max-w-[75%] rounded-lg px-3 py-2 text-sm ${own ? 'self-end bg-primary text-primary-foreground' : 'self-start bg-muted'}`}
                  >
                    {/* Plain text: the customer's words never become markup. */}
                    <p className="whitespace-pre-wrap break-words" data-message-text>
                      {typeof m.text === 'string' ? m.text : ''}
                    </p>
                    <time className="mt-1 block text-right text-[10px] opacity-70">{formatClock(m.createdAt)}</time>
                  </div>
                );
              })
            )}
            <div ref={threadEnd} />
          </div>
          {isUnavailable ? (
            <p className="border-t border-border px-4 py-3 text-sm text-muted-foreground" data-testid="counterpart-unavailable">
              {tx.unavailable}
            </p>
          ) : (
            <form
              className="flex flex-col gap-1 border-t border-border px-4 py-3"
              onSubmit={(e) => {
                e.preventDefault();
                void send();
              }}
            >
              <div className="flex items-end gap-2">
                <textarea
                  rows={2}
                  className="input !h-auto flex-1 resize-none py-2"
                  placeholder={tx.placeholder}
                  aria-label={tx.placeholder}
                  value={draft}
                  disabled={!selectedId || sending}
                  onChange={(e) => setDraft(e.target.value)}
                  onKeyDown={onKey}
                  data-testid="composer"
                />
                <ActionButton type="submit" variant="primary" icon={Send} busy={sending} disabled={draft.trim() === ''}>
                  {tx.send}
                </ActionButton>
              </div>
              <p className="text-xs text-muted-foreground">{tx.hint}</p>
            </form>
          )}
        </section>
      </div>
    </PageBody>
  );
}
