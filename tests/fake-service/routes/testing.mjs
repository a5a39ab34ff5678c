// Requests only tests make: echoes, a slow answer, and the service's own
// records read from outside the page.
export default [
  {
    method: 'GET',
    path: '/api/echo',
    handle: ({ req }) => [200, {
      authorization: req.headers.authorization ?? null,
      client: req.headers['x-movark-client'] ?? null,
      language: req.headers['accept-language'] ?? null,
    }],
  },
  {
    method: 'GET',
    path: '/api/slow',
    handle: () => (res) => {
      setTimeout(() => res.writeHead(200, { 'Content-Type': 'application/json' }).end('{}'), 5000).unref();
    },
  },
  {
    // A failure with the given status and the query's `error` text, or an empty body.
    method: 'GET',
    path: '/api/fail/:status',
    handle: ({ params, query }) => [Number(params.status), query.has('error') ? { error: query.get('error') } : {}],
  },
  {
    method: 'GET',
    path: '/__test/log',
    handle: ({ state }) => [200, state.log.filter((r) => !r.path.startsWith('/__test/')).map((r) => ({ method: r.method, path: r.path }))],
  },
  {
    method: 'GET',
    path: '/__test/unknown',
    handle: ({ state }) => [200, state.unknownRequests],
  },
];
