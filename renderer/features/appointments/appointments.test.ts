import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import {
  appointmentBody,
  appointmentCounts,
  appointmentsOf,
  blockedTimesOf,
  blockBody,
  canBlock,
  canCreate,
  emptyAppointmentForm,
  emptyBlockForm,
  filterAppointments,
  itemLines,
  readWholeLira,
  rowActions,
  serviceNamesOf,
  shiftDay,
  type Appointment,
} from '@/features/appointments/appointments';

const appt = (id: string, status: string, over: Partial<Appointment> = {}): Appointment => ({ id, status, ...over });

describe('the day list', () => {
  it.each<[string, unknown, string[]]>([
    ['a bare list', [appt('a', 'pending')], ['a']],
    ['a wrapped list', { appointments: [appt('b', 'pending'), { id: 7, status: 'x' }] }, ['b', '7']],
    ['anything else', { error: 'x' }, []],
  ])('reads %s', (_, answer, ids) => {
    expect(appointmentsOf(answer).map((a) => a.id)).toEqual(ids);
  });

  const day = [
    appt('1', 'pending', { customerName: 'Elif Demir', serviceName: 'Saç kesimi', customerPhone: '0532 111 22 33' }),
    appt('2', 'confirmed', { customerName: 'Mert Kaya', serviceName: 'Sakal', customerPhone: '0544 000 00 00' }),
    appt('3', 'completed', { customerName: 'Zeynep', serviceName: 'Boya' }),
    appt('4', 'cancelled', { customerName: null, serviceName: null }),
    appt('5', 'confirmed', { customerName: 'Ali', serviceName: 'Saç kesimi' }),
  ];

  it('counts each status and all', () => {
    expect(appointmentCounts(day)).toEqual({ all: 5, pending: 1, confirmed: 2, completed: 1, cancelled: 1 });
  });

  it.each<[string, Parameters<typeof filterAppointments>[1], string, string[]]>([
    ['phone as typed', 'all', '0532', ['1']],
    ['capitals find lower-case names', 'all', 'MERT', ['2']],
    ['service name', 'all', ' saç ', ['1', '5']],
    ['tab and search together', 'confirmed', 'saç', ['5']],
    ['tab alone', 'cancelled', '', ['4']],
    ['nothing matches', 'all', 'yok', []],
  ])('filters by %s', (_, tab, search, ids) => {
    expect(filterAppointments(day, tab, search).map((a) => a.id)).toEqual(ids);
  });
});

describe('row actions', () => {
  it.each<[string, string[]]>([
    ['pending', ['confirm:confirmed', 'cancel:cancelled']],
    ['confirmed', ['complete:completed', 'cancel:cancelled']],
    ['completed', []],
    ['cancelled', []],
  ])('%s', (status, actions) => {
    expect(rowActions(status).map((a) => `${a.label}:${a.status}`)).toEqual(actions);
  });
});

describe('item lines', () => {
  it('writes variants, options and their extra, and skips empty items', () => {
    const lines = itemLines(
      [
        { serviceName: 'Kesim', variantName: 'Uzun', modifierSelections: [{ optionName: 'Yıkama' }, { optionName: 'Fön' }], modifierTotal: 50 },
        { serviceName: 'Sakal', modifierTotal: 0 },
        { serviceName: '', modifierSelections: [] },
        { modifierSelections: [{ optionName: 'Masaj' }] },
      ],
      'tr',
    );
    expect(lines).toEqual(['Kesim – Uzun + Yıkama, Fön (+50,00 ₺)', 'Sakal', ' + Masaj']);
  });
});

describe('service names for the form', () => {
  it.each<[string, unknown, string[]]>([
    ['texts and objects', { businesses: [{ services: ['Kesim', { name: 'Boya' }, { name: '' }, ' ', {}] }, { services: ['x'] }] }, ['Kesim', 'Boya']],
    ['names per language', { businesses: [{ services: [{ name: { tr: 'Kesim', en: 'Cut' } }] }] }, ['Kesim']],
    ['a bare list', [{ services: [{ name: 'Bakım' }] }], ['Bakım']],
    ['no business', { businesses: [] }, []],
  ])('%s', (_, answer, names) => {
    expect(serviceNamesOf(answer)).toEqual(names);
  });
});

