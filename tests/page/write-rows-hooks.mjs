// Module hooks that load the write tables' files for their rows alone, with no
// browser and no service: there node:test and the harness are stand-ins, and
// writeTable hands the rows over (with the file they come from) instead of
// making cases of them.
const data = (source) => `data:text/javascript,${encodeURIComponent(source)}`;
// A suite's body runs, for the rows it may hold; its cases and hooks do not.
const NODE_TEST = data('const none = () => {}; const describe = (...args) => args.find((a) => typeof a === "function")?.(); export { describe, none as it, none as test, none as before, none as after, none as beforeEach, none as afterEach };');
const HARNESS = data('export function pageHarness() { return {}; }');
// The table's own steps stay (a row file may import any of them); writeTable alone is replaced.
const table = (file, real) =>
  data(`export * from ${JSON.stringify(real)}; export function writeTable(h, rows) { (globalThis.writeRows ??= []).push(...rows.map((row) => ({ ...row, file: ${JSON.stringify(file)} }))); }`);

export async function resolve(specifier, context, next) {
  const from = context.parentURL ?? '';
  const file = /\/tests\/page\/(writes-[^/]+\.test\.mjs)$/.exec(from)?.[1];
  if (file) {
    if (specifier === 'node:test') return { url: NODE_TEST, shortCircuit: true };
    if (specifier === './harness.mjs') return { url: HARNESS, shortCircuit: true };
    if (specifier === './write-table.mjs') return { url: table(file, new URL(specifier, from).href), shortCircuit: true };
  }
  return next(specifier, context);
}
