// Failures a test asks for: `state.failures["PATCH /api/vendor/orders"] =
// [500, { error: "…" }]` answers that request so until the test removes it.
export function injectedFailure(ctx, key) {
  const failure = ctx.state.failures?.[key];
  return failure ?? null;
}
