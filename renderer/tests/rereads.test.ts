// Reads held after a stored write until they are read again: the hold ends
// when the re-read settles, answered or failed, and only when every write
// that held the read has seen its re-read.
import { describe, expect, it } from 'vitest';
import { awaitingReadAgain as held, holdUntilReadAgain } from '@/lib/rereads';

/** A re-read the test settles by hand. */
function rereads() {
  const pending = new Map<string, { answer: () => void; fail: () => void }[]>();
  const reread = (key: string) =>
    new Promise<unknown>((resolve, reject) => {
      pending.set(key, [...(pending.get(key) ?? []), { answer: () => resolve(null), fail: () => reject(new Error('read failed')) }]);
    });
  const settle = async (key: string, how: 'answer' | 'fail') => {
    pending.get(key)?.shift()?.[how]();
    await new Promise((r) => setTimeout(r, 0));
  };
  return { reread, settle };
}

describe('reads held after a stored write', () => {
  it.each(['answer', 'fail'] as const)('holds a read until its re-read settles (%s)', async (how) => {
    const { reread, settle } = rereads();
    holdUntilReadAgain([`/a-${how}`, `/b-${how}`], reread);
    expect([held(`/a-${how}`), held(`/b-${how}`), held(`/c-${how}`)]).toEqual([true, true, false]);
    await settle(`/a-${how}`, how);
    expect([held(`/a-${how}`), held(`/b-${how}`)]).toEqual([false, true]);
    await settle(`/b-${how}`, how);
    expect(held(`/b-${how}`)).toBe(false);
  });

  it('keeps a read held by two writes until the second one\'s re-read settles', async () => {
    const { reread, settle } = rereads();
    holdUntilReadAgain(['/twice'], reread);
    holdUntilReadAgain(['/twice'], reread);
    await settle('/twice', 'answer');
    expect(held('/twice')).toBe(true);
    await settle('/twice', 'answer');
    expect(held('/twice')).toBe(false);
  });
});
