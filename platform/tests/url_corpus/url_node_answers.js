// Prints Node's WHATWG URL answers for every case of a corpus file as JSON.
// Usage: node url_node_answers.js <corpus.txt>
//
// Corpus lines: the input as written, optionally followed by " {BASE} " and a
// base URL. Lines starting with "#" and blank lines are skipped. Characters
// that cannot be seen are written as {TAB} {LF} {CR} {NUL} {SP} {DEL} or
// {U+XXXX}; everything else (backslashes included) stands as it is.
'use strict';
const fs = require('fs');

const named = { TAB: '\t', LF: '\n', CR: '\r', NUL: '\0', SP: ' ', DEL: '\x7f' };
function decode(text) {
  return text.replace(/\{(TAB|LF|CR|NUL|SP|DEL|U\+([0-9A-Fa-f]{4,6}))\}/g, (m, name, hex) =>
    hex ? String.fromCodePoint(parseInt(hex, 16)) : named[name]);
}

const fields = ['href', 'origin', 'protocol', 'username', 'password', 'host', 'hostname', 'port',
  'pathname', 'search', 'hash'];

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
lines.forEach((raw, index) => {
  if (raw.trim() === '' || raw.startsWith('#')) return;
  const parts = raw.split(' {BASE} ');
  const input = decode(parts[0]);
  const base = parts.length > 1 ? decode(parts[1]) : null;
  const answer = { line: index + 1, input, base };
  try {
    const url = base === null ? new URL(input) : new URL(input, base);
    answer.failure = false;
    for (const f of fields) answer[f] = url[f];
  } catch (e) {
    answer.failure = true;
  }
  out.push(answer);
});
process.stdout.write(JSON.stringify(out));
