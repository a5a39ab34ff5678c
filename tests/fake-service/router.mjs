// Matches a request to a route: `{ method, path, handle }` where the path may
// hold ":name" segments. A handler gets the request context and returns
// [status, json], or a function that writes the answer itself. A path ending
// in "*" matches every path under it. A route's optional `accept(params)`
// lets a broad path pass the request on to the routes after it.

function compile(path) {
  const names = [];
  const rest = path.endsWith('*');
  const source = (rest ? path.slice(0, -1) : path).replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/:(\w+)/g, (_, name) => {
    names.push(name);
    return '([^/]+)';
  });
  return { pattern: new RegExp(`^${source}${rest ? '.*' : ''}$`), names, rest };
}

export function createRouter(routeLists) {
  // A path under a catch-all ("/uploads/*") still reaches its own route:
  // catch-alls are tried last, whichever area they come from.
  const routes = routeLists.flat().map((r) => ({ ...r, ...compile(r.path) })).sort((a, b) => Number(a.rest) - Number(b.rest));
  // Two areas answering one request would hide one of them: refuse to start.
  const seen = new Set();
  for (const r of routes) {
    const key = `${r.method} ${r.pattern.source}`;
    if (seen.has(key)) throw new Error(`two fake-service routes answer ${r.method} ${r.path}`);
    seen.add(key);
  }
  return function find(method, pathname) {
    for (const r of routes) {
      if (r.method !== method) continue;
      const m = r.pattern.exec(pathname);
      if (!m) continue;
      const params = Object.fromEntries(r.names.map((n, i) => [n, decodeURIComponent(m[i + 1])]));
      if (r.accept && !r.accept(params)) continue;
      return { handle: r.handle, params };
    }
    return null;
  };
}

/** 401 unless the request carries a token the service issued. */
export function needUser(ctx) {
  return ctx.user ? null : [401, { error: 'Oturum süresi doldu' }];
}
