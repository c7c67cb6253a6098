// The pages' build (one entry, one lazily loaded chunk per window view) and their unit tests.
import { readdirSync, readFileSync } from 'node:fs';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The sound files go out as they are under sounds/ (the pages fetch them by name).
function soundFiles(): Plugin {
  const folder = new URL('./assets/sounds/', import.meta.url);
  return {
    name: 'vandu-sounds',
    generateBundle() {
      for (const name of readdirSync(folder).filter((n) => n.endsWith('.wav')).sort()) {
        this.emitFile({ type: 'asset', fileName: `sounds/${name}`, source: readFileSync(new URL(name, folder)) });
      }
    },
  };
}

export default defineConfig(({ mode }) => ({
  // The pages are served from vandu://app/ and, in tests, from any folder of an HTTP server.
  base: './',
  plugins: [react(), soundFiles()],
  // The bench build renders with react-dom's profiling build, so the render probes count; the
  // plain bench build keeps react-dom's release build and has no probes, only the marks.
  resolve: mode === 'bench' ? { alias: { 'react-dom/client': 'react-dom/profiling' } } : {},
  build: {
    outDir: mode === 'bench' ? 'dist-bench' : mode === 'bench-plain' ? 'dist-bench-plain' : 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The program embeds the files as they are; no inlined assets beside the content policy.
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['{shell,main,windows,texts,assets,tools}/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // A bound for a test that hangs, not a measure: a loaded two-core machine runs jsdom slowly.
    testTimeout: 30000,
  },
}));
