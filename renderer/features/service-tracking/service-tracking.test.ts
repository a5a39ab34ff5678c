import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import {
  catalogueOf,
  changePicked,
  emptyNewRequest,
  filterServiceOrders,
  internationalPhone,
  newRequestBody,
  newRequestMissing,
  pickedName,
  pickedPrice,
  readDeposit,
  readFinalTotal,
  serviceNextStep,
  serviceOrdersOf,
  type PickedItem,
  type ServiceOrder,
} from '@/features/service-tracking/service-tracking';

describe('the next step of a service request', () => {
  it.each<[string, string | null, string | null]>([
    ['pending', 'confirmed', 'confirm'],
    ['confirmed', 'in-progress', 'start'],
    ['in-progress', 'ready', 'markReady'],
    ['ready', 'completed', 'complete'],
    ['waiting-parts', null, null],
    ['completed', null, null],
    ['cancelled', null, null],
    ['unknown', null, null],
  ])('%s', (status, next, hint) => {
    const step = serviceNextStep(status);
    expect(step?.status ?? null).toBe(next);
    expect(step?.hint ?? null).toBe(hint);
  });
});

describe('international phone digits', () => {
  it.each<[unknown, string | null]>([
    ['0532 123 45 67', '905321234567'],
    ['+49 30 123', '4930123'],
    ['0090 532', '90532'],
    ['00', null],
    ['312 444 55 66', '903124445566'],
    ['532 123 45 67', '905321234567'],
    ['612 444 55 66', '6124445566'],
    ['  +90 (532) 111-22-33 ', '905321112233'],
    ['12345', '12345'],
    ['yok', null],
    ['', null],
    [null, null],
  ])('%j gives %j', (phone, digits) => {
    expect(internationalPhone(phone)).toBe(digits);
  });
});

describe('amounts typed in the service dialogs', () => {
  // The thousands point is read as Turkish users write it.
  it.each<[string, number | null | 'invalid' | 'nothing', number | null]>([
    ['1.250,50', 1250.5, 1250.5],
    ['150,5', 150.5, 150.5],
    ['1250,5', 1250.5, 1250.5],
    ['1.500', 1500, 1500],
    ['0', 0, null],
    ['-5', 'invalid', null],
    ['abc', 'invalid', null],
    ['', 'nothing', null],
    ['   ', 'nothing', null],
  ])('%j: final amount %j, deposit %j', (text, final, deposit) => {
    const read = readFinalTotal(text, undefined);
    if (final === 'invalid') expect(read).toEqual({ send: false, invalid: true });
    else if (final === 'nothing') expect(read).toEqual({ send: false, invalid: false });
    else expect(read).toEqual({ send: true, value: final });
    expect(readDeposit(text)).toBe(deposit);
  });

  it('clears a saved final amount with an empty field, and only a saved one', () => {
    expect(readFinalTotal('', 1800)).toEqual({ send: true, value: null });
    expect(readFinalTotal('', 0)).toEqual({ send: true, value: null });
    expect(readFinalTotal('', null)).toEqual({ send: false, invalid: false });
  });

  it.each<[string, number | null]>([
    ['1.250,50', 1250.5],
    ['150,5', 150.5],
    ['1.500', 1500],
    ['2,125', 2.125],
    ['', 0],
    // Refused by the amount reader: named under the field, nothing sent (never saved as 0).
    ['-20', null],
    ['abc', null],
  ])('reads the manual price %j as %j', (price, expected) => {
    const form = { ...emptyNewRequest(), guestCustomerName: 'Ali', serviceName: 'Ekran değişimi', servicePrice: price };
    expect(newRequestBody(form, [], 'b3')?.servicePrice ?? null).toBe(expected);
    expect(newRequestMissing(form, [])).toBe(expected === null ? 'price' : null);
  });
});

