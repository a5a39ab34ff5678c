import { describe, expect, it } from 'vitest';
import { filterAppointments, type Appointment } from '@/features/appointments/appointments';
import { searchGroups, type CategoryGroup } from '@/features/campaigns/campaigns';
import { customerMatches, type Customer } from '@/features/customers/customers';
import { filterServiceOrders, type ServiceOrder } from '@/features/service-tracking/service-tracking';
import { menuMatches, tabOrders, type Order } from '@/lib/orders';
import { searchEntries, type Entry } from '@/lib/products';

// Each search of the panel, asked for a name as a Turkish keyboard or an
// English one types it; the answer is the names that were found.
const NAMES = ['Ali Şahin', 'Işıl Güneş', 'Çağrı Öz', 'Mehmet Kaya'];

// The same records for every search: what one search worked out of a record must not change the next one's answer.
const ENTRIES = NAMES.map((n, i) => ({ item: { id: String(i), name: n } as Entry, shared: false, sharedId: null }));

const searches: [string, (typed: string) => string[]][] = [
  ['appointments', (typed) =>
    filterAppointments(NAMES.map((n, i) => ({ id: String(i), status: 'pending', customerName: n }) as Appointment), 'all', typed).map((a) => a.customerName!)],
  ['appointment services', (typed) =>
    filterAppointments(NAMES.map((n, i) => ({ id: String(i), status: 'pending', customerName: 'X', serviceName: n }) as Appointment), 'all', typed).map((a) => a.serviceName as string)],
  ['order menu', (typed) => menuMatches(NAMES.map((n, i) => ({ id: String(i), name: n, price: 1 })), typed).map((p) => p.name as string)],
  ['campaign categories', (typed) =>
    searchGroups(NAMES.map((n) => ({ key: n, kind: 'product', items: [] }) as CategoryGroup), typed).map((g) => g.key)],
  ['customers', (typed) => NAMES.filter((n) => customerMatches({ id: n, name: n } as Customer, typed))],
  ['products', (typed) => searchEntries(ENTRIES, typed, 'product').map((e) => e.item.name as string)],
  ['service orders', (typed) =>
    filterServiceOrders(NAMES.map((n, i) => ({ id: String(i), status: 'received', customerName: n }) as ServiceOrder), 'all', typed).map((o) => o.customerName!)],
];

describe('panel searches fold Turkish letters and case', () => {
  it.each(searches)('%s', (_name, find) => {
    expect(find('ALİ')).toEqual(['Ali Şahin']);
    expect(find('ali')).toEqual(['Ali Şahin']);
    expect(find('sahin')).toEqual(['Ali Şahin']);
    expect(find('IŞIL')).toEqual(['Işıl Güneş']);
    expect(find('isil gunes')).toEqual(['Işıl Güneş']);
    expect(find('cagri oz')).toEqual(['Çağrı Öz']);
    expect(find('zeynep')).toEqual([]);
  });

  it('finds a name kept per language by any of its languages', () => {
    const products = [{ id: 'p1', name: { tr: 'Türk Kahvesi', en: 'Turkish Coffee', az: 'Türk qəhvəsi' }, price: 1 }, { id: 'p2', name: 'Çay', price: 1 }];
    expect(['turk kahve', 'COFFEE', 'qəhvə', 'cay', 'object'].map((q) => menuMatches(products, q).map((p) => p.id))).toEqual([['p1'], ['p1'], ['p1'], ['p2'], []]);
  });

  it('finds a product by its barcode, a service never', () => {
    const list = [
      { item: { id: 'p1', name: 'Ayran', barcode: '8690000000028' } as Entry, shared: false, sharedId: null },
      { item: { id: 'p2', name: { tr: 'Soğuk Çay', en: 'Iced tea' } } as Entry, shared: true, sharedId: null },
    ];
    expect(['86900', 'SOGUK', 'iced', 'ayran 869'].map((q) => searchEntries(list, q, 'product').map((e) => e.item.id))).toEqual([['p1'], ['p2'], ['p2'], []]);
    expect(searchEntries(list, '86900', 'service')).toEqual([]);
    expect(searchEntries(list, '  ', 'service')).toBe(list);
  });

  it('finds an order by its number in the open tabs', () => {
    const open = [{ id: 'a1', orderNumber: 'SP-104', status: 'pending' }, { id: 'a2', orderNumber: 'SP-233', status: 'pending' }] as Order[];
    expect(tabOrders('pending', open, 'sp-10').map((o) => o.id)).toEqual(['a1']);
  });
});
