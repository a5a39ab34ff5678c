// Settings the service holds for every business.
import { injectedFailure } from './failures.mjs';

export default [
  {
    method: 'GET',
    path: '/api/settings/global',
    handle: (ctx) => injectedFailure(ctx, 'GET /api/settings/global') ?? [200, { settings: ctx.state.globalSettings }],
  },
];
