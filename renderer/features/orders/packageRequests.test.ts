// The package requests answer parsed by its schema: what the tab draws, and
// what fails the read rather than being drawn as '' or an object.
import { describe, expect, it } from 'vitest';
import { AnswerShapeError } from '@/lib/api';
import { packageRequestsOf } from '@/features/orders/packageRequests';

describe('package requests as answered', () => {
  it('reads a title per language, amounts as numbers, and a request without a status as pending', () => {
    const [r] = packageRequestsOf({
      bookings: [{ id: 8, customerName: 'Ayşe', quotedPrice: '1500', packageSnapshot: { title: { tr: 'Logo', en: 'Logo design' }, revisionCount: 2 } }],
    });
    expect(r).toMatchObject({
      id: '8', status: 'pending', customerName: 'Ayşe', quotedPrice: 1500, brief: '', conversationId: '',
      packageSnapshot: { title: { tr: 'Logo', en: 'Logo design' }, image: '', fixedPrice: null, revisionCount: 2 },
    });
    expect(packageRequestsOf({ bookings: [{ id: 'b', packageSnapshot: null }] })[0].packageSnapshot.title).toBe('');
    expect(packageRequestsOf(null)).toEqual([]);
  });

  it.each<[string, unknown]>([
    ['a request without an id', { bookings: [{ status: 'pending' }] }],
    ['a package title by a list', { bookings: [{ id: 'b', packageSnapshot: { title: ['Logo'] } }] }],
    ['a package title per language with a number in it', { bookings: [{ id: 'b', packageSnapshot: { title: { tr: 1 } } }] }],
    ['a customer named by an object', { bookings: [{ id: 'b', customerName: { tr: 'Ayşe' } }] }],
    ['a brief as an object', { bookings: [{ id: 'b', brief: { text: 'Logo' } }] }],
    ['a quote that reads as no amount', { bookings: [{ id: 'b', quotedPrice: 'bin beş yüz' }] }],
    ['bookings that are no list', { bookings: 'yok' }],
  ])('fails the read on %s', (_name, answer) => {
    expect(() => packageRequestsOf(answer)).toThrow(AnswerShapeError);
  });
});
