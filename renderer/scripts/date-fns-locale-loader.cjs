// Build loader for the date-fns locales the panel loads (Turkish, English,
// Azerbaijani). The panel calls only date-fns's format, which reads a locale's
// localize and formatLong; its word tables for parsing dates (match) and for
// formatDistance and formatRelative are never read, and the Turkish ones would
// ship with the first load. A new date-fns whose locale entries no longer read
// this way fails the build instead of shipping them.
const DROPPED = ['formatDistance', 'formatRelative', 'match'];

module.exports = function dateFnsLocaleLoader(source) {
  let out = source;
  for (const name of DROPPED) {
    const load = new RegExp(`^import \\{ ${name} \\} from "\\./[\\w-]+/_lib/${name}\\.js";\\n`, 'm');
    const field = new RegExp(`^  ${name}: ${name},\\n`, 'm');
    if (!load.test(out) || !field.test(out)) {
      throw new Error(`date-fns-locale-loader: ${this.resourcePath} no longer reads its ${name} as expected`);
    }
    out = out.replace(load, '').replace(field, '');
  }
  return out;
};
