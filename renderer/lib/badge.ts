// Counts on tabs, tiles and chips.

/** The count as shown: "99+" above 99. */
export function countText(count: unknown): string {
  const n = typeof count === 'number' ? count : Number(count);
  if (!Number.isFinite(n) || n <= 0) return '0';
  return n > 99 ? '99+' : String(Math.floor(n));
}

/** A badge's text: nothing at 0 or below. */
export function badgeText(count: unknown): string | null {
  const text = countText(count);
  return text === '0' ? null : text;
}
