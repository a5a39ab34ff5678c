// The business's chat inbox: conversations on the left, the open one on the
// right, live updates through the realtime connection, and answers sent
// with a client message id that a retry after a lost answer reuses. A draft,
// a failed send and its retry id belong to their own conversation.
import { Send } from 'lucide-react';
import { Loader2, RefreshCw } from '@/lib/frameIcons';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { SearchBox } from '@/components/kit/Filters';
import { LoadError, PageBody, RetryButton } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import { editSent, useEdit, useEditSaver } from '@/components/kit/editStore';
import { useSentField } from '@/components/kit/useDirtyForm';
import { useOpenedRecord } from '@/components/kit/useOpenedRecord';
import { useWrite, wasStored, type SaveAnswer } from '@/components/kit/useWrite';
import WindowedGrid from '@/components/kit/WindowedGrid';
import { switchBusiness } from '@/components/panel/Sidebar';
import { apiErrorMessage, loadErrorText, useApi } from '@/lib/api';
import { businessBranches, findBusiness, idText } from '@/lib/business';
import { forgetRead } from '@/lib/cache';
import { formatClock, formatListDate } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import {
  appendMessages,
  applyChatMessage,
  clientMsgIdFor,
  conversationTitle,
  ConversationsAnswer,
  isCounterpartUnavailable,
  markReadInList,
  messageIn,
  retrySlotAfter,
  ThreadAnswer,
  type ChatMessage,
  type ChatMessageEvent,
  type Conversation,
  type RetrySlot,
} from '@/lib/messages';
import { businessListOf } from '@/lib/panel';
import { onRealtimeEvent } from '@/lib/realtime';
import { getSocketClient } from '@/lib/socket';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import { foldedContains } from '@/lib/text-fold';
import { useTexts } from '@/lib/texts';
import ConversationAvatar from './ConversationAvatar';

const conversationKey = (c: Conversation) => c.id;
/** A conversation's draft in the edit store: it outlives the composer, the open conversation and the page. */
const draftOf = (id: string) => ({ page: 'mesajlar', record: `sohbet:${id}` });
const DRAFT_PREFIX = 'sohbet:';
const typedReply = (value: string) => value.trim() !== '';
const threadKey = (id: string) => `/api/chat/conversations/${encodeURIComponent(id)}/messages?limit=50`;
const without = <V,>(map: Record<string, V>, id: string): Record<string, V> => {
  if (!(id in map)) return map;
  const next = { ...map };
  delete next[id];
  return next;
};

/** What a read's answer became on the page: realtime events patch it until the next answer. */
interface Shown<T> {
  /** The conversation list's key, or the open conversation's id. */
  of: string;
  value: T;
}

