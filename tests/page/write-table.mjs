// The four checks every write of the panel must pass, run over a table of
// writes (one table per page group, each in its own test file so that files
// run side by side):
//   a. its answer, held while the user switches business (or branch), lands
//      nowhere: no toast, no store value, no record of the new scope changes;
//   b. a change stored elsewhere after the page read the record survives it;
//   c. after the read it is built from fails, it cannot start;
//   d. started on two rows, each row stays busy until its own answer (for
//      writes of one list, the second waits for its turn, busy, meanwhile).
//   b2. for a status change: the status itself changed elsewhere after the
//       page read it, the write is refused with its text and sends nothing
//       (another field of the very record or entry the user edits is folded
//       into b's changeElsewhere and kept);
//   e. two writes of one stored list at once on a slow line, let through in
//      the order they were sent: both changes are stored;
//   a. with branchTo, the branch is switched as well as the business.
//
// A row:
//   name        what the write is ("payments: save the features")
//   page        the panel page id to open; business: the business to open it in
//   branch      (optional) the branch to select first
//   prepare(state)  (optional) changes to the seed before the page opens
//               (setup(state) is the same)
//   ready(ctx)  waits until the page shows what the write is built from
//   start(ctx, i = 0)  the user's steps that send the write (on row i for d)
//   request(method, path)  true for the write's request
//   switchTo    (a) the business to switch to while the answer is held;
//               switchBranch instead switches the branch (a form with its
//               changes unsaved asks first: its changes are given up)
//   afterSwitch(ctx)  (a, optional) the user's own answer to what the switch
//               asks first, in place of giving the changes up
//   shows(ctx)  (a, optional) true when something of the held answer shows
//   changeElsewhere(state), kept(state)  (b) a change made to the stored
//               record after the page read it, and whether it survived
//   failRead    (c) true: every business read fails from then on; or a
//               `state.failures` key (with failReadKey) for one read
//   busy(ctx, i)  (d) whether row i's controls are busy (disabled);
//               takesTurns: the two rows write one stored record, one at a time;
//               beforeBusy(state) (optional): changes to the data before the two
//               start (a refusal keeps rows listed that a re-read after the
//               other row's answer would take away)
//   statusElsewhere(state)  (b2) the record's status changed elsewhere after
//               the page read it; refusal: the text shown (by default the kit's)
//   twoAtOnce   (e) start(ctx, 0) and start(ctx, 1) write one stored list;
//               bothKept(state): both changes are stored
//   branchTo    (a) a branch of the business to switch to first, with the
//               answer held (added to the business when it lacks it); wide:
//               the record is the business's, so its answer still lands in the
//               new branch (landed(ctx) true once it shows) instead of nowhere;
//               again: the row index that starts the write once more for the
//               business switch in the same case (else that has a case of its own):
//               a branch record's row goes back to its branch first (ready(ctx)
//               again), a business record's starts it in the new branch;
//               after the business switch the user goes back, and landed(ctx, i,
//               true) must hold there too: a dropped answer's reads are asked
//               again (for an answer that is a refusal: what is stored shows)
// A form with unsaved edits (one opened panel serves both checks):
//   edit(ctx, i), save(ctx)  the user's change (a new one for i = 1) and the
//               press of the form's save
//   b3. with changeElsewhere, kept: the change stored elsewhere while the
//       form is dirty and the page's reads answer again survives the save;
//   f. typeWhileSaving(ctx), typedShows(ctx): what is typed into another
//      field while the save runs stays after its answer, and the form is
//      still unsaved (leaving the page asks first).
//   g. left while it runs (the business switch, else the branch's), then
//      refused by the service: the way out asks, offering no "Geri Al" of
//      what was sent; the failure is told where the user is, naming the
//      row's business; back there, what was typed is there again
//      (typedBack(ctx), optional; a form's save(ctx) then sends it again).
//   g2. the same, stored: nothing is told and nothing is sent twice.
//   skip        { question: 'why this write cannot have it' } for every question
//               above it does not answer; a row that neither answers a
//               question nor skips it with a reason fails. A skip whose
//               reason starts with "fault:" names a fault still to mend.
// Every question of a row runs in one opened panel (c, a, b, b2, e, d, then
// b3 and f); between two the service's data is made fresh and the page put
// back in the row's business, branch and page, the dialogs a question left
// open closed and its reads asked again (after c, its failed reads too; a
// row with a form, whose edits c may leave, loads anew after c).
//   reset(ctx)  (optional) puts back what the page remembers of a question
//               beyond its reads (a tab it chose), after the way back and
//               before ready(ctx)
//   reload      true: what the page remembers cannot be put back in place
//               (a row it took off): it loads anew between two
// ctx: { h, page, slot } where slot is the page's own panel slot.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, it } from 'node:test';
import { createState } from '../fake-service/server.mjs';

