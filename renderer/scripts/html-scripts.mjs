// Finds the script elements of an exported HTML document. The export is
// machine-written, so a small scanner that follows the HTML rules for script
// text (it ends at the first "</script" followed by a blank, "/" or ">") is
// enough; nothing here tries to be a general HTML parser.
import fs from 'node:fs';
import path from 'node:path';

const OPEN_TAG = /<script(?=[\s/>])/gi;
const CLOSE_TAG = /<\/script(?=[\s/>])/gi;
const ATTRIBUTE = /([^\s"'>\/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g;

// Types under which a browser runs the element's text (or hands it to the
// script engine, as import maps and speculation rules are): all of these are
// subject to script-src. Any other type is a data block.
const JS_TYPES = new Set([
  'application/ecmascript', 'application/javascript', 'application/x-ecmascript',
  'application/x-javascript', 'text/ecmascript', 'text/javascript', 'text/javascript1.0',
  'text/javascript1.1', 'text/javascript1.2', 'text/javascript1.3', 'text/javascript1.4',
  'text/javascript1.5', 'text/jscript', 'text/livescript', 'text/x-ecmascript',
  'text/x-javascript', 'module', 'importmap', 'speculationrules',
]);

function parseAttributes(text) {
  const attrs = new Map();
  for (const m of text.matchAll(ATTRIBUTE)) {
    const name = m[1].toLowerCase();
    if (!attrs.has(name)) attrs.set(name, m[2] ?? m[3] ?? m[4] ?? '');
  }
  return attrs;
}

// The ">" that closes a start tag, skipping quoted attribute values.
function findTagEnd(html, from) {
  let quote = null;
  for (let i = from; i < html.length; i++) {
    const c = html[i];
    if (quote) {
      if (c === quote) quote = null;
    } else if (c === '"' || c === "'") {
      quote = c;
    } else if (c === '>') {
      return i;
    }
  }
  return -1;
}

function insideComment(html, index) {
  const open = html.lastIndexOf('<!--', index);
  return open >= 0 && html.lastIndexOf('-->', index) < open;
}

/**
 * Every script element of `html` in document order:
 * { start, end, openTag, attrs, text } where start/end span the whole element.
 */
export function findScripts(html) {
  const scripts = [];
  OPEN_TAG.lastIndex = 0;
  let open;
  while ((open = OPEN_TAG.exec(html)) !== null) {
    if (insideComment(html, open.index)) continue;
    const tagEnd = findTagEnd(html, open.index + 7);
    if (tagEnd < 0) throw new Error(`unterminated <script> tag at ${open.index}`);
    const openTag = html.slice(open.index, tagEnd + 1);
    const attrs = parseAttributes(html.slice(open.index + 7, tagEnd));
    CLOSE_TAG.lastIndex = tagEnd + 1;
    const close = CLOSE_TAG.exec(html);
    if (!close) throw new Error(`<script> at ${open.index} is never closed`);
    const closeEnd = html.indexOf('>', close.index);
    if (closeEnd < 0) throw new Error(`unterminated </script> tag at ${close.index}`);
    scripts.push({
      start: open.index,
      end: closeEnd + 1,
      openTag,
      attrs,
      text: html.slice(tagEnd + 1, close.index),
    });
    OPEN_TAG.lastIndex = closeEnd + 1;
  }
  return scripts;
}

export function isExecutableInline(script) {
  if (script.attrs.has('src')) return false;
  if (!script.attrs.has('type')) return true;
  const type = script.attrs.get('type').trim().toLowerCase();
  // The MIME type's parameters (";charset=…") do not change what runs.
  const essence = type.split(';')[0].trim();
  return type === '' || JS_TYPES.has(essence);
}

export function listHtmlFiles(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...listHtmlFiles(full));
    else if (entry.isFile() && entry.name.endsWith('.html')) found.push(full);
  }
  return found.sort();
}
