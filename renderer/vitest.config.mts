import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const root = path.dirname(fileURLToPath(import.meta.url));
const include = ['tests/**/*.test.{ts,tsx}', 'features/**/*.test.{ts,tsx}'];

// Files that ask for a document by their first lines.
const testFiles = (dir: string): string[] =>
  fs.readdirSync(path.join(root, dir), { withFileTypes: true }).flatMap((e) => {
    const rel = `${dir}/${e.name}`;
    if (e.isDirectory()) return testFiles(rel);
    return /\.test\.tsx?$/.test(e.name) ? [rel] : [];
  });
const domFiles = ['tests', 'features']
  .flatMap(testFiles)
  .filter((f) => fs.readFileSync(path.join(root, f), 'utf8').slice(0, 400).includes('@vitest-environment jsdom'));

// Without isolation a worker keeps its modules and globals from file to file,
// so a worker runs files of one environment only: the document's files in
// threads, the others in child processes (a pool of workers each).
const shared = {
  setupFiles: ['tests/load-languages.ts'],
  // Generous: CI machines are small and run other suites beside this one.
  testTimeout: 30_000,
  hookTimeout: 30_000,
  isolate: false,
};

export default defineConfig({
  resolve: { alias: { '@': root } },
  test: {
    projects: [
      { extends: true, test: { ...shared, name: 'dom', include: domFiles, environment: 'jsdom', pool: 'threads' } },
      { extends: true, test: { ...shared, name: 'node', include, exclude: domFiles, environment: 'node', pool: 'forks' } },
    ],
  },
});
