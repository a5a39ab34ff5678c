import { describe, expect, it } from 'vitest';
import { reportTexts } from '@/components/kit/report/texts';
import { paletteTexts } from '@/components/palette/texts';
import { customerTexts } from '@/features/customers/texts';
import { branchTexts } from '@/features/branches/texts';
import { staffTexts } from '@/features/employees/texts';
import orderTexts from '@/features/orders/texts';
import reservationTexts from '@/features/reservations/texts';
import roomTexts from '@/features/rooms/texts';
import serviceTexts from '@/features/service-tracking/texts';
import deviceTexts from '@/features/settings/devicesTexts';
import reviewTexts from '@/features/settings/reviewsTexts';
import { en } from '@/lib/i18n/en';
import { tr } from '@/lib/i18n/tr';
import { countText, type CountForms } from '@/lib/plural';

const forms = (one: string, other: string): CountForms => ({ one, other });

// Every English count text of the panel with 0, 1 and 2.
const english: [string, (n: number) => string, [string, string, string]][] = [
  ['dashboard items', (n) => countText('en', n, forms(en.dashboard.itemsOne, en.dashboard.items)), ['0 items', '1 item', '2 items']],
  ['orders count line', (n) => countText('en', n, forms(en.orders.countSuffixOne, en.orders.countSuffix)), ['0 orders', '1 order', '2 orders']],
  ['order card items', (n) => countText('en', n, forms(orderTexts.en.itemOne, en.orders.items)), ['0 items', '1 item', '2 items']],
  ['cancel added button', (n) => countText('en', n, forms(en.orders.removeAddedOne, en.orders.removeAdded)),
    ['Cancel 0 items added later', 'Cancel 1 item added later', 'Cancel 2 items added later']],
  ['cancel added dialog', (n) => countText('en', n, forms(en.orders.removeCountOne, en.orders.removeCount)),
    ['0 items added later will be cancelled:', '1 item added later will be cancelled:', '2 items added later will be cancelled:']],
  ['appointments count line', (n) => countText('en', n, forms(en.appointments.countSuffixOne, en.appointments.countSuffix)),
    ['0 appointments', '1 appointment', '2 appointments']],
  ['customers count line', (n) => countText('en', n, forms(customerTexts.en.countSuffixOne, customerTexts.en.countSuffix)),
    ['0 customers', '1 customer', '2 customers']],
  ['employees count line', (n) => countText('en', n, forms(staffTexts.en.countSuffixOne, staffTexts.en.countSuffix)),
    ['0 employees', '1 employee', '2 employees']],
  ['upcoming appointments', (n) => countText('en', n, forms(staffTexts.en.upcomingOne, staffTexts.en.upcoming)),
    ['0 upcoming appointments', '1 upcoming appointment', '2 upcoming appointments']],
  ['branch count', (n) => countText('en', n, forms(branchTexts.en.branchUnitOne, branchTexts.en.branchUnit)), ['0 branches', '1 branch', '2 branches']],
  ['authority count', (n) => countText('en', n, forms(branchTexts.en.authorityUnitOne, branchTexts.en.authorityUnit)),
    ['0 authorities', '1 authority', '2 authorities']],
  ['services assigned', (n) => countText('en', n, forms(branchTexts.en.servicesAssignedOne, branchTexts.en.servicesAssigned)),
    ['0 services assigned', '1 service assigned', '2 services assigned']],
  ['shared products', (n) => countText('en', n, forms(branchTexts.en.productUnitOne, branchTexts.en.productUnit)), ['0 products', '1 product', '2 products']],
  ['shared services', (n) => countText('en', n, forms(branchTexts.en.serviceUnitOne, branchTexts.en.serviceUnit)), ['0 services', '1 service', '2 services']],
  ['pending orders badge', (n) => countText('en', n, forms(en.nav.pendingOrdersOne, en.nav.pendingOrders)),
    ['0 pending orders', '1 pending order', '2 pending orders']],
  ['unread messages badge', (n) => countText('en', n, forms(en.nav.unreadMessagesOne, en.nav.unreadMessages)),
    ['0 unread messages', '1 unread message', '2 unread messages']],
  ['devices signed out', (n) => countText('en', n, forms(deviceTexts.en.othersEndedOne, deviceTexts.en.othersEnded)),
    ['Signed out of 0 devices.', 'Signed out of 1 device.', 'Signed out of 2 devices.']],
  ['more reviews', (n) => countText('en', n, forms(reviewTexts.en.moreOne, reviewTexts.en.more)),
    ['and 0 more reviews', 'and 1 more review', 'and 2 more reviews']],
  ['report transactions', (n) => countText('en', n, forms(reportTexts.en.transactionsOne, reportTexts.en.transactions)),
    ['0 transactions', '1 transaction', '2 transactions']],
  ['report orders', (n) => countText('en', n, forms(reportTexts.en.ordersLowerOne, reportTexts.en.ordersLower)), ['0 orders', '1 order', '2 orders']],
  ['service request parts', (n) => countText('en', n, forms(serviceTexts.en.piecesOne, serviceTexts.en.pieces)), ['0 items', '1 item', '2 items']],
  ['reservation units', reservationTexts.en.units, ['0 units', '1 unit', '2 units']],
  ['reservation adults', reservationTexts.en.adults, ['0 adults', '1 adult', '2 adults']],
  ['reservation children', reservationTexts.en.children, ['0 children', '1 child', '2 children']],
  ['room guests', roomTexts.en.persons, ['0 guests', '1 guest', '2 guests']],
  ['palette results', paletteTexts.en.results, ['0 results', '1 result', '2 results']],
];

describe('count texts', () => {
  it.each(english)('%s in English', (_name, text, [zero, one, two]) => {
    expect([text(0), text(1), text(2)]).toEqual([zero, one, two]);
  });

  it('Turkish keeps the singular noun after every number', () => {
    const f = forms(tr.orders.countSuffixOne, tr.orders.countSuffix);
    expect([0, 1, 2].map((n) => countText('tr', n, f))).toEqual(['0 sipariş', '1 sipariş', '2 sipariş']);
  });

  it('an unknown language counts as Turkish and a fraction is never "one" in English', () => {
    expect(countText('de', 1, forms('A {n}', 'B {n}'))).toBe('A 1');
    expect(countText('en', 1.5, forms('{n} item', '{n} items'))).toBe('1.5 items');
  });
});