describe('picked items of a new request', () => {
  const filtre = { id: 's1', name: 'Yağ filtresi', price: 250, category: 'Parça' };
  const iscilik = { id: 's2', name: 'İşçilik', price: 400 };

  it('names the items with their quantity above one and sums their prices', () => {
    let picked: PickedItem[] = [];
    for (let i = 0; i < 3; i++) picked = changePicked(picked, filtre, 1);
    picked = changePicked(picked, iscilik, 1);
    expect(pickedName(picked)).toBe('Yağ filtresi x3, İşçilik');
    expect(pickedPrice(picked)).toBe(3 * 250 + 400);
    const body = newRequestBody({ ...emptyNewRequest(), guestCustomerName: 'Ali', serviceName: 'ignored', servicePrice: '5' }, picked, 'b3');
    expect(body).toMatchObject({ serviceName: 'Yağ filtresi x3, İşçilik', servicePrice: 1150, businessId: 'b3', initialStatus: 'confirmed' });
  });

  it('removes an item whose count goes below one', () => {
    const once = changePicked([], filtre, 1);
    expect(changePicked(once, filtre, -1)).toEqual([]);
    expect(changePicked([], filtre, -1)).toEqual([]);
  });

  it.each<[string, Partial<ReturnType<typeof emptyNewRequest>>, string]>([
    ['no service name', { guestCustomerName: 'Ali', serviceName: '   ' }, 'service'],
    ['a guest without a name', { guestCustomerName: '  ', serviceName: 'Bakım' }, 'guestName'],
    ['neither, naming the service first', { guestCustomerName: '', serviceName: '' }, 'service'],
  ])('sends nothing with %s and names the missing field', (_name, over, missing) => {
    expect(newRequestBody({ ...emptyNewRequest(), ...over }, [], 'b3')).toBeNull();
    expect(newRequestMissing({ ...emptyNewRequest(), ...over }, [])).toBe(missing);
  });

  it('needs no guest name for a registered customer', () => {
    expect(newRequestBody({ ...emptyNewRequest(), customerType: 'registered', customerSearch: 'can@example.com', serviceName: ' Bakım ' }, [], 'b3')).toMatchObject({
      serviceName: 'Bakım',
      servicePrice: 0,
    });
  });
});

describe('tabs and search', () => {
  const list: ServiceOrder[] = [
    { id: '1', orderNumber: 'SRV-101', customerName: 'Şule Doğan', serviceName: 'Ekran değişimi', status: 'pending' },
    { id: '2', orderNumber: 'SRV-102', customerName: 'Mert Kaya', serviceName: 'Batarya', status: 'ready' },
  ];
  it.each<[string, string, string[]]>([
    ['all', 'sule', ['1']],
    ['all', 'EKRAN', ['1']],
    ['all', '102', ['2']],
    ['ready', '', ['2']],
    ['pending', 'mert', []],
  ])('tab %s with %j', (tab, search, ids) => {
    expect(filterServiceOrders(list, tab as never, search).map((o) => o.id)).toEqual(ids);
  });
});

describe('service requests and the catalogue as answered', () => {
  it('reads requests from `serviceOrders`, else `orders`, and catalogue names per language', () => {
    expect(serviceOrdersOf({ orders: [{ id: 5, serviceName: { tr: 'Ekran', en: 'Screen' }, status: 'ready', servicePrice: 900 }] })).toEqual([
      { id: '5', serviceName: { tr: 'Ekran', en: 'Screen' }, status: 'ready', servicePrice: 900 },
    ]);
    expect(serviceOrdersOf({ serviceOrders: [], orders: [{ id: 'x' }] })).toEqual([]);
    expect(catalogueOf({ businesses: [{ services: [{ id: 's1', name: { tr: 'Bakım', en: 'Care' }, price: '250' }] }] })).toEqual({
      services: [{ id: 's1', name: { tr: 'Bakım', en: 'Care' }, price: 250, category: null }],
      products: [],
    });
    expect(catalogueOf(null)).toEqual({ services: [], products: [] });
  });

  it.each<[string, () => unknown]>([
    ['a service named by a list', () => serviceOrdersOf({ serviceOrders: [{ id: '1', serviceName: ['Ekran'] }] })],
    ['a service named per language with a number in it', () => serviceOrdersOf({ serviceOrders: [{ id: '1', serviceName: { tr: 5 } }] })],
    ['a customer named by an object', () => serviceOrdersOf({ serviceOrders: [{ id: '1', customerName: { tr: 'Şule' } }] })],
    ['a status as an object', () => serviceOrdersOf({ serviceOrders: [{ id: '1', status: { code: 'ready' } }] })],
    ['a request without an id', () => serviceOrdersOf({ orders: [{ status: 'pending' }] })],
    ['a history entry that is no record', () => serviceOrdersOf({ orders: [{ id: '1', statusHistory: ['pending'] }] })],
    ['a catalogue service named by a list', () => catalogueOf({ businesses: [{ services: [{ id: 's1', name: ['Bakım'] }] }] })],
    ['a catalogue price that reads as no amount', () => catalogueOf([{ products: [{ id: 'p1', price: 'yüz' }] }])],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });
});