export default function MessagesPage() {
  const { t, language } = useTexts();
  const tx = t.messages;
  const businessId = useStore((s) => s.businessId);
  const userId = useStore((s) => (s.user ? String(s.user.id) : null));

  const [branch, setBranch] = useState('all');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<Shown<Conversation[]> | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [thread, setThread] = useState<Shown<ChatMessage[]> | null>(null);
  const [sendErrors, setSendErrors] = useState<Record<string, string>>({});
  const [unavailable, setUnavailable] = useState<string[]>([]);
  const [refreshing, setRefreshing] = useState(false);
  const retrySlots = useRef(new Map<string, RetrySlot>());
  const threadEnd = useRef<HTMLDivElement>(null);
  const selectedRef = useRef<string | null>(null);
  const staleThreads = useRef(new Set<string>());
  selectedRef.current = selectedId;

  const businessesRead = useApi<unknown>('/api/vendor/businesses');
  const businesses = businessesRead.status === 'ok' ? businessListOf(businessesRead.data) : [];
  // Named only once the list is read: never by its id.
  const inboxBusiness = findBusiness(businesses, businessId);
  const branches = businessBranches(inboxBusiness);

  const listKey = businessId
    ? `/api/chat/conversations?inbox=business&businessId=${encodeURIComponent(businessId)}${branch !== 'all' ? `&branchId=${encodeURIComponent(branch)}` : ''}`
    : '/api/chat/conversations';
  const listKeyRef = useRef(listKey);
  listKeyRef.current = listKey;
  const listRef = useRef(list);
  listRef.current = list;
  // Every answer counts as new, also one equal to the last: it replaces what
  // realtime events patched meanwhile. The cache keeps equal answers as one
  // value, so each answer also bumps a counter the effects below follow.
  const [listAnswers, setListAnswers] = useState(0);
  const [messageAnswers, setMessageAnswers] = useState(0);
  const listRead = useApi(listKey, { schema: ConversationsAnswer, onSuccess: () => setListAnswers((n) => n + 1) });
  const messagesRead = useApi(selectedId ? threadKey(selectedId) : null, { schema: ThreadAnswer, onSuccess: () => setMessageAnswers((n) => n + 1) });
  // A reply is built from the open conversation, not from the list: the list's reads never hold it.
  const sendWrite = useWrite({ level: 'business' });
  const readMarks = useWrite({ level: 'business' });

  // The branch filter starts over with every business.
  const [filterBusiness, setFilterBusiness] = useState(businessId);
  if (filterBusiness !== businessId) {
    setFilterBusiness(businessId);
    setBranch('all');
  }

  const listData = listRead.status === 'ok' ? listRead.data : undefined;
  // A conversation opened from outside opens only from this business's own list, read in full.
  const ownIds = useMemo(() => (listRead.ok && listData !== undefined ? listData.map((c) => c.id) : []), [listRead.ok, listData]);
  const wanted = useOpenedRecord('mesajlar', listRead, ownIds, (id) => choose(id));
  if (wanted !== null && branch !== 'all') setBranch('all');
  useEffect(() => {
    if (listData === undefined) return;
    setList({ of: listKey, value: listData });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- each answer of the key asked now replaces the list.
  }, [listData, listAnswers]);
  // Nothing chosen: the newest conversation opens, unless one asked for from outside waits for the list.
  useEffect(() => {
    if (listData === undefined || wanted !== null || selectedRef.current !== null) return;
    if (listData.length > 0) setSelectedId(listData[0].id);
  }, [listData, listAnswers, wanted]);
  // The list of the key asked now: its answer, with what realtime events changed since.
  const conversations = listData === undefined ? null : list?.of === listKey ? list.value : listData;

  const scrollToEnd = () => requestAnimationFrame(() => threadEnd.current?.scrollIntoView({ block: 'end' }));

  const patchList = (change: (l: Conversation[]) => Conversation[]) =>
    setList((shown) => (shown && shown.of === listKeyRef.current ? { ...shown, value: change(shown.value) } : shown));

  const markRead = (id: string) => {
    // Nothing is shown of its answer: a failed mark leaves the count to the next list read.
    void readMarks.run({ row: id, unasked: true, work: (kit) => kit.send('post', `/api/chat/conversations/${encodeURIComponent(id)}/read`) });
    patchList((l) => markReadInList(l, id));
  };

  const messagesData = messagesRead.status === 'ok' ? messagesRead.data : undefined;
  useEffect(() => {
    if (!selectedId || messagesData === undefined) return;
    setThread({ of: selectedId, value: messagesData.messages });
    if (!messagesData.counterpartAvailable) {
      setUnavailable((u) => (u.includes(selectedId) ? u : [...u, selectedId]));
    }
    markRead(selectedId);
    scrollToEnd();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new answer for the open conversation moves the thread.
  }, [messagesData, messageAnswers]);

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
      const shown = listRef.current;
      if (shown && shown.of === listKeyRef.current) {
        const { list: next, missing } = applyChatMessage(shown.value, event, open);
        if (missing) void listRead.mutate();
        else setList({ ...shown, value: next });
      }
      if (open !== null && idText(event.conversationId) === open && event.message) {
        const message = messageIn(event.message);
        if (message) setThread((shown) => (shown && shown.of === open ? { ...shown, value: appendMessages(shown.value, [message]) } : shown));
        else void messagesRead.mutate();
        markRead(open);
        scrollToEnd();
      }
    });
    const offRead = onRealtimeEvent('chat-read', (detail) => {
      patchList((l) => markReadInList(l, (detail as { conversationId?: unknown } | null)?.conversationId));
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
    if (staleThreads.current.delete(id)) forgetRead(threadKey(id));
    setSelectedId(id);
  };

  const refresh = async () => {
    setRefreshing(true);
    if (businessesRead.status === 'error') businessesRead.retry();
    try {
      await listRead.mutate();
    } finally {
      setRefreshing(false);
    }
  };

  const selected = conversations?.find((c) => c.id === selectedId) ?? null;
  const isUnavailable = selectedId !== null && (unavailable.includes(selectedId) || selected?.counterpartAvailable === false);
  const draftEdit = useEdit<string>(selectedId ? draftOf(selectedId) : null, '', { differs: typedReply, countedByComponent: true });
  const draft = draftEdit.value;
  const sending = selectedId !== null && sendWrite.isBusy(selectedId);
  const sendError = selectedId ? (sendErrors[selectedId] ?? null) : null;
  const unavailableNow = (id: string) => unavailable.includes(id) || conversations?.find((c) => c.id === id)?.counterpartAvailable === false;

  /** Sends `typed` in conversation `id`, open or not; its draft is cleared of what was sent once stored. */
  const sendReply = async (id: string, typed: string): Promise<SaveAnswer> => {
    const text = typed.trim();
    if (unavailableNow(id) || text === '' || sendWrite.isBusy(id)) return false;
    const clientMsgId = clientMsgIdFor(text, retrySlots.current.get(id) ?? null);
    const stored = editSent(draftOf(id), typed, typedReply);
    setSendErrors((e) => without(e, id));
    const outcome = await sendWrite.run({
      row: id,
      label: tx.replyLabel,
      // Dropped after a business switch, the reply is still in its thread when the user comes back.
      changes: [threadKey(id)],
      work: (kit) => kit.send<{ message?: unknown } | null>('post', `/api/chat/conversations/${encodeURIComponent(id)}/messages`, { text, clientMsgId }),
      done: (answer) => {
        retrySlots.current.delete(id);
        // Any cached copy of the thread was read before the reply.
        staleThreads.current.add(id);
        const message = messageIn(answer?.message);
        // The answer belongs to the conversation it was sent in, whichever is open now.
        if (selectedRef.current === id) {
          if (message) setThread((shown) => (shown && shown.of === id ? { ...shown, value: appendMessages(shown.value, [message]) } : shown));
          else void messagesRead.mutate();
          scrollToEnd();
        }
        void listRead.mutate();
      },
      failed: (error) => {
        if (isCounterpartUnavailable(error)) {
          retrySlots.current.delete(id);
          setUnavailable((u) => (u.includes(id) ? u : [...u, id]));
          return;
        }
        const slot = retrySlotAfter(error, { text, clientMsgId });
        if (slot) retrySlots.current.set(id, slot);
        else retrySlots.current.delete(id);
        setSendErrors((e) => ({ ...e, [id]: apiErrorMessage(error, tx.sendFailed) }));
      },
    });
    // What was typed while it went out stays.
    if (wasStored(outcome)) stored();
    return outcome;
  };
  // The open conversation's reply counts as unsaved while typed and while it goes out.
  const [sendOpen] = useSentField((id: string, typed: string) => sendReply(id, typed), 'mesaj-yaniti', {
    typed: draftEdit.dirty,
    send: (): Promise<boolean> | boolean => (selectedId ? sendOpen(selectedId, draft) : false),
    revert: draftEdit.drop,
    value: draft,
    // A failed send leaves its draft in its own conversation's edit: nothing to type in again here.
    restore: () => {},
  });
  // Replies typed in conversations not open now go out from the question too, each in its own conversation.
  useEditSaver('mesajlar', (record, value) => (record.startsWith(DRAFT_PREFIX) && typeof value === 'string' ? sendReply(record.slice(DRAFT_PREFIX.length), value) : undefined));

  const send = () => {
    if (selectedId && !isUnavailable) void sendOpen(selectedId, draft);
  };

  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      send();
    }
  };

  const titleOf = (c: Conversation) => conversationTitle(c, (id) => fill(tx.conversationFallback, { id }));
  const shownList = conversations === null ? [] : search.trim() === '' ? conversations : conversations.filter((c) => foldedContains(c.title || c.other?.name || '', search));
  const shownThread = messagesData === undefined ? null : thread?.of === selectedId ? thread.value : messagesData.messages;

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
                {`${localName(b.name, language)}${b.isOpen === false ? ` ${tx.businessClosed}` : ''}`}
              </option>
            ))}
          </select>
        )}
        {businessesRead.status === 'error' ? (
          // The branches are unknown, not none: the filter says why it is missing.
          <span role="alert" className="flex items-center gap-2 text-sm text-destructive" data-testid="branches-error">
            {loadErrorText(businessesRead.error, t.common.connectionLost, t.common.loadFailed)}
            <RetryButton className="!h-8 !text-xs" onRetry={businessesRead.retry} />
          </span>
        ) : (
          branches.length > 0 && (
            <select className="input !w-auto" aria-label={tx.branch} value={branch} onChange={(e) => setBranch(e.target.value)} data-testid="branch-choice">
              <option value="all">{tx.allBranches}</option>
              {branches.map((b) => (
                <option key={String(b.id)} value={idText(b.id) ?? ''}>
                  {`${localName(b.name, language)}${b.isActive === false ? ` ${tx.branchInactive}` : ''}`}
                </option>
              ))}
            </select>
          )
        )}
        <ActionButton icon={refreshing ? Loader2 : RefreshCw} disabled={refreshing} onClick={() => void refresh()}>
          {refreshing ? tx.loading : tx.refresh}
        </ActionButton>
      </div>

      <div className="grid min-h-[28rem] flex-1 gap-4 md:grid-cols-[18rem_1fr]">
        <aside className="card flex min-h-0 flex-col gap-2 p-3" data-onboarding-id="messages-conversations">
          <SearchBox value={search} onChange={setSearch} placeholder={tx.search} testId="conversation-search" />
          <ReadState read={listRead} loadingText={tx.loading} emptyText={tx.empty} isEmpty={() => shownList.length === 0}>
            {() => (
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
          </ReadState>
        </aside>

        <section className="card flex min-h-0 flex-col" data-testid="thread" data-onboarding-id="messages-thread">
          <header className="border-b border-border px-4 py-3">
            <h2 className="font-semibold" data-testid="thread-title">
              {selected ? titleOf(selected) : tx.title}
            </h2>
            {inboxBusiness && <p className="text-xs text-muted-foreground">{fill(tx.inbox, { name: localName(inboxBusiness.name, language) })}</p>}
          </header>
          <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-auto px-4 py-3" data-testid="thread-messages">
            {sendError && (
              <p role="alert" className="text-sm text-destructive" data-testid="thread-error">
                {sendError}
              </p>
            )}
            {!selectedId ? (
              <p className="m-auto text-sm text-muted-foreground">{tx.chooseConversation}</p>
            ) : messagesRead.status === 'error' ? (
              <LoadError text={loadErrorText(messagesRead.error, t.common.connectionLost, t.common.loadFailed)} onRetry={messagesRead.retry} />
            ) : shownThread === null ? (
              <p className="m-auto text-sm text-muted-foreground">{tx.loading}</p>
            ) : shownThread.length === 0 ? (
              <p className="m-auto text-sm text-muted-foreground">{tx.noMessages}</p>
            ) : (
              shownThread.map((m) => {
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
                send();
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
                  onChange={(e) => draftEdit.set(e.target.value)}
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
