import * as v from 'valibot';
import { AnswerShapeError } from '@/lib/api';
import { ordersOf } from '@/lib/orders';
import { describe, expect, it } from 'vitest';
import { IdempotencyKeys } from '@/lib/idempotency';
import {
  addToCart,
  applyTableChange,
  autoReleaseValue,
  cartSubtotal,
  lowerLine,
  newTable,
  pendingQrOrders,
  pickerColour,
  qrMenuOn,
  remainingMinutes,
  sheetCatalogue,
  staffOrderBody,
  staffOrderSignature,
  statusChange,
  tableLink,
  tablesOf,
  TablesBusinessAnswer,
  wholeInRange,
  withBranchTables,
  type QrTable,
} from '@/features/qr-menu/tables';

const MIN = 60_000;
const now = new Date('2026-03-01T12:00:00Z');
const table = (id: string, over: Partial<QrTable> = {}): QrTable => ({ id, name: `Masa ${id}`, status: 'empty', occupiedAt: null, ...over });

describe('auto-release time', () => {
  it.each([
    ['2', 5],
    ['1000', 480],
    ['1.500', 480],
    ['480', 480],
    [' 45 ', 45],
    // Refused: nothing is saved.
    ['abc', null],
    ['', null],
    ['-5', null],
    ['22,5', null],
  ])('%j is saved as %j', (typed, saved) => {
    expect(autoReleaseValue(typed)).toBe(saved);
  });

  it('counts the remaining minutes of an occupied table only', () => {
    const at = (minutes: number) => new Date(now.getTime() - minutes * MIN).toISOString();
    expect(remainingMinutes(table('1', { status: 'occupied', occupiedAt: at(15.5) }), 60, now)).toBe(45);
    expect(remainingMinutes(table('1', { status: 'occupied', occupiedAt: at(61) }), 60, now)).toBe(0);
    expect(remainingMinutes(table('1', { status: 'occupied', occupiedAt: null }), 60, now)).toBeNull();
    expect(remainingMinutes(table('1', { status: 'empty', occupiedAt: at(5) }), 60, now)).toBeNull();
  });
});

