import { describe, expect, it } from 'vitest';
import { parseAnswer } from '@/lib/schemas';
import { bookingActions, BookingsAnswer, checkPackage, emptyPackageForm, packageBody, packageFormOf, packagesOf, placeOf, splitDeliveryLinks, type JobCategory } from '@/lib/packages';

/** A package as its answer's schema reads it. */
const stored = (raw: Record<string, unknown>) => packagesOf({ packages: [raw] })[0];

const categories: JobCategory[] = [
  { id: 'logo', name: 'Logo tasarımı', group: 'remote', defaultFulfillmentMode: 'remote' },
  { id: 'tamir', name: 'Tamir', group: 'onsite', defaultFulfillmentMode: 'onsite' },
];

describe('the package form', () => {
  it('starts with the first job category and its mode, else "grafik" in remote mode', () => {
    expect(emptyPackageForm(categories)).toMatchObject({ category: 'logo', fulfillmentMode: 'remote', isActive: true });
    expect(emptyPackageForm([])).toMatchObject({ category: 'grafik', fulfillmentMode: 'remote' });
  });

  it.each([
    ['', 'price'],
    ['0.5', 'price'],
    ['abc', 'price'],
    ['1', null],
  ])('price "%s" gives %s', (price, problem) => {
    expect(checkPackage({ ...emptyPackageForm(categories), title: 'Logo', fixedPrice: price })).toBe(problem);
  });

  it('refuses a blank title first', () => {
    expect(checkPackage({ ...emptyPackageForm(categories), title: ' ', fixedPrice: '' })).toBe('title');
  });

  const typed = {
    ...emptyPackageForm(categories), title: ' Logo ', description: ' ', fixedPrice: '1500', deliveryDays: '3', revisionCount: '2',
    briefPlaceholder: ' Markanızı anlatın ', referenceLabel: '', staffAssignable: false, assignedStaffIds: ['st1'],
  };

  it.each([
    ['remote', { deliveryDays: 3, revisionCount: 2, remoteInputHints: { briefPlaceholder: 'Markanızı anlatın' } }],
    ['hybrid', { deliveryDays: 3, revisionCount: 2, remoteInputHints: { briefPlaceholder: 'Markanızı anlatın' } }],
    ['onsite', {}],
  ] as const)('a %s package sends the remote fields only when remote-like', (mode, remote) => {
    const body = packageBody({ ...typed, fulfillmentMode: mode }, 'b1', categories);
    expect(body).toEqual({
      businessId: 'b1', category: 'logo', categoryName: 'Logo tasarımı', title: 'Logo', fixedPrice: 1500, isActive: true,
      fulfillmentMode: mode, staffAssignable: false, assignedStaffIds: [], ...remote,
    });
  });

  it('puts stored numbers into the fields as the reader reads them back', () => {
    const f = packageFormOf(stored({ id: 'k1', title: 'Logo', fulfillmentMode: 'remote', fixedPrice: 1250.5, deliveryDays: 3, revisionCount: 2 }));
    expect([f.fixedPrice, f.deliveryDays, f.revisionCount]).toEqual(['1250,5', '3', '2']);
    expect(packageBody(f, 'b1', categories)).toMatchObject({ fixedPrice: 1250.5, deliveryDays: 3, revisionCount: 2 });
  });

  it.each([
    ['3', null],
    ['', null],
    ['2,5', 'counts'],
    ['-1', 'counts'],
    ['üç', 'counts'],
  ])('delivery days "%s" of a remote package give %s, and are not checked on site', (days, problem) => {
    const f = { ...emptyPackageForm(categories), title: 'Logo', fixedPrice: '100', deliveryDays: days };
    expect(checkPackage(f)).toBe(problem);
    expect(checkPackage({ ...f, revisionCount: days })).toBe(problem);
    expect(checkPackage({ ...f, fulfillmentMode: 'onsite' })).toBeNull();
  });

  it('reads a package back: an unknown mode is on-site, a placeholder image is dropped', () => {
    const f = packageFormOf(stored({ id: 'k1', fulfillmentMode: 'drone', image: '/placeholder-package.svg', remoteInputHints: { referenceLabel: 'Örnek' } }));
    expect(f).toMatchObject({ fulfillmentMode: 'onsite', image: '', referenceLabel: 'Örnek' });
  });
});

describe('package requests', () => {
  it('splits delivery links at line breaks and commas, refusing what is not a web address', () => {
    expect(splitDeliveryLinks('https://a.example/x, https://b.example\n\nhttp://c.example ,')).toEqual({
      links: ['https://a.example/x', 'https://b.example', 'http://c.example'],
      refused: [],
    });
    expect(splitDeliveryLinks('javascript:alert(1)\nhttps://ok.example\nftp://x.example\ndosya.pdf').refused)
      .toEqual(['javascript:alert(1)', 'ftp://x.example', 'dosya.pdf']);
  });

  it.each([
    [{ status: 'pending', fulfillmentMode: 'remote' }, { pending: true, deliver: false, complete: false }],
    [{ status: 'confirmed', fulfillmentMode: 'hybrid', deliveryStatus: 'revision_requested' }, { pending: false, deliver: true, complete: false }],
    [{ status: 'confirmed', fulfillmentMode: 'remote', deliveryStatus: 'awaiting_payment' }, { pending: false, deliver: false, complete: false }],
    [{ status: 'confirmed', fulfillmentMode: 'onsite' }, { pending: false, deliver: false, complete: true }],
  ])('offers the actions of %o', (b, actions) => {
    expect(bookingActions(parseAnswer(BookingsAnswer, { bookings: [{ id: 'x', ...b }] })[0])).toEqual(actions);
  });

  it('reads a request without a state as waiting, and names its place only when both parts are known', () => {
    const [a, b] = parseAnswer(BookingsAnswer, { bookings: [{ id: 1, city: 'İzmir', district: 'Konak' }, { id: 'y', status: 'confirmed', city: 'İzmir', district: '—' }] });
    expect([a.id, a.status, placeOf(a)]).toEqual(['1', 'pending', 'İzmir / Konak']);
    expect([b.status, placeOf(b)]).toEqual(['confirmed', null]);
  });
});
