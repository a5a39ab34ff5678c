// Today's Istanbul date key, turning over at Istanbul midnight, for pages
// left open overnight: a day computed once at mount goes stale.
import { useEffect, useState } from 'react';
import { ISTANBUL_OFFSET_MS, istanbulTodayKey } from './dates';

const DAY_MS = 86_400_000;

/** Milliseconds from `now` to the next Istanbul midnight. */
export function msToIstanbulMidnight(now: number): number {
  return DAY_MS - ((now + ISTANBUL_OFFSET_MS) % DAY_MS);
}

export function useIstanbulToday(): string {
  const [today, setToday] = useState(() => istanbulTodayKey());
  useEffect(() => {
    // A little past midnight, so the new key is already today's.
    const timer = setTimeout(() => setToday(istanbulTodayKey()), msToIstanbulMidnight(Date.now()) + 1_000);
    return () => clearTimeout(timer);
  }, [today]);
  return today;
}
