import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** @type {import('next').NextConfig} */
const nextConfig = {
  // The export is embedded into the desktop program and served from its own
  // scheme root, so every reference must be relative and every route a file.
  output: 'export',
  assetPrefix: '.',
  trailingSlash: false,
  reactStrictMode: true,
  images: { unoptimized: true },
  experimental: {
    // The filter of app-router paths, for hard navigations to them: the
    // panel has pages only, so it would ship an empty filter and its code.
    clientRouterFilter: false,
    // Every chunk comes from the program's own scheme, so one more request
    // costs next to nothing, while a small shared module merged into each
    // page's chunk ships once per page. Keep small shared parts (the page kit)
    // in chunks of their own, and cap the chunks per page so that the first
    // load stays a few dozen files that compress well. A lower cap, or a
    // larger least chunk, folds shared kit parts (the page frame, the confirm
    // dialog, a form's dirty state, text folding) back into each page's
    // chunks: at 2,000 B and 20 the whole export carried 20 kB more.
    turbopackChunking: { minChunkSize: 500, maxChunkCountPerGroup: 40 },
    // A CI build starts from a clean clone and is never built again: the
    // build cache it would write (a minute of processor time) is never read.
    turbopackFileSystemCacheForBuild: !process.env.CI,
  },
  turbopack: {
    root: path.dirname(fileURLToPath(import.meta.url)),
    // cmdk's own dialog is never used (the palette sits in ModalDialog), and
    // the build does not drop the Radix dialog it imports on its own.
    resolveAlias: { '@radix-ui/react-dialog': './lib/cmdk-dialog-stub.ts' },
    rules: {
      // The QR picture library reaches for Buffer only when it runs under Node.
      '**/qr-code-styling/lib/*.js': { loaders: ['./scripts/global-buffer-loader.cjs'], as: '*.js' },
      // Axios picks XMLHttpRequest first, which the webview always has.
      '**/axios/lib/adapters/fetch.js': { loaders: ['./scripts/no-fetch-adapter-loader.cjs'], as: '*.js' },
      // The cancel-token class and the status-name table: no caller reads them.
      '**/axios/lib/axios.js': { loaders: ['./scripts/axios-statics-loader.cjs'], as: '*.js' },
      // The panel always passes its language's date words to date-fns.
      '**/date-fns/_lib/defaultLocale.js': { loaders: ['./scripts/date-fns-default-locale-loader.cjs'], as: '*.js' },
      // The panel only formats dates: no parsing or distance words in its locales.
      '**/date-fns/locale/tr.js': { loaders: ['./scripts/date-fns-locale-loader.cjs'], as: '*.js' },
      '**/date-fns/locale/en-US.js': { loaders: ['./scripts/date-fns-locale-loader.cjs'], as: '*.js' },
      '**/date-fns/locale/az.js': { loaders: ['./scripts/date-fns-locale-loader.cjs'], as: '*.js' },
      // The code reader uses a few classes of its bundled decoder library.
      '**/html5-qrcode/third_party/zxing-js.umd.js': { loaders: ['./scripts/prune-code-reader-loader.cjs'], as: '*.js' },
    },
  },
};

export default nextConfig;
