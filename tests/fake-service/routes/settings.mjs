// Settings the service holds for every business.
export default [
  {
    method: 'GET',
    path: '/api/settings/global',
    handle: ({ state }) => [200, { settings: state.globalSettings }],
  },
];
