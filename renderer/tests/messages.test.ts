import { AxiosError, AxiosHeaders } from 'axios';
import { describe, expect, it } from 'vitest';
import * as v from 'valibot';
import { AnswerShapeError, ApiFetchError } from '@/lib/api';
import {
  appendMessages,
  applyChatMessage,
  avatarAddress,
  clientMsgIdFor,
  conversationTitle,
  conversationsOf,
  initialsOf,
  isCounterpartUnavailable,
  markReadInList,
  messageIn,
  messagesOf,
  newClientMsgId,
  retrySlotAfter,
  ThreadAnswer,
  type ChatMessage,
  type Conversation,
} from '@/lib/messages';

function httpError(status: number, data: unknown = {}): AxiosError {
  const config = { headers: new AxiosHeaders() };
  return new AxiosError('failed', 'ERR_BAD_RESPONSE', config, null, { status, statusText: '', headers: {}, config, data });
}
const networkError = () => new AxiosError('Network Error', 'ERR_NETWORK', { headers: new AxiosHeaders() });
const msg = (id: string, text = id): ChatMessage => ({ id, senderId: 'u1', text, createdAt: '2026-12-13T10:00:00Z' });

describe('the retry slot of a failed send', () => {
  const sent = { text: 'Merhaba', clientMsgId: 'd-1-abc' };
  it.each<[string, unknown, boolean]>([
    ['a network failure keeps it', networkError(), true],
    ['a timeout without answer keeps it', new AxiosError('timeout', 'ECONNABORTED', { headers: new AxiosHeaders() }), true],
    ['a 500 keeps it', httpError(500), true],
    ['a 503 keeps it', httpError(503), true],
    ['a 400 empties it', httpError(400, { error: 'Geçersiz' }), false],
    ['a 429 empties it', httpError(429), false],
    ['a failed read without answer keeps it', new ApiFetchError('x', 0), true],
  ])('%s', (_, error, kept) => {
    const slot = retrySlotAfter(error, sent);
    expect(slot).toEqual(kept ? sent : null);
    // The next send of the same text reuses the id only while the slot holds it.
    const next = clientMsgIdFor('Merhaba', slot, () => 'd-2-new');
    expect(next).toBe(kept ? 'd-1-abc' : 'd-2-new');
  });

  it('makes a new id for a different text even with a slot', () => {
    expect(clientMsgIdFor('Başka', sent, () => 'd-3-x')).toBe('d-3-x');
  });

  it('writes new ids as d-, the time, and a base-36 number below 100,000,000', () => {
    expect(newClientMsgId(1_700_000_000_000, 0)).toBe('d-1700000000000-0');
    expect(newClientMsgId(5, 0.999_999_999)).toBe(`d-5-${(99_999_999).toString(36)}`);
    expect(newClientMsgId()).toMatch(/^d-\d+-[0-9a-z]{1,6}$/);
  });

  it.each<[string, unknown, boolean]>([
    ['403 with the code', httpError(403, { code: 'counterpart_unavailable' }), true],
    ['403 without it', httpError(403, { error: 'Yasak' }), false],
    ['another status with the code', httpError(400, { code: 'counterpart_unavailable' }), false],
    ['a network failure', networkError(), false],
  ])('tells an unavailable counterpart: %s', (_, error, yes) => {
    expect(isCounterpartUnavailable(error)).toBe(yes);
  });
});

describe('messages are shown once per id', () => {
  it.each<[string, ChatMessage[], ChatMessage[], string[]]>([
    ['a new one is appended', [msg('m1')], [msg('m2')], ['m1', 'm2']],
    ['the echo of a sent one is not shown twice', [msg('m1'), msg('m2')], [msg('m2')], ['m1', 'm2']],
    ['duplicates within one answer', [], [msg('m1'), msg('m1'), msg('m3')], ['m1', 'm3']],
    ['ids as numbers and texts are one id', [{ ...msg('7'), id: 7 as unknown as string }], [msg('7')], ['7']],
  ])('%s', (_, shown, added, ids) => {
    expect(appendMessages(shown, added).map((m) => String(m.id))).toEqual(ids);
  });

  it('reads an answer without duplicates, ids as texts', () => {
    expect(messagesOf({ messages: [msg('a'), msg('a'), { ...msg('b'), id: 4 }] }).map((m) => m.id)).toEqual(['a', '4']);
    expect(messagesOf(null)).toEqual([]);
  });
});

