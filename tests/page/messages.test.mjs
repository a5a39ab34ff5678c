// The messages page in Chromium against the fake service: the inbox, a sent
// answer, live messages for the open and for an unknown conversation, the
// retry of a failed send, an unavailable counterpart and failed loads.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

async function openMessages(opts = {}) {
  const opened = await h.openPanel({ page: 'mesajlar', ...opts });
  await opened.page.getByTestId('messages-page').waitFor();
  return opened;
}

const entry = (page, id) => page.locator(`[data-conversation-id="${id}"]`);
const bubble = (page, id) => page.locator(`[data-message-id="${id}"]`);
const sends = (id) => h.requests(`/api/chat/conversations/${id}/messages`).filter((r) => r.method === 'POST').map((r) => r.body);
const live = (page, name, detail) => page.evaluate(([n, d]) => window.dispatchEvent(new CustomEvent(`socket:${n}`, { detail: d })), [name, detail]);

describe('messages page', () => {
  it('opens the newest conversation, marks it read and sends an answer once', async () => {
    const { page, problems } = await openMessages();
    await bubble(page, 'm3').waitFor();
    assert.equal(await entry(page, 'c1').getAttribute('aria-current'), 'true');
    await h.until(() => h.requests('/api/chat/conversations/c1/read').length === 1, 'the read mark');
    assert.equal(await entry(page, 'c1').locator('[data-unread]').count(), 0);
    assert.equal(await bubble(page, 'm2').getAttribute('data-own'), 'true');
    assert.equal(await bubble(page, 'm1').getAttribute('data-own'), 'false');
    assert.equal(await page.getByTestId('thread-title').textContent(), 'Can Müşteri');
    assert.equal(await page.getByTestId('thread').locator('header p').textContent(), 'İşletme gelen kutusu: Ayşe Kafe');

    // The echo of one's own message may arrive before the answer: shown once.
    // The answer is held until the echo is on the page, whatever the machine's speed.
    let releaseAnswer;
    const echoShown = new Promise((r) => (releaseAnswer = r));
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/chat/conversations/c1/messages' ? echoShown : null);
    const composer = page.getByTestId('composer');
    await composer.fill('Hoş geldiniz <b>kalın</b>');
    await composer.press('Shift+Enter');
    await composer.pressSequentially('ikinci satır');
    await composer.press('Enter');
    await h.until(() => h.state.conversations[0].messages.length === 4, 'the stored message');
    const stored = h.state.conversations[0].messages[3];
    await live(page, 'chat-message', { conversationId: 'c1', message: stored, preview: stored.text, lastMessageAt: stored.createdAt });
    await bubble(page, stored.id).waitFor();
    assert.notEqual(await composer.inputValue(), '', 'the answer is still out');
    releaseAnswer();
    await h.until(async () => (await composer.inputValue()) === '', 'the emptied draft');
    assert.equal(await bubble(page, stored.id).count(), 1);
    assert.equal(await page.locator('[data-message-id]').filter({ hasText: 'ikinci satır' }).count(), 1);
    assert.deepEqual(sends('c1').map((b) => b.text), ['Hoş geldiniz <b>kalın</b>\nikinci satır']);
    assert.match(sends('c1')[0].clientMsgId, /^d-\d+-[0-9a-z]+$/);
    // Shown as typed: no markup, the line break kept.
    const text = bubble(page, stored.id).locator('[data-message-text]');
    assert.equal(await text.locator('b').count(), 0);
    assert.equal(await text.innerText(), 'Hoş geldiniz <b>kalın</b>\nikinci satır');
    assert.deepEqual(problems, []);
  });

  it('takes live messages for the open conversation and fetches the list for an unknown one', async () => {
    const { page } = await openMessages();
    await bubble(page, 'm3').waitFor();
    const at = new Date().toISOString();
    const message = { id: 'live-1', senderId: 'u2', text: 'Bir de tatlı var mı?', createdAt: at };
    await live(page, 'chat-message', { conversationId: 'c1', message, preview: message.text, lastMessageAt: at });
    await live(page, 'chat-message', { conversationId: 'c1', message, preview: message.text, lastMessageAt: at });
    await bubble(page, 'live-1').waitFor();
    assert.equal(await bubble(page, 'live-1').count(), 1);
    assert.equal(await entry(page, 'c1').locator('[data-preview]').textContent(), 'Bir de tatlı var mı?');

    // Another conversation counts one more unread.
    await live(page, 'chat-message', { conversationId: 'c3', message: { id: 'live-2', senderId: 'u4', text: 'Saat kaçta?', createdAt: at } });
    await h.until(async () => (await entry(page, 'c3').locator('[data-unread]').getAttribute('data-unread')) === '1', 'the unread count');
    await live(page, 'chat-read', { conversationId: 'c3' });
    await entry(page, 'c3').locator('[data-unread]').waitFor({ state: 'detached' });

    // A conversation the page does not know yet: the list is read again.
    const reads = h.requests('/api/chat/conversations').length;
    h.state.conversations.push({
      id: 'c9', businessId: 'b1', branchId: 'br1', title: null, other: { name: 'Yeni Müşteri', userId: 'u9', avatar: null },
      counterpartAvailable: true, unreadCount: 1, lastMessageAt: at, messages: [{ id: 'm90', senderId: 'u9', text: 'Merhaba', createdAt: at }],
    });
    await live(page, 'chat-message', { conversationId: 'c9', message: { id: 'm90', senderId: 'u9', text: 'Merhaba', createdAt: at } });
    await entry(page, 'c9').waitFor();
    assert.ok(h.requests('/api/chat/conversations').length > reads);
    assert.equal(await page.locator('[data-message-id="m90"]').count(), 0, 'the open thread stays');
  });

  it('reuses the client id after a server failure, renews it after a refusal, and shows the fallback', async () => {
    const { page } = await openMessages();
    await bubble(page, 'm3').waitFor();
    const composer = page.getByTestId('composer');
    h.state.failures = { 'POST /api/chat/conversations/:id/messages': [500, {}] };
    await composer.fill('Rezervasyon onaylandı');
    await composer.press('Enter');
    await page.getByTestId('thread-error').getByText('Mesaj gönderilemedi').waitFor();
    assert.equal(await composer.inputValue(), 'Rezervasyon onaylandı', 'the draft stays for another attempt');

    h.state.failures = { 'POST /api/chat/conversations/:id/messages': [400, { error: 'Mesaj çok uzun' }] };
    await page.getByRole('button', { name: 'Gönder' }).click();
    await page.getByTestId('thread-error').getByText('Mesaj çok uzun').waitFor();

    h.state.failures = {};
    await page.getByRole('button', { name: 'Gönder' }).click();
    await h.until(async () => (await composer.inputValue()) === '', 'the sent message');
    const ids = sends('c1').map((b) => b.clientMsgId);
    assert.equal(ids.length, 3);
    assert.equal(ids[1], ids[0], 'a retry after a 500 reuses the id');
    assert.notEqual(ids[2], ids[1], 'after a 400 a new id is made');
    await page.getByTestId('thread-error').waitFor({ state: 'detached' });
  });

  it('keeps a failed send, its draft and its retry id with its own conversation', async () => {
    const { page } = await openMessages();
    await bubble(page, 'm3').waitFor();
    const composer = page.getByTestId('composer');
    h.state.failures = { 'POST /api/chat/conversations/:id/messages': [500, {}] };
    await composer.fill('Rezervasyon onaylandı');
    await composer.press('Enter');
    await page.getByTestId('thread-error').getByText('Mesaj gönderilemedi').waitFor();

    // Another conversation: no failure, no draft, and the same text gets an id of its own.
    await entry(page, 'c3').click();
    await bubble(page, 'm5').waitFor();
    assert.equal(await page.getByTestId('thread-error').count(), 0, "the other conversation's failure shows here");
    assert.equal(await composer.inputValue(), '');
    h.state.failures = {};
    await composer.fill('Rezervasyon onaylandı');
    await composer.press('Enter');
    await h.until(() => sends('c3').length === 1, 'the send in the other conversation');
    assert.notEqual(sends('c3')[0].clientMsgId, sends('c1')[0].clientMsgId, "the failed send's retry id went to another conversation");

    // Back in the first one its failure and draft wait, and its retry reuses its id.
    await entry(page, 'c1').click();
    await page.getByTestId('thread-error').getByText('Mesaj gönderilemedi').waitFor();
    assert.equal(await composer.inputValue(), 'Rezervasyon onaylandı');
    await page.getByRole('button', { name: 'Gönder' }).click();
    await h.until(() => sends('c1').length === 2, 'the retry');
    assert.equal(sends('c1')[1].clientMsgId, sends('c1')[0].clientMsgId);
    await page.getByTestId('thread-error').waitFor({ state: 'detached' });
  });

  it('shows a failure answered after the user moved on only in its own conversation', async () => {
    const { page } = await openMessages();
    await bubble(page, 'm3').waitFor();
    let release;
    const held = new Promise((r) => (release = r));
    let answered = false;
    h.state.failures = { 'POST /api/chat/conversations/:id/messages': [500, {}] };
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/chat/conversations/c1/messages' ? held.then(() => void (answered = true)) : null);
    await page.getByTestId('composer').fill('Yarın görüşürüz');
    await page.getByTestId('composer').press('Enter');
    await h.until(() => sends('c1').length === 1, 'the send');
    await entry(page, 'c3').click();
    await bubble(page, 'm5').waitFor();
    release();
    await h.until(() => answered, 'the failed answer');
    await h.settled();
    assert.equal(await page.getByTestId('thread-error').count(), 0, 'the failure followed the user into the other conversation');
    await entry(page, 'c1').click();
    await page.getByTestId('thread-error').getByText('Mesaj gönderilemedi').waitFor();
  });

  it('replaces the composer when the customer no longer exists', async () => {
    const { page } = await openMessages();
    await bubble(page, 'm3').waitFor();
    h.state.conversations[0].counterpartAvailable = false;
    await page.getByTestId('composer').fill('Orada mısınız?');
    await page.getByTestId('composer').press('Enter');
    await page.getByTestId('counterpart-unavailable').getByText('Bu kullanıcı artık mevcut değil, mesaj gönderilemez.').waitFor();
    assert.equal(await page.getByTestId('thread-error').count(), 0);
    assert.equal(await page.getByTestId('composer').count(), 0);
  });

  it('finds a conversation by a search without Turkish letters and filters by branch', async () => {
    const { page } = await openMessages();
    await entry(page, 'c3').waitFor();
    await page.getByTestId('conversation-search').fill('sule');
    assert.deepEqual(await page.locator('[data-conversation-id]').evaluateAll((e) => e.map((x) => x.dataset.conversationId)), ['c3']);
    await page.getByTestId('conversation-search').fill('');
    await page.getByTestId('branch-choice').selectOption('br2');
    await h.until(async () => (await page.locator('[data-conversation-id]').count()) === 1, 'the branch filter');
    assert.equal(h.requests('/api/chat/conversations').at(-1).query.branchId, 'br2');
  });

  it('shows a failed read behind the branch filter as a failure, never as the inbox', async () => {
    const FAILED = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
    const { page } = await openMessages();
    await entry(page, 'c3').waitFor();
    // The branches themselves: their failure stands where the filter was, with its retry.
    h.state.businessesError = 'Şubeler okunamadı';
    await page.evaluate(() => window.__movarkTest.revalidate());
    const branchesFailed = page.getByTestId('branches-error');
    await branchesFailed.getByText('Şubeler okunamadı').waitFor();
    assert.equal(await page.getByTestId('branch-choice').count(), 0);
    h.state.businessesError = null;
    await h.pressRetry(branchesFailed, 'Tekrar dene');
    await page.getByTestId('branch-choice').waitFor();

    // A branch's conversations: their failure, not the list of every branch nor an empty inbox.
    h.state.failures = { 'GET /api/chat/conversations': FAILED };
    await page.getByTestId('branch-choice').selectOption('br2');
    const failed = page.getByTestId('messages-page').getByTestId('load-error');
    await failed.getByText('Sunucu şu an yanıt vermiyor').waitFor();
    assert.equal(await page.locator('[data-conversation-id]').count(), 0, "the other branches' conversations show under the filter");
    assert.equal(await page.getByTestId('empty-state').count(), 0);
    h.state.failures = {};
    await h.pressRetry(failed, 'Tekrar dene');
    await h.until(async () => (await page.locator('[data-conversation-id]').count()) === 1, "the branch's conversation");
  });

  it('shows the load failure and a conversation without title by its id', async () => {
    h.state.failures = { 'GET /api/chat/conversations': [500, {}] };
    const { page } = await openMessages();
    const failed = page.getByTestId('messages-page').getByTestId('load-error');
    await failed.getByText('Yüklenemedi').waitFor();
    // A failed list is not an empty inbox.
    await failed.getByRole('button', { name: 'Tekrar dene' }).waitFor();
    assert.equal(await page.getByTestId('empty-state').count(), 0);
    h.state.failures = {};
    h.state.conversations.unshift({
      id: 'abcdef987', businessId: 'b1', branchId: 'br1', title: null, other: null, counterpartAvailable: true,
      unreadCount: 0, lastMessageAt: new Date().toISOString(), messages: [],
    });
    await page.getByTestId('messages-page').getByRole('button', { name: 'Yenile' }).click();
    await entry(page, 'abcdef987').getByText('Konuşma abcdef').waitFor();
    await failed.waitFor({ state: 'detached' });
  });

  for (const theme of ['light', 'dark']) {
    it(`is drawn in the ${theme} theme`, async () => {
      const { page } = await openMessages({ theme, viewport: { width: 1280, height: 900 } });
      await bubble(page, 'm3').waitFor();
      await h.screenshot(page, `messages-${theme}`);
    });
  }
});