// MOVARK_PAGE_TIMES=1: where a row's time goes (wall and processor seconds of
// the test and its browser, per step), printed as each row ends.
const TIMES = Boolean(process.env.MOVARK_PAGE_TIMES);
/** The processor seconds of this process and every living process below it. */
function treeSeconds() {
  let ticks = 0;
  const walk = (pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(f[11]) + Number(f[12]);
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        for (const child of fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean)) walk(child);
      }
    } catch {
      // Gone meanwhile.
    }
  };
  walk(process.pid);
  return ticks / 100;
}
/** `log()`: the service's request log, a fresh one after each reset (its requests start at none). */
function timer(name, log) {
  const spent = [];
  let wall = Date.now();
  let cpu = TIMES ? treeSeconds() : 0;
  let [seen, asked] = [log(), log().length];
  return {
    lap(step) {
      if (!TIMES) return;
      const [w, c, now] = [Date.now(), treeSeconds(), log()];
      const requests = now === seen ? now.length - asked : now.length;
      spent.push(`${step} ${((w - wall) / 1000).toFixed(1)}s/${(c - cpu).toFixed(1)}cpu/${requests}req`);
      [wall, cpu, seen, asked] = [w, c, now, now.length];
    },
    print() {
      if (TIMES) console.log(`times ${name}: ${spent.join(', ')}`);
    },
  };
}

const FAILED = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
const STATUS_CHANGED = 'Bu kaydın durumu bu arada değişti; liste yenilendi.';

const slotOf = (page, pageId) => page.locator(`main#icerik [data-panel-slot="${pageId}"]`);

function record(row) {
  return { version: 3, state: { businessId: row.business, ...(row.branch ? { selectedBranchId: row.branch } : {}) } };
}

/** The branch switched to in (a), added beside the business's first when it has no such branch. */
function ensureBranch(state, row) {
  const business = state.businesses.find((b) => b.id === row.business);
  if (!business.branches.some((br) => br.id === row.branchTo)) {
    business.branches.push({ id: row.branchTo, name: 'Yan Şube', features: { ...(business.branches[0]?.features ?? {}) } });
  }
}

/** The row's changes to the seed, on the data of the running test. */
function seed(h, row) {
  row.prepare?.(h.state);
  row.setup?.(h.state);
  if (row.branchTo) ensureBranch(h.state, row);
}

async function open(h, row) {
  seed(h, row);
  const { page, problems } = await h.openPanel({ page: row.page, record: record(row) });
  const ctx = { h, page, slot: slotOf(page, row.page) };
  await row.ready(ctx);
  // The branch the page opened in, for a row that goes back to it.
  const branches = page.getByTestId('branch-select');
  if (row.branchTo || row.switchBranch || (await branches.count()) > 0) ctx.branch = await branches.inputValue();
  return { ctx, problems };
}

