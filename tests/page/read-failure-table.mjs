// One read of a page fails alone, first as the page opens, then again on a
// re-read after it had answered (a restored connection asks every read
// again). Each row opens its panel once and goes through both:
//   1. opening with the read failing: its failure, with a retry, shows where
//      its data would be (`failure`), and what is not built from it is drawn
//      and usable (`failed`: the buttons that stay enabled, a Part's
//      fallback, a write that still goes out);
//   2. the retry reads it again and what it draws is there (`drawn`);
//   3. a form is opened and typed into (`open`);
//   4. the read fails on a re-read: its failure shows again; the form is
//      still open with what was typed (a form inside the failed section
//      stays, hidden behind the failure, when `hidden`); a form built from
//      the read holds its save and shows the failure with its retry beside
//      the fields (`waits`), any other form can still be saved;
//   5. the read answers again, through the retry beside the form when it
//      waits (else as the connection comes back: an open dialog covers the
//      page's retry): the failure goes, the form shows what was typed and
//      can be saved.
//
// A row:
//   name, page, business (default b1), branch, viewport, theme
//   shot        (optional) a screenshot name: taken after steps 1 and 4
//   read        the `state.failures` key of the read that fails
//   prepare(state)  (optional) changes to the seed before the page opens
//   go(ctx)     (optional) the steps to the part of the page built from it
//   failure(ctx)  the locator of its failure where its data would be
//   failureText (optional) its text, when not the service's own
//   failed(ctx) (optional) step 1's checks of what stays drawn and usable
//   drawn(ctx)  waits until the part built from the read is drawn
//   open(ctx)   opens a form and types: { form, field and text (or shows, a
//               locator of the choice made), save, waits, hidden }
//   kept(ctx)   (optional) more checks while the re-read has failed
//   after(ctx)  (optional) checks once the read answered again
// ctx: { h, page } (and `slot`, the page's own part of the panel, in the table below)
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

export const FAIL_TEXT = 'Okuma başarısız';
const FAILED = [500, { error: FAIL_TEXT }];

/** Each named button of `scope` is there and enabled. */
export async function enabled(scope, names) {
  for (const name of names) {
    assert.equal(await scope.getByRole('button', { name, exact: true }).first().isEnabled(), true, `"${name}" is disabled`);
  }
}

async function failureShown(row, ctx) {
  const failure = row.failure(ctx);
  await failure.getByText(row.failureText ?? FAIL_TEXT).first().waitFor();
  await failure.getByRole('button').first().waitFor();
  return failure;
}

/** A screenshot with the failure in view. */
async function shoot(h, page, failure, name) {
  await failure.first().scrollIntoViewIfNeeded();
  await h.screenshot(page, name);
}

export function readFailureTable(h, rows) {
  describe('a read that fails alone, as the page opens and on a re-read', () => {
    for (const row of rows) {
      it(row.name, async () => {
        row.prepare?.(h.state);
        h.state.failures[row.read] = FAILED;
        const record = { version: 3, state: { businessId: row.business ?? 'b1', ...(row.branch ? { selectedBranchId: row.branch } : {}) } };
        const { page, problems } = await h.openPanel({ page: row.page, record, theme: row.theme, ...(row.viewport ? { viewport: row.viewport } : {}) });
        const ctx = { h, page };
        await row.go?.(ctx);
        await failingThrough(h, row, ctx);
        assert.deepEqual(problems, []);
      });
    }
  });
}

// The same checks for every read of one page, in one opened panel: each read
// fails alone, first as the page opens, then on a re-read (failingThrough),
// and is answered again before the next read fails. "As the page opens": the
// panel leaves for another business and comes back with every cached answer
// dropped, so the page's sections mount anew with the read failing.
//
// A row:
//   name, page, business (default b1), branch, viewport, theme, prepare(state)
//   away        (optional) the business left for (default b4, else b1)
//   reads       the page's reads, each with `read` and the keys of a row above
//               (go, failure, failureText, failed, drawn, open, kept, after,
//               shot), and:
//     reopen    (optional) false: the read is made only once a part of the
//               page opens (a dialog, a tab): dropping the cached answers is
//               enough, the page is not left
//     open      may also return `close()`, which ends the form before the
//               next read (a form with unsaved changes would hold the panel)

