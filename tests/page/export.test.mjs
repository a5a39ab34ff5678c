// The export stays small where it counts: the first load of /index.html
// without fonts, and the whole export, within the project's budgets.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { FIRST_LOAD_BUDGET, WHOLE_EXPORT_BUDGET, exportReport } from '../../bench/export_size.mjs';
import { OUT } from './harness.mjs';

describe('export size', () => {
  it('keeps the first load and the whole export within budget', () => {
    const { firstLoad, all } = exportReport(OUT);
    // The first load holds the document, its stylesheet and scripts, no font.
    assert.ok(firstLoad.count >= 3, `first load of ${firstLoad.count} files`);
    assert.ok(firstLoad.br <= FIRST_LOAD_BUDGET, `first load ${firstLoad.br} B Brotli over ${FIRST_LOAD_BUDGET}`);
    assert.ok(all.br < WHOLE_EXPORT_BUDGET, `whole export ${all.br} B Brotli not under ${WHOLE_EXPORT_BUDGET}`);
    assert.ok(firstLoad.br < all.br);
  });
});
