// A record or page opened from outside its page (a chat message's toast, a
// notification, the palette, an assistant action, a package request's
// conversation) goes through one door: the unsaved-changes question is asked
// once, the record's business and branch are selected, and only then does its
// page open, which opens the record from its own list. After "İptal" nothing
// opens, then or later; another business's record never opens under the one
// selected (the fake service refuses, and the harness fails the test on it).
//
// One opened panel per row; its openings run one after another, each from the
// place its situation starts at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

const CAFE = 'b1'; // Ayşe Kafe: branches br1 (Merkez) and br2 (Sahil)
const HOTEL = 'b2'; // Deniz Otel: br3
const GARAGE = 'b3'; // Parla Oto Servis: br4
const TAXI = 'b4'; // Merkez Taksi: no branches

/** Where the panel stands: the store's scope and page, the conversation open, the question asked. */
const snapshot = (page) => page.evaluate(() => {
  const s = window.__movarkTest.store.getState();
  const slot = document.querySelector(`[data-panel-slot="${s.activePage}"]`);
  const open = slot?.querySelector('[data-conversation-id][aria-current="true"]');
  const tab = slot?.querySelector('[role="tab"][aria-selected="true"]');
  return {
    business: s.businessId,
    branch: s.selectedBranchId,
    page: s.activePage,
    conversation: open ? open.getAttribute('data-conversation-id') : null,
    tab: tab ? tab.getAttribute('data-value') : null,
    asking: document.querySelector('[role="alertdialog"]') !== null,
  };
});

/** Waits until the panel stands as `want` says (the keys it names), then until it stays so once the page is quiet. */
async function expectAt(page, want, what) {
  const pick = (s) => Object.fromEntries(Object.keys(want).map((k) => [k, s[k]]));
  let last = null;
  try {
    await h.until(async () => {
      last = pick(await snapshot(page));
      return JSON.stringify(last) === JSON.stringify(pick({ ...last, ...want }));
    }, what);
  } catch (e) {
    assert.deepEqual(last, want, `${what}: ${e.message}`);
  }
  await h.settled();
  assert.deepEqual(pick(await snapshot(page)), want, `${what}, once the page is quiet`);
}

async function choose(page, which, value) {
  const select = page.getByTestId(`${which}-select`);
  if ((await select.inputValue()) === value) return;
  await select.selectOption(value);
  await h.until(async () => (await select.inputValue()) === value, `${which} ${value}`);
}

/** Puts the panel at a business, branch and page, with nothing unsaved. */
async function standAt(page, { business, branch, at }) {
  await clean(page);
  await choose(page, 'business', business);
  if (branch) await choose(page, 'branch', branch);
  await h.goTo(page, at);
}

/** A page with unsaved edits: its save and revert are counted. */
const makeDirty = (page) => page.evaluate(() => {
  window.__door ??= { saves: 0, reverts: 0, source: null };
  window.__door.source?.remove();
  window.__door.source = window.__movarkTest.registerUnsavedSource(
    true,
    () => {
      window.__door.saves += 1;
      return true;
    },
    () => {
      window.__door.reverts += 1;
    },
    'door',
  );
});
const clean = (page) => page.evaluate(() => {
  window.__door?.source?.remove();
  if (window.__door) window.__door.source = null;
});
const counts = (page) => page.evaluate(() => ({ saves: window.__door?.saves ?? 0, reverts: window.__door?.reverts ?? 0 }));

/**
 * The situations every way in meets, for a record of the cafe's branch br2
 * (`branch`: whether the way in names the branch). `from` is where the
 * opening starts; `answer` the reply to the unsaved-changes question.
 */
function situations({ otherBusiness, otherAt }) {
  // In this order each answered question starts where the one before it left the panel.
  const cafe = { business: CAFE, branch: 'br1', at: 'dashboard' };
  const other = { business: otherBusiness, at: otherAt };
  return [
    { name: 'the same business and branch', from: { business: CAFE, branch: 'br2', at: 'dashboard' }, branch: true },
    { name: 'another branch', from: cafe, branch: true },
    { name: 'unsaved changes on another branch, İptal', from: cafe, branch: true, answer: 'İptal' },
    { name: 'unsaved changes, Kaydet ve Devam Et', from: cafe, branch: false, answer: 'Kaydet ve Devam Et' },
    { name: 'another business', from: other, branch: false },
    { name: 'unsaved changes, İptal', from: other, branch: true, answer: 'İptal' },
    { name: 'unsaved changes, Geri Al', from: other, branch: true, answer: 'Geri Al' },
  ];
}