describe('inbox and thread answers', () => {
  it('reads conversations with their other party, and whether the other party can be written to', () => {
    expect(conversationsOf({ conversations: [{ id: 3, title: null, other: { name: 'Can', userId: 7 }, unreadCount: 2 }] })).toEqual([
      { id: '3', title: null, other: { name: 'Can', userId: 7 }, unreadCount: 2 },
    ]);
    expect(v.parse(ThreadAnswer, { messages: [msg('a')], conversation: { counterpartAvailable: false } })).toMatchObject({ counterpartAvailable: false });
    expect(v.parse(ThreadAnswer, { messages: [] })).toMatchObject({ counterpartAvailable: true });
  });

  it.each<[string, () => unknown]>([
    ['a conversation without an id', () => conversationsOf({ conversations: [{ title: 'Can' }] })],
    ['a title per language', () => conversationsOf({ conversations: [{ id: 'c', title: { tr: 'Can' } }] })],
    ['an other party named by a list', () => conversationsOf({ conversations: [{ id: 'c', other: { name: ['Can'] } }] })],
    ['an unread count as text', () => conversationsOf({ conversations: [{ id: 'c', unreadCount: 'iki' }] })],
    ['a message that is no record', () => messagesOf({ messages: [null] })],
    ['a message text as an object', () => messagesOf({ messages: [{ id: 'm', text: { tr: 'Merhaba' } }] })],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });

  it('draws a live or sent message only when it reads as one', () => {
    expect(messageIn(msg('m9'))).toEqual(msg('m9'));
    expect(messageIn({ id: 'm9', text: ['Merhaba'] })).toBeNull();
    expect(messageIn(undefined)).toBeNull();
  });
});

describe('live messages in the list', () => {
  const list: Conversation[] = [
    { id: 'c1', lastMessagePreview: 'eski', lastMessageAt: '2026-12-13T09:00:00Z', unreadCount: 2 },
    { id: 'c2', lastMessagePreview: 'diğer', unreadCount: 0 },
  ];

  it.each<[string, Record<string, unknown>, string | null, Partial<Conversation>]>([
    ['the open one stays read', { conversationId: 'c1', message: msg('m', 'selam'), preview: 'önizleme', lastMessageAt: '2026-12-13T11:00:00Z' }, 'c1',
      { lastMessagePreview: 'önizleme', lastMessageAt: '2026-12-13T11:00:00Z', unreadCount: 0 }],
    ['another one counts one more', { conversationId: 'c1', message: msg('m', 'selam') }, 'c2',
      { lastMessagePreview: 'selam', lastMessageAt: '2026-12-13T10:00:00Z', unreadCount: 3 }],
    ['without text the old preview stays', { conversationId: 'c1', message: { id: 'x' } }, null,
      { lastMessagePreview: 'eski', lastMessageAt: '2026-12-13T09:00:00Z', unreadCount: 3 }],
  ])('%s', (_, event, open, expected) => {
    const out = applyChatMessage(list, event, open);
    expect(out.missing).toBe(false);
    expect(out.list[0]).toMatchObject(expected);
    expect(out.list[1]).toBe(list[1]);
  });

  it('tells a conversation missing from the list', () => {
    expect(applyChatMessage(list, { conversationId: 'c9', message: msg('m') }, 'c1')).toEqual({ list, missing: true });
  });

  it('marks one read', () => {
    expect(markReadInList(list, 'c1').map((c) => c.unreadCount)).toEqual([0, 0]);
  });
});

describe('titles and avatars', () => {
  const fallback = (id: string) => `Konuşma ${id}`;
  it.each<[string, Conversation, string]>([
    ['the title', { id: 'c1', title: 'Masa 4', other: { name: 'Can' } }, 'Masa 4'],
    ['the other party', { id: 'c1', title: '', other: { name: 'Can' } }, 'Can'],
    ['the id', { id: 'abcdef123', other: null }, 'Konuşma abcdef'],
  ])('%s', (_, c, title) => {
    expect(conversationTitle(c, fallback)).toBe(title);
  });

  const resolve = (a: string) => `resolved:${a}`;
  it.each<[string, Conversation['other'], string | null]>([
    ['its own picture', { avatar: ' /uploads/a.png ', userId: 'u2' }, 'resolved:/uploads/a.png'],
    ['the avatar service is replaced', { avatar: 'https://ui-avatars.com/api/?name=Can', userId: 'u 2' }, 'https://api.test/api/avatar/u%202'],
    ['no picture but a user', { avatar: '', userId: 7 }, 'https://api.test/api/avatar/7'],
    ['neither', { name: 'Can' }, null],
  ])('%s', (_, other, address) => {
    expect(avatarAddress(other, 'https://api.test/', resolve)).toBe(address);
  });

  it.each<[unknown, string]>([
    ['ismail çelik yılmaz', 'İÇ'],
    ['  şule ', 'Ş'],
    ['', '?'],
    [null, '?'],
  ])('initials of %j', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});
