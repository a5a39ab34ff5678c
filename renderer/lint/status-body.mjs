// A page changes a status only through the kit's status change
// (kit.changeStatus), which sends it while the stored status is still the one
// its button was drawn for, in the record's own turn. This rule refuses a
// write's body with a `status` field sent any other way (`x.send(method,
// path, body)`), where it can see the body: an object literal in place, a
// branch of a conditional, a spread of one, or a local variable holding one
// or given `status` later.

const MESSAGE =
  "Change a status through the kit's status change (kit.changeStatus): it sends it only while the stored status is the one its button was drawn for.";

const isStatusKey = (property) =>
  property.type === 'Property' &&
  !property.computed &&
  ((property.key.type === 'Identifier' && property.key.name === 'status') || (property.key.type === 'Literal' && property.key.value === 'status'));

const rule = {
  meta: {
    type: 'problem',
    docs: { description: "A status is sent only through the kit's status change." },
    schema: [],
    messages: { statusBody: MESSAGE },
  },
  create(context) {
    const source = context.sourceCode;

    /** The variable a name refers to where it is used, if it is declared in the file. */
    const variableOf = (node) => {
      for (let scope = source.getScope(node); scope; scope = scope.upper) {
        const found = scope.set.get(node.name);
        if (found) return found;
      }
      return null;
    };

    /** The node that shows a `status` field in what `node` evaluates to, or null. */
    const statusIn = (node, seen) => {
      if (!node || seen.has(node)) return null;
      seen.add(node);
      switch (node.type) {
        case 'ObjectExpression':
          for (const property of node.properties) {
            if (isStatusKey(property)) return property;
            if (property.type === 'SpreadElement') {
              const inner = statusIn(property.argument, seen);
              if (inner) return inner;
            }
          }
          return null;
        case 'ConditionalExpression':
          return statusIn(node.consequent, seen) ?? statusIn(node.alternate, seen);
        case 'LogicalExpression':
          return statusIn(node.left, seen) ?? statusIn(node.right, seen);
        case 'TSAsExpression':
        case 'TSSatisfiesExpression':
        case 'TSNonNullExpression':
          return statusIn(node.expression, seen);
        case 'Identifier': {
          const variable = variableOf(node);
          if (!variable) return null;
          for (const def of variable.defs) {
            if (def.node.type === 'VariableDeclarator' && def.node.id.type === 'Identifier') {
              const inner = statusIn(def.node.init, seen);
              if (inner) return inner;
            }
          }
          // `body.status = …` or `body['status'] = …` after the declaration.
          for (const ref of variable.references) {
            const member = ref.identifier.parent;
            if (member?.type !== 'MemberExpression' || member.object !== ref.identifier) continue;
            const key = member.computed ? member.property.type === 'Literal' && member.property.value : member.property.name;
            if (key === 'status' && member.parent?.type === 'AssignmentExpression' && member.parent.left === member) return member;
          }
          return null;
        }
        default:
          return null;
      }
    };

    return {
      'CallExpression[callee.type="MemberExpression"][callee.property.name="send"]'(node) {
        const body = node.arguments[2];
        if (!body) return;
        const found = statusIn(body, new Set());
        if (found) context.report({ node: body, messageId: 'statusBody' });
      },
    };
  },
};

const plugin = { rules: { 'no-status-body': rule } };

export default plugin;
