// Every write route the fake service answers is sent by some row of the write
// tables (so every question of the table is asked of it), or is listed here
// with the reason it has no row. The rows are loaded without a browser: their
// `request(method, path)` is asked of each route with sample paths, its
// parameters filled with the ids of the seeded data.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { register } from 'node:module';
import { describe, it } from 'node:test';
import { API_ROUTES, createState } from '../fake-service/server.mjs';
import { unanswered } from './write-table.mjs';

register(new URL('./write-rows-hooks.mjs', import.meta.url));

/** Write routes with no row, and why. */
export const NO_ROW = {
  'POST /api/auth/login': 'signing in, before the panel opens',
  'POST /api/auth/refresh': "the session's renewal, no page's write",
  'POST /api/auth/logout': 'signing out, which leaves every page',
  'POST /api/auth/register': 'an account made before the panel opens',
  'POST /api/auth/verify-code': 'an account made before the panel opens',
  'POST /api/auth/resend-verification': 'an account made before the panel opens',
  'POST /api/auth/forgot-password': 'signing in, before the panel opens',
  'POST /api/auth/device-link/offer': "a device link: a code shown to another device, the account's and no business's",
  'POST /api/auth/device-link/offer/:id': "a device link: a code shown to another device, the account's and no business's",
  'DELETE /api/auth/device-link/offer/:id': "a device link: a code shown to another device, the account's and no business's",
  'POST /__test/device-link/request': "the tests' own stand-in for another device",
  'POST /api/user/consent': "the account's consent, asked before the panel opens",
  'PUT /api/user/notifications': "the account's notification choices, no business's record",
  'PUT /api/user/locale': "the account's language, no business's record",
  'POST /api/vendor/assistant': 'a question to the assistant: nothing stored is written',
  'POST /api/chat/conversations/:id/read': 'a conversation marked read as it is opened, no user write',
  'POST /api/vendor/qr-tables/release-expired': 'the tables freed by their time, started by the page, not the user',
  'POST /api/vendor/external-reviews/scrape': 'a rating looked up: nothing stored is written',
};