describe('replies typed and not sent', () => {
  it('are asked about at a business switch and at a notification of another business, and sent from the question each in its own conversation', async () => {
    h.state.notifications = [
      { id: 'n-garage', type: 'message', title: 'Yeni mesaj', body: '', isRead: false, createdAt: new Date().toISOString(), businessId: 'parla-oto-servis', data: { chatId: 'c2', inbox: 'business' } },
    ];
    const { page, problems } = await openMessages();
    await bubble(page, 'm3').waitFor();
    const composer = page.getByTestId('composer');
    const guard = page.getByTestId('unsaved-dialog');
    const business = page.getByTestId('business-select');
    const switchedOrAsked = async (what) => {
      await h.until(async () => (await guard.isVisible()) || (await business.inputValue()) !== 'b1', what);
      assert.equal(await guard.isVisible(), true, `${what} took the typed reply without asking`);
    };

    await composer.fill('Akşam sekizde bekliyoruz');
    await business.selectOption('b3');
    await switchedOrAsked('the business switch');
    await guard.getByRole('button', { name: 'İptal', exact: true }).click();
    assert.equal(await business.inputValue(), 'b1');
    assert.equal(await composer.inputValue(), 'Akşam sekizde bekliyoruz');

    // A second reply in another conversation: the first one's waits without its composer.
    await entry(page, 'c3').click();
    await bubble(page, 'm5').waitFor();
    await composer.fill('Masanız hazır');
    await page.getByTestId('notifications-button').click();
    await page.getByTestId('notifications-list').getByText('Yeni mesaj', { exact: true }).click();
    await switchedOrAsked('the notification of another business');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et', exact: true }).click();
    await h.until(async () => (await business.inputValue()) === 'b3', 'the switch after the replies were sent');
    assert.deepEqual(sends('c1').map((b) => b.text), ['Akşam sekizde bekliyoruz']);
    assert.deepEqual(sends('c3').map((b) => b.text), ['Masanız hazır']);
    await bubble(page, 'm4').waitFor();
    assert.equal(await composer.inputValue(), '');
    assert.deepEqual(problems, []);
  });
});

