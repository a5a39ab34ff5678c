// Writes the user leaves while they run, in Chromium against the fake
// service: the way out asks, a failure is told where the user is by then
// (business, branch, page), what was sent comes back on the return, and
// "Kaydet ve Devam Et" saves what was typed while a save ran.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

/** Holds the answers of the requests `matches` picks until `release()`. */
function holdAnswers(matches) {
  let release;
  const held = new Promise((r) => (release = r));
  let answered = 0;
  h.state.holdAnswer = (method, path) => (method !== 'GET' && matches(method, path) ? held.then(() => void (answered += 1)) : null);
  return { release: () => release(), answered: () => answered };
}

const replies = () => h.requests('/api/chat/conversations/c1/messages').filter((r) => r.method === 'POST');

const store = (page) => page.evaluate(() => {
  const s = window.__movarkTest.store.getState();
  return { business: s.businessId, branch: s.selectedBranchId, page: s.activePage };
});

/** Switches from the sidebar; the question the way out asks is answered with "Kaydet ve Devam Et". */
async function switchAsked(page, testId, target) {
  const guard = page.getByTestId('unsaved-dialog');
  const select = page.getByTestId(testId);
  await select.selectOption(target);
  await h.until(async () => (await guard.isVisible()) || (await select.inputValue()) === target, 'the switch or its question');
  assert.equal(await guard.isVisible(), true, 'the way out asked nothing while a write ran');
  await guard.getByText('Bu sayfada bir kayıt sürüyor.', { exact: false }).waitFor();
  assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for what was sent');
  await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
  await h.until(async () => (await select.inputValue()) === target, 'the switch');
}

describe('writes left while they run', () => {
  it('tells a reply that failed after a business switch where the user is and gives the text back', async () => {
    const { page, problems } = await h.openPanel({ page: 'mesajlar' });
    await page.locator('[data-message-id="m3"]').waitFor();
    h.state.failures = { 'POST /api/chat/conversations/:id/messages': [500, { error: 'Gönderilemedi' }] };
    const hold = holdAnswers((_m, path) => path === '/api/chat/conversations/c1/messages');
    const composer = page.getByTestId('composer');
    await composer.fill('Yarın görüşürüz');
    await composer.press('Enter');
    await h.until(() => replies().length === 1, 'the reply to reach the service');
    await switchAsked(page, 'business-select', 'b2');
    hold.release();
    await h.until(() => hold.answered() === 1, 'the failed answer');
    await page.getByTestId('toast').filter({ hasText: 'Ayşe Kafe' }).filter({ hasText: 'Mesajlar' }).waitFor();
    assert.equal((await store(page)).business, 'b2', 'the failure moved the user');
    h.state.holdAnswer = null;
    h.state.failures = {};
    await page.getByTestId('business-select').selectOption('b1');
    await page.locator('[data-message-id="m3"]').waitFor();
    await h.until(async () => (await page.getByTestId('composer').inputValue()) === 'Yarın görüşürüz', 'the reply typed back on the return');
    assert.equal(h.state.conversations[0].messages.some((m) => m.text === 'Yarın görüşürüz'), false, 'a failed reply was stored');
    assert.deepEqual(problems, []);
  });

  it('saves what was typed while a save ran when the user goes on with "Kaydet ve Devam Et"', async () => {
    const { page, problems } = await h.openPanel({ page: 'ayarlar' });
    await page.getByTestId('general-tab').waitFor();
    const field = (key) => page.locator('[data-panel-slot]').getByTestId(`field-${key}`);
    const hold = holdAnswers((method, path) => method === 'PATCH' && path === '/api/vendor/businesses/branches');
    await field('phone').fill('+90 216 555 77 88');
    await page.getByTestId('settings-save').click();
    await h.until(() => h.state.log.some((r) => r.method === 'PATCH' && r.path === '/api/vendor/businesses/branches'), 'the save to reach the service');
    // Typed while the save runs, where the form lets it be typed.
    if (await field('name').isEditable()) await field('name').fill('Merkez Yeni');
    const typed = await field('name').inputValue();
    const guard = page.getByTestId('unsaved-dialog');
    await page.getByTestId('branch-select').selectOption('br2');
    await guard.waitFor();
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    hold.release();
    await h.until(async () => (await page.getByTestId('branch-select').inputValue()) === 'br2', 'the branch switch');
    await h.settled();
    h.state.holdAnswer = null;
    const branch = h.state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1');
    assert.equal(branch.phone, '+90 216 555 77 88', 'the phone was not stored');
    assert.equal(branch.name, typed, 'what was typed while the save ran was not stored');
    assert.equal(typed, 'Merkez Yeni', 'the name could not be typed while the save ran');
    assert.deepEqual(problems, []);
  });
});

describe('what a failed write left behind gives back', () => {
  it('gives a whole-business form its failed change back in another branch of the business', async () => {
    const { page, problems } = await h.openPanel({ page: 'moduller', record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
    await page.getByTestId('modules-page').waitFor();
    const first = page.locator('[data-module]').first();
    const key = await first.getAttribute('data-module');
    const row = page.locator(`[data-module="${key}"]`).getByRole('switch');
    const before = await row.getAttribute('aria-checked');
    await row.click();
    const confirm = page.getByTestId('confirm-dialog');
    if (await confirm.isVisible()) await confirm.getByRole('button', { name: 'Kapat' }).click();
    h.state.failures = { 'PATCH /api/businesses/modules': [500, {}] };
    const hold = holdAnswers((method, path) => method === 'PATCH' && path.endsWith('/modules'));
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await h.until(() => h.state.log.some((r) => r.method === 'PATCH' && r.path.endsWith('/modules')), 'the save to reach the service');
    await switchAsked(page, 'business-select', 'b2');
    hold.release();
    await page.getByTestId('toast').filter({ hasText: 'kaydedilemedi' }).waitFor();
    h.state.holdAnswer = null;
    h.state.failures = {};
    await page.evaluate(() => window.__movarkTest.openRecord({ business: 'b1', branch: 'br2', page: 'moduller' }));
    await h.until(async () => (await store(page)).branch === 'br2', 'the other branch of the business');
    await page.getByTestId('modules-page').waitFor();
    await h.until(async () => (await row.getAttribute('aria-checked')) !== before, 'the failed change back in another branch');
    assert.deepEqual(problems, []);
  });

  it('calls a save whose answer was lost not failed, and draws what the service stored', async () => {
    const { page, problems } = await h.openPanel({ page: 'ayarlar' });
    await page.getByTestId('general-tab').waitFor();
    const phone = page.locator('[data-panel-slot]').getByTestId('field-phone');
    h.state.loseAnswer = (method, path) => method === 'PATCH' && path === '/api/vendor/businesses/branches';
    await phone.fill('+90 216 555 44 33');
    await page.getByTestId('settings-save').click();
    await page.getByTestId('toast').filter({ hasText: 'yanıt gelmedi' }).waitFor();
    h.state.loseAnswer = null;
    const branch = h.state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1');
    assert.equal(branch.phone, '+90 216 555 44 33');
    assert.equal(await page.getByTestId('settings-error').count(), 0, 'a save the service stored was said to have failed');
    await page.evaluate(() => window.__movarkTest.revalidate());
    await h.settled();
    assert.equal(await phone.inputValue(), '+90 216 555 44 33', 'the value from before the save is drawn as current');
    assert.equal(await page.getByTestId('save-bar-text').textContent(), 'Değişiklik yok.');
    assert.deepEqual(problems.filter((p) => !/ERR_EMPTY_RESPONSE|Network Error|Failed to load resource/.test(p)), []);
  });
});