/**
 * Runs one opening: stands at its start, opens through `open`, answers the
 * question when asked, and checks where the panel ends: at `opened` or,
 * after İptal, where it started.
 */
async function runOpening(page, { name, from, answer, open, opened }) {
  await standAt(page, from);
  const start = await snapshot(page);
  const before = await counts(page);
  if (answer) await makeDirty(page);
  await open();
  if (answer) {
    const dialog = page.getByRole('alertdialog', { name: 'Kaydedilmemiş Değişiklikler' });
    await dialog.waitFor();
    // Nothing moves while the question is open.
    const asked = await snapshot(page);
    assert.deepEqual([asked.business, asked.branch, asked.page], [start.business, start.branch, start.page], `${name}: moved before the answer`);
    await dialog.getByRole('button', { name: answer, exact: true }).click();
  }
  if (answer === 'İptal') {
    await expectAt(page, { business: start.business, branch: start.branch, page: start.page, asking: false }, `${name}: stays`);
  } else {
    await expectAt(page, { ...opened, asking: false }, `${name}: opens`);
  }
  const after = await counts(page);
  assert.deepEqual(
    [after.saves - before.saves, after.reverts - before.reverts],
    [answer === 'Kaydet ve Devam Et' ? 1 : 0, answer === 'Geri Al' ? 1 : 0],
    `${name}: saves and reverts`,
  );
  await clean(page);
}

/**
 * After İptal nothing waits for a page to take; with `visit`, the inbox of the
 * business shown then opens a conversation of its own, not the one asked for
 * (not where an earlier opening left that one open in the kept page).
 */
async function nothingLeftFor(page, conversation, { visit }) {
  const waiting = await page.evaluate(() => {
    const s = window.__movarkTest.store.getState();
    return [s.pendingOpen ?? null, s.pendingConversationId ?? null];
  });
  assert.deepEqual(waiting, [null, null], 'a record still waits after İptal');
  if (!visit) return;
  await h.goTo(page, 'mesajlar');
  await h.until(async () => (await snapshot(page)).conversation !== null, 'a conversation open');
  await h.settled();
  assert.notEqual((await snapshot(page)).conversation, conversation, 'a conversation asked for before İptal opened later');
}

const chatMessage = (page, conversationId) => page.evaluate((id) => {
  const message = { id: `live-${Math.random().toString(36).slice(2)}`, senderId: 'u4', senderName: 'Şule Doğan', text: 'Yarın masa var mı?' };
  window.dispatchEvent(new CustomEvent('socket:chat-message', { detail: { conversationId: id, message, preview: message.text } }));
}, conversationId);

async function pressToast(page, label) {
  const toast = page.getByTestId('toast');
  await toast.getByRole('button', { name: label, exact: true }).click();
}

async function followNotification(page, title) {
  await page.getByTestId('notifications-button').click();
  await page.getByTestId('notifications-list').getByText(title, { exact: true }).click();
}

/** A notification of the cafe (its slug, as the service names it), with or without its branch. */
function cafeNotification(id, title, { type = 'info', branch, data = {} }) {
  return {
    id, type, title, body: '', isRead: false, createdAt: new Date().toISOString(), businessId: 'ayse-kafe',
    data: { ...data, ...(branch ? { branchId: branch } : {}) },
  };
}