describe('table list', () => {
  it('reads ids as texts and every other status as empty', () => {
    expect(tablesOf({ qrTables: [{ id: 7, name: 'Bahçe', status: 'weird' }, { name: 'no id' }] })).toEqual([
      { id: '7', name: 'Bahçe', status: 'empty', occupiedAt: null },
    ]);
  });

  it('keeps a table name per language and refuses one of the wrong shape', () => {
    const named = { tr: 'Bahçe 1', en: 'Garden 1' };
    expect(tablesOf({ qrTables: [{ id: 't1', name: named, status: 'occupied', occupiedAt: '2026-12-13T09:00:00Z' }] })[0].name).toEqual(named);
    expect(tableLink('https://movark.app', 'kafe', 'br1', { id: 't1', name: named })).toContain('tableName=Bah%C3%A7e%201');
    expect(() => tablesOf({ qrTables: [{ id: 't1', name: { tr: 'Bahçe', en: ['Garden'] } }] })).toThrow(AnswerShapeError);
    const read = v.safeParse(TablesBusinessAnswer, { businesses: [{ branches: [{ qrTables: [{ id: 't1', name: ['Bahçe'] }] }] }] });
    expect(read.success).toBe(false);
  });

  it('makes a new table id from the time and a random id', () => {
    expect(newTable('  Masa 9 ', now, 'abcdef12-3456-7890')).toEqual({
      id: `table_${now.getTime()}_abcdef12`, name: 'Masa 9', status: 'empty', occupiedAt: null,
    });
  });

  it('applies only the user\'s change to the fresh list, by table id', () => {
    // Since the page read the list, the service occupied table 1, renamed table 2,
    // added table 3 with a field the page does not know, and kept a stray entry.
    const fresh = [table('1', { status: 'occupied', occupiedAt: 'x' }), table('2', { name: 'Teras' }), { ...table('3'), seats: 4 }, 'stray'];
    expect(applyTableChange(fresh, statusChange('2', true, now))).toEqual([
      table('1', { status: 'occupied', occupiedAt: 'x' }),
      table('2', { name: 'Teras', status: 'occupied', occupiedAt: now.toISOString() }),
      { ...table('3'), seats: 4 },
    ]);
    expect(applyTableChange(fresh, { kind: 'delete', id: '1' }).map((t) => t.id)).toEqual(['2', '3']);
    expect(applyTableChange(fresh, { kind: 'add', table: table('4') }).map((t) => t.id)).toEqual(['1', '2', '3', '4']);
    expect(applyTableChange(fresh, { kind: 'add', table: table('3') })).toHaveLength(3);
    // A table deleted elsewhere is not brought back by freeing it.
    expect(applyTableChange([table('2')], statusChange('1', false, now))).toEqual([table('2')]);
  });

  it('takes a realtime table list for its own branch only', () => {
    const answer = { businesses: [{ id: 'b1', branches: [{ id: 'br1', qrTables: [table('1')] }, { id: 'br2', qrTables: [table('9')] }] }] };
    const next = withBranchTables(answer, 'br2', [table('5')]) as typeof answer;
    expect(next.businesses[0].branches[0].qrTables).toEqual([table('1')]);
    expect(next.businesses[0].branches[1].qrTables).toEqual([table('5')]);
  });

  it('follows the branch switch, else the business switch', () => {
    expect(qrMenuOn({ features: { qrMenu: true } }, { features: { qrMenu: false } })).toBe(false);
    expect(qrMenuOn({ features: { qrMenu: false } }, { features: { qrMenu: true } })).toBe(true);
    expect(qrMenuOn({ features: { qrMenu: true } }, { features: { delivery: true } })).toBe(true);
    expect(qrMenuOn({ features: {} }, null)).toBe(false);
  });
});

describe('pending guest order of a table', () => {
  const qr = (id: string, over: Record<string, unknown>) => ({
    id, orderSource: 'qr', branchId: 'br1', tableId: 't1', status: 'pending', paymentStatus: 'unpaid', createdAt: '2026-03-01T10:00:00Z', ...over,
  });
  it('picks the newest unpaid pending QR order of the branch per table', () => {
    const picked = pendingQrOrders(ordersOf({
      orders: [
        qr('old', {}),
        qr('new', { createdAt: '2026-03-01T11:00:00Z' }),
        qr('paid', { createdAt: '2026-03-01T11:30:00Z', paymentStatus: 'paid' }),
        qr('other-branch', { branchId: 'br2', createdAt: '2026-03-01T11:40:00Z' }),
        qr('confirmed', { status: 'confirmed', createdAt: '2026-03-01T11:50:00Z' }),
        qr('no-table', { tableId: null }),
        qr('web', { orderSource: 'web', tableId: 't2' }),
        qr('t2', { tableId: 't2' }),
      ],
    }), 'br1');
    expect(Object.fromEntries([...picked].map(([k, v]) => [k, v.id]))).toEqual({ t1: 'new', t2: 't2' });
  });
});

describe('table link', () => {
  it('encodes slug, table id and name', () => {
    expect(tableLink('https://movark.app/', 'ayşe kafe', 'br1', { id: 'table_1', name: 'Bahçe & Teras' })).toBe(
      'https://movark.app/siparis/ay%C5%9Fe%20kafe?branch=br1&table=table_1&tableName=Bah%C3%A7e%20%26%20Teras',
    );
  });
  it('does not exist without a slug', () => {
    expect(tableLink('https://movark.app', null, 'br1', table('1'))).toBeNull();
    expect(tableLink('https://movark.app', '', 'br1', table('1'))).toBeNull();
  });
});

