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
    rules: {
      // The QR picture library reaches for Buffer only when it runs under Node.
      '**/qr-code-styling/lib/*.js': { loaders: ['./scripts/global-buffer-loader.cjs'], as: '*.js' },
    },
  },
};

export default nextConfig;
