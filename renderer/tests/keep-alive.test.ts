import { describe, expect, it } from 'vitest';
import { nextMounted, needsRefresh, planSave, typingHold, type MountedPages } from '@/lib/keep-alive';

function visit(pages: string[], start: MountedPages = { order: [], mru: [] }): MountedPages {
  return pages.reduce((state, page) => nextMounted(state, page, false), start);
}

describe('mounted pages', () => {
  it('keeps the last eight of nine visits and mounts the first afresh when it comes back', () => {
    const nine = ['p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9'];
    const after = visit(nine);
    expect(after.order).toEqual(['p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9']);
    expect(after.mru).toEqual(['p9', 'p8', 'p7', 'p6', 'p5', 'p4', 'p3', 'p2']);
    const back = nextMounted(after, 'p1', false);
    expect(back.order).toEqual(['p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9', 'p1']);
    expect(back.mru[0]).toBe('p1');
  });

  it('moves a page shown again to the front without remounting it', () => {
    const state = visit(['a', 'b', 'c', 'a']);
    expect(state).toEqual({ order: ['a', 'b', 'c'], mru: ['a', 'c', 'b'] });
  });

  it('leaves the state untouched when the shown page is shown again', () => {
    const state = visit(['a', 'b']);
    expect(nextMounted(state, 'b', false)).toBe(state);
  });

  it('keeps only the shown page when the scope changes', () => {
    expect(nextMounted(visit(['a', 'b', 'c']), 'c', true)).toEqual({ order: ['c'], mru: ['c'] });
  });
});

describe('refresh after realtime events', () => {
  it.each([
    [undefined, 100, false],
    [100, null, false],
    [100, 99, false],
    [100, 100, true],
    [100, 250, true],
  ])('hidden at %j, last event at %j: refresh %s', (hiddenAt, lastEvent, expected) => {
    expect(needsRefresh(hiddenAt, lastEvent)).toBe(expected);
  });
});

describe('the save schedule', () => {
  it.each([
    ['the first change, no save yet', { pending: false, burstStart: 0, lastSave: 0 }, 10_000, { delay: 1_000, burstStart: 10_000 }],
    ['soon after a save', { pending: false, burstStart: 0, lastSave: 9_000 }, 10_000, { delay: 3_000, burstStart: 10_000 }],
    ['a change within a burst', { pending: true, burstStart: 5_000, lastSave: 0 }, 12_999, { delay: 1_000, burstStart: 5_000 }],
    ['a burst of 8 s', { pending: true, burstStart: 5_000, lastSave: 0 }, 13_000, null],
  ])('%s', (_name, state, now, expected) => {
    expect(planSave(state, now)).toEqual(expected);
  });
});

describe('a due save while the user types', () => {
  it.each([
    ['nothing typed', null, 10_000, 0],
    ['a key just now', 10_000, 10_000, 1_000],
    ['a key 400 ms ago', 9_600, 10_000, 600],
    ['the last key a second ago', 9_000, 10_000, 0],
    ['a clock set back', 12_000, 10_000, 0],
  ])('%s', (_name, typedAt, now, expected) => {
    expect(typingHold(typedAt, now)).toBe(expected);
  });
});
