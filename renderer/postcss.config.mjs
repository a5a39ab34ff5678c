import path from 'node:path';

const config = {
  plugins: {
    '@tailwindcss/postcss': {},
    // What Tailwind writes for engines older than the webview's (see the
    // plugin). The build compiles this file elsewhere, so the path starts from
    // the renderer folder the build runs in.
    [path.resolve('scripts', 'postcss-drop-fallbacks.cjs')]: {},
  },
};

export default config;
