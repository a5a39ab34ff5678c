// Build loader for the code reader's bundled decoder library (one UMD file
// whose factory declares every class of the library at its top level and
// exports them all). The reader calls only a few of them; the encoders, the
// writers and the library's own browser readers are never reached, yet the
// build keeps them all because the exports object holds them. This keeps the
// exports the reader uses and every top-level statement reachable from them:
// a declaration stays when a kept statement names it, and a statement that
// sets up a name (`Name.x = …`, `(function (Name) {…})(Name || (Name = {}))`)
// stays with that name. Anything of another shape stays, as do its names.
// eslint-disable-next-line @typescript-eslint/no-require-imports -- build loaders are CommonJS modules.
const ts = require('typescript');

// What html5-qrcode's decoder takes from the library (`ZXing.<name>`).
const READER_EXPORTS = [
  'BarcodeFormat',
  'DecodeHintType',
  'MultiFormatReader',
  'HTMLCanvasElementLuminanceSource',
  'BinaryBitmap',
  'HybridBinarizer',
];

/** The factory's body: the function taking `exports`. */
function factoryBody(file) {
  let body = null;
  const visit = (node) => {
    if (body) return;
    if (
      ts.isFunctionExpression(node) &&
      node.parameters.length === 1 &&
      ts.isIdentifier(node.parameters[0].name) &&
      node.parameters[0].name.text === 'exports'
    ) {
      body = node.body;
      return;
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return body;
}

/** The identifier a target such as `A.b.c` or `A[x]` starts from. */
function rootName(node) {
  while (ts.isPropertyAccessExpression(node) || ts.isElementAccessExpression(node)) node = node.expression;
  return ts.isIdentifier(node) ? node.text : null;
}

/** Names a statement refers to (property names after a dot and member names left out). */
function referencedNames(statement) {
  const names = new Set();
  const visit = (node) => {
    if (ts.isIdentifier(node)) {
      const parent = node.parent;
      const isMemberName =
        (ts.isPropertyAccessExpression(parent) && parent.name === node) ||
        ((ts.isPropertyAssignment(parent) ||
          ts.isMethodDeclaration(parent) ||
          ts.isPropertyDeclaration(parent) ||
          ts.isGetAccessorDeclaration(parent) ||
          ts.isSetAccessorDeclaration(parent)) &&
          parent.name === node);
      if (!isMemberName) names.add(node.text);
    }
    ts.forEachChild(node, visit);
  };
  visit(statement);
  return names;
}

/**
 * What a top-level statement is: `declares` (the names it declares or sets
 * up: it stays when one of them is reached), `exported` (an `exports.X = Y`
 * line) or neither (it stays, and what it names is reached).
 */
function classify(statement) {
  if ((ts.isFunctionDeclaration(statement) || ts.isClassDeclaration(statement)) && statement.name) {
    return { declares: [statement.name.text] };
  }
  if (ts.isVariableStatement(statement)) {
    const names = statement.declarationList.declarations.map((d) => (ts.isIdentifier(d.name) ? d.name.text : null));
    if (names.every(Boolean)) return { declares: names };
    return {};
  }
  if (!ts.isExpressionStatement(statement)) return {};
  const expr = statement.expression;
  if (ts.isBinaryExpression(expr) && expr.operatorToken.kind === ts.SyntaxKind.EqualsToken) {
    const left = expr.left;
    if (ts.isPropertyAccessExpression(left) && ts.isIdentifier(left.expression) && left.expression.text === 'exports') {
      return { exported: left.name.text };
    }
    const root = rootName(left);
    if (root && root !== 'exports' && root !== left.getText()) return { declares: [root] };
    return {};
  }
  // The enum set-up: (function (Name) { … })(Name || (Name = {})).
  if (ts.isCallExpression(expr) && expr.arguments.length === 1) {
    const arg = expr.arguments[0];
    if (
      ts.isBinaryExpression(arg) &&
      arg.operatorToken.kind === ts.SyntaxKind.BarBarToken &&
      ts.isIdentifier(arg.left)
    ) {
      return { declares: [arg.left.text] };
    }
  }
  return {};
}

function prune(source, wanted) {
  const file = ts.createSourceFile('library.js', source, {
    languageVersion: ts.ScriptTarget.Latest,
    jsDocParsingMode: ts.JSDocParsingMode.ParseNone,
  }, true, ts.ScriptKind.JS);
  const body = factoryBody(file);
  if (!body) throw new Error('prune-code-reader-loader: the library is no longer one UMD factory');

  const entries = body.statements.map((statement) => ({ statement, ...classify(statement), refs: referencedNames(statement) }));
  const declared = new Map();
  for (const e of entries) {
    for (const name of e.declares ?? []) {
      if (!declared.has(name)) declared.set(name, []);
      declared.get(name).push(e);
    }
  }

  const exportedNames = new Set(entries.filter((e) => e.exported).map((e) => e.exported));
  const missing = wanted.filter((name) => !exportedNames.has(name));
  if (missing.length) throw new Error(`prune-code-reader-loader: the library no longer exports ${missing.join(', ')}`);

  const kept = new Set();
  const reached = new Set();
  const queue = [];
  const keep = (e) => {
    if (kept.has(e)) return;
    kept.add(e);
    for (const name of e.refs) {
      if (declared.has(name) && !reached.has(name)) {
        reached.add(name);
        queue.push(name);
      }
    }
  };
  for (const e of entries) {
    if (e.exported ? wanted.includes(e.exported) : !e.declares) keep(e);
  }
  while (queue.length) for (const e of declared.get(queue.pop())) keep(e);

  // Cut the dropped statements out of the text.
  const parts = [];
  let from = 0;
  for (const e of entries) {
    if (kept.has(e)) continue;
    parts.push(source.slice(from, e.statement.getFullStart()));
    from = e.statement.getEnd();
  }
  parts.push(source.slice(from));
  return parts.join('');
}

module.exports = function pruneCodeReaderLoader(source) {
  return prune(source, READER_EXPORTS);
};
module.exports.prune = prune;
module.exports.READER_EXPORTS = READER_EXPORTS;