describe('messages page with thousands of conversations', () => {
  it('draws only the rows near the column, reaches the last conversation by scrolling, opens it and finds it by search', async () => {
    const total = 2_000;
    const now = Date.now();
    // Newest first: the lowest number heads the list and the last one ends it.
    h.state.conversations = Array.from({ length: total }, (_, i) => ({
      id: `many-${i}`, businessId: 'b1', branchId: 'br1', title: `Misafir ${String(i).padStart(4, '0')}`,
      other: { name: `Misafir ${i}`, userId: `g${i}`, avatar: null }, counterpartAvailable: true, unreadCount: 0,
      lastMessageAt: new Date(now - (i + 1) * 60_000).toISOString(),
      messages: [{ id: `mm-${i}`, senderId: `g${i}`, text: `Merhaba ${i}`, createdAt: new Date(now - (i + 1) * 60_000).toISOString() }],
    }));
    const last = `many-${total - 1}`;
    const { page, problems } = await openMessages();
    await entry(page, 'many-0').waitFor();
    assert.ok((await page.locator('[data-conversation-id]').count()) < 100, 'rows far below the column are not drawn');

    const column = page.getByTestId('conversation-list');
    await h.until(async () => {
      await column.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
      return (await entry(page, last).count()) === 1;
    }, 'the last conversation after scrolling');
    assert.equal(await entry(page, 'many-0').count(), 0, 'the first conversation is no longer drawn');
    await entry(page, last).click();
    await bubble(page, `mm-${total - 1}`).waitFor();
    assert.equal(await page.getByTestId('thread-title').textContent(), `Misafir ${total - 1}`);
    assert.equal(await entry(page, last).getAttribute('aria-current'), 'true');
    await h.screenshot(page, 'messages-thousands');

    await page.getByTestId('conversation-search').fill(`Misafir ${total - 1}`);
    await h.until(async () => (await page.locator('[data-conversation-id]').count()) === 1, 'one match');
    await entry(page, last).waitFor();
    assert.deepEqual(problems, []);
  });
});
