// Amounts as a Turkish user types them: "1.250,50" is one thousand two
// hundred and fifty and a half. A lone point before anything but three
// digits is read as a decimal point ("2.5"), since people type that too.
// A first group of "0" starts no thousands ("0.250" is no 250): refused.
const GROUPED = /^[1-9]\d{0,2}(\.\d{3})+(,\d+)?$/;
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

/**
 * A stored number as a field shows it, in the notation the reader reads back:
 * 2.125 → "2,125", 1250.5 → "1250,5". No thousands points, so that a stored
 * value saved back unchanged is the same value.
 */
export function amountText(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  // Rounds away binary noise (0.1 + 0.2) without cutting a real decimal.
  const text = String(Number(value.toPrecision(12)));
  if (/e/i.test(text)) return '';
  return text.replace('.', ',');
}

/** A number the service sent (a number or its text in the program's own notation), else null. Never for field text. */
export function storedNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}
