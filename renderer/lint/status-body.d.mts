import type { Rule } from 'eslint';

declare const plugin: { rules: { 'no-status-body': Rule.RuleModule } };
export default plugin;
