// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  SNAPSHOT_PREFIX,
  clearSnapshots,
  pruneSnapshots,
  readSnapshot,
  snapshotKey,
  writeSnapshot,
} from '@/lib/snapshots';

const stored = (key: string) => localStorage.getItem(SNAPSHOT_PREFIX + key);
const totalStored = () =>
  Object.keys(localStorage)
    .filter((k) => k.startsWith(SNAPSHOT_PREFIX))
    .reduce((sum, k) => sum + localStorage.getItem(k)!.length, 0);

beforeEach(() => {
  clearSnapshots();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('writing and reading', () => {
  it('keys a snapshot by user, scope, page and tab signature', () => {
    expect(snapshotKey('u1', '5|2', 'siparisler', 'active.today')).toBe('u1|5|2|siparisler|active.today');
  });

  it.each([
    ['dashboard', true, 'stored'],
    ['siparisler', true, 'stored'],
    ['mesajlar', true, 'memory'],
    ['musteriler', true, 'memory'],
    ['odeme', false, 'nowhere'],
    ['ayarlar', false, 'nowhere'],
  ])('%s: written %s, kept %s', (page, written, where) => {
    expect(writeSnapshot(`k-${page}`, page, '<p>x</p>', 42)).toBe(written);
    expect(stored(`k-${page}`)).toBe(where === 'stored' ? '42\n<p>x</p>' : null);
    expect(readSnapshot(`k-${page}`, page)).toBe(written ? '<p>x</p>' : null);
  });

  it('never reads a settings snapshot, even one found in storage', () => {
    localStorage.setItem(SNAPSHOT_PREFIX + 'k', '1\n<p>old</p>');
    expect(readSnapshot('k', 'ayarlar')).toBeNull();
    expect(readSnapshot('k', 'mesajlar')).toBeNull();
    expect(readSnapshot('k', 'dashboard')).toBe('<p>old</p>');
  });

  it('writes one of 300,000 characters and refuses 300,001 and an empty one', () => {
    expect(writeSnapshot('a', 'dashboard', 'x'.repeat(300_000), 1)).toBe(true);
    expect(stored('a')!.length).toBe(300_002);
    expect(writeSnapshot('b', 'dashboard', 'x'.repeat(300_001), 1)).toBe(false);
    expect(writeSnapshot('c', 'dashboard', '', 1)).toBe(false);
    expect(stored('b')).toBeNull();
    expect(readSnapshot('b', 'dashboard')).toBeNull();
    expect(readSnapshot('c', 'dashboard')).toBeNull();
  });

  it.each([
    ['no line feed', '12345'],
    ['a line feed first', '\n<p>x</p>'],
    ['a save time that is no number', 'abc\n<p>x</p>'],
    ['a negative save time', '-5\n<p>x</p>'],
  ])('treats a stored value with %s as missing', (_name, value) => {
    localStorage.setItem(SNAPSHOT_PREFIX + 'k', value);
    expect(readSnapshot('k', 'dashboard')).toBeNull();
  });

  it('keeps the 16 most recently used entries in memory', () => {
    for (let i = 0; i < 16; i++) writeSnapshot(`m${i}`, 'mesajlar', `<p>${i}</p>`, 1);
    readSnapshot('m0', 'mesajlar'); // m0 is newest now; m1 is the oldest
    writeSnapshot('m16', 'mesajlar', '<p>16</p>', 1);
    expect(readSnapshot('m1', 'mesajlar')).toBeNull();
    expect(readSnapshot('m0', 'mesajlar')).toBe('<p>0</p>');
    expect(readSnapshot('m2', 'mesajlar')).toBe('<p>2</p>');
  });
});

describe('the storage budget', () => {
  it('deletes the oldest snapshots when 2,600,000 characters are stored', () => {
    // Thirteen values of 200,000 characters, saved at times 1..13 (shuffled order).
    const times = [7, 3, 11, 1, 9, 13, 5, 2, 12, 4, 10, 6, 8];
    for (const t of times) localStorage.setItem(`${SNAPSHOT_PREFIX}s${t}`, `${t}\n`.padEnd(200_000, 'x'));
    localStorage.setItem('movark-desktop-store', 'y'.repeat(50_000));
    expect(totalStored()).toBe(2_600_000);
    expect(writeSnapshot('new', 'dashboard', 'z'.repeat(150_000), 100)).toBe(true);
    expect(totalStored()).toBeLessThanOrEqual(2_500_000);
    // 2,750,004 is 250,004 over: the oldest two (s1, s2) go, and no more.
    expect(stored('s1')).toBeNull();
    expect(stored('s2')).toBeNull();
    expect(stored('s3')).not.toBeNull();
    expect(stored('new')).not.toBeNull();
    expect(localStorage.getItem('movark-desktop-store')).not.toBeNull();
  });

  it('counts an unparsable save time as the oldest', () => {
    localStorage.setItem(`${SNAPSHOT_PREFIX}bad`, 'garbage'.repeat(10));
    localStorage.setItem(`${SNAPSHOT_PREFIX}good`, '5\nabc');
    pruneSnapshots(10);
    expect(stored('bad')).toBeNull();
    expect(stored('good')).toBe('5\nabc');
  });

  it('on a full storage prunes to 1,250,000 and keeps the new snapshot in memory only', () => {
    for (let t = 1; t <= 8; t++) localStorage.setItem(`${SNAPSHOT_PREFIX}s${t}`, `${t}\n`.padEnd(250_000, 'x'));
    const realSet = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key.endsWith('|new')) throw new DOMException('full', 'QuotaExceededError');
      return realSet.call(this, key, value);
    });
    expect(writeSnapshot('u|s|dashboard|new', 'dashboard', '<p>new</p>', 100)).toBe(true);
    expect(totalStored()).toBe(1_250_000);
    expect(stored('s3')).toBeNull();
    expect(stored('s4')).not.toBeNull();
    expect(stored('u|s|dashboard|new')).toBeNull();
    expect(readSnapshot('u|s|dashboard|new', 'dashboard')).toBe('<p>new</p>');
  });

  it('works in memory when local storage throws on every use', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(writeSnapshot('k', 'dashboard', '<p>x</p>', 1)).toBe(true);
    expect(readSnapshot('k', 'dashboard')).toBe('<p>x</p>');
    expect(readSnapshot('other', 'dashboard')).toBeNull();
  });

  it('clearing empties memory and storage and leaves other keys', () => {
    writeSnapshot('a', 'dashboard', '<p>a</p>', 1);
    writeSnapshot('b', 'mesajlar', '<p>b</p>', 1);
    localStorage.setItem('movark-desktop-store', '{}');
    clearSnapshots();
    expect(readSnapshot('a', 'dashboard')).toBeNull();
    expect(readSnapshot('b', 'mesajlar')).toBeNull();
    expect(totalStored()).toBe(0);
    expect(localStorage.getItem('movark-desktop-store')).toBe('{}');
  });
});
