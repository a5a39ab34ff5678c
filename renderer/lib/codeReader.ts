// The camera and picture code reader, loaded when a dialog first needs it.
// Only the reader class is imported: the package's main entry also carries
// the library's own scanner interface and its images, which nothing here shows.
export type { Html5Qrcode as CodeReader } from 'html5-qrcode/esm/html5-qrcode';

export async function loadCodeReader() {
  return (await import('html5-qrcode/esm/html5-qrcode')).Html5Qrcode;
}