describe('the door for records opened from outside their page', () => {
  it("opens a chat message's conversation in its business, whatever is selected", async () => {
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br2' } } });
    // The toast names no business or branch: the conversation's business opens, its branch
    // stays when it is the selected business, else its first branch.
    for (const s of situations({ otherBusiness: GARAGE, otherAt: 'randevular' })) {
      const stays = s.from.business === CAFE;
      await runOpening(page, {
        ...s,
        name: `chat toast, ${s.name}`,
        open: async () => {
          await chatMessage(page, 'c3');
          await pressToast(page, 'Mesajlar');
        },
        opened: { business: CAFE, branch: stays ? s.from.branch : 'br1', page: 'mesajlar', conversation: 'c3' },
      });
      if (s.answer === 'İptal') await nothingLeftFor(page, 'c3', { visit: !stays });
    }
    assert.deepEqual(problems, []);
  });

  const NOTIFIED = [
    {
      kind: 'order',
      notification: (id, title, branch) => cafeNotification(id, title, { type: 'order', branch, data: { orderId: 'o3' } }),
      opened: { page: 'siparisler' },
      // A page the cafe does not have: the hotel's front desk.
      other: { otherBusiness: HOTEL, otherAt: 'otel' },
    },
    {
      kind: 'appointment',
      notification: (id, title, branch) => cafeNotification(id, title, { type: 'appointment', branch }),
      opened: { page: 'randevular' },
      other: { otherBusiness: GARAGE, otherAt: 'randevular' },
    },
    {
      kind: 'message',
      notification: (id, title, branch) => cafeNotification(id, title, { branch, data: { chatId: 'c3', inbox: 'business' } }),
      opened: { page: 'mesajlar', conversation: 'c3' },
      // Followed from another business's inbox.
      other: { otherBusiness: GARAGE, otherAt: 'mesajlar' },
    },
    {
      kind: 'link with a tab',
      notification: (id, title, branch) => cafeNotification(id, title, { branch, data: { path: '/kolvu/urunler?tab=packages' } }),
      opened: { page: 'urunler', tab: 'packages' },
      other: { otherBusiness: TAXI, otherAt: 'taksi' },
    },
  ];

  for (const n of NOTIFIED) {
    it(`follows ${n.kind === 'order' ? 'an' : 'a'} ${n.kind} notification to its business, branch and record`, async () => {
      const cases = situations(n.other).map((s, i) => ({ ...s, title: `${n.kind} ${i + 1}` }));
      h.state.notifications = cases.map((s, i) => n.notification(`door-${i}`, s.title, s.branch ? 'br2' : null));
      const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br2' } } });
      for (const s of cases) {
        // Without a branch, the selected one stays in the same business; another business opens at its first.
        const branch = s.branch ? 'br2' : s.from.business === CAFE ? s.from.branch : 'br1';
        await runOpening(page, {
          ...s,
          name: `${s.title}: ${s.name}${s.branch ? ', with its branch' : ''}`,
          open: () => followNotification(page, s.title),
          opened: { business: CAFE, branch, ...n.opened },
        });
        if (s.answer === 'İptal') await nothingLeftFor(page, 'c3', { visit: n.kind === 'message' && s.from.business !== CAFE });
      }
      assert.deepEqual(problems, []);
    });
  }

  it("follows notifications of businesses with one branch or none, and the account's own", async () => {
    const at = new Date().toISOString();
    h.state.notifications = [
      { id: 'dn1', type: 'order', title: 'Oda servisi', body: '', isRead: false, createdAt: at, businessId: 'deniz-otel', data: { branchId: 'br3' } },
      { id: 'dn2', type: 'ride_request', title: 'Taksi çağrısı', body: '', isRead: false, createdAt: at, businessId: 'merkez-taksi', data: {} },
      { id: 'dn3', type: 'info', title: 'Rezervasyon talebi', body: '', isRead: false, createdAt: at, businessId: 'deniz-otel', data: { path: '/kolvu/otel/rezervasyonlar' } },
      { id: 'dn4', type: 'session-new', title: 'Yeni oturum', body: '', isRead: false, createdAt: at, data: {} },
      { id: 'dn5', type: 'ride_request', title: 'İkinci taksi çağrısı', body: '', isRead: false, createdAt: at, businessId: 'merkez-taksi', data: {} },
    ];
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br2' } } });
    const steps = [
      // A hotel order followed from the cafe's appointments, a page the hotel does not have.
      { name: 'hotel order from the cafe', from: { business: CAFE, branch: 'br2', at: 'randevular' }, title: 'Oda servisi', opened: { business: HOTEL, branch: 'br3', page: 'siparisler' } },
      { name: 'taxi call', from: { business: HOTEL, at: 'otel' }, title: 'Taksi çağrısı', opened: { business: TAXI, branch: null, page: 'taksi' } },
      { name: "the hotel's requests page", from: { business: CAFE, branch: 'br1', at: 'siparisler' }, title: 'Rezervasyon talebi', opened: { business: HOTEL, branch: 'br3', page: 'otel-talepleri' } },
      { name: 'a new sign-in, in the business selected', from: { business: CAFE, branch: 'br1', at: 'musteriler' }, title: 'Yeni oturum', answer: 'Geri Al', opened: { business: CAFE, branch: 'br1', page: 'ayarlar', tab: 'active-devices' } },
      { name: 'taxi call, İptal', from: { business: HOTEL, at: 'otel' }, title: 'İkinci taksi çağrısı', answer: 'İptal' },
    ];
    for (const s of steps) await runOpening(page, { ...s, open: () => followNotification(page, s.title) });
    assert.deepEqual(problems, []);
  });

  it('opens a page chosen in the palette through the question', async () => {
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br1' } } });
    for (const answer of [undefined, 'İptal', 'Geri Al', 'Kaydet ve Devam Et']) {
      await runOpening(page, {
        name: `palette, ${answer ?? 'nothing unsaved'}`,
        from: { business: CAFE, branch: 'br1', at: 'dashboard' },
        answer,
        open: async () => {
          await page.keyboard.press('Control+K');
          const palette = page.getByTestId('command-palette');
          await palette.getByRole('combobox').fill('müşteri');
          await palette.locator('[data-entry="page:musteriler"]').click();
        },
        opened: { business: CAFE, branch: 'br1', page: 'musteriler' },
      });
    }
    assert.deepEqual(problems, []);
  });

  it("runs the assistant's page actions through the question, and only those the business offers", async () => {
    h.state.assistantAnswers.unshift({
      words: ['talep'],
      message: 'Rezervasyon taleplerini ön büroda görürsünüz.',
      actions: [
        { type: 'navigate', label: 'Talepleri aç', payload: { path: '/kolvu/otel/rezervasyonlar' } },
        { type: 'navigate', label: 'Taksileri aç', payload: { path: '/kolvu/taksi' } },
        { type: 'navigate', label: 'Bilinmeyen sayfa', payload: { path: '/kolvu/yok' } },
      ],
    });
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: HOTEL } } });
    const sheet = page.getByTestId('assistant-sheet');
    const closeSheet = async () => {
      await sheet.getByRole('button', { name: 'Kapat', exact: true }).click();
      await sheet.waitFor({ state: 'detached' });
    };
    await page.getByTestId('assistant-button').click();
    await sheet.getByLabel('Asistana mesaj yaz').fill('Rezervasyon talepleri nerede?');
    await sheet.getByLabel('Asistana mesaj yaz').press('Enter');
    const answer = sheet.getByTestId('assistant-message').filter({ hasText: 'ön büroda' });
    await answer.waitFor();
    await closeSheet();
    // The hotel's own stay requests page, hosted by its front desk.
    for (const answerWith of [undefined, 'İptal', 'Geri Al', 'Kaydet ve Devam Et']) {
      await runOpening(page, {
        name: `assistant, ${answerWith ?? 'nothing unsaved'}`,
        from: { business: HOTEL, at: 'dashboard' },
        answer: answerWith,
        open: async () => {
          await page.getByTestId('assistant-button').click();
          await answer.getByRole('button', { name: 'Talepleri aç' }).click();
        },
        opened: { business: HOTEL, branch: 'br3', page: 'otel-talepleri' },
      });
      await closeSheet();
    }
    // A page the hotel does not offer, or none at all: a button that would do nothing is not offered.
    await page.getByTestId('assistant-button').click();
    assert.equal(await answer.getByRole('button', { name: 'Taksileri aç' }).isDisabled(), true);
    assert.equal(await answer.getByRole('button', { name: 'Bilinmeyen sayfa' }).isDisabled(), true);
    assert.deepEqual(problems, []);
  });

  it("drops the assistant's answer to a question of a branch the user has left", async () => {
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br1' } } });
    const sheet = page.getByTestId('assistant-sheet');
    const input = sheet.getByLabel('Asistana mesaj yaz');
    const conversation = () => sheet.locator('[data-testid="assistant-message"]').evaluateAll((els) => els.map((e) => e.dataset.role));
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdAnswer = (method, path) => (method === 'POST' && path === '/api/vendor/assistant' ? held : null);
    await page.getByTestId('assistant-button').click();
    await input.fill('Bekleyen siparişler?');
    await input.press('Enter');
    await sheet.getByTestId('assistant-waiting').waitFor();
    // The branch changes while the question runs; the sheet, a dialog of br1, closes.
    await page.evaluate(() => window.__movarkTest.store.setState({ selectedBranchId: 'br2' }));
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br2', 'branch br2');
    release();
    await h.settled();
    await page.getByTestId('assistant-button').click();
    await sheet.waitFor();
    await h.until(async () => (await sheet.getByTestId('assistant-waiting').count()) === 0, 'no answer awaited');
    assert.deepEqual(await conversation(), ['assistant', 'user'], 'the answer asked in br1 was shown under br2');
    // A question of the branch selected now is answered.
    h.state.holdAnswer = null;
    await input.fill('Bekleyen siparişler?');
    await input.press('Enter');
    await h.until(async () => (await conversation()).length === 4, 'the answer of br2');
    assert.deepEqual(await conversation(), ['assistant', 'user', 'user', 'assistant']);
    assert.deepEqual(h.requests('/api/vendor/assistant').map((r) => r.body.branchId), ['br1', 'br2']);
    assert.deepEqual(problems, []);
  });

  it("opens a package request's conversation, or after İptal nothing, then or later", async () => {
    h.state.serviceBookings.find((b) => b.id === 'bk1').conversationId = 'c3';
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br1' } } });
    const fromRequests = async (answer) => {
      await standAt(page, { business: CAFE, branch: 'br1', at: 'siparisler' });
      await page.getByRole('tab', { name: /^Paket Talepleri/ }).click();
      await page.locator('[data-request-id="bk1"]').waitFor();
      await runOpening(page, {
        name: `package request, ${answer ?? 'nothing unsaved'}`,
        from: { business: CAFE, branch: 'br1', at: 'siparisler' },
        answer,
        open: () => page.locator('[data-request-id="bk1"]').getByRole('button', { name: 'Mesajlaş' }).click(),
        opened: { business: CAFE, branch: 'br1', page: 'mesajlar', conversation: 'c3' },
      });
    };
    await fromRequests('İptal');
    await nothingLeftFor(page, 'c3', { visit: true });
    await fromRequests(undefined);
    assert.deepEqual(problems, []);
  });
});