/** The requests of the question before that the service did not know or that touched another business. */
function assertServiceClean(h) {
  const unknown = h.state.unknownRequests;
  assert.deepEqual(unknown, [], `the page asked the fake service for requests it does not know:\n${unknown.map((r) => `${r.method} ${r.path}`).join('\n')}`);
  const foreign = h.state.crossBusinessRequests;
  assert.deepEqual(foreign, [], `the page touched another business's records:\n${foreign.map((r) => `${r.method} ${r.path} (${r.record} of ${r.owners.join(', ')})`).join('\n')}`);
}

/**
 * The next question starts as a case of its own would: fresh data (the signed-in
 * session and the realtime connections kept), the page back in the row's
 * business, branch and page, its reads answered again: a reload costs the
 * renderer a second of processor time more. The page loads anew when asked
 * (`reload`), for a row whose page remembers more than its reads and its
 * `reset` puts back, or when the page, put back, does not come ready.
 */
async function fresh(h, ctx, row, { reload = false } = {}) {
  await h.settled();
  assertServiceClean(h);
  const before = h.state;
  const next = createState();
  next.tokens = before.tokens;
  next.realtime = before.realtime;
  h.service.reset(next);
  seed(h, row);
  const { page } = ctx;
  ctx.reloaded = 'reload';
  if (!reload && !row.reload) {
    try {
      await putBack(h, ctx, row);
      ctx.reloaded = 'put-back';
      return;
    } catch (e) {
      // Put back in place, the page did not come ready: it loads anew below.
      page.setDefaultTimeout(30_000);
      ctx.reloaded = `put-back failed (${e.message.split('\n')[0]}), reload`;
    }
  }
  // The stored record the page opened with is written again as it loads.
  await page.reload();
  await page.waitForSelector('[data-testid="panel"]');
  await h.goTo(page, row.page);
  await h.settled();
  await row.ready(ctx);
}

/**
 * Answers the unsaved-changes question by leaving: edits are given up ("Geri Al"),
 * while a save that still runs is left to run ("Kaydet ve Devam Et"; nothing is
 * given up of what was sent).
 */
export async function leaveAsked(guard) {
  const running = (await guard.getByRole('button', { name: 'Bekle ve Devam Et' }).count()) > 0;
  await guard.getByRole('button', { name: running ? 'Kaydet ve Devam Et' : 'Geri Al' }).click();
}

/** Opens another panel page from the sidebar while a write may still run here: its question is answered by `leaveAsked`. */
export async function moveTo(h, page, pageId) {
  const guard = page.getByTestId('unsaved-dialog');
  const shown = page.locator(`[data-page="${pageId}"][aria-current="page"]`);
  await page.locator(`[data-testid="sidebar-entries"] [data-page="${pageId}"]`).click();
  await h.until(async () => (await guard.isVisible()) || (await shown.count()) > 0, `the question or the page ${pageId}`);
  if (await guard.isVisible()) await leaveAsked(guard);
  await shown.waitFor({ state: 'attached' });
}

/**
 * Closes the dialogs a question left open, the top one first, as the user
 * would; one that stays open throws (the page then loads anew).
 */
async function closeDialogs(page) {
  const guard = page.getByTestId('unsaved-dialog');
  for (let tries = 0, open = await page.locator('[aria-modal="true"]').count(); open > 0; tries++) {
    if (tries === 6) throw new Error('a dialog stays open');
    if (await guard.isVisible()) await leaveAsked(guard);
    else await page.keyboard.press('Escape');
    const left = await page.waitForFunction((n) => {
      const now = document.querySelectorAll('[aria-modal="true"]').length;
      return now !== n && { now };
    }, open, { polling: 50, timeout: 2_000 });
    open = (await left.jsonValue()).now;
  }
}

