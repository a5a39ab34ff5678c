// @vitest-environment jsdom
// The unsaved-changes guard: actions asked for while its dialog is open wait
// together and run, or are dropped, together. And which scope changes start
// the page history anew.
import { beforeEach, describe, expect, it } from 'vitest';
import {
  guardCancel, guardRevert, guardSaveAndContinue, guardWaitAndContinue, leavesScope, registerUnsavedSource, tryAction, useUnsavedGuard,
} from '@/lib/navigation';

let ran: string[];
let source: ReturnType<typeof registerUnsavedSource> | null = null;

function dirty(saveOk = true) {
  source?.remove();
  source = registerUnsavedSource(true, () => saveOk, () => ran.push('revert'), 'ayarlar');
}

const ask = (target: string) => tryAction({ type: 'navigate', target, run: () => ran.push(target) });

beforeEach(() => {
  ran = [];
  guardCancel();
  source?.remove();
  source = null;
});

describe('unsaved-changes guard', () => {
  it('lets an action run at once when nothing is dirty', () => {
    expect(ask('siparisler')).toBe(true);
    expect(useUnsavedGuard.getState().dialogOpen).toBe(false);
  });

  it.each([
    ['Geri Al', () => guardRevert(), ['revert', 'siparisler', 'business-switch', 'branch-switch']],
    ['a successful save', () => guardSaveAndContinue(), ['siparisler', 'business-switch', 'branch-switch']],
    ['İptal', () => guardCancel(), []],
  ])('after %s runs every waiting action in the order asked, or none', async (_choice, choose, expected) => {
    dirty();
    expect(ask('siparisler')).toBe(false);
    expect(ask('business-switch')).toBe(false);
    expect(ask('branch-switch')).toBe(false);
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, pendingAction: { target: 'siparisler' } });
    await choose();
    expect(ran).toEqual(expected);
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: false, pendingAction: null, waitingActions: [] });
  });

  it('drops every waiting action when the save fails, and starts afresh next time', async () => {
    dirty(false);
    ask('siparisler');
    ask('business-switch');
    await guardSaveAndContinue();
    expect(ran).toEqual([]);
    dirty();
    ask('mesajlar');
    guardRevert();
    expect(ran).toEqual(['revert', 'mesajlar']);
  });
});

describe('unsaved-changes guard: a save on its way', () => {
  let saves: number;
  function running() {
    source?.remove();
    saves = 0;
    source = registerUnsavedSource(false, () => { saves += 1; return true; }, () => ran.push('revert'), 'taksi', {
      saving: true,
      leave: () => ran.push('left to its save'),
    });
  }

  it('asks though nothing else is unsaved, takes back nothing of what was sent, and on "Kaydet ve Devam Et" leaves it to run', async () => {
    running();
    expect(ask('siparisler')).toBe(false);
    expect(useUnsavedGuard.getState()).toMatchObject({ dialogOpen: true, isSaving: true });
    guardRevert();
    expect(ran).toEqual([]);
    expect(useUnsavedGuard.getState().dialogOpen).toBe(true);
    await guardSaveAndContinue();
    // Not sent a second time: the running save is told the user went on, and tells its own failure.
    expect(saves).toBe(0);
    expect(ran).toEqual(['left to its save', 'siparisler']);
  });

  it.each([
    ['the save is stored', false, false, ['siparisler', 'business-switch']],
    ['the save fails: the form stays dirty beside its failure', true, false, []],
    ['İptal while waiting', false, true, []],
  ])('waits for its answer, then: %s', async (_case, failed, cancel, expected) => {
    running();
    ask('siparisler');
    ask('business-switch');
    const waiting = guardWaitAndContinue();
    await Promise.resolve();
    expect(ran).toEqual([]);
    if (cancel) guardCancel();
    // The answer: the source tells what is left unsaved, then that its save ended.
    source!.update(failed);
    source!.setSaving(false);
    await waiting;
    expect(ran).toEqual(expected);
    expect(useUnsavedGuard.getState().dialogOpen).toBe(false);
  });

  it('counts a text a field holds but cannot read as unsaved', () => {
    let holds = true;
    source = registerUnsavedSource(false, () => true, () => {}, 'otel-odalar', { held: () => holds });
    expect(ask('siparisler')).toBe(false);
    guardCancel();
    holds = false;
    expect(ask('siparisler')).toBe(true);
  });
});

describe('Escape stack', () => {
  it('runs only the topmost handler, and a layer beneath every dialog only once they are gone', async () => {
    const { pushEscape } = await import('@/lib/navigation');
    const closed: string[] = [];
    const press = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }));
    // The consent dialog opens first; the tour starts over it later.
    const popDialog = pushEscape(() => closed.push('dialog'));
    const popTour = pushEscape(() => closed.push('tour'), { beneath: true });
    press();
    expect(closed).toEqual(['dialog']);
    const popLater = pushEscape(() => closed.push('later dialog'));
    press();
    expect(closed).toEqual(['dialog', 'later dialog']);
    popLater();
    popDialog();
    press();
    expect(closed).toEqual(['dialog', 'later dialog', 'tour']);
    popTour();
    press();
    expect(closed).toHaveLength(3);
  });
});

describe('the history and the scope', () => {
  const at = (businessId: string | null, branchId: string | null = null) => ({ businessId, branchId });
  it.each([
    ['the first business chosen once the list comes', at(null), at('b1', 'br1'), false],
    ['the first branch chosen after the business', at('b1'), at('b1', 'br1'), false],
    ['another business', at('b1', 'br1'), at('b2', 'br5'), true],
    ['another branch', at('b1', 'br1'), at('b1', 'br2'), true],
    ['a business without a branch left for another', at('b1'), at('b2'), true],
    ['the branch of a business that has none left', at('b1', 'br1'), at('b1', null), true],
    ['the same scope', at('b1', 'br1'), at('b1', 'br1'), false],
  ])('%s', (_name, before, now, leaves) => {
    expect(leavesScope(before, now)).toBe(leaves);
  });
});
