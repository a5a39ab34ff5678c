// The rules of the messages page: conversations and messages as the service
// answers them, the realtime patches, the retry slot of a failed send and
// the avatar of a conversation.
import { AVATAR_HOST } from './config';
import { responseStatus } from './api';
import { idField, listOf, maybe, parseAnswer, plainText } from './schemas';
import * as v from 'valibot';

const text = maybe(v.string());
const idOrNumber = maybe(v.union([v.string(), v.pipe(v.number(), v.finite())]));

const StoredConversation = v.looseObject({
  id: idField(),
  title: text,
  other: maybe(v.looseObject({ name: text, userId: idOrNumber, avatar: text })),
  lastMessageAt: text,
  updatedAt: text,
  lastMessagePreview: text,
  unreadCount: v.optional(v.pipe(v.number(), v.finite())),
  counterpartAvailable: v.optional(v.boolean()),
  businessInfo: maybe(v.looseObject({ branchInactive: v.optional(v.boolean()), businessClosed: v.optional(v.boolean()) })),
});
export type Conversation = v.InferOutput<typeof StoredConversation>;

const StoredMessage = v.looseObject({
  id: idField(),
  senderId: v.optional(v.nullable(v.union([v.string(), v.pipe(v.number(), v.finite())]), null), null),
  text: plainText(),
  createdAt: plainText(),
});
export type ChatMessage = v.InferOutput<typeof StoredMessage>;

export interface ChatMessageEvent {
  conversationId?: unknown;
  message?: Partial<ChatMessage> | null;
  preview?: unknown;
  lastMessageAt?: unknown;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const filled = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The conversations of an inbox answer (`{conversations}`). */
export const ConversationsAnswer = v.pipe(
  v.nullish(v.looseObject({ conversations: listOf(StoredConversation) })),
  v.transform((a) => a?.conversations ?? []),
);

/** A conversation's messages (one shown once per id) and whether its other party can still be written to. */
export const ThreadAnswer = v.pipe(
  v.nullish(v.looseObject({ messages: listOf(StoredMessage), conversation: maybe(v.looseObject({ counterpartAvailable: maybe(v.boolean()) })) })),
  v.transform((a) => ({ messages: appendMessages([], a?.messages ?? []), counterpartAvailable: a?.conversation?.counterpartAvailable !== false })),
);

/** The conversations of an answer; one of another shape throws the read's failure. */
export function conversationsOf(answer: unknown): Conversation[] {
  return parseAnswer(ConversationsAnswer, answer);
}

/** A message sent live or in a send's answer, or null when it does not read as one: the thread is then read again instead. */
export function messageIn(value: unknown): ChatMessage | null {
  const read = v.safeParse(StoredMessage, value);
  return read.success ? read.output : null;
}

/** The messages of a thread answer; one of another shape throws the read's failure. */
export function messagesOf(answer: unknown): ChatMessage[] {
  return parseAnswer(ThreadAnswer, answer).messages;
}

/** Messages added to a thread; one already shown (same id) is not shown again. */
export function appendMessages(shown: ChatMessage[], added: ChatMessage[]): ChatMessage[] {
  const ids = new Set(shown.map((m) => String(m.id)));
  const out = [...shown];
  for (const m of added) {
    if (!isObject(m) || m.id === undefined || m.id === null || ids.has(String(m.id))) continue;
    ids.add(String(m.id));
    out.push(m);
  }
  return out;
}

/** The title, else the other party's name, else `fallback` of the id's first six characters. */
export function conversationTitle(c: Conversation, fallback: (shortId: string) => string): string {
  if (filled(c.title)) return c.title;
  if (filled(c.other?.name)) return c.other.name;
  return fallback(c.id.slice(0, 6));
}

/**
 * The list after a live message: its conversation's preview, time and unread
 * count move; `missing` tells that the conversation is not in the list.
 */
export function applyChatMessage(
  list: Conversation[],
  event: ChatMessageEvent,
  openId: string | null,
): { list: Conversation[]; missing: boolean } {
  const id = event.conversationId === undefined || event.conversationId === null ? null : String(event.conversationId);
  if (id === null || !list.some((c) => c.id === id)) return { list, missing: id !== null };
  const message = isObject(event.message) ? event.message : {};
  return {
    missing: false,
    list: list.map((c) => {
      if (c.id !== id) return c;
      return {
        ...c,
        lastMessagePreview: filled(event.preview) ? event.preview : filled(message.text) ? message.text : c.lastMessagePreview,
        lastMessageAt: filled(event.lastMessageAt) ? event.lastMessageAt : filled(message.createdAt) ? message.createdAt : c.lastMessageAt,
        unreadCount: id === openId ? 0 : (c.unreadCount ?? 0) + 1,
      };
    }),
  };
}

export function markReadInList(list: Conversation[], id: unknown): Conversation[] {
  const key = id === undefined || id === null ? null : String(id);
  return list.map((c) => (c.id === key && c.unreadCount !== 0 ? { ...c, unreadCount: 0 } : c));
}

// ---- sending -------------------------------------------------------------

/** The text and client message id of the last failed send that may be retried. */
export interface RetrySlot {
  text: string;
  clientMsgId: string;
}

export function newClientMsgId(now: number = Date.now(), random: number = Math.random()): string {
  return `d-${now}-${Math.floor(random * 100_000_000).toString(36)}`;
}

/** The slot's id when the same text is sent again, so the service can spot the duplicate; else a new one. */
export function clientMsgIdFor(text: string, slot: RetrySlot | null, make: () => string = newClientMsgId): string {
  return slot && slot.text === text ? slot.clientMsgId : make();
}

export function isCounterpartUnavailable(error: unknown): boolean {
  const data = (error as { response?: { data?: unknown } } | undefined)?.response?.data;
  return responseStatus(error) === 403 && isObject(data) && data.code === 'counterpart_unavailable';
}

/**
 * The retry slot after a failed send: kept when no answer arrived or the
 * service failed (500 and above), since the message may have been stored;
 * emptied when the service refused it.
 */
export function retrySlotAfter(error: unknown, sent: RetrySlot): RetrySlot | null {
  const status = responseStatus(error);
  return status === undefined || status >= 500 ? sent : null;
}

// ---- avatars -------------------------------------------------------------

function isAvatarServiceAddress(address: string): boolean {
  try {
    return new URL(address).hostname === AVATAR_HOST;
  } catch {
    return false;
  }
}

/** The first letters of the first two words, upper-cased by Turkish rules; "?" without any. */
export function initialsOf(name: unknown): string {
  const words = typeof name === 'string' ? name.trim().split(/\s+/).filter(Boolean) : [];
  const letters = words
    .slice(0, 2)
    .map((w) => Array.from(w)[0])
    .join('');
  return letters === '' ? '?' : letters.toLocaleUpperCase('tr-TR');
}

/** The picture's address for a conversation, or null when its initials show. */
export function avatarAddress(
  other: Conversation['other'],
  apiBase: string,
  resolve: (address: string) => string,
): string | null {
  const own = typeof other?.avatar === 'string' ? other.avatar.trim() : '';
  if (own !== '' && !isAvatarServiceAddress(own)) return resolve(own);
  const userId = other?.userId;
  if (userId !== undefined && userId !== null && String(userId) !== '') {
    return `${apiBase.replace(/\/+$/, '')}/api/avatar/${encodeURIComponent(String(userId))}`;
  }
  return null;
}