async function putBack(h, ctx, row) {
  const { page } = ctx;
  const guard = page.getByTestId('unsaved-dialog');
  await closeDialogs(page);
  const choose = async (testId, target) => {
    const select = page.getByTestId(testId);
    if (target === undefined || (await select.count()) === 0 || (await select.inputValue()) === target) return;
    await select.selectOption(target);
    await h.until(async () => (await select.inputValue()) === target || (await guard.isVisible()), 'the way back');
    if (await guard.isVisible()) await leaveAsked(guard);
    await h.until(async () => (await select.inputValue()) === target, 'the way back');
  };
  await choose('business-select', row.business);
  await choose('branch-select', ctx.branch);
  // Read first: the page's own sidebar entry may hang on a feature the question before switched off.
  await page.evaluate(() => window.__movarkTest.revalidate());
  await h.settled();
  page.setDefaultTimeout(10_000);
  if ((await page.locator(`[data-page="${row.page}"][aria-current="page"]`).count()) === 0) await h.goTo(page, row.page);
  await row.reset?.(ctx);
  await row.ready(ctx);
  page.setDefaultTimeout(30_000);
}

/** A gate the service waits at before answering; `release()` lets it answer. */
function gate() {
  let release;
  const held = new Promise((r) => {
    release = r;
  });
  return { held, release };
}

const writesOf = (h, row) => h.state.log.filter((r) => r.method !== 'GET' && row.request(r.method, r.path));

const storeScope = (page) =>
  page.evaluate(() => {
    const s = window.__movarkTest.store.getState();
    return JSON.stringify({ features: s.businessFeatures, modules: s.modules, type: s.businessType });
  });

/** The business's name as the panel draws it in Turkish. */
function businessName(h, id) {
  const name = h.state.businesses.find((b) => b.id === id)?.name;
  return typeof name === 'string' ? name : (name?.tr ?? '');
}

const toasts = (page) => page.locator('[data-testid="toast"]').allInnerTexts();

/** The toasts of `now` that `before` did not show: one shown before may have timed out since. */
function newToasts(before, now) {
  const left = [...before];
  return now.filter((text) => {
    const at = left.indexOf(text);
    if (at === -1) return true;
    left.splice(at, 1);
    return false;
  });
}

/**
 * Starts the write on row i with its answer held, makes the switch, lets the
 * answer go, and checks where it landed: nowhere, or for a business-wide
 * write after a branch change, in the page as the user sees it now.
 */
async function heldAcross(h, ctx, row, i, { testId, target, wide = false }) {
  const { held, release } = gate();
  let answered = false;
  const sent = writesOf(h, row).length;
  h.state.holdAnswer = (method, path) => {
    if (method === 'GET' || !row.request(method, path)) return null;
    return held.then(() => {
      answered = true;
    });
  };
  await row.start(ctx, i);
  await h.until(() => writesOf(h, row).length > sent, 'the write to reach the service');
  const select = ctx.page.getByTestId(testId);
  await select.selectOption(target);
  if (row.afterSwitch) await row.afterSwitch(ctx);
  else {
    // A form whose save still runs is unsaved: asked, the user leaves it to that save.
    const guard = ctx.page.getByTestId('unsaved-dialog');
    await h.until(async () => (await select.inputValue()) === target || (await guard.isVisible()), 'the switch');
    if (await guard.isVisible()) await leaveAsked(guard);
  }
  await h.until(async () => (await select.inputValue()) === target, 'the switch');
  // The new scope shown in full (its reads answered and drawn) before the held answer is let go.
  await h.settled(1_000);
  const businessNow = testId === 'business-select' ? target : row.business;
  const recordOf = () => JSON.stringify(h.state.businesses.find((b) => b.id === businessNow));
  const before = { store: await storeScope(ctx.page), toasts: await toasts(ctx.page), record: recordOf() };
  release();
  await h.until(() => answered, 'the held answer');
  await h.settled();
  h.state.holdAnswer = null;
  if (wide) {
    await h.until(() => row.landed(ctx, i), 'the answer of a business-wide write to show after a branch change');
    return;
  }
  assert.equal(await storeScope(ctx.page), before.store, "the answer changed the new scope's store values");
  // A refusal is told where the user is, naming where it was sent from: no answer applied to the new scope.
  const left = businessName(h, row.business);
  const shown = newToasts(before.toasts, await toasts(ctx.page)).filter((text) => !(text.includes('kaydedilemedi') && text.startsWith(left)));
  assert.deepEqual(shown, [], 'the answer showed a toast in the new scope');
  assert.equal(recordOf(), before.record, "the new scope's business record changed");
  if (row.shows) assert.equal(await row.shows(ctx), false, 'the answer shows in the new scope');
}

