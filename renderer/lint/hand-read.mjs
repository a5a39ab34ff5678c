// Service answers are parsed by their schemas (lib/schemas) where they are
// read, so a field reaches a page typed. A text reader called by hand on a
// field the types do not know (`text(raw.name)`, `String(t.name)`,
// serviceText(x.name) of lib/serviceText) reads the answer a second time and
// makes "" or "[object Object]" of a name of another shape: this rule refuses
// it where the answers are read by schemas.

const HAND_READERS = new Set(['text', 'str', 'textOf', 'String', 'serviceText', 'asServiceText']);

const MESSAGE =
  "Read a service field through the answer's schema (lib/schemas: serviceText(), plainText(), …), not by a hand-written {{name}}() of the raw field.";

/** The member read the argument is, through optional chains and non-null marks. */
function memberOf(node) {
  let n = node;
  while (n && (n.type === 'ChainExpression' || n.type === 'TSNonNullExpression')) n = n.expression;
  return n?.type === 'MemberExpression' ? n : null;
}

const rule = {
  meta: {
    type: 'problem',
    docs: { description: "A service field is read by the answer's schema, never by a hand-written text reader." },
    schema: [],
    messages: { handRead: MESSAGE },
  },
  create(context) {
    const services = context.sourceCode.parserServices;
    const checker = services?.program?.getTypeChecker();
    // Without types every member read counts; with them only a field the types do not know (unknown or any).
    const untyped = (node) => {
      if (!checker) return true;
      const type = checker.getTypeAtLocation(services.esTreeNodeToTSNodeMap.get(node));
      return (type.flags & (1 /* Any */ | 2 /* Unknown */)) !== 0;
    };
    return {
      CallExpression(node) {
        if (node.callee.type !== 'Identifier' || !HAND_READERS.has(node.callee.name)) return;
        const member = memberOf(node.arguments[0]);
        if (member && untyped(member)) context.report({ node, messageId: 'handRead', data: { name: node.callee.name } });
      },
    };
  },
};

const plugin = { rules: { 'no-hand-read-field': rule } };

export default plugin;
