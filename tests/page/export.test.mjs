// The export stays small where it counts: the first load of /index.html
// without fonts, and the whole export, within the project's budgets.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { FIRST_LOAD_BUDGET, WHOLE_EXPORT_BUDGET, exportReport, firstLoadFiles } from '../../bench/export_size.mjs';
import { OUT } from './harness.mjs';

const CHUNKS = path.join(OUT, '_next', 'static', 'chunks');

/** Script chunks of the export whose text holds `marker`. */
function chunksWith(marker) {
  return fs
    .readdirSync(CHUNKS)
    .filter((name) => name.endsWith('.js') && fs.readFileSync(path.join(CHUNKS, name), 'utf8').includes(marker));
}

describe('export size', () => {
  it('keeps the first load and the whole export within budget', () => {
    const { firstLoad, all } = exportReport(OUT);
    // The first load holds the document, its stylesheet and scripts, no font.
    assert.ok(firstLoad.count >= 3, `first load of ${firstLoad.count} files`);
    assert.ok(firstLoad.br <= FIRST_LOAD_BUDGET, `first load ${firstLoad.br} B Brotli over ${FIRST_LOAD_BUDGET}`);
    assert.ok(all.br <= WHOLE_EXPORT_BUDGET, `whole export ${all.br} B Brotli over ${WHOLE_EXPORT_BUDGET}`);
    assert.ok(firstLoad.br < all.br);
  });

  it('ships shared page parts once and leaves out library parts no page uses', () => {
    const cases = [
      // The frame's load-error state: every page shows it, one chunk carries it.
      ['the page frame', 'data-testid":"load-error"', 1],
      // Thrown by the Node Buffer polyfill only.
      ['the Buffer polyfill', 'Unknown encoding: ', 0],
      // The code reader library's own scanner interface.
      ['the library scanner interface', 'html5-qrcode-button-camera-permission', 0],
      // The reader's decoder library keeps its readers, not its code writers.
      ['the decoder library', 'No MultiFormat Readers', 1],
      ['the Aztec code writer', 'Data too large for an Aztec code', 0],
      // A language's dictionary is a chunk of its own, loaded when chosen.
      ['the English dictionary', 'Quit Movark', 1],
      ['the Azerbaijani dictionary', 'Movark-dan çıx', 1],
      // Axios's fetch adapter: the webview always takes XMLHttpRequest.
      ["axios's fetch adapter", 'by the current fetch implementation', 0],
      // Axios's cancel-token class and its table of status names: unused here.
      ["axios's cancel token", 'executor must be a function', 0],
      ["axios's status names", 'NetworkAuthenticationRequired', 0],
      // date-fns's format reads a locale's month and day names only: its
      // date-parsing patterns and its distance words stay out.
      ["date-fns's parsing patterns", 'son) çeyrek', 0],
      ["date-fns's distance words", 'less than a second', 0],
      // Next's filter of app-router paths: the panel has pages only.
      ["Next's app-router path filter", 'numHashes', 0],
    ];
    for (const [what, marker, expected] of cases) {
      const found = chunksWith(marker);
      assert.equal(found.length, expected, `${what} in ${found.length} chunks: ${found.join(', ')}`);
    }
    // Icons that several pages draw ship once, the confirm dialog's and a
    // settings dialog's alert triangle among them; the frame's icons travel
    // together in one chunk of the first load: the sidebar's staff icon and
    // the text menu's scissors.
    const triangle = chunksWith('m21.73 18-8-14a2 2 0 0 0-3.48 0l-8 14A2');
    assert.equal(triangle.length, 1, `the alert triangle in ${triangle.length} chunks: ${triangle.join(', ')}`);
    const staff = chunksWith('m14.305 16.53.923-.382');
    const scissors = chunksWith('M20 4 8.12 15.88');
    assert.deepEqual(scissors, staff, "the frame's icons in more than one chunk");
    assert.equal(staff.length, 1);
  });

  it('loads the Turkish texts with the first page and the other languages after it', () => {
    const first = firstLoadFiles(OUT).map((file) => fs.readFileSync(file, 'utf8'));
    const cases = [
      ['Turkish', "Movark'tan çık", true],
      ['English', 'Quit Movark', false],
      ['Azerbaijani', 'Movark-dan çıx', false],
      ['English date words', 'Wednesday', false],
      // The category catalogue names each category in every language.
      ['the category catalogue', 'Construction & Renovation', false],
    ];
    for (const [language, marker, expected] of cases) {
      assert.equal(first.some((text) => text.includes(marker)), expected, `${language} texts in the first load`);
    }
  });
});
