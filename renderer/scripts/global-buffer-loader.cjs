// Build loader for a library that names Node's global `Buffer` on a path only
// Node takes. Turbopack answers any free `Buffer` in page code with a bundled
// Buffer polyfill (ahead of resolve aliases), which the page would ship for
// nothing; a module-level binding to the real global keeps the Node path as it
// is and leaves the browser without the polyfill.
module.exports = function globalBufferLoader(source) {
  return `var Buffer = globalThis.Buffer;\n${source}`;
};
