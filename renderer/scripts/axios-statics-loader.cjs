// Build loader for axios's entry. The panel uses axios.create, isAxiosError,
// AxiosError and AxiosHeaders; the entry also hangs the cancel-token class and
// the table of HTTP status names on the default export, which nothing here
// reads, and which would otherwise ship with the first load. A new axios whose
// entry no longer reads this way fails the build instead of shipping them.
const DROPPED = [
  "import CancelToken from './cancel/CancelToken.js';",
  "import HttpStatusCode from './helpers/HttpStatusCode.js';",
  'axios.CancelToken = CancelToken;',
  'axios.HttpStatusCode = HttpStatusCode;',
];

module.exports = function axiosStaticsLoader(source) {
  let out = source;
  for (const line of DROPPED) {
    if (!out.includes(line)) throw new Error(`axios-statics-loader: axios's entry no longer has: ${line}`);
    out = out.replace(line, '');
  }
  return out;
};