/**
 * (g) Starts the write on row 0 held before the service acts on it, leaves
 * through the question, and lets it through refused (`fails`) or stored.
 */
async function leftWhileRunning(h, ctx, row, { testId, target, wide = false }, fails) {
  const { held, release } = gate();
  let refuse = false;
  const sent = writesOf(h, row).length;
  h.state.holdRequest = (method, path) => (method !== 'GET' && row.request(method, path) ? held : null);
  h.state.refuseRequest = (method, path) => (refuse && method !== 'GET' && row.request(method, path) ? FAILED : null);
  try {
    await row.start(ctx, 0);
    await h.until(() => writesOf(h, row).length > sent, 'the write to reach the service');
    const { page } = ctx;
    const guard = page.getByTestId('unsaved-dialog');
    const select = page.getByTestId(testId);
    await select.selectOption(target);
    await h.until(async () => (await guard.isVisible()) || (await select.inputValue()) === target, 'the way out or its question');
    assert.equal(await guard.isVisible(), true, 'the way out asked nothing while the write ran');
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, '"Geri Al" offered for what was sent');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await select.inputValue()) === target, 'the way out');
    await h.settled(500);
    // A toast of the question before, with the same text, would hide the one asked about: closed first.
    const shown = page.getByTestId('toast');
    if ((await shown.count()) > 0) {
      await shown.getByRole('button').last().click();
      await shown.waitFor({ state: 'detached' });
    }
    const before = await toasts(page);
    refuse = fails;
    release();
    await h.settled();
    const failures = async () => newToasts(before, await toasts(page)).filter((text) => text.includes('kaydedilemedi'));
    let told = await failures();
    // A business-wide write stays in its scope through a branch switch: the page tells its failure itself.
    if (fails && !wide) {
      const name = businessName(h, row.business);
      // On a loaded machine the page can tell it after the service has fallen quiet.
      await h.until(async () => (told = await failures()).some((text) => text.includes(name)), `the failure told where the user is, naming ${name}`, 15_000).catch(() => {});
      assert.equal(told.some((text) => text.includes(name)), true, `the failure was not told where the user is, naming ${name}`);
      if (row.typedBack) {
        await select.selectOption(testId === 'business-select' ? row.business : ctx.branch);
        await row.reset?.(ctx);
        await row.ready(ctx);
        await h.until(() => row.typedBack(ctx), 'what was typed, back on the return');
        if (row.save) {
          // Given back, the edit is the form's own again: saved once more, it goes out.
          refuse = false;
          const before = writesOf(h, row).length;
          await row.save(ctx);
          await h.until(() => writesOf(h, row).length > before, 'the edit given back, saved again');
          await h.settled();
        }
        // What is still unsaved is given up on leaving ("Geri Al"): the next question starts from what is stored.
        await closeDialogs(page);
        await moveTo(h, page, 'dashboard');
      }
    } else {
      assert.deepEqual(told, [], 'a stored write was told as failed');
      await h.settled();
      assert.equal(writesOf(h, row).length, sent + 1, 'a write left behind was sent again');
    }
  } finally {
    h.state.holdRequest = null;
    h.state.refuseRequest = null;
    release();
  }
}

/**
 * The questions of the table: whether a row asks it. A row skips, with its
 * reason, every question it does not ask.
 */
