// Failures a test asks for: `state.failures["PATCH /api/vendor/orders"] =
// [500, { error: "…" }]` answers that request so until the test removes it.
// A key may name one value of the query too, "GET /api/vendor/orders?status=closed":
// only the requests with that value fail ("?status=" those without the parameter).
export function injectedFailure(ctx, key) {
  const failures = ctx.state.failures ?? {};
  if (failures[key]) return failures[key];
  for (const [named, failure] of Object.entries(failures)) {
    if (!named.startsWith(`${key}?`) || !named.includes('=')) continue;
    const [name, value] = named.slice(key.length + 1).split('=');
    if ((ctx.query?.get(name) ?? '') === value) return failure;
  }
  return null;
}
