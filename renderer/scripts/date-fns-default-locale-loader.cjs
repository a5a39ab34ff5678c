// Build loader for date-fns's fallback locale. Every date the panel formats
// names its language's locale, so the fallback is never used; left as it is,
// it would put the English date words into the first load, which otherwise
// come only with the English texts.
module.exports = function dateFnsDefaultLocaleLoader() {
  return 'export { tr as defaultLocale } from "../locale/tr.js";\n';
};