/** Leaves for another business and back, every cached answer dropped: the page mounts anew. */
async function openAnew(row, read, { page }) {
  const home = row.business ?? 'b1';
  if (read.reopen !== false) {
    const away = row.away ?? (home === 'b4' ? 'b1' : 'b4');
    await page.evaluate((b) => window.__movarkTest.openRecord({ business: b, page: 'dashboard' }), away);
    await page.locator(`main[data-scope^="${away}|"]`).waitFor({ state: 'attached' });
  }
  await page.evaluate(() => window.__movarkTest.forget(''));
  if (read.reopen === false) return;
  await page.evaluate(([business, branch, p]) => window.__movarkTest.openRecord({ business, branch, page: p }), [home, row.branch ?? null, row.page]);
  await page.waitForFunction((id) => document.querySelector(`[data-page="${id}"][aria-current="page"]`) !== null, row.page);
}

async function cycle(h, row, read, ctx) {
  h.state.failures[read.read] = FAILED;
  await openAnew(row, read, ctx);
  await read.go?.(ctx);
  await failingThrough(h, read, ctx);
}

/**
 * The steps of one read, the page open with it failing: the failure where its
 * data would be and the rest drawn and usable, its retry, a form typed into,
 * a failed re-read under the form, and the read answered again.
 */
async function failingThrough(h, read, ctx) {
  const { page } = ctx;
  let failure = await failureShown(read, ctx);
  if (read.failed) {
    await read.failed(ctx);
    await h.settled();
    failure = await failureShown(read, ctx);
  }
  if (read.shot) await shoot(h, page, failure, `${read.shot}-first-load`);

  // 2. Its retry reads it again.
  delete h.state.failures[read.read];
  await h.pressRetry(failure);
  await read.drawn(ctx);
  await h.until(async () => (await read.failure(ctx).filter({ visible: true }).count()) === 0, 'the failure to go');

  // 3. A form, typed into.
  const form = read.open ? await read.open(ctx) : null;

  // 4. A re-read fails: the failure shows again, the form and its text stay.
  h.state.failures[read.read] = FAILED;
  await page.evaluate(() => window.__movarkTest.revalidate());
  failure = await failureShown(read, ctx);
  const typed = form && (form.shows ?? form.field);
  const kept = async () => (form.shows ? (await form.shows.count()) === 1 : (await form.field.inputValue()) === form.text);
  const line = form?.form.getByTestId('read-failure');
  if (form) {
    if (form.hidden) assert.equal(await typed.isVisible(), false, 'the form inside the failed part shows over its failure');
    else await form.form.waitFor();
    assert.equal(await kept(), true, 'what was typed was lost');
    if (form.waits) {
      await line.getByText(FAIL_TEXT).waitFor();
      assert.equal(await form.save.isDisabled(), true, 'a form built from the failed read can be saved');
    } else if (!form.hidden) {
      assert.equal(await line.count(), 0, 'a form not built from the read waits for it');
      assert.equal(await form.save.isEnabled(), true, 'a form not built from the read cannot be saved');
    }
  }
  await read.kept?.(ctx);
  if (read.shot) await shoot(h, page, failure, `${read.shot}-re-read`);

  // 5. Answered again: through the retry beside a waiting form, else as the connection comes back.
  delete h.state.failures[read.read];
  if (form?.waits) await h.pressRetry(line);
  else await page.evaluate(() => window.__movarkTest.revalidate());
  // Every section drawn from the read shows its failure, so several may have to go.
  await h.until(async () => (await read.failure(ctx).filter({ visible: true }).count()) === 0, 'the failure to go');
  if (form) {
    await typed.waitFor();
    assert.equal(await kept(), true, 'what was typed was lost');
    if (form.waits) await line.waitFor({ state: 'detached' });
    assert.equal(await form.save.isEnabled(), true, 'the form cannot be saved once the read answered');
  }
  await read.after?.(ctx);
  await form?.close?.();
}

export function pageReadTable(h, rows) {
  describe('each read of a page failing alone, as the page opens and on a re-read', () => {
    for (const row of rows) {
      it(row.name, async () => {
        row.prepare?.(h.state);
        const record = { version: 3, state: { businessId: row.business ?? 'b1', ...(row.branch ? { selectedBranchId: row.branch } : {}) } };
        const { page, problems } = await h.openPanel({ page: row.page, record, theme: row.theme, ...(row.viewport ? { viewport: row.viewport } : {}) });
        // The page's own slot: a page opened anew may be covered by its snapshot a moment.
        const ctx = { h, page, slot: page.locator(`main [data-panel-slot="${row.page}"]`) };
        for (const read of row.reads) {
          try {
            await cycle(h, row, read, ctx);
          } catch (e) {
            e.message = `${read.read}: ${e.message}`;
            throw e;
          }
        }
        assert.deepEqual(problems, []);
      });
    }
  });
}
