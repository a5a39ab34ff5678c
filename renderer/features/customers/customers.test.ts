import { describe, expect, it } from 'vitest';
import { blockRequest, customersOf, initialsOf, shownCustomers, tabCounts, withBlocked, type Customer } from '@/features/customers/customers';

const list: Customer[] = [
  { id: '1', name: 'şule doğan', email: 'sule@example.com', phone: '+90 532 111 22 33', lastVisit: '2026-03-01T10:00:00Z', totalSpent: 900, totalOrders: 3 },
  { id: '2', name: 'Mert Kaya', email: 'MERT@örnek.com', phone: '0544 000 00 00', lastVisit: '2026-03-05T10:00:00Z', totalSpent: 100, totalOrders: 9 },
  { id: '3', name: 'İsmail Işık', email: null, phone: null, lastVisit: null, totalSpent: null, totalOrders: 1 },
  { id: '4', name: 'Engelli Kişi', phone: '0555 532 00 00', isBlocked: true, lastVisit: '2026-03-06T10:00:00Z' },
];
const ids = (cs: Customer[]) => cs.map((c) => c.id);

describe('the answer', () => {
  it.each<[string, unknown, string[], boolean]>([
    ['a plain list has no stats', [{ id: 'a' }, null, 5], ['a'], false],
    ['the wrapped form keeps its stats', { customers: [{ id: 'b' }], stats: { total: 1, vip: 0, totalRevenue: 5, avgOrder: 5 } }, ['b'], true],
    ['anything else is empty', { error: 'x' }, [], false],
  ])('%s', (_, answer, expectedIds, hasStats) => {
    const { customers, stats } = customersOf(answer);
    expect(ids(customers)).toEqual(expectedIds);
    expect(stats !== null).toBe(hasStats);
  });

  it('counts the tabs by the blocked flag', () => {
    expect(tabCounts(list)).toEqual({ active: 3, blocked: 1 });
  });
});

describe('search, tab and sort', () => {
  it.each<[string, string, 'active' | 'blocked', string[]]>([
    ['digits find a phone containing them', '532', 'active', ['1']],
    ['the blocked tab keeps only blocked customers', '532', 'blocked', ['4']],
    ['Turkish capitals find a name written small', 'ŞULE', 'active', ['1']],
    ['dotted and dotless i fold alike', 'ismail isik', 'active', ['3']],
    ['e-mail, case ignored', 'mert@ornek', 'active', ['2']],
    ['a phone is matched literally, not folded', '0544000', 'active', []],
    ['a search never spans the name and the e-mail', 'dogansule', 'active', []],
    ['the e-mail is found after the name', 'sule@ex', 'active', ['1']],
  ])('%s', (_, search, tab, expected) => {
    expect(ids(shownCustomers(list, tab, search, 'lastVisit'))).toEqual(expected);
  });

  it.each<['lastVisit' | 'spent' | 'orders', string[]]>([
    // A customer without a last visit counts as the epoch and sorts last.
    ['lastVisit', ['2', '1', '3']],
    ['spent', ['1', '2', '3']],
    ['orders', ['2', '1', '3']],
  ])('sorts by %s', (sort, expected) => {
    expect(ids(shownCustomers(list, 'active', '', sort))).toEqual(expected);
  });

  it('sorts a new read by its own figures, the read before as it was', () => {
    const before = ids(shownCustomers(list, 'active', '', 'spent'));
    const next = list.map((c) => (c.id === '3' ? { ...c, totalSpent: 5000 } : c));
    expect(ids(shownCustomers(next, 'active', '', 'spent'))).toEqual(['3', '1', '2']);
    expect(ids(shownCustomers(list, 'active', 'e', 'spent'))).toEqual(before.filter((id) => id !== '3'));
    // Its names are searched as they now read, the read before's as they read then.
    const renamed = list.map((c) => (c.id === '2' ? { ...c, name: 'Zeynep Ak', email: null } : c));
    expect(ids(shownCustomers(renamed, 'active', 'zeynep', 'spent'))).toEqual(['2']);
    expect(ids(shownCustomers(list, 'active', 'zeynep', 'spent'))).toEqual([]);
    expect(ids(shownCustomers(renamed, 'active', 'mert', 'spent'))).toEqual([]);
  });

  it('keeps the list order among equal figures', () => {
    const even = ['a', 'b', 'c', 'd'].map((id) => ({ id, totalOrders: 2 }) as Customer);
    expect(ids(shownCustomers(even, 'active', '', 'orders'))).toEqual(['a', 'b', 'c', 'd']);
  });
});

describe('initials', () => {
  it.each([
    ['ismail ışık', 'İI'],
    ['  Ayşe   Nur Yılmaz ', 'AN'],
    ['Can', 'C'],
    ['', '?'],
    [null, '?'],
  ])('%j gives %s', (name, expected) => {
    expect(initialsOf(name)).toBe(expected);
  });
});

describe('block and unblock', () => {
  it('blocks for this business and unblocks everywhere, the id encoded', () => {
    expect(blockRequest('u/1 2', 'b 1', true)).toEqual({
      method: 'post',
      url: '/api/vendor/customers/u%2F1%202/block?businessId=b%201',
      body: { scope: 'business' },
    });
    expect(blockRequest(7, 'b1', false)).toEqual({ method: 'delete', url: '/api/vendor/customers/7/block?scope=all&businessId=b1' });
  });
});

describe('the block mark shown before the list is read again', () => {
  it.each([
    ['the wrapped answer', { customers: [{ id: 'a' }, { id: 'b', isBlocked: false }], stats: { total: 2 } }],
    ['a plain list', [{ id: 'a' }, { id: 'b', isBlocked: false }]],
  ])('marks only that customer in %s and keeps its shape', (_name, answer) => {
    const marked = withBlocked(answer, 'b', true);
    expect(customersOf(marked).customers.map((c) => [c.id, c.isBlocked === true])).toEqual([['a', false], ['b', true]]);
    expect(customersOf(marked).stats).toEqual(customersOf(answer).stats);
    expect(customersOf(answer).customers[1].isBlocked).toBe(false);
  });

  it('finds a customer without an id by its place, as the list names it', () => {
    const marked = withBlocked([null, { name: 'x' }, { name: 'y' }], 'row-1', true);
    expect(customersOf(marked).customers.map((c) => c.isBlocked === true)).toEqual([false, true]);
  });
});