/** Every string an id or a slug of the seeded data holds, as a path segment. */
function seededIds() {
  const ids = new Set(['x']);
  const walk = (value, key) => {
    if (Array.isArray(value)) value.forEach((v) => walk(v, key));
    else if (value && typeof value === 'object') {
      if (value instanceof Map || value instanceof Set) return;
      for (const [k, v] of Object.entries(value)) walk(v, k);
    } else if ((typeof value === 'string' || typeof value === 'number') && /^(id|slug|uuid|\w+Id)$/.test(key ?? '')) {
      const text = String(value);
      if (/^[^/\s?#]+$/.test(text)) ids.add(text);
    }
  };
  walk(createState());
  return [...ids];
}

/** Paths a route answers: its parameters filled with every sample id. */
function samplePaths(route, ids) {
  let paths = [route.path.replace(/\*$/, 'x')];
  for (const name of route.path.match(/:\w+/g) ?? []) {
    paths = paths.flatMap((p) => ids.map((id) => p.replace(name, encodeURIComponent(id))));
  }
  return paths;
}

/** The routes no row sends and none of `noRow` names, and the entries of `noRow` that are wrong. */
export function coverage(routes, rows, noRow, ids) {
  const key = (r) => `${r.method} ${r.path}`;
  const writes = routes.filter((r) => r.method !== 'GET');
  const sentBy = (r) => {
    const paths = samplePaths(r, ids);
    return rows.filter((row) => paths.some((p) => row.request(r.method, p)));
  };
  const uncovered = [];
  const listedButSent = [];
  for (const r of writes) {
    const sent = sentBy(r).length > 0;
    if (!sent && !(key(r) in noRow)) uncovered.push(key(r));
    if (sent && key(r) in noRow) listedButSent.push(key(r));
  }
  const known = new Set(writes.map(key));
  const listedUnknown = Object.keys(noRow).filter((k) => !known.has(k));
  return { uncovered, listedButSent, listedUnknown };
}

// A module is imported once: every case takes the rows its first import handed over.
let loaded = null;
async function loadRows() {
  if (loaded) return loaded;
  globalThis.writeRows = [];
  const here = new URL('./', import.meta.url);
  for (const file of fs.readdirSync(here).filter((f) => /^writes-.+\.test\.mjs$/.test(f)).sort()) {
    await import(new URL(file, here));
  }
  loaded = globalThis.writeRows;
  return loaded;
}

describe('write routes', () => {
  it('are each sent by a row of the write tables or listed with the reason they have none', async () => {
    const rows = await loadRows();
    assert.ok(rows.length > 0, 'no write-table rows were loaded');
    const { uncovered, listedButSent, listedUnknown } = coverage(API_ROUTES.flat(), rows, NO_ROW, seededIds());
    assert.deepEqual(uncovered, [], `write routes that no write-table row sends, and no reason given:\n${uncovered.join('\n')}`);
    assert.deepEqual(listedButSent, [], `write routes listed as having no row that a row sends:\n${listedButSent.join('\n')}`);
    assert.deepEqual(listedUnknown, [], `write routes listed that the fake service does not answer:\n${listedUnknown.join('\n')}`);
  });

  // The check itself, on a small fixture: a route with a parameter is covered
  // only by a row whose request matches a path it answers.
  it('names a route left without its row, and a listed route that a row sends', () => {
    const routes = [
      { method: 'GET', path: '/api/things' },
      { method: 'PATCH', path: '/api/things/:id' },
      { method: 'POST', path: '/api/things' },
      { method: 'DELETE', path: '/api/things/:id' },
    ];
    const patch = { request: (m, p) => m === 'PATCH' && /^\/api\/things\/t2$/.test(p) };
    const post = { request: (m, p) => m === 'POST' && p === '/api/things' };
    const cases = [
      { rows: [patch, post], noRow: { 'DELETE /api/things/:id': 'why' }, want: { uncovered: [], listedButSent: [], listedUnknown: [] } },
      { rows: [post], noRow: { 'DELETE /api/things/:id': 'why' }, want: { uncovered: ['PATCH /api/things/:id'], listedButSent: [], listedUnknown: [] } },
      { rows: [patch, post], noRow: {}, want: { uncovered: ['DELETE /api/things/:id'], listedButSent: [], listedUnknown: [] } },
      { rows: [patch, post], noRow: { 'DELETE /api/things/:id': 'why', 'POST /api/things': 'why', 'PUT /api/gone': 'why' },
        want: { uncovered: [], listedButSent: ['POST /api/things'], listedUnknown: ['PUT /api/gone'] } },
    ];
    for (const { rows, noRow, want } of cases) assert.deepEqual(coverage(routes, rows, noRow, ['t1', 't2']), want);
  });
});

describe('write-table rows', () => {
  it('each ask every question of the table or say why they skip it', async () => {
    const rows = await loadRows();
    assert.ok(rows.length > 0, 'no write-table rows were loaded');
    const wrong = rows.map((row) => [`${row.file}: ${row.name}`, unanswered(row)]).filter(([, w]) => w.length > 0);
    assert.deepEqual(wrong, [], 'rows that leave a question out without a reason');
  });

  it('refuses a question left out, one both asked and skipped, an empty reason and an unknown question', () => {
    const all = { a: 'r', b: 'r', b2: 'r', b3: 'r', c: 'r', d: 'r', e: 'r', f: 'r', g: 'r', g2: 'r' };
    const { f: _f, ...noF } = all;
    const { b: _b, ...noB } = all;
    const cases = [
      { row: { skip: all }, want: [] },
      { row: { skip: noF }, want: ['f is neither asked nor skipped with a reason'] },
      { row: { skip: { ...noF, f: ' ' } }, want: ['f is neither asked nor skipped with a reason'] },
      // A form's change stored elsewhere asks b and b3 both: a skip of b3 contradicts it.
      { row: { edit() {}, changeElsewhere() {}, skip: noB }, want: ['b3 is asked and skipped ("r")'] },
      { row: { failRead: true, skip: all }, want: ['c is asked and skipped ("r")'] },
      { row: { skip: { ...all, h: 'r' } }, want: ['h is no question of the table'] },
    ];
    for (const { row, want } of cases) assert.deepEqual(unanswered(row), want);
  });
});