describe('answers of another shape', () => {
  it.each<[string, () => unknown]>([
    ['an entry that is no record', () => appointmentsOf({ appointments: [null] })],
    ['an appointment without an id', () => appointmentsOf([{ status: 'pending' }])],
    ['a service named by a list', () => appointmentsOf([{ id: 'a', serviceName: ['Kesim'] }])],
    ['an item named per language with a number in it', () => appointmentsOf([{ id: 'a', items: [{ serviceName: { tr: 1 } }] }])],
    ['an option named by a list', () => appointmentsOf([{ id: 'a', items: [{ modifierSelections: [{ optionName: ['Fön'] }] }] }])],
    ['a customer named by an object', () => appointmentsOf([{ id: 'a', customerName: { tr: 'Elif' } }])],
    ['a status as an object', () => appointmentsOf([{ id: 'a', status: { code: 'pending' } }])],
    ['a blocked time without an id', () => blockedTimesOf({ blockedTimes: [{ date: '2026-12-17', allDay: true }] })],
    ['a service choice as a number', () => serviceNamesOf({ businesses: [{ services: [7] }] })],
    ['a service choice named by a list', () => serviceNamesOf({ businesses: [{ services: [{ name: ['Boya'] }] }] })],
  ])('fails the read on %s', (_name, read) => {
    expect(read).toThrow(AnswerShapeError);
  });
});

describe('day navigation', () => {
  it.each<[string, number, string]>([
    ['2026-12-31', 1, '2027-01-01'],
    ['2026-03-01', -1, '2026-02-28'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2026-03-29', 1, '2026-03-30'],
  ])('%s %i', (day, by, next) => {
    expect(shiftDay(day, by)).toBe(next);
  });
});

describe('the price field takes whole lira only', () => {
  it.each<[string, ReturnType<typeof readWholeLira>]>([
    ['', { ok: true, value: 0 }],
    [' 150 ', { ok: true, value: 150 }],
    ['150,00', { ok: true, value: 150 }],
    ['149.90', { ok: false, reason: 'fraction' }],
    ['149,5', { ok: false, reason: 'fraction' }],
    ['-5', { ok: false, reason: 'invalid' }],
    ['1e3', { ok: false, reason: 'invalid' }],
  ])('%j', (input, read) => {
    expect(readWholeLira(input)).toEqual(read);
  });
});

describe('the new-appointment body', () => {
  const base = { ...emptyAppointmentForm('2026-12-14'), customerName: '  Elif ', serviceName: ' Kesim ', phone: ' 0532 ' };

  it('trims, leaves blank e-mail and note out and always asks for confirmed', () => {
    expect(appointmentBody(base, 'b1')).toEqual({
      businessId: 'b1', date: '2026-12-14', time: '09:00', customerName: 'Elif', phone: '0532', serviceName: 'Kesim',
      duration: 30, price: 0, status: 'confirmed',
    });
  });

  it.each<[string, Partial<typeof base>, Record<string, unknown>]>([
    ['a duration that is no number is 30', { duration: 'abc' }, { duration: 30 }],
    ['a chosen duration', { duration: '45' }, { duration: 45 }],
    ['a whole price', { price: '250' }, { price: 250 }],
    ['e-mail and note when given', { customerEmail: ' a@b.c ', note: ' kapıda ' }, { customerEmail: 'a@b.c', note: 'kapıda' }],
  ])('%s', (_, over, expected) => {
    expect(appointmentBody({ ...base, ...over }, 'b1')).toMatchObject(expected);
  });

  it.each<[string, Partial<typeof base>, boolean]>([
    ['complete', {}, true],
    ['blank name', { customerName: '  ' }, false],
    ['blank service', { serviceName: '' }, false],
    ['a fractional price', { price: '149.90' }, false],
    ['a cleared time', { time: '' }, false],
  ])('can be saved: %s', (_, over, ok) => {
    expect(canCreate({ ...base, ...over })).toBe(ok);
  });

  it('refuses a fractional price instead of cutting it, and a cleared time instead of sending it empty', () => {
    expect(appointmentBody({ ...base, price: '149.90' }, 'b1')).toBeNull();
    expect(appointmentBody({ ...base, time: '' }, 'b1')).toBeNull();
  });
});

describe('the block body', () => {
  it.each<[string, Partial<ReturnType<typeof emptyBlockForm>>, boolean, Record<string, unknown>]>([
    ['all day sends no times', { allDay: true, startTime: '', endTime: '' }, true, { allDay: true, startTime: null, endTime: null }],
    ['a time range', {}, true, { allDay: false, startTime: '09:00', endTime: '10:00' }],
    ['only a start cannot be saved', { endTime: '' }, false, { allDay: false, startTime: '09:00', endTime: '' }],
  ])('%s', (_, over, savable, expected) => {
    const form = { ...emptyBlockForm('2026-12-14'), ...over };
    expect(canBlock(form)).toBe(savable);
    expect(blockBody(form, 'b1')).toEqual({ businessId: 'b1', date: '2026-12-14', ...expected });
  });
});
