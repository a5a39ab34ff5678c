import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const root = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  resolve: { alias: { '@': root } },
  test: {
    include: ['tests/**/*.test.{ts,tsx}', 'features/**/*.test.{ts,tsx}'],
    environment: 'node',
    // Worker threads start and tear down a file's environment for about a
    // quarter less processor time than the default child processes.
    pool: 'threads',
    setupFiles: ['tests/load-languages.ts'],
    // Generous: CI machines are small and run other suites beside this one.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
