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
  turbopack: {
    root: path.dirname(fileURLToPath(import.meta.url)),
    // cmdk's own dialog is never used (the palette sits in ModalDialog), and
    // the build does not drop the Radix dialog it imports on its own.
    resolveAlias: { '@radix-ui/react-dialog': './lib/cmdk-dialog-stub.ts' },
  },
};

export default nextConfig;