describe('order sheet', () => {
  const business = {
    products: [{ id: 1, name: 'Çay', price: 20 }, { id: 'x', name: '' }],
    branchProducts: [{ branchId: 'br1', products: [] }, { branchId: 'br2', products: [{ id: 'p2', name: 'Latte', price: '120', variants: [{ id: 'v1', name: 'Büyük', price: 140 }] }] }],
  };

  it('takes the branch catalogue, else the business products', () => {
    expect(sheetCatalogue(business, 'br2').map((p) => p.id)).toEqual(['p2']);
    expect(sheetCatalogue(business, 'br1')).toEqual([{ id: '1', name: 'Çay', price: 20, variants: [] }]);
  });

  it('adds, raises and lowers lines with the variant price', () => {
    const [latte] = sheetCatalogue(business, 'br2');
    const [tea] = sheetCatalogue(business, 'br1');
    let cart = addToCart([], latte, latte.variants[0]);
    cart = addToCart(cart, latte, latte.variants[0]);
    cart = addToCart(cart, latte, null);
    cart = addToCart(cart, tea, null);
    expect(cart.map((l) => [l.productId, l.variantId, l.unitPrice, l.quantity])).toEqual([
      ['p2', 'v1', 140, 2], ['p2', null, 120, 1], ['1', null, 20, 1],
    ]);
    expect(cartSubtotal(cart)).toBe(420);
    expect(lowerLine(cart, 0)[0].quantity).toBe(1);
    expect(lowerLine(cart, 1).map((l) => l.productId)).toEqual(['p2', '1']);
  });

  it('keeps the idempotency key for the same order and makes a new one for a changed cart', () => {
    const ctx = { businessId: 'b1', branchId: 'br1', table: { id: 't1', name: 'Masa 1' }, note: '' };
    const [tea] = sheetCatalogue(business, 'br1');
    let n = 0;
    const keys = new IdempotencyKeys(() => `k${++n}`);
    const cart = addToCart([], tea, null);
    const first = keys.keyFor(staffOrderSignature(ctx, cart));
    expect(keys.keyFor(staffOrderSignature(ctx, cart))).toBe(first);
    expect(keys.keyFor(staffOrderSignature(ctx, addToCart(cart, tea, null)))).not.toBe(first);
    expect(keys.keyFor(staffOrderSignature({ ...ctx, note: 'acısız' }, cart))).not.toBe(first);
  });

  it('sends variant and note only when there are some', () => {
    const [latte] = sheetCatalogue(business, 'br2');
    const cart = addToCart(addToCart([], latte, latte.variants[0]), latte, null);
    const ctx = { businessId: 'b1', branchId: 'br2', table: { id: 't1', name: 'Masa 1' }, note: '' };
    expect(staffOrderBody(ctx, cart, 'k').items).toEqual([{ productId: 'p2', quantity: 1, variantId: 'v1' }, { productId: 'p2', quantity: 1 }]);
    expect(staffOrderBody({ ...ctx, note: 'Sıcak' }, cart, 'k')).toMatchObject({
      tableId: 't1', tableName: 'Masa 1', paymentMethod: 'cash', idempotencyKey: 'k',
      items: [{ productId: 'p2', quantity: 1, variantId: 'v1', note: 'Sıcak' }, { productId: 'p2', quantity: 1, note: 'Sıcak' }],
    });
  });
});

describe('QR style fields', () => {
  it.each([
    ['600', 128, 512, 280, 512],
    ['12', 128, 512, 280, 128],
    ['abc', 0, 50, 8, 8],
    ['7,9', 0, 20, 4, 4],
    ['1.000', 128, 2000, 280, 1000],
  ])('%j within %d..%d is %d', (typed, min, max, fallback, expected) => {
    expect(wholeInRange(typed, min, max, fallback)).toBe(expected);
  });

  it('gives the picker black unless the text is a six-digit colour', () => {
    expect(pickerColour('#0F172a')).toBe('#0F172a');
    expect(pickerColour('#fff')).toBe('#000000');
    expect(pickerColour('red')).toBe('#000000');
  });
});