export const QUESTIONS = {
  a: (row) => Boolean(row.switchTo || row.switchBranch || row.branchTo),
  b: (row) => Boolean(row.changeElsewhere),
  b2: (row) => Boolean(row.statusElsewhere),
  b3: (row) => Boolean(row.edit && row.changeElsewhere),
  c: (row) => Boolean(row.failRead),
  d: (row) => Boolean(row.busy),
  e: (row) => Boolean(row.twoAtOnce),
  f: (row) => Boolean(row.edit && row.typeWhileSaving),
  // Skipped only with its reason: a fault still to mend ("fault: …"), or a row whose own start has the service refuse the write (g2).
  g: (row) => Boolean(row.switchTo || row.switchBranch || row.branchTo) && row.skip?.g === undefined,
  g2: (row) => Boolean(row.switchTo || row.switchBranch || row.branchTo) && row.skip?.g2 === undefined,
};

/** What is wrong with a row's answers and skips: empty when every question is asked or skipped with a reason. */
export function unanswered(row) {
  const skip = row.skip ?? {};
  const wrong = [];
  for (const [q, asks] of Object.entries(QUESTIONS)) {
    const why = skip[q];
    if (asks(row) && why !== undefined) wrong.push(`${q} is asked and skipped ("${why}")`);
    else if (!asks(row) && (typeof why !== 'string' || why.trim() === '')) wrong.push(`${q} is neither asked nor skipped with a reason`);
  }
  for (const q of Object.keys(skip)) if (!(q in QUESTIONS)) wrong.push(`${q} is no question of the table`);
  return wrong;
}

