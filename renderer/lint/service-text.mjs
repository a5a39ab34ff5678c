// A service text (lib/serviceText: one text, or one per language) is drawn
// through localName. The type checker already refuses one in JSX or where a
// text is expected; this rule refuses what it lets through: String(x),
// `${x}`, x + '…', x.toString() and [..].join() of a value that may be the
// per-language object, which would show "[object Object]".

/** Whether the type is, or is a union holding, the per-language texts. */
function holdsLanguageTexts(type) {
  if (type.isUnion() || type.isIntersection()) return type.types.some(holdsLanguageTexts);
  return [type.aliasSymbol, type.getSymbol()].some((s) => s?.getName() === 'LanguageTexts');
}

const MESSAGE = 'A service text may be kept per language: draw it with localName(text, language) (lib/serviceText), never as it is.';

const rule = {
  meta: {
    type: 'problem',
    docs: { description: 'Service texts are drawn through localName, never stringified as they are.' },
    schema: [],
    messages: { perLanguage: MESSAGE },
  },
  create(context) {
    const services = context.sourceCode.parserServices;
    if (!services?.program) return {};
    const checker = services.program.getTypeChecker();
    const typeOf = (node) => checker.getTypeAtLocation(services.esTreeNodeToTSNodeMap.get(node));
    const check = (node) => {
      if (node && holdsLanguageTexts(typeOf(node))) context.report({ node, messageId: 'perLanguage' });
    };
    return {
      'CallExpression[callee.type="Identifier"][callee.name="String"]'(node) {
        check(node.arguments[0]);
      },
      TemplateLiteral(node) {
        node.expressions.forEach(check);
      },
      'BinaryExpression[operator="+"]'(node) {
        check(node.left);
        check(node.right);
      },
      'AssignmentExpression[operator="+="]'(node) {
        check(node.right);
      },
      'CallExpression > MemberExpression.callee[property.name="toString"]'(node) {
        check(node.object);
      },
      'CallExpression > MemberExpression.callee[property.name="join"]'(node) {
        const type = typeOf(node.object);
        if (checker.isArrayType(type) && holdsLanguageTexts(checker.getTypeArguments(type)[0])) {
          context.report({ node: node.object, messageId: 'perLanguage' });
        }
      },
    };
  },
};

const plugin = { rules: { 'no-raw-service-text': rule } };

export default plugin;
