// The pages' build (one entry, one lazily loaded chunk per window view) and their unit tests.
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  // The pages are served from vandu://app/ and, in tests, from any folder of an HTTP server.
  base: './',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The program embeds the files as they are; no inlined assets beside the content policy.
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['{shell,main,windows,texts}/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
