import type { Rule } from 'eslint';

declare const plugin: { rules: { 'no-hand-read-field': Rule.RuleModule } };
export default plugin;
