// A field sent on its own (a time, a table name, a note, a reply, a deposit):
// its answer clears or refills it only while it still holds what was sent, so
// that what was typed while the write ran is never overwritten.
import { sameValue } from '@/lib/listWrite';

/** True while the field holds what was sent: nothing typed into it since. */
export const stillSent = <T>(now: T, sent: T): boolean => sameValue(now, sent);

/** The field once its write was answered: `answered` while it still holds `sent`, else what was typed since. */
export function afterAnswer<T>(now: T, sent: T, answered: T): T {
  return stillSent(now, sent) ? answered : now;
}

/** Fields of one write kept by row (quantities by product): those still holding what was sent are cleared, those typed into since stay. */
export function typedSince<T>(now: Readonly<Record<string, T>>, sent: Readonly<Record<string, T>>): Record<string, T> {
  return Object.fromEntries(Object.entries(now).filter(([key, value]) => !(key in sent) || !stillSent(value, sent[key])));
}
