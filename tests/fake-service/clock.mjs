// Dates of the seeded world, relative to its `now`. Its own module, so area
// seeds (which model.mjs loads) can use it without importing model.mjs.

/** Today's date in Istanbul (fixed UTC+3), as "YYYY-MM-DD". */
export function istanbulDate(now = new Date(), dayOffset = 0) {
  const at = new Date(now.getTime() + 3 * 3600_000 + dayOffset * 86_400_000);
  return at.toISOString().slice(0, 10);
}

/** An ISO time stamp `minutes` before `now`. */
export function ago(now, minutes) {
  return new Date(now.getTime() - minutes * 60_000).toISOString();
}
