// Amounts as a Turkish user types them: "1.250,50" is one thousand two
// hundred and fifty and a half. A lone point before anything but three
// digits is read as a decimal point ("2.5"), since people type that too.
const GROUPED = /^\d{1,3}(\.\d{3})+(,\d+)?$/;
const PLAIN = /^\d+(,\d+)?$/;
const POINT_DECIMAL = /^\d+\.\d+$/;

/** The amount, or null when the text is not one. */
export function readTurkishAmount(text: unknown): number | null {
  if (typeof text !== 'string') return null;
  const s = text.trim();
  let normal: string;
  if (GROUPED.test(s)) {
    // A single point before exactly three digits groups thousands: "1.250" is 1250.
    normal = s.replace(/\./g, '').replace(',', '.');
  } else if (PLAIN.test(s)) {
    normal = s.replace(',', '.');
  } else if (POINT_DECIMAL.test(s) && !/^\d+\.\d{3}$/.test(s)) {
    normal = s;
  } else {
    return null;
  }
  const n = Number(normal);
  return Number.isFinite(n) ? n : null;
}