export function writeTable(h, rows) {
  for (const row of rows) {
    const skipped = Object.entries(row.skip ?? {});
    if (skipped.length > 0) console.log(`${row.name} skips ${skipped.map(([q, why]) => `${q}: ${why}`).join('; ')}`);
    describe(row.name, () => {
      // The switch a held answer meets: the whole business (switchTo), or a branch.
      const businessSwitch = row.switchTo ? { testId: 'business-select', target: row.switchTo } : null;
      const branchSwitch = row.branchTo
        ? { testId: 'branch-select', target: row.branchTo, wide: row.wide }
        : row.switchBranch
          ? { testId: 'branch-select', target: row.switchBranch }
          : null;
      const together = branchSwitch && businessSwitch && row.again !== undefined;

      // A business-wide answer dropped in another business is read again on the way back: the page shows what is stored.
      const backAgain = async (ctx, i) => {
        if (!row.landed) return;
        await ctx.page.getByTestId('business-select').selectOption(row.business);
        await h.until(() => row.landed(ctx, i, true), 'the page back in its business to show what the dropped answer stored');
      };
      // A branch record's write is started again in its own branch: back there, the page shows it afresh.
      const backToBranch = async (ctx) => {
        const select = ctx.page.getByTestId('branch-select');
        await select.selectOption(ctx.branch);
        await h.until(async () => (await select.inputValue()) === ctx.branch, 'the way back to the first branch');
        await row.ready(ctx);
      };

      // The questions in the order they run in one panel. c comes first, on the page as it opened: it
      // counts a control it cannot reach as refused, so nothing the page remembers of another question may
      // hide one.
      const steps = [];
      if (row.failRead) {
        steps.push(['c', async (ctx) => {
          if (row.failRead === true) h.state.failReads = FAILED;
          else h.state.failures[row.failRead] = FAILED;
          await ctx.page.evaluate(() => window.__movarkTest.revalidate());
          await h.settled();
          ctx.page.setDefaultTimeout(2_000);
          try {
            await row.start(ctx, 0);
          } catch {
            // The control is gone or disabled: the write cannot start.
          }
          ctx.page.setDefaultTimeout(30_000);
          await h.settled();
          assert.deepEqual(writesOf(h, row), [], 'a write was sent after its read failed');
        }]);
      }

      if (businessSwitch || branchSwitch) {
        steps.push(['a', async (ctx) => {
          if (branchSwitch) await heldAcross(h, ctx, row, 0, branchSwitch);
          if (together && !branchSwitch.wide) await backToBranch(ctx);
          if (businessSwitch && (!branchSwitch || together)) {
            const i = branchSwitch ? row.again : 0;
            await heldAcross(h, ctx, row, i, businessSwitch);
            await backAgain(ctx, i);
          }
        }]);
      }
      if (branchSwitch && businessSwitch && !together) {
        // The business switch from the row's own scope, as the branch switch left it.
        steps.push(['a', async (ctx) => {
          await heldAcross(h, ctx, row, 0, businessSwitch);
          await backAgain(ctx, 0);
        }]);
      }

      if (row.changeElsewhere) {
        steps.push(['b', async (ctx) => {
          row.changeElsewhere(h.state);
          await row.start(ctx, 0);
          await h.until(() => writesOf(h, row).length > 0, 'the write');
          await h.settled();
          assert.equal(row.kept(h.state), true, 'the write undid the change stored elsewhere');
        }]);
      }

      if (row.statusElsewhere) {
        steps.push(['b2', async (ctx) => {
          row.statusElsewhere(h.state);
          await row.start(ctx, 0);
          const refusal = ctx.page.getByText(row.refusal ?? STATUS_CHANGED);
          await h.until(async () => writesOf(h, row).length > 0 || (await refusal.count()) > 0, 'the write or its refusal');
          await h.settled();
          assert.deepEqual(writesOf(h, row), [], 'a status change was sent over a status changed elsewhere');
          assert.equal(await refusal.first().isVisible(), true, 'the refusal does not say why');
        }]);
      }

      if (row.twoAtOnce) {
        steps.push(['e', async (ctx) => {
          const gates = [];
          h.state.holdRequest = (method, path) => {
            if (method === 'GET' || !row.request(method, path)) return null;
            const g = gate();
            gates.push(g);
            return g.held;
          };
          await row.start(ctx, 0);
          await h.until(() => gates.length === 1, 'the first write');
          await row.start(ctx, 1);
          // A second write that does not wait for the first would reach the service meanwhile.
          await h.settled();
          gates[0].release();
          await h.until(() => gates.length === 2, 'the second write');
          gates[1].release();
          await h.settled();
          h.state.holdRequest = null;
          assert.equal(row.bothKept(h.state), true, 'one of two writes of one list made at once was lost');
        }]);
      }

      if (row.busy) {
        steps.push(['d', async (ctx) => {
          row.beforeBusy?.(h.state);
          const gates = [gate(), gate()];
          const answered = [false, false];
          let seen = 0;
          h.state.holdAnswer = (method, path) => {
            if (method === 'GET' || !row.request(method, path) || seen > 1) return null;
            const i = seen++;
            return gates[i].held.then(() => {
              answered[i] = true;
            });
          };
          await row.start(ctx, 0);
          await h.until(() => seen === 1, "the first row's write");
          await row.start(ctx, 1);
          if (row.twoAtOnce || row.takesTurns) {
            // Writes of one list or record take turns: the second row waits, busy, for the first one's answer.
            await h.until(() => row.busy(ctx, 1), 'the second row busy while it waits for its turn');
            assert.equal(await row.busy(ctx, 0), true, 'the first row is free while its write runs');
            gates[0].release();
            await h.until(() => seen === 2, "the second row's write");
            await h.until(async () => !(await row.busy(ctx, 0)), 'the first row to be free again');
            assert.equal(await row.busy(ctx, 1), true, "the first row's answer freed the second row");
            gates[1].release();
            await h.until(async () => !(await row.busy(ctx, 1)), 'the second row to be free again');
            return;
          }
          await h.until(() => seen === 2, "the second row's write");
          assert.equal(await row.busy(ctx, 0), true, 'the first row is free while its write runs');
          assert.equal(await row.busy(ctx, 1), true, 'the second row is free while its write runs');
          gates[1].release();
          await h.until(() => answered[1], "the second row's answer");
          await h.until(async () => !(await row.busy(ctx, 1)), 'the second row to be free again');
          assert.equal(await row.busy(ctx, 0), true, "the second row's answer freed the first row");
          gates[0].release();
          await h.until(() => answered[0], "the first row's answer");
          await h.until(async () => !(await row.busy(ctx, 0)), 'the first row to be free again');
        }]);
      }

      if (QUESTIONS.g(row)) {
        // The business switch where the row has one: a branch switch keeps a business-wide write in its scope.
        const away = businessSwitch ?? branchSwitch;
        steps.push(['g', (ctx) => leftWhileRunning(h, ctx, row, away, true)]);
      }
      if (QUESTIONS.g2(row)) steps.push(['g2', (ctx) => leftWhileRunning(h, ctx, row, businessSwitch ?? branchSwitch, false)]);

      if (row.edit && (row.changeElsewhere || row.typeWhileSaving)) {
        // One dirty form serves both: b3, then f on a new edit.
        steps.push([row.changeElsewhere && row.typeWhileSaving ? 'b3, f' : row.changeElsewhere ? 'b3' : 'f', async (ctx) => {
          if (row.changeElsewhere) {
            await row.edit(ctx, 0);
            row.changeElsewhere(h.state);
            // A restored connection: the page's reads answer again while the form is dirty.
            await ctx.page.evaluate(() => window.__movarkTest.revalidate());
            await h.settled();
            const before = writesOf(h, row).length;
            await row.save(ctx);
            await h.until(() => writesOf(h, row).length > before, 'the save (b3)');
            await h.settled();
            assert.equal(row.kept(h.state), true, '(b3) the save undid a change stored elsewhere while the form was dirty');
          }
          if (row.typeWhileSaving) {
            await row.edit(ctx, 1);
            const { held, release } = gate();
            let answered = false;
            h.state.holdAnswer = (method, path) => {
              if (method === 'GET' || !row.request(method, path)) return null;
              return held.then(() => {
                answered = true;
              });
            };
            const before = writesOf(h, row).length;
            await row.save(ctx);
            await h.until(() => writesOf(h, row).length > before, 'the save (f)');
            await row.typeWhileSaving(ctx);
            release();
            await h.until(() => answered, 'the held answer');
            await h.settled();
            assert.equal(await row.typedShows(ctx), true, '(f) what was typed while the save ran is gone after its answer');
            // Still unsaved: leaving the page asks first.
            const guard = ctx.page.getByTestId('unsaved-dialog');
            const dashboard = ctx.page.locator('[data-page="dashboard"][aria-current="page"]');
            await ctx.page.locator('[data-testid="sidebar-entries"] [data-page="dashboard"]').click();
            await h.until(async () => (await guard.isVisible()) || (await dashboard.count()) > 0, 'the question or the other page');
            assert.equal(await guard.isVisible(), true, '(f) the form counts as saved though something was typed while its save ran');
            await guard.getByRole('button', { name: 'İptal' }).click();
            assert.equal(await row.typedShows(ctx), true, '(f) what was typed is gone after staying on the page');
          }
        }]);
      }

      it('asks every question of the write', async () => {
        assert.deepEqual(unanswered(row), [], 'a question of the table is neither asked nor skipped with its reason');
        if (steps.length === 0) return;
        const time = timer(row.name, () => h.state.log);
        const { ctx, problems } = await open(h, row);
        time.lap('open');
        for (const [i, [q, run]] of steps.entries()) {
          if (i > 0) {
            // c may leave a form's edits behind, which reads answered again keep: such a row loads anew.
            await fresh(h, ctx, row, { reload: steps[i - 1][0] === 'c' && Boolean(row.edit) });
            time.lap(ctx.reloaded);
          }
          const seen = problems.length;
          try {
            await run(ctx);
            time.lap(q);
            // A read made to fail may leave the page's own complaint of it.
            if (q !== 'c') assert.deepEqual(problems.slice(seen), [], 'the page failed');
          } catch (e) {
            e.message = `(${q}) ${e.message}`;
            throw e;
          }
        }
        time.print();
      });
    });
  }
}