describe("the sidebar's switches", () => {
  it('follow the business type the panel works with and the branch selected, its own switches or none', async () => {
    // A hotel by its category, its stored type a plain one.
    Object.assign(h.state.businesses.find((b) => b.id === HOTEL), { businessType: 'classic', categoryId: 'otel' });
    // A branch without switches of its own has the business's: the cafe has no delivery.
    delete h.state.businesses.find((b) => b.id === CAFE).branches[1].features;
    const { page, problems } = await h.openPanel({ record: { version: 3, state: { businessId: CAFE, selectedBranchId: 'br1' } } });
    const offered = (id) => page.locator(`[data-testid="sidebar-entries"] [data-page="${id}"]`).count().then((n) => n === 1);
    const expectEntries = async (want, what) => {
      const ids = Object.keys(want);
      let got = null;
      await h.until(async () => {
        got = Object.fromEntries(await Promise.all(ids.map(async (id) => [id, await offered(id)])));
        return ids.every((id) => got[id] === want[id]);
      }, what).catch(() => assert.deepEqual(got, want, what));
      await h.settled();
      assert.deepEqual(Object.fromEntries(await Promise.all(ids.map(async (id) => [id, await offered(id)]))), want, `${what}, once quiet`);
    };

    // Before any page that reads the business record into the store is opened.
    await expectEntries({ 'teslimat-bolgeleri': true }, 'delivery of br1');
    await choose(page, 'branch', 'br2');
    await expectEntries({ 'teslimat-bolgeleri': false }, 'br2 without switches of its own');
    // The same through the door, as a notification naming the branch does.
    await page.evaluate(() => window.__movarkTest.openRecord({ page: 'dashboard', branch: 'br1' }));
    await expectEntries({ 'teslimat-bolgeleri': true }, 'delivery of br1, opened through the door');
    await page.evaluate(() => window.__movarkTest.openRecord({ page: 'dashboard', branch: 'br2' }));
    await expectEntries({ 'teslimat-bolgeleri': false }, 'br2, opened through the door');

    await choose(page, 'business', HOTEL);
    await expectEntries({ otel: true, 'otel-odalar': true }, 'the hotel by category');
    await h.goTo(page, 'ayarlar');
    await page.getByRole('tab', { name: 'Genel', exact: true }).waitFor();
    await expectEntries({ otel: true, 'otel-odalar': true }, 'the hotel by category, its settings read');
    assert.deepEqual(problems, []);
  });
});
