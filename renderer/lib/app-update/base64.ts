// Standard base64 of a whole byte string. btoa takes a binary string, which is
// built slice by slice to keep String.fromCharCode's argument list short; each
// slice is a multiple of 3 bytes, so no slice ends in padding and the joined
// text is the canonical encoding of the whole.
export const SLICE_BYTES = 32_766; // 3 × 10,922, just under 32 KiB

export function toBase64(bytes: Uint8Array): string {
  let out = '';
  for (let start = 0; start < bytes.length; start += SLICE_BYTES) {
    const slice = bytes.subarray(start, start + SLICE_BYTES);
    out += btoa(String.fromCharCode.apply(null, slice as unknown as number[]));
  }
  return out;
}
