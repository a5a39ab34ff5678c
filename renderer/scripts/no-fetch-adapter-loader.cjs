// Build loader for axios's fetch adapter. Axios tries its adapters in order and
// the page's webview always has XMLHttpRequest, the first of them, so the
// fetch adapter never runs there; in its place the page ships a stand-in that
// says fetch is not to be had.
module.exports = function noFetchAdapterLoader() {
  return [
    'export const getFetch = () => false;',
    'export const isFetchAdapter = () => false;',
    'export default false;',
    '',
  ].join('\n');
};
