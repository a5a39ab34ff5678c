// PostCSS plugin, run after Tailwind: drops what Tailwind writes for engines
// older than the ones the panel runs in (WebKitGTK 2.50, and Chromium for the
// page tests). Both have color-mix() and @property, so
// - a colour with an opacity keeps only its color-mix() value: the plain
//   fallback before it, which they always override, goes;
// - the block for engines without color-mix() never applies, and goes;
// - the layer that sets every @property's initial value on every element,
//   for engines without @property, goes (the registrations give the same).
const squeeze = (params) => params.replace(/\s+/g, '');
const HAS_COLOR_MIX = '(color:color-mix(inlab,red,red))';
const LACKS_COLOR_MIX = /^not\(color:color-mix\(/;
const LACKS_PROPERTY = /margin-trim.*-moz-orient/;

/** Drops the earlier declarations of `props` that the node at `at` overrides. */
function dropOverridden(at, props) {
  let node = at.prev();
  while (node && node.type === 'decl') {
    const prev = node.prev();
    if (props.has(node.prop)) node.remove();
    node = prev;
  }
}

function unwrapColorMix(atRule) {
  const decls = atRule.nodes.filter((n) => n.type === 'decl');
  if (decls.length > 0) dropOverridden(atRule, new Set(decls.map((d) => d.prop)));
  // A rule whose fallback is the rule just before it: the same selector, or a
  // list holding it whose every declaration the rule overrides.
  for (const rule of atRule.nodes.filter((n) => n.type === 'rule')) {
    const before = atRule.prev();
    if (before?.type !== 'rule') continue;
    const props = new Set(rule.nodes.filter((n) => n.type === 'decl').map((d) => d.prop));
    if (before.selector === rule.selector) {
      before.each((d) => {
        if (d.type === 'decl' && props.has(d.prop)) d.remove();
      });
      if (before.nodes.length === 0) before.remove();
    } else if (
      before.selectors.includes(rule.selector) &&
      before.nodes.every((d) => d.type === 'decl' && props.has(d.prop))
    ) {
      before.selectors = before.selectors.filter((s) => s !== rule.selector);
      if (before.selectors.length === 0) before.remove();
    }
  }
  atRule.replaceWith(atRule.nodes);
}

module.exports = () => ({
  postcssPlugin: 'drop-old-engine-fallbacks',
  OnceExit(root) {
    root.walkAtRules('supports', (atRule) => {
      const params = squeeze(atRule.params);
      if (params === HAS_COLOR_MIX) unwrapColorMix(atRule);
      else if (LACKS_COLOR_MIX.test(params) || LACKS_PROPERTY.test(params)) atRule.remove();
    });
    root.walkAtRules('layer', (layer) => {
      if (layer.nodes && layer.nodes.length === 0) layer.remove();
    });
  },
});
module.exports.postcss = true;
